// mainframe_layout.cpp - the main window's controls, built top-down.
//
// The builder makes no decision: it builds the same window every time, and
// the board shown decides later which rows, cells and slots are visible
// (mainframe_board_info.cpp, mainframe_io.cpp). Controls are created in tab
// order, and each sizer item is added right after its control or sizer has
// been created; the position of an item in its grid is the index by which
// the other concerns hide cells and change spans.
#include "mainframe.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "app_font.h"
#include "message_bus.h"
#include "sdk_callbacks.h"

namespace {

const wxColour RED(255, 0, 0);

// The numbers of the grids ("1" to "32") go through the translation lookup
// like every other fixed text.
wxString NumberText(int number)
{
    return wxGetTranslation(wxString::Format("%d", number));
}

// The height of the dividers between the halves of the grids.
const int DIVIDER_THICKNESS = 1;

// The column separators reach down through both halves of a grid, across
// the divider between the halves. A grid-bag sizer looks only at the corners
// of its items for overlaps, so these crossing items are accepted, and so
// are the spans that the board-dependent layout sets later.
const wxGBSpan IO_SEPARATOR_SPAN(6, 1);
const wxGBSpan VIDEO_STATUS_SEPARATOR_SPAN(5, 1);

// The divider between the two halves of a grid is a vertical static line in
// a cell one row high and as wide as the grid. GTK gives a vertical line no
// height of its own, so the divider would take none and stay out of sight;
// with the height of a line it shows across the grid, as the layout means.
wxStaticLine* NewHalvesDivider(wxWindow* parent)
{
    wxStaticLine* divider =
        new wxStaticLine(parent, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL);
    divider->SetMinSize(wxSize(-1, DIVIDER_THICKNESS));
    return divider;
}

// Pixels a label needs beyond its text's extent.
const int LABEL_SLACK = 2;

// The widths of the information captions and of their values.
const int CAPTION_WIDTH = 100;
const int VALUE_WIDTH = 145;

// The widest text of the temperature values: a core temperature of three
// digits and two decimals, at the warning level.
wxString WidestTemperatureText()
{
    return CoreTemperatureText(100, 25);
}

} // namespace

void Mainframe::CreateControls()
{
    CreateMenu();

    m_mainPanel = new wxPanel(this, ID_MAIN_PANEL, wxPoint(0, 0), wxDefaultSize, wxTAB_TRAVERSAL);
    m_mainPanel->SetFont(AppFont()); // every control on the panel inherits it
    wxBoxSizer* topSizer = new wxBoxSizer(wxHORIZONTAL);
    m_mainPanel->SetSizer(topSizer);

    m_leftColumnSizer = new wxBoxSizer(wxVERTICAL);
    topSizer->Add(m_leftColumnSizer, 0, wxLEFT | wxTOP | wxBOTTOM | wxFIXED_MINSIZE, 5);
    CreateBoardChooser();
    CreateInfoRows();
    CreateTriggerSection();
    CreateRelaySection();
    CreateViewRadio();

    topSizer->Add(
        new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
        0, wxALL | wxEXPAND, 1);
    CreateVideoArea(topSizer);

    SubscribeToBoardTopics();
}

void Mainframe::CreateMenu()
{
    wxMenuBar* menuBar = new wxMenuBar;
    wxMenu* fileMenu = new wxMenu;
    fileMenu->Append(ID_MENU_EXIT, _("Exit"), wxEmptyString, wxITEM_NORMAL);
    menuBar->Append(fileMenu, _("File"));
    wxMenu* helpMenu = new wxMenu;
    helpMenu->Append(ID_MENU_ABOUT, _("About"), wxEmptyString, wxITEM_NORMAL);
    menuBar->Append(helpMenu, _("Help"));
    SetMenuBar(menuBar);
}

