// board_connection.cpp - connecting a board with its video standard, then
// reading its attributes, counts, channel records and firmware versions,
// setting its clock and switching on its temperature signal.
#include "talvero_board.h"

#include <algorithm>
#include <ctime>

#include <wx/intl.h>

#include "board_step.h"
#include "debug_log.h"
#include "message_bus.h"
#include "sdk_call.h"

tvlo_err_t TalveroBoard::Connect()
{
    const uint32_t board = static_cast<uint32_t>(m_boardIndex);
    MessageBus& bus = MessageBus::Get();
    bus.PostProgress(wxString::Format(_("Board %d: Connecting..."), m_boardIndex),
                     PROGRESS_NEW_LINE);

    m_connectSettings = {};
    m_connectSettings.option_a = 1;
    m_connectSettings.option_b = 0;
    m_connectSettings.video_std = m_videoStandard;
    tvlo_err_t result = SdkCall([&] { return tvlo_board_connect_ex(board, &m_connectSettings); });

    // The retry flips only the NTSC preference, keeping the D1 permission, and m_videoStandard
    // stays changed even when the second attempt fails too; m_connectSettings is a member, so only
    // video_std needs setting again before the retry.
    if (result == TVLO_ERR_WRONG_VSTD) {
        // One retry with the same picture size in the other TV system; the
        // refusal itself is not logged.
        m_videoStandard = ChooseVideoStandard(m_supportedStandards, m_d1Allowed, !m_ntscPreferred);
        m_videoStandardName = VideoStandardName(m_videoStandard);
        LogNewEntry(_("Using video standard: ") + m_videoStandardName);
        m_connectSettings.video_std = m_videoStandard;
        result = SdkCall([&] { return tvlo_board_connect_ex(board, &m_connectSettings); });
    }
    // A failure of either attempt is appended to the last opened debug-log entry, which after a
    // retry is the "Using video standard" one, and its code is returned as is, leaving m_connected
    // unset.
    if (result != TVLO_ERR_NONE) {
        LogAppendSdkError(result, "tvlo_board_connect_ex");
        return result;
    }
    LogAppend(m_successText);

    bus.PostProgress(wxString::Format(_("Board %d: Getting Board Attributes..."), m_boardIndex),
                     PROGRESS_NEW_LINE);
    // Attributes and configuration each get their own debug-log entry through RunBoardStep, but
    // the progress line reports success only once both have passed.
    if ((result = ReadBoardAttributes()) != TVLO_ERR_NONE)
        return result;
    if ((result = ReadBoardConfig()) != TVLO_ERR_NONE)
        return result;
    bus.PostProgress(m_successText, PROGRESS_SAME_LINE);

    bus.PostProgress(wxString::Format(_("Board %d: Getting Firmware Information..."), m_boardIndex),
                     PROGRESS_NEW_LINE);
    if ((result = ReadFirmwareVersion()) != TVLO_ERR_NONE)
        return result;
    bus.PostProgress(m_successText, PROGRESS_SAME_LINE);

    // Any failure up to here returns the library code at once; the later steps are not tried.
    if ((result = SendDateTime()) != TVLO_ERR_NONE)
        return result;
    // The returned code is dropped, so a failure here only shows in this step's debug-log entry
    // and the connect still succeeds.
    EnableTemperatureSignal(5, 1); // a board without the signal still works

    // Set only here, so a connect that failed at any required step never reports itself connected.
    m_connected = true;
    return TVLO_ERR_NONE;
}

tvlo_err_t TalveroBoard::ReadBoardAttributes()
{
    tvlo_board_attrib_t attrib{};
    return RunBoardStep(
        wxString::Format(_("Board %d: Getting Attributes..."), m_boardIndex),
        "tvlo_get_board_attributes",
        [&] { return tvlo_get_board_attributes(static_cast<uint32_t>(m_boardIndex), &attrib); },
        [&] {
            m_boardType = attrib.board_type;
            m_boardName = ModelName(m_boardType); // a configured name wins over the table
            m_pciSlot = static_cast<int32_t>(attrib.slot_num);
            m_boardRevision = static_cast<int32_t>(attrib.board_revision);
            return m_successText;
        });
}

