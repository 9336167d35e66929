// mainframe_board_info.cpp - the Current Board Information panel: the rows of
// the board shown, the window's arrangement for it, temperatures and fans.
#include "mainframe.h"

#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "talvero_board.h"

namespace {

// Board types that report a board temperature and two fans.
bool HasTemperatureRows(uint32_t boardType)
{
    return boardType == 0x58511974u || boardType == 0x585119E8u;
}

// The firmware file's name without folder and extension: "\fw\kva_board.rom"
// gives "kva_board".
wxString FirmwareDisplayName(const wxString& path)
{
    const size_t separator = path.find_last_of("\\/");
    wxString name = separator == wxString::npos ? path : path.Mid(separator + 1);
    const size_t dot = name.rfind('.');
    if (dot != wxString::npos)
        name.Truncate(dot);
    return name;
}

// Raw-video size code of channel i: a 32-input board streams inputs 1-16 at
// code 2 and 17-32 at code 4, so that all 32 fit; other boards use code 1.
uint32_t ChannelSizeCode(int inputs, int channel)
{
    if (inputs != 32)
        return 1;
    return channel < 16 ? 2 : 4;
}

} // namespace

// ---------------------------------------------------------------------------

void Mainframe::ShowBoardInfo()
{
    TalveroBoard* board = CurrentBoard();
    if (!board)
        return;
    const int inputs = board->GetNumVideoInputs();

    ShowBoardValues(*board);
    m_viewInputsRadio->Show(inputs == 32);

    const bool temperatureRows = HasTemperatureRows(board->GetBoardType());
    m_infoRowsSizer->Show(m_boardTemperatureRow, temperatureRows);
    m_infoRowsSizer->Show(m_fan1Row, temperatureRows);
    m_infoRowsSizer->Show(m_fan2Row, temperatureRows);
    m_infoRowsSizer->Layout();
    m_leftColumnSizer->Layout();

    ArrangeVideoArea(inputs);

    BoardChannel* channels = board->GetChannels();
    for (int i = 0; i < board->GetNumChannelRecords(); ++i)
        channels[i].SetCode(ChannelSizeCode(inputs, i));

    for (int slot = 0; slot < PREVIEW_SLOT_COUNT; ++slot)
        SetPanelChannel(slot, NO_CHANNEL);
    AssignChannels();
    RefreshBoardSections();
    // The sizers above are laid out within their old space; the panel gives
    // the left column the height of the new board's rows (a board with fewer
    // triggers and relays than the one before would leave a gap).
    m_mainPanel->Layout();
}

void Mainframe::ShowBoardValues(const TalveroBoard& board)
{
    const wxString firmwarePath = board.GetFirmwarePath();
    m_romableFirmwareValue->SetToolTip(firmwarePath);
    m_romableFirmwareValue->SetLabel(FirmwareDisplayName(firmwarePath));

    m_videoStandardValue->SetLabel(board.GetVideoStandardName());
    m_pciSlotValue->SetLabel(board.GetPciSlotText());
    m_videoInputsValue->SetLabel(board.GetVideoInputsText());
    m_audioInputsValue->SetLabel(board.GetAudioInputsText());
    m_spotMonitorsValue->SetLabel(board.GetSpotMonitorsText());
    m_encodersValue->SetLabel(board.GetEncodersText());
    m_decodersValue->SetLabel(board.GetDecodersText());
    m_audioOutPortsValue->SetLabel(board.GetAudioOutPortsText());
    m_serialNumberValue->SetLabel(board.GetSerialNumber());
    m_firmwareVersionValue->SetLabel(board.GetFirmwareVersion());
    m_buildDateValue->SetLabel(board.GetFirmwareBuildDate());
    m_bootloaderVersionValue->SetLabel(board.GetBootloaderVersion());
    m_boardRevisionValue->SetLabel(board.GetBoardRevisionText());
}

// Shows the rows, lines and slots of the video area that a board with this
// many inputs uses: 4 inputs a 2 x 2 block, 8 inputs 3 + 3 + 2 slots, 16 the
// large slots, any other count all 32 slots.
void Mainframe::ArrangeVideoArea(int inputs)
{
    uint32_t largeSlots = 0xFFFF; // bit s: large slot s is shown
    if (inputs == 4)
        largeSlots = 0x0033; // slots 0, 1, 4, 5
    else if (inputs == 8)
        largeSlots = 0x0377; // slots 0, 1, 2, 4, 5, 6, 8, 9
    const bool row3 = inputs != 4;
    const bool row4 = inputs != 4 && inputs != 8;
    const bool smallArea = inputs != 4 && inputs != 8 && inputs != 16;

    m_videoAreaSizer->Show(m_largeRowSizer1, true);
    m_videoAreaSizer->Show(m_largeRowSizer2, true);
    m_videoAreaSizer->Show(m_largeRowSizer3, row3);
    m_videoAreaSizer->Show(m_largeRowSizer4, row4);
    m_largeRowLine1->Show();
    m_largeRowLine2->Show();
    m_largeRowLine3->Show(row3);
    m_largeRowLine4->Show(row4);
    m_videoAreaSizer->Show(m_smallAreaSizer, smallArea, true);
    m_smallRowLine->Show(smallArea);

    for (int slot = 0; slot < LARGE_SLOT_COUNT; ++slot)
        ShowPanel(slot, (largeSlots >> slot) & 1);
    for (int slot = LARGE_SLOT_COUNT; slot < PREVIEW_SLOT_COUNT; ++slot)
        ShowPanel(slot, smallArea);
    m_videoAreaSizer->Layout();
}

void Mainframe::SetCoreTemperature(wxString text)
{
    if (m_uiReady && m_previewsRunning && !m_exiting)
        m_coreTemperatureValue->SetLabel(text);
}

void Mainframe::SetBoardTemperature(wxString text)
{
    if (m_uiReady && m_previewsRunning && !m_exiting)
        m_boardTemperatureValue->SetLabel(text);
}

// Fan 1 runs when bits 16-31 of the word are set, fan 2 when bits 0-7 are;
// a label changes only when it shows the opposite word.
void Mainframe::UpdateFanStatus(uint32_t fanWord)
{
    if (!CurrentBoard() || !m_uiReady || !m_previewsRunning || m_exiting)
        return;
    const wxColour black(0, 0, 0), red(255, 0, 0);
    ShowStateWord(m_fan1Value, (fanWord & 0xFFFF0000u) != 0, m_okText, black, m_warningText, red);
    ShowStateWord(m_fan2Value, (fanWord & 0x000000FFu) != 0, m_okText, black, m_warningText, red);
    m_infoRowsSizer->Layout();
    m_leftColumnSizer->Layout();
}