// The hint and the (read-only, at first disabled) board combo box.
void Mainframe::CreateBoardChooser()
{
    wxBoxSizer* chooser = new wxBoxSizer(wxVERTICAL);
    m_leftColumnSizer->Add(chooser, 0, wxRIGHT | wxTOP, 5);

    m_multiBoardHint = new wxStaticText(
        m_mainPanel, wxID_STATIC,
        _("More than one Talvero DVR board has been detected. To view other boards, please "
          "select from the detected boards below."),
        wxDefaultPosition, wxDefaultSize, 0);
    m_multiBoardHint->Wrap(260);
    chooser->Add(m_multiBoardHint, 1, wxBOTTOM | wxEXPAND, 5);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    chooser->Add(row, 1, wxBOTTOM | wxEXPAND, 5);
    row->Add(new wxStaticText(m_mainPanel, wxID_STATIC, _("Select Board:"), wxDefaultPosition,
                              wxDefaultSize, wxALIGN_RIGHT),
             0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
    m_boardCombo = new wxComboBox(m_mainPanel, ID_BOARD_COMBO, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, 0, nullptr, wxCB_READONLY);
    m_boardCombo->Enable(false);
    row->Add(m_boardCombo, 1, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
}

// One caption/value row of the information groups. The caption joins
// `captions`; the row sizer is returned through rowOut for the rows that are
// shown by board type.
wxStaticText* Mainframe::AddInfoRow(wxBoxSizer* group, std::vector<wxStaticText*>& captions,
                                    const wxString& caption, wxWindowID valueId,
                                    const wxString& value, int valueWidth, long valueStyle,
                                    wxBoxSizer** rowOut)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    group->Add(row, 0, 0, 0);
    wxStaticText* captionLabel =
        new wxStaticText(m_mainPanel, wxID_STATIC, caption, wxDefaultPosition,
                         wxSize(CAPTION_WIDTH, -1), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    row->Add(captionLabel, 0, wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 3);
    captions.push_back(captionLabel);
    wxStaticText* valueLabel = new wxStaticText(m_mainPanel, valueId, value, wxDefaultPosition,
                                                wxSize(valueWidth, -1), valueStyle);
    row->Add(valueLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    if (rowOut != nullptr)
        *rowOut = row;
    return valueLabel;
}

// The heading, the information and identity groups and the count rows.
void Mainframe::CreateInfoRows()
{
    m_leftColumnSizer->Add(new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition,
                                            wxSize(245, -1), wxLI_HORIZONTAL),
                           0, wxTOP | wxBOTTOM | wxALIGN_CENTER_HORIZONTAL, 1);
    wxStaticText* heading =
        new wxStaticText(m_mainPanel, wxID_STATIC, _("Current Board Information"),
                         wxDefaultPosition, wxDefaultSize, 0);
    wxFont underlined = AppFont();
    underlined.SetUnderlined(true);
    heading->SetFont(underlined);
    m_leftColumnSizer->Add(heading, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 0);

    const wxString checking = _("Checking...");
    std::vector<wxStaticText*> captions;
    m_infoRowsSizer = new wxBoxSizer(wxVERTICAL);
    m_leftColumnSizer->Add(m_infoRowsSizer, 0, wxLEFT | wxEXPAND, 0);
    m_videoStandardValue =
        AddInfoRow(m_infoRowsSizer, captions, _("Video Standard:"), ID_VIDEO_STANDARD_VALUE,
                   wxEmptyString, VALUE_WIDTH, wxST_NO_AUTORESIZE);
    m_coreTemperatureValue =
        AddInfoRow(m_infoRowsSizer, captions, _("Core Temperature:"), ID_CORE_TEMPERATURE_VALUE,
                   checking, VALUE_WIDTH, wxST_NO_AUTORESIZE);
    m_boardTemperatureValue =
        AddInfoRow(m_infoRowsSizer, captions, _("Board Temperature:"), ID_BOARD_TEMPERATURE_VALUE,
                   checking, VALUE_WIDTH, wxST_NO_AUTORESIZE, &m_boardTemperatureRow);
    m_fan1Value = AddInfoRow(m_infoRowsSizer, captions, _("Fan 1:"), ID_FAN1_VALUE, _("OK"), 50, 0,
                             &m_fan1Row);
    m_fan2Value = AddInfoRow(m_infoRowsSizer, captions, _("Fan 2:"), ID_FAN2_VALUE, _("OK"), 50, 0,
                             &m_fan2Row);
    m_romableFirmwareValue =
        AddInfoRow(m_infoRowsSizer, captions, _("Romable Firmware:"), ID_ROMABLE_FIRMWARE_VALUE,
                   wxEmptyString, VALUE_WIDTH, wxST_NO_AUTORESIZE);
    m_pciSlotValue = AddInfoRow(m_infoRowsSizer, captions, _("PCI Slot:"), ID_PCI_SLOT_VALUE,
                                wxEmptyString, VALUE_WIDTH, 0);

    wxBoxSizer* identity = new wxBoxSizer(wxVERTICAL);
    m_leftColumnSizer->Add(identity, 0, wxLEFT, 0);
    m_serialNumberValue =
        AddInfoRow(identity, captions, _("Serial Number:"), ID_SERIAL_NUMBER_VALUE, wxEmptyString,
                   VALUE_WIDTH, wxST_NO_AUTORESIZE);
    m_firmwareVersionValue =
        AddInfoRow(identity, captions, _("Firmware Version:"), ID_FIRMWARE_VERSION_VALUE,
                   wxEmptyString, VALUE_WIDTH, wxST_NO_AUTORESIZE);
    m_buildDateValue = AddInfoRow(identity, captions, _("FW Build Date:"), ID_BUILD_DATE_VALUE,
                                  wxEmptyString, VALUE_WIDTH, wxST_NO_AUTORESIZE);
    m_bootloaderVersionValue =
        AddInfoRow(identity, captions, _("Bootloader Version:"), ID_BOOTLOADER_VERSION_VALUE,
                   wxEmptyString, VALUE_WIDTH, wxST_NO_AUTORESIZE);
    m_boardRevisionValue =
        AddInfoRow(identity, captions, _("Board Revision:"), ID_BOARD_REVISION_VALUE, wxEmptyString,
                   VALUE_WIDTH, wxST_NO_AUTORESIZE);
    // No board value feeds the chip revision: its row stays hidden.
    wxBoxSizer* chipRevisionRow = nullptr;
    AddInfoRow(identity, captions, _("Chip Revision:"), ID_CHIP_REVISION_VALUE, wxEmptyString, 150,
               wxST_NO_AUTORESIZE, &chipRevisionRow);
    chipRevisionRow->ShowItems(false);

    m_leftColumnSizer->Add(new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition,
                                            wxSize(250, -1), wxLI_HORIZONTAL),
                           0, wxALL | wxALIGN_CENTER_HORIZONTAL, 1);

    m_ioSizer = new wxBoxSizer(wxVERTICAL);
    m_leftColumnSizer->Add(m_ioSizer, 4, wxLEFT | wxEXPAND, 0);
    m_videoInputsValue = AddInfoRow(m_ioSizer, captions, _("Video Inputs:"), ID_VIDEO_INPUTS_VALUE,
                                    wxEmptyString, 50, 0);
    m_audioInputsValue = AddInfoRow(m_ioSizer, captions, _("Audio Inputs:"), ID_AUDIO_INPUTS_VALUE,
                                    wxEmptyString, 50, 0);
    m_spotMonitorsValue = AddInfoRow(m_ioSizer, captions, _("Spot Monitors:"),
                                     ID_SPOT_MONITORS_VALUE, wxEmptyString, 50, 0);
    m_encodersValue =
        AddInfoRow(m_ioSizer, captions, _("Encoders:"), ID_ENCODERS_VALUE, wxEmptyString, 50, 0);
    m_decodersValue =
        AddInfoRow(m_ioSizer, captions, _("Decoders:"), ID_DECODERS_VALUE, wxEmptyString, 50, 0);
    m_audioOutPortsValue = AddInfoRow(m_ioSizer, captions, _("Audio-out Ports:"),
                                      ID_AUDIO_OUT_PORTS_VALUE, wxEmptyString, 50, 0);
    // The captions widen together, so the values stay in one column.
    std::vector<wxString> captionTexts;
    for (const wxStaticText* caption : captions)
        captionTexts.push_back(caption->GetLabel());
    WidenToFit(captions, CAPTION_WIDTH, captionTexts);
    WidenToFit({m_videoStandardValue, m_coreTemperatureValue, m_boardTemperatureValue,
                m_romableFirmwareValue, m_pciSlotValue, m_serialNumberValue, m_firmwareVersionValue,
                m_buildDateValue, m_bootloaderVersionValue, m_boardRevisionValue},
               VALUE_WIDTH, {WidestTemperatureText()});
}

// Widens the labels together, from `width` on, so that every text fits
// whole in their font; a label with wxST_NO_AUTORESIZE that is too narrow
// wraps the rest of its text out of sight. The widths are room enough in
// Tahoma; a substitute font can be wider.
void Mainframe::WidenToFit(const std::vector<wxStaticText*>& labels, int width,
                           const std::vector<wxString>& texts)
{
    int needed = width;
    for (const wxString& text : texts)
        needed = std::max(needed, labels.front()->GetTextExtent(text).x + LABEL_SLACK);
    if (needed == width)
        return;
    for (wxStaticText* label : labels)
        label->SetMinSize(wxSize(needed, -1));
}

// "Input Triggers:" or "Alarm Outputs:" with its count label, behind a
// spacer of leadingWidth and with a gap before the count.
wxStaticText* Mainframe::AddSectionHeader(int leadingWidth, const wxString& caption,
                                          const wxSize& gap)
{
    wxBoxSizer* header = new wxBoxSizer(wxHORIZONTAL);
    m_ioSizer->Add(header, 0, wxBOTTOM, 0);
    header->Add(leadingWidth, 5, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
    header->Add(new wxStaticText(m_mainPanel, wxID_STATIC, caption, wxDefaultPosition,
                                 wxDefaultSize, wxALIGN_RIGHT),
                0, wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 3);
    header->Add(gap.x, gap.y, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
    wxStaticText* count = new wxStaticText(m_mainPanel, wxID_STATIC, wxEmptyString,
                                           wxDefaultPosition, wxDefaultSize, 0);
    header->Add(count, 0, wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 3);
    return count;
}

// Items 0-14: numbers 1-8 interleaved with the column separators; 15-22:
// the states of 1-8; 23: the separator between the halves; 24-31: numbers
// 9-16; 32-39: the states of 9-16. Each state cell is made by makeState.
void Mainframe::FillIoGrid(wxGridBagSizer* grid, const wxSize& numberSize, long numberStyle,
                           int separatorBorder,
                           const std::function<void(int, const wxGBPosition&, bool)>& makeState)
{
    const auto addNumber = [&](int number, const wxGBPosition& cell) {
        grid->Add(new wxStaticText(m_mainPanel, wxID_STATIC, NumberText(number), wxDefaultPosition,
                                   numberSize, numberStyle),
                  cell, wxGBSpan(1, 1), wxALL | wxALIGN_CENTER, 0);
    };
    for (int k = 0; k < 8; ++k) {
        addNumber(k + 1, wxGBPosition(0, 2 * k));
        if (k < 7)
            grid->Add(new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition, wxDefaultSize,
                                       wxLI_VERTICAL),
                      wxGBPosition(0, 2 * k + 1), IO_SEPARATOR_SPAN, wxALL | wxEXPAND,
                      separatorBorder);
    }
    for (int k = 0; k < 8; ++k)
        makeState(k, wxGBPosition(1, 2 * k), true);
    grid->Add(NewHalvesDivider(m_mainPanel), wxGBPosition(2, 0), wxGBSpan(1, 16), wxALL | wxEXPAND,
              2);
    for (int k = 0; k < 8; ++k)
        addNumber(k + 9, wxGBPosition(3, 2 * k));
    for (int k = 0; k < 8; ++k)
        makeState(k + 8, wxGBPosition(4, 2 * k), false);
}

void Mainframe::CreateTriggerSection()
{
    m_triggersLine = new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition, wxSize(250, -1),
                                      wxLI_HORIZONTAL);
    m_ioSizer->Add(m_triggersLine, 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_HORIZONTAL, 1);
    m_triggerCountValue = AddSectionHeader(28, _("Input Triggers:"), wxSize(3, 5));

    m_triggerGrid = new wxGridBagSizer(0, 0);
    m_triggerGrid->SetEmptyCellSize(wxSize(10, 20));
    m_ioSizer->Add(m_triggerGrid, 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_HORIZONTAL, 0);
    // The labels of triggers 1-8 have a fixed width, those of 9-16 not.
    FillIoGrid(m_triggerGrid, wxDefaultSize, 0, 1,
               [this](int /*trigger*/, const wxGBPosition& cell, bool upperHalf) {
                   wxStaticText* label =
                       new wxStaticText(m_mainPanel, wxID_STATIC, m_noText, wxDefaultPosition,
                                        upperHalf ? wxSize(25, -1) : wxDefaultSize, wxALIGN_CENTRE);
                   label->SetForegroundColour(RED);
                   m_triggerGrid->Add(label, cell, wxGBSpan(1, 1), wxALL | wxALIGN_CENTER, 2);
                   m_triggerLabels.push_back(label);
               });
}

void Mainframe::CreateRelaySection()
{
    m_relaysLine = new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition, wxSize(250, -1),
                                    wxLI_HORIZONTAL);
    m_ioSizer->Add(m_relaysLine, 0, wxTOP | wxBOTTOM | wxALIGN_CENTER_HORIZONTAL, 3);
    m_relayCountValue = AddSectionHeader(27, _("Alarm Outputs:"), wxSize(3, 3));

    m_relayGrid = new wxGridBagSizer(0, 0);
    m_relayGrid->SetEmptyCellSize(wxSize(10, 20));
    m_ioSizer->Add(m_relayGrid, 1, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_HORIZONTAL, 0);
    FillIoGrid(m_relayGrid, wxSize(25, -1), wxALIGN_CENTRE, 2,
               [this](int relay, const wxGBPosition& cell, bool) { AddRelayCell(relay, cell); });
    // wx 3 accepts growable columns only once the columns exist.
    for (int column = 0; column <= 14; column += 2)
        m_relayGrid->AddGrowableCol(column, 0);
}