// The config struct is zeroed first and read only when the library call succeeds, so a failure
// leaves the channel records and counts as they were.
tvlo_err_t TalveroBoard::ReadBoardConfig()
{
    tvlo_board_config_t config{};
    return RunBoardStep(
        wxString::Format(_("Board %d: Getting Configuration..."), m_boardIndex),
        "tvlo_get_board_config",
        [&] { return tvlo_get_board_config(static_cast<uint32_t>(m_boardIndex), &config); },
        [&] {
            ApplyBoardConfig(config);
            return m_successText;
        });
}

void TalveroBoard::ApplyBoardConfig(const tvlo_board_config_t& config)
{
    // The records carry the standard the board runs, not necessarily the one
    // it was connected with. The counts are kept as reported; loops over the
    // channels run over the records.
    m_currentVideoStandard = config.video_std;
    m_numVideoInputs = config.num_video_inputs;
    // A negative input count gives no records, and a count above MAX_CHANNEL_RECORDS gives exactly
    // that many, while m_numVideoInputs keeps the raw figure. Each record then takes its width and
    // height from the library for code 1.
    m_channels.assign(
        static_cast<size_t>(std::clamp<int32_t>(m_numVideoInputs, 0, MAX_CHANNEL_RECORDS)),
        BoardChannel());
    for (BoardChannel& channel : m_channels)
        channel.Init(m_currentVideoStandard, 1);

    m_numAudioInputs = config.num_audio_inputs;
    m_numAudioOutPorts = config.num_audio_out_ports;
    m_numDecoders = config.num_decoders;
    m_numEncoders = config.num_encoders;
    m_numSpotMonitors = config.num_spot_monitors;
    m_numSensors = config.num_sensors;
    m_numRelays = config.num_relays;
    m_streamParam = SdkCall([&] { return tvlo_get_vstd_stream_param(m_currentVideoStandard); },
                            SDK_NO_STREAM_PARAM);
}

tvlo_err_t TalveroBoard::ReadFirmwareVersion()
{
    // Only the raw struct is cleared before the call; the version texts below are rewritten on
    // success alone, so after a failure they keep what an earlier read left.
    m_firmwareVersionInfo = {};
    return RunBoardStep(
        wxString::Format(_("Board %d: Getting FW and Bootloader version info..."), m_boardIndex),
        "tvlo_get_firmware_version",
        [&] {
            return tvlo_get_firmware_version(static_cast<uint32_t>(m_boardIndex),
                                             &m_firmwareVersionInfo);
        },
        [&] {
            const tvlo_firmware_ver_t& version = m_firmwareVersionInfo;
            m_firmwareVersion =
                wxString::Format("%d.%d.%d.%d", version.fw_major, version.fw_minor,
                                 version.fw_revision, static_cast<int32_t>(version.fw_build));
            m_firmwareBuildDate = wxString::Format("%d/%d/%d", version.build_month,
                                                   version.build_day, version.build_year);
            m_bootloaderVersion = wxString::Format("%d.%d", version.boot_major, version.boot_minor);
            return m_successText + ": FW v" + m_firmwareVersion + "; BL v" + m_bootloaderVersion;
        });
}

tvlo_err_t TalveroBoard::SendDateTime()
{
    return RunBoardStep(
        wxString::Format(_("Board %d: Sending elapsed time since midnight 1/1/1970 in seconds..."),
                         m_boardIndex),
        "tvlo_set_date_time",
        [&] {
            // Seconds since the epoch as std::time gives them, widened to the int64_t the call
            // takes; the time is read inside the guarded call, just before sending.
            const int64_t seconds = static_cast<int64_t>(std::time(nullptr));
            return tvlo_set_date_time(static_cast<uint32_t>(m_boardIndex), seconds);
        },
        [&] { return m_successText; });
}

tvlo_err_t TalveroBoard::EnableTemperatureSignal(uint8_t first, uint8_t second)
{
    return RunBoardStep(
        wxString::Format(_("Board %d: Enabling board temperature reading..."), m_boardIndex),
        "tvlo_enable_temperature_signal",
        [&] {
            // Unlike the other calls, this one takes the board index narrowed to uint8_t.
            return tvlo_enable_temperature_signal(static_cast<uint8_t>(m_boardIndex), first,
                                                  second);
        },
        [&] { return m_successText; });
}
