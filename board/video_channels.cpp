// video_channels.cpp - a board's video channels: creating them, switching
// their raw-video streams on and off, stopping them, and disconnecting the
// board at exit.
#include "talvero_board.h"

#include <wx/intl.h>

#include "board_step.h"
#include "debug_log.h"
#include "message_bus.h"
#include "sdk_call.h"

namespace {

// The fixed video parameters of every channel the program creates.
void FillVideoParams(tvlo_video_params_t& params)
{
    params = {};
    params.param_0 = 5;
    params.param_20 = 0;
    params.param_24 = 10;
    params.param_25 = 10;
    params.param_26 = 2;
    params.param_27 = 2;
    params.param_28 = 5;
    params.param_29 = 7;
}

// Reads the video-detection register of channel k into the debug log. The
// register unit wraps every 16 channels.
void LogVideoDetection(tvlo_chan_handle_t handle, int32_t channel)
{
    const uint8_t unit = static_cast<uint8_t>((channel / 4) % 4);
    const uint8_t address = static_cast<uint8_t>(((channel % 4) << 4) | 0x0E);
    uint16_t value = 0;
    if (SdkCall([&] { return tvlo_read_register(handle, unit, address, &value); }) != TVLO_ERR_NONE)
        return;
    LogNewEntry(
        wxString::Format("Chan %d video detection result: %d\n", channel, (value >> 4) & 7));
    LogNewEntry("\n");
}

} // namespace

tvlo_err_t TalveroBoard::CreateVideoChannels()
{
    MessageBus::Get().PostProgress(
        wxString::Format(_("Board %d: Creating Video Channels..."), m_boardIndex),
        PROGRESS_NEW_LINE);

    tvlo_chan_def_t definition{};
    definition.board_index = static_cast<uint8_t>(m_boardIndex);
    definition.option_17 = 1;

    tvlo_err_t result = TVLO_ERR_NONE;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const int32_t channel = static_cast<int32_t>(i);
        definition.chan_num = static_cast<uint8_t>(channel);
        FillVideoParams(m_videoParams);
        LogNewEntry(wxString::Format(_("Board %d: Create Video Input Channel %d..."), m_boardIndex,
                                     channel));

        tvlo_chan_handle_t handle = 0;
        const tvlo_err_t created = LoggedSdkCall("tvlo_create_chan_ex", [&] {
            return tvlo_create_chan_ex(&definition, &m_videoParams, &handle);
        });
        if (created != TVLO_ERR_NONE) {
            // The record stays without a handle; the next channel is tried.
            result = created;
            continue;
        }
        LogVideoDetection(handle, channel);
        m_channels[i].SetHandle(handle);
        LogAppend(m_successText);
    }

    m_channelsCreated = true;
    MessageBus::Get().PostProgress(_("Done"), PROGRESS_SAME_LINE);
    return result;
}

tvlo_err_t TalveroBoard::StreamRawVideo(int32_t channel, bool enable)
{
    LogNewEntry(
        wxString::Format(_("Board %d - Channel %d: Stream Raw Video..."), m_boardIndex, channel));

    tvlo_err_t result;
    if (channel < 0 || static_cast<size_t>(channel) >= m_channels.size())
        result = TVLO_ERR_INVALID_PARAM;
    else if (!m_channels[channel].HasHandle())
        result = TVLO_ERR_INVALID_HANDLE; // its channel was never created
    else {
        const BoardChannel& record = m_channels[channel];
        result = SdkCall([&] {
            return tvlo_stream_raw_video(record.GetHandle(), record.decimation,
                                         static_cast<uint8_t>(m_streamParam & 0xFF),
                                         enable ? 1 : 0);
        });
    }

    if (result != TVLO_ERR_NONE)
        LogAppendSdkError(result, "tvlo_stream_raw_video");
    else
        LogAppend(m_successText);
    return result;
}

tvlo_err_t TalveroBoard::StopAllChannels()
{
    for (const BoardChannel& record : m_channels) {
        if (!record.HasHandle())
            continue; // never created: nothing to stop
        const tvlo_err_t result = SdkCall([&] { return tvlo_stop_chan(record.GetHandle()); });
        if (result != TVLO_ERR_NONE)
            return result;
    }
    return TVLO_ERR_NONE;
}

tvlo_err_t TalveroBoard::Disconnect()
{
    // A failure joins the exit sequence's "Disconnecting from board" entry.
    const tvlo_err_t result = LoggedSdkCall("tvlo_board_disconnect", [&] {
        return tvlo_board_disconnect(static_cast<uint32_t>(m_boardIndex));
    });
    m_channels = std::vector<BoardChannel>(); // releases the records
    return result;
}