// A borderless cell panel holding a spacer and the relay's check box, id
// ID_RELAY_CHECKBOX_FIRST + relay. GTK's check box needs more than 20
// pixels, so the box and its cell take their natural widths; a fixed 20
// would cut the box off.
void Mainframe::AddRelayCell(int relay, const wxGBPosition& cell)
{
    wxPanel* cellPanel =
        new wxPanel(m_mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    m_relayGrid->Add(cellPanel, cell, wxGBSpan(1, 1), wxALL | wxALIGN_CENTER, 0);
    wxBoxSizer* cellSizer = new wxBoxSizer(wxHORIZONTAL);
    cellPanel->SetSizer(cellSizer);
    cellSizer->Add(5, 5, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
    wxCheckBox* checkBox = new wxCheckBox(cellPanel, ID_RELAY_CHECKBOX_FIRST + relay, wxEmptyString,
                                          wxDefaultPosition, wxDefaultSize, 0);
    checkBox->SetValue(false);
    cellSizer->Add(checkBox, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_relayCheckBoxes.push_back(checkBox);
}

void Mainframe::CreateViewRadio()
{
    m_ioSizer->Add(new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition, wxSize(250, -1),
                                    wxLI_HORIZONTAL),
                   0, wxTOP | wxBOTTOM | wxALIGN_CENTER_HORIZONTAL, 4);
    const wxString views[] = {_("&View Video Inputs 1-16"), _("&View Video Inputs 17-32")};
    m_viewInputsRadio = new wxRadioBox(m_mainPanel, ID_VIEW_INPUTS_RADIO,
                                       _("View In Large Displays"), wxDefaultPosition,
                                       wxDefaultSize, WXSIZEOF(views), views, 2, wxRA_SPECIFY_ROWS);
    m_viewInputsRadio->SetSelection(0);
    m_ioSizer->Add(m_viewInputsRadio, 0, wxTOP | wxEXPAND, 2);
}

// Four rows of four large slots, each with a line below, then the small
// area (two rows of eight, hidden until a board needs them) and the video
// status grid.
void Mainframe::CreateVideoArea(wxBoxSizer* topSizer)
{
    m_videoAreaSizer = new wxBoxSizer(wxVERTICAL);
    topSizer->Add(m_videoAreaSizer, 1, wxALL | wxEXPAND, 1);

    m_largeRowSizer1 = CreateSlotRow(m_videoAreaSizer, 0, 4);
    m_largeRowLine1 = AddVideoAreaLine(m_videoAreaSizer);
    m_largeRowSizer2 = CreateSlotRow(m_videoAreaSizer, 4, 4);
    m_largeRowLine2 = AddVideoAreaLine(m_videoAreaSizer);
    m_largeRowSizer3 = CreateSlotRow(m_videoAreaSizer, 8, 4);
    m_largeRowLine3 = AddVideoAreaLine(m_videoAreaSizer);
    m_largeRowSizer4 = CreateSlotRow(m_videoAreaSizer, 12, 4);
    m_largeRowLine4 = AddVideoAreaLine(m_videoAreaSizer);

    m_smallAreaSizer = new wxBoxSizer(wxHORIZONTAL);
    m_videoAreaSizer->Add(m_smallAreaSizer, 1, wxALL | wxEXPAND, 0);
    wxBoxSizer* smallRows = new wxBoxSizer(wxVERTICAL);
    m_smallAreaSizer->Add(smallRows, 1, wxALL | wxEXPAND, 0);
    m_smallRowSizer1 = CreateSlotRow(smallRows, 16, 8);
    m_smallRowLine = new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition, wxSize(-1, 1),
                                      wxLI_HORIZONTAL);
    m_smallRowLine->Hide();
    smallRows->Add(m_smallRowLine, 0, wxTOP | wxEXPAND, 2);
    m_smallRowSizer2 = CreateSlotRow(smallRows, 24, 8);

    AddVideoAreaLine(m_videoAreaSizer);
    wxBoxSizer* statusBox = new wxBoxSizer(wxVERTICAL);
    m_videoAreaSizer->Add(statusBox, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 0);
    CreateVideoStatusGrid(statusBox);
}

wxStaticLine* Mainframe::AddVideoAreaLine(wxBoxSizer* sizer)
{
    wxStaticLine* line = new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition,
                                          wxSize(-1, 1), wxLI_HORIZONTAL);
    sizer->Add(line, 0, wxTOP | wxEXPAND, 2);
    return line;
}

