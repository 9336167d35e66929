// board_bringup.cpp - bringing a board up from its SDK index: PCI attributes,
// configuration entry, library settings, firmware load, choice of video
// standard, connection and sensors, with the stage at which it stopped.
#include "talvero_board.h"

#include <cstring>
#include <string>

#include <unistd.h>

#include <wx/intl.h>

#include "board_step.h"
#include "outside_file.h"
#include "debug_log.h"
#include "message_bus.h"
#include "outside_text.h"
#include "sdk_call.h"
#include "sdk_text.h"

namespace {

// Whether path names something that is not a regular file: a FIFO, a folder,
// a device. The library reads a firmware file whole with a blocking open, so
// a FIFO would hold the start-up for good and a device would feed it without
// end. A path that cannot be opened at all is left to the library, which
// reports it itself.
bool NamesSpecialFile(const std::string& path)
{
    struct stat status;
    const int fd = OpenOutsideFile(path, status);
    if (fd < 0)
        return false;
    ::close(fd);
    return !S_ISREG(status.st_mode);
}

// Upper-cases the ASCII letters of the text and leaves every other character
// as it is. wxString::MakeUpper follows the character type of the user's
// locale, which in a UTF-8 one makes the long s of "ntſc" an S.
void MakeAsciiUpper(wxString& text)
{
    for (wxString::iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar::value_type code = (*it).GetValue();
        if (code >= 'a' && code <= 'z')
            *it = wxUniChar(code - 'a' + 'A');
    }
}

} // namespace

OpenResult TalveroBoard::Open(int32_t index)
{
    m_boardIndex = index;
    const uint32_t board = static_cast<uint32_t>(m_boardIndex);

    tvlo_err_t result = ReadPciAttributes();
    if (result != TVLO_ERR_NONE)
        return {static_cast<int32_t>(result), OPEN_STAGE_PCI};

    const int lookup = ReadConfigFile(m_deviceId, m_firmwareFile, m_d1Text, m_defaultVideoStandard,
                                      m_modelNameCache);
    if (lookup != CONFIG_BOARD_FOUND)
        return {0, lookup};

    // Exact texts: "1" alone allows D1; NTSC in any case prefers NTSC.
    m_d1Allowed = m_d1Text == "1";
    MakeAsciiUpper(m_defaultVideoStandard);
    m_ntscPreferred = m_defaultVideoStandard == "NTSC";

    ApplySdkSettings();

    result = LoadFirmware();
    if (result != TVLO_ERR_NONE) {
        m_opened = false;
        return {static_cast<int32_t>(result), OPEN_STAGE_FIRMWARE};
    }

    // A failure joins the firmware-load entry; the firmware's name then tells
    // the standards.
    result = LoggedSdkCall(
        wxString::Format(_("Talvero Board %d: tvlo_get_supported_vstd"), m_boardIndex),
        [&] { return tvlo_get_supported_vstd(board, &m_supportedStandards); });
    if (result != TVLO_ERR_NONE)
        StandardsFromFirmwareName(m_firmwareFile);

    m_videoStandard = ChooseVideoStandard(m_supportedStandards, m_d1Allowed, m_ntscPreferred);
    m_videoStandardName = VideoStandardName(m_videoStandard);
    LogNewEntry(_("Using video standard: ") + m_videoStandardName);

    result = Connect();
    if (result != TVLO_ERR_NONE) {
        m_opened = false;
        return {static_cast<int32_t>(result), OPEN_STAGE_CONNECT};
    }

    if (m_numSensors > 0)
        ReadSensors();

    m_opened = true;
    return {0, OPEN_STAGE_OK};
}

tvlo_err_t TalveroBoard::ReadPciAttributes()
{
    tvlo_pci_attrib_t attrib{};
    const tvlo_err_t result = RunBoardStep(
        wxString::Format(_("Board %d: Getting PCI attributes..."), m_boardIndex),
        "tvlo_get_pci_attrib",
        [&] { return tvlo_get_pci_attrib(static_cast<uint32_t>(m_boardIndex), &attrib); },
        [&] {
            m_pciSlot = static_cast<int32_t>(attrib.slot_num);
            m_boardType = attrib.board_type;
            m_boardName = ModelName(m_boardType);
            m_deviceId = attrib.device_id;
            m_serialNumber = TextFromBytes(attrib.serial_num,
                                           strnlen(attrib.serial_num, sizeof attrib.serial_num));
            return m_successText + _(": Model is ") + m_boardName;
        });
    if (result != TVLO_ERR_NONE)
        return result;

    // The slot prints as the unsigned number the library reported.
    LogNewEntry(wxString::Format(
        _("pci_attributes:   slot_num=%lu, board_type=0x%08x, serial_num=%s, vendor_id=0x%04x, "
          "device_id=0x%04x, sub_vendor=0x%04x, sub_id=0x%04x\n"),
        static_cast<unsigned long>(static_cast<uint32_t>(m_pciSlot)), m_boardType,
        OutsideTextForLog(m_serialNumber), static_cast<unsigned>(attrib.vendor_id),
        static_cast<unsigned>(attrib.device_id), static_cast<unsigned>(attrib.sub_vendor),
        static_cast<unsigned>(attrib.sub_id)));
    return TVLO_ERR_NONE;
}

void TalveroBoard::ApplySdkSettings()
{
    // Failures are ignored: the library then keeps its own settings.
    m_sdkSettings = {};
    if (SdkCall([&] { return tvlo_get_sdk_settings(&m_sdkSettings); }) != TVLO_ERR_NONE)
        return;
    // The library copies the bare file name during the call.
    const std::string fileName = BytesFromText(SDK_DEBUG_LOG_FILE_NAME);
    m_sdkSettings.debug_flag = static_cast<uint32_t>(m_debugFlag);
    m_sdkSettings.debug_file_name = fileName.c_str();
    SdkCall([&] { return tvlo_set_sdk_settings(&m_sdkSettings); });
    m_sdkSettings.debug_file_name = nullptr;
}

tvlo_err_t TalveroBoard::LoadFirmware()
{
    LogNewEntry(OutsideTextForLog(m_firmwareFile));
    const wxString text = wxString::Format(_("Board %d: Loading Firmware..."), m_boardIndex);
    MessageBus::Get().PostProgress(text, PROGRESS_NEW_LINE);

    // The path is handed over whole, however long it is. What is no regular
    // file fails as the library fails a file it cannot open, with its text.
    const std::string path = BytesFromText(m_firmwareFile);
    return RunBoardStep(
        text, "tvlo_upgrade_firmware",
        [&] {
            if (NamesSpecialFile(path))
                return TVLO_ERR_FILE_OPEN;
            return tvlo_upgrade_firmware(static_cast<uint32_t>(m_boardIndex), path.c_str());
        },
        [&] {
            MessageBus::Get().PostProgress(m_successText, PROGRESS_SAME_LINE);
            return m_successText;
        });
}