// A row of `count` slots from firstSlot on, left to right, with a vertical
// line between neighbours. Slots 0-15 are large, 16-31 small.
wxBoxSizer* Mainframe::CreateSlotRow(wxBoxSizer* parent, int firstSlot, int count)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    parent->Add(row, 1, wxALL | wxEXPAND, 0);
    for (int slot = firstSlot; slot < firstSlot + count; ++slot) {
        if (slot > firstSlot)
            row->Add(new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition, wxSize(1, -1),
                                      wxLI_VERTICAL),
                     0, wxALL | wxEXPAND, 1);
        m_videoPanels.push_back(slot < LARGE_SLOT_COUNT ? CreateLargeSlot(slot, row)
                                                        : CreateSmallSlot(row));
    }
    return row;
}

// A large slot: a header "Video Input:" with the channel label above the
// drawing panel. Slot 0's header stands at the slot's left edge, the others
// are centred: every header box spans its slot, so that the header row's
// own alignment decides.
VideoPanel Mainframe::CreateLargeSlot(int slot, wxBoxSizer* row)
{
    const bool first = slot == 0;
    VideoPanel panel;
    panel.columnSizer = new wxBoxSizer(wxVERTICAL);
    row->Add(panel.columnSizer, 1, wxALL | wxEXPAND, 0);

    wxBoxSizer* headerBox = new wxBoxSizer(wxVERTICAL);
    panel.columnSizer->Add(headerBox, 0, wxALL | wxEXPAND, 0);
    wxBoxSizer* header = new wxBoxSizer(wxHORIZONTAL);
    headerBox->Add(header, 0, first ? wxALL | wxEXPAND : wxALL | wxALIGN_CENTER_HORIZONTAL, 0);
    header->Add(new wxStaticText(m_mainPanel, wxID_STATIC, _("Video Input:"), wxDefaultPosition,
                                 wxDefaultSize, 0),
                0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    panel.channelLabel =
        new wxStaticText(m_mainPanel, wxID_STATIC, _("-1"), wxDefaultPosition, wxDefaultSize, 0);
    header->Add(panel.channelLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, first ? 1 : 0);

    panel.drawingPanel = new wxPanel(m_mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL | wxBORDER_NONE);
    panel.columnSizer->Add(panel.drawingPanel, 1, wxALL | wxEXPAND, 0);
    panel.innerPanel =
        new wxPanel(panel.drawingPanel, wxID_ANY, wxPoint(0, 0), wxSize(0, 0), wxBORDER_NONE);
    AddOverlay(panel, _(" No Video Input Detected "));
    return panel;
}

// A small slot: the drawing panel only, hidden until a board needs it, with
// the channel label at its top-left corner outside any sizer.
VideoPanel Mainframe::CreateSmallSlot(wxBoxSizer* row)
{
    VideoPanel panel;
    panel.columnSizer = new wxBoxSizer(wxVERTICAL);
    row->Add(panel.columnSizer, 1, wxALL | wxEXPAND, 0);
    panel.drawingPanel = new wxPanel(m_mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL | wxBORDER_NONE);
    panel.drawingPanel->Hide();
    panel.columnSizer->Add(panel.drawingPanel, 1, wxALL | wxEXPAND, 0);
    panel.innerPanel =
        new wxPanel(panel.drawingPanel, wxID_ANY, wxPoint(0, 0), wxSize(0, 0), wxBORDER_NONE);
    panel.channelLabel =
        new wxStaticText(panel.drawingPanel, wxID_STATIC, _("-1"), wxPoint(0, 0), wxDefaultSize, 0);
    AddOverlay(panel, _(" No Input "));
    return panel;
}

// The drawing panel's own sizer, holding the "no video" text centred.
void Mainframe::AddOverlay(VideoPanel& panel, const wxString& text)
{
    panel.innerSizer = new wxBoxSizer(wxVERTICAL);
    panel.drawingPanel->SetSizer(panel.innerSizer);
    panel.overlay = new wxStaticText(panel.drawingPanel, wxID_STATIC, text, wxDefaultPosition,
                                     wxDefaultSize, 0);
    panel.innerSizer->Add(panel.overlay, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
}

// Item 0: "Input Channel:"; 1-32: the column separators interleaved with
// the numbers 1-16; 33: "Video Detected:"; 34-49: the labels of inputs
// 1-16; 50: the separator between the halves; 51-84: the same for 17-32.
void Mainframe::CreateVideoStatusGrid(wxBoxSizer* box)
{
    m_videoStatusGrid = new wxGridBagSizer(0, 0);
    m_videoStatusGrid->SetEmptyCellSize(wxSize(10, 20));
    box->Add(m_videoStatusGrid, 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_HORIZONTAL, 0);

    const auto addCaption = [this](const wxString& text, int row) {
        m_videoStatusGrid->Add(new wxStaticText(m_mainPanel, wxID_STATIC, text, wxDefaultPosition,
                                                wxDefaultSize, wxALIGN_RIGHT),
                               wxGBPosition(row, 0), wxGBSpan(1, 1), wxALL | wxALIGN_CENTER, 1);
    };
    const auto addNumber = [this](int number, int row, int column) {
        m_videoStatusGrid->Add(new wxStaticText(m_mainPanel, wxID_STATIC, NumberText(number),
                                                wxDefaultPosition, wxDefaultSize, 0),
                               wxGBPosition(row, column), wxGBSpan(1, 1), wxALL | wxALIGN_CENTER,
                               0);
    };
    // The labels of inputs 1-16 have a fixed width, those of 17-32 not.
    const auto addDetectedLabel = [this](int row, int column, const wxSize& size) {
        wxStaticText* label = new wxStaticText(m_mainPanel, wxID_STATIC, m_noText,
                                               wxDefaultPosition, size, wxALIGN_CENTRE);
        label->SetForegroundColour(RED);
        m_videoStatusGrid->Add(label, wxGBPosition(row, column), wxGBSpan(1, 1),
                               wxALL | wxALIGN_CENTER, 2);
        m_videoDetectedLabels.push_back(label);
    };

    addCaption(_("Input Channel:"), 0);
    for (int k = 0; k < 16; ++k) {
        m_videoStatusGrid->Add(new wxStaticLine(m_mainPanel, wxID_STATIC, wxDefaultPosition,
                                                wxDefaultSize, wxLI_VERTICAL),
                               wxGBPosition(0, 1 + 2 * k), VIDEO_STATUS_SEPARATOR_SPAN,
                               wxALL | wxEXPAND, 2);
        addNumber(k + 1, 0, 2 + 2 * k);
    }
    addCaption(_("Video Detected:"), 1);
    for (int k = 0; k < 16; ++k)
        addDetectedLabel(1, 2 + 2 * k, wxSize(25, -1));
    m_videoStatusGrid->Add(NewHalvesDivider(m_mainPanel), wxGBPosition(2, 0), wxGBSpan(1, 33),
                           wxALL | wxEXPAND, 2);
    addCaption(_("Input Channel:"), 3);
    for (int k = 0; k < 16; ++k)
        addNumber(k + 17, 3, 2 + 2 * k);
    addCaption(_("Video Detected:"), 4);
    for (int k = 0; k < 16; ++k)
        addDetectedLabel(4, 2 + 2 * k, wxDefaultSize);
}

// SDK notifications reach the window only through these topics; they are
// all subscribed before any SDK callback is installed. TOPIC_PROGRESS goes
// to the progress window, not here.
void Mainframe::SubscribeToBoardTopics()
{
    static const int topics[] = {
        TOPIC_VIDEO_DETECTED, TOPIC_VIDEO_LOST,     TOPIC_SIGNAL_OTHER,      TOPIC_RUNTIME_ERROR,
        TOPIC_FATAL_ERROR,    TOPIC_PCI_CONGESTION, TOPIC_BOARD_TEMPERATURE, TOPIC_CORE_TEMPERATURE,
        TOPIC_SENSORS,        TOPIC_FRAME_READY,
    };
    for (int topic : topics)
        MessageBus::Get().Subscribe(this, topic);
}
