// The main window right after its controls have been built: what the user
// sees before any board is shown, and how the other concerns reach the
// repeated controls by index.
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "gui_test.h"
#include "mainframe_test_access.h"
#include "message_bus.h"
#include "progress_dlg.h"
#include "sdk_callbacks.h"

namespace {

using Access = MainframeTestAccess;

const wxColour RED(255, 0, 0);

class MainframeLayoutTest : public testing::Test {
protected:
    // The window is only read here, so one serves every test.
    static void SetUpTestSuite() { frame_ = Access::CreateWithoutDiscovery(); }
    static void TearDownTestSuite()
    {
        Access::Destroy(frame_);
        frame_ = nullptr;
    }

    static wxStaticText* TextOfItem(wxGridBagSizer* grid, size_t index)
    {
        return wxDynamicCast(grid->GetItem(index)->GetWindow(), wxStaticText);
    }

    static Mainframe* frame_;
};

Mainframe* MainframeLayoutTest::frame_ = nullptr;

TEST_F(MainframeLayoutTest, StateBeforeTheDiscovery)
{
    Mainframe& f = *frame_;
    EXPECT_EQ(Access::m_boardCount(f), 0);
    EXPECT_EQ(Access::m_currentBoard(f), -1);
    EXPECT_TRUE(Access::m_boards(f).empty());
    EXPECT_EQ(Access::m_progressDlg(f), nullptr);
    EXPECT_FALSE(Access::m_uiReady(f));
    EXPECT_FALSE(Access::m_exiting(f));
    EXPECT_FALSE(Access::m_previewsRunning(f));
    EXPECT_EQ(Access::m_prevVideoAlarmCallback(f), nullptr);
    EXPECT_EQ(Access::m_prevSensorCallback(f), nullptr);
    EXPECT_EQ(Access::m_prevSignalsCallback(f), nullptr);
    EXPECT_FALSE(Access::m_startTimer(f).IsRunning());
    EXPECT_EQ(Access::m_startTimer(f).GetId(), ID_START_TIMER);
    EXPECT_FALSE(Access::m_previewTimer(f).IsRunning());
    EXPECT_EQ(Access::m_previewTimer(f).GetId(), ID_PREVIEW_TIMER);
    EXPECT_EQ(Access::m_successText(f), "Success");
    EXPECT_EQ(Access::m_yesText(f), "Yes");
    EXPECT_EQ(Access::m_noText(f), "No");
    EXPECT_EQ(Access::m_warningText(f), "Warning");
    EXPECT_EQ(Access::m_okText(f), "OK");

    EXPECT_EQ(f.GetMinSize(), wxSize(1024, 768));
    EXPECT_TRUE(f.GetIcon().IsOk());
    EXPECT_FALSE(f.IsShown());
}

TEST_F(MainframeLayoutTest, MenuBarHasFileExitAndHelpAbout)
{
    wxMenuBar* bar = frame_->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "File");
    EXPECT_EQ(bar->GetMenuLabelText(1), "Help");
    ASSERT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 1u);
    ASSERT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 1u);
    EXPECT_EQ(bar->GetMenu(0)->FindItemByPosition(0)->GetId(), ID_MENU_EXIT);
    EXPECT_EQ(bar->GetMenu(0)->FindItemByPosition(0)->GetItemLabelText(), "Exit");
    EXPECT_EQ(bar->GetMenu(1)->FindItemByPosition(0)->GetId(), ID_MENU_ABOUT);
    EXPECT_EQ(bar->GetMenu(1)->FindItemByPosition(0)->GetItemLabelText(), "About");
}

TEST_F(MainframeLayoutTest, BoardPanelAndChooser)
{
    Mainframe& f = *frame_;
    wxPanel* panel = Access::m_mainPanel(f);
    EXPECT_EQ(panel->GetId(), ID_MAIN_PANEL);
    const wxFont font = panel->GetFont();
    EXPECT_EQ(font.GetPointSize(), 8);
    EXPECT_EQ(font.GetFaceName(), "Tahoma");
    EXPECT_FALSE(font.GetUnderlined());

    wxStaticText* hint = Access::m_multiBoardHint(f);
    // Wrapped at 260 pixels, whatever the window's width.
    wxString hintText = hint->GetLabel();
    const wxArrayString hintLines = wxSplit(hintText, '\n', '\0');
    EXPECT_GT(hintLines.size(), 1u);
    for (const wxString& line : hintLines)
        EXPECT_LE(hint->GetTextExtent(line).x, 260) << line;
    hintText.Replace("\n", " ");
    EXPECT_EQ(hintText, "More than one Talvero DVR board has been detected. To view other boards, "
                        "please select from the detected boards below.");

    wxComboBox* combo = Access::m_boardCombo(f);
    EXPECT_EQ(combo->GetId(), ID_BOARD_COMBO);
    EXPECT_TRUE(combo->HasFlag(wxCB_READONLY));
    EXPECT_FALSE(combo->IsEnabled());
    EXPECT_EQ(combo->GetCount(), 0u);
    EXPECT_TRUE(combo->GetValue().empty());

    wxRadioBox* radio = Access::m_viewInputsRadio(f);
    EXPECT_EQ(radio->GetId(), ID_VIEW_INPUTS_RADIO);
    EXPECT_EQ(radio->GetLabel(), "View In Large Displays");
    ASSERT_EQ(radio->GetCount(), 2u);
    // GTK keeps the mnemonic out of the item's text.
    EXPECT_EQ(wxStripMenuCodes(radio->GetString(0)), "View Video Inputs 1-16");
    EXPECT_EQ(wxStripMenuCodes(radio->GetString(1)), "View Video Inputs 17-32");
    EXPECT_EQ(radio->GetSelection(), 0);
    EXPECT_EQ(radio->GetRowCount(), 2u);
}

TEST_F(MainframeLayoutTest, InformationRowsHaveTheirIdsCaptionsAndInitialTexts)
{
    struct Row {
        wxStaticText* value;
        int id;
        const char* caption;
        const char* text;
        int width;
    };
    Mainframe& f = *frame_;
    const Row rows[] = {
        {Access::m_videoStandardValue(f), 10021, "Video Standard:", "", 145},
        {Access::m_coreTemperatureValue(f), 10006, "Core Temperature:", "Checking...", 145},
        {Access::m_boardTemperatureValue(f), 10005, "Board Temperature:", "Checking...", 145},
        {Access::m_fan1Value(f), 10003, "Fan 1:", "OK", 50},
        {Access::m_fan2Value(f), 10004, "Fan 2:", "OK", 50},
        {Access::m_romableFirmwareValue(f), 10014, "Romable Firmware:", "", 145},
        {Access::m_pciSlotValue(f), 10020, "PCI Slot:", "", 145},
        {Access::m_serialNumberValue(f), 10050, "Serial Number:", "", 145},
        {Access::m_firmwareVersionValue(f), 10017, "Firmware Version:", "", 145},
        {Access::m_buildDateValue(f), 10052, "FW Build Date:", "", 145},
        {Access::m_bootloaderVersionValue(f), 10051, "Bootloader Version:", "", 145},
        {Access::m_boardRevisionValue(f), 10053, "Board Revision:", "", 145},
        {Access::m_videoInputsValue(f), 10016, "Video Inputs:", "", 50},
        {Access::m_audioInputsValue(f), 10049, "Audio Inputs:", "", 50},
        {Access::m_spotMonitorsValue(f), 10048, "Spot Monitors:", "", 50},
        {Access::m_encodersValue(f), 10022, "Encoders:", "", 50},
        {Access::m_decodersValue(f), 10025, "Decoders:", "", 50},
        {Access::m_audioOutPortsValue(f), 10047, "Audio-out Ports:", "", 50},
    };
    // A core temperature of 100.25 °C, at the warning level.
    const wxString widestTemperature = CoreTemperatureText(100, 25);
    std::set<int> captionWidths;
    std::set<int> valueWidths;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        ASSERT_NE(row.value, nullptr);
        EXPECT_EQ(row.value->GetId(), row.id);
        EXPECT_EQ(row.value->GetLabel(), row.text);
        if (row.width == 145) {
            // At least the 145 pixels of the layout, and the widest
            // temperature text whole in view whatever the substitute font;
            // all of them one width.
            EXPECT_GE(row.value->GetMinSize().x, 145);
            EXPECT_LE(row.value->GetTextExtent(widestTemperature).x, row.value->GetMinSize().x);
            valueWidths.insert(row.value->GetMinSize().x);
        }
        else {
            EXPECT_EQ(row.value->GetMinSize().x, row.width);
        }
        EXPECT_TRUE(row.value->IsShown());
        // The caption is the first item of the value's row.
        wxSizer* rowSizer = row.value->GetContainingSizer();
        ASSERT_NE(rowSizer, nullptr);
        auto* caption = wxDynamicCast(rowSizer->GetItem(size_t(0))->GetWindow(), wxStaticText);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->GetLabel(), row.caption);
        EXPECT_TRUE(caption->HasFlag(wxALIGN_RIGHT));
        // At least the 100 pixels of the layout, and the whole caption in
        // view whatever the substitute font; all captions in one column.
        EXPECT_GE(caption->GetMinSize().x, 100);
        EXPECT_LE(caption->GetTextExtent(caption->GetLabel()).x, caption->GetMinSize().x);
        captionWidths.insert(caption->GetMinSize().x);
    }
    EXPECT_EQ(captionWidths.size(), 1u);
    EXPECT_EQ(valueWidths.size(), 1u);
    EXPECT_EQ(Access::m_boardTemperatureValue(f)->GetContainingSizer(),
              Access::m_boardTemperatureRow(f));
    EXPECT_EQ(Access::m_fan1Value(f)->GetContainingSizer(), Access::m_fan1Row(f));
    EXPECT_EQ(Access::m_fan2Value(f)->GetContainingSizer(), Access::m_fan2Row(f));

    // The chip revision row exists, hidden, and nothing shows it.
    wxWindow* chipRevision = Access::m_mainPanel(f)->FindWindow(ID_CHIP_REVISION_VALUE);
    ASSERT_NE(chipRevision, nullptr);
    EXPECT_FALSE(chipRevision->IsShown());
    EXPECT_FALSE(chipRevision->GetContainingSizer()->GetItem(size_t(0))->IsShown());

    EXPECT_TRUE(Access::m_triggerCountValue(f)->GetLabel().empty());
    EXPECT_TRUE(Access::m_relayCountValue(f)->GetLabel().empty());
}

TEST_F(MainframeLayoutTest, TriggerGridItemsByIndex)
{
    Mainframe& f = *frame_;
    wxGridBagSizer* grid = Access::m_triggerGrid(f);
    ASSERT_EQ(grid->GetItemCount(), 40u);
    const auto& labels = Access::m_triggerLabels(f);
    ASSERT_EQ(labels.size(), 16u);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(TextOfItem(grid, 2 * k)->GetLabel(), wxString::Format("%d", k + 1));
        EXPECT_EQ(grid->GetItemPosition(size_t(2 * k)), wxGBPosition(0, 2 * k));
        EXPECT_EQ(TextOfItem(grid, 24 + k)->GetLabel(), wxString::Format("%d", k + 9));
        EXPECT_EQ(grid->GetItemPosition(size_t(24 + k)), wxGBPosition(3, 2 * k));
        if (k < 7) {
            wxWindow* separator = grid->GetItem(size_t(2 * k + 1))->GetWindow();
            EXPECT_TRUE(wxDynamicCast(separator, wxStaticLine)->IsVertical());
            EXPECT_EQ(grid->GetItemPosition(size_t(2 * k + 1)), wxGBPosition(0, 2 * k + 1));
            // Full height, across the divider between the halves.
            EXPECT_EQ(grid->GetItemSpan(size_t(2 * k + 1)), wxGBSpan(6, 1));
        }
        // Trigger i's label is item 15 + i (upper half) or 32 + i - 8.
        EXPECT_EQ(grid->GetItem(size_t(15 + k))->GetWindow(), labels[k]);
        EXPECT_EQ(grid->GetItemPosition(size_t(15 + k)), wxGBPosition(1, 2 * k));
        EXPECT_EQ(grid->GetItem(size_t(32 + k))->GetWindow(), labels[k + 8]);
        EXPECT_EQ(grid->GetItemPosition(size_t(32 + k)), wxGBPosition(4, 2 * k));
    }
    // The numbers have their natural width; labels of triggers 1-8 are 25 wide.
    EXPECT_EQ(TextOfItem(grid, 0)->GetMinSize().x, wxDefaultCoord);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i]->GetLabel(), "No");
        EXPECT_EQ(labels[i]->GetForegroundColour(), RED);
        EXPECT_EQ(labels[i]->GetMinSize().x == 25, i < 8);
    }
    EXPECT_EQ(grid->GetItemPosition(size_t(23)), wxGBPosition(2, 0));
    EXPECT_EQ(grid->GetItemSpan(size_t(23)), wxGBSpan(1, 16));
    EXPECT_TRUE(Access::m_triggersLine(f)->IsShown());
}

TEST_F(MainframeLayoutTest, RelayCheckBoxIdsMapToRelaysAndGridCells)
{
    Mainframe& f = *frame_;
    wxGridBagSizer* grid = Access::m_relayGrid(f);
    ASSERT_EQ(grid->GetItemCount(), 40u);
    const auto& boxes = Access::m_relayCheckBoxes(f);
    ASSERT_EQ(boxes.size(), 16u);
    for (int id = ID_RELAY_CHECKBOX_FIRST; id <= ID_RELAY_CHECKBOX_LAST; ++id) {
        SCOPED_TRACE(id);
        const int relay = id - ID_RELAY_CHECKBOX_FIRST;
        wxCheckBox* box = boxes[relay];
        EXPECT_EQ(box->GetId(), id);
        EXPECT_FALSE(box->GetValue());
        EXPECT_TRUE(box->GetLabel().empty());
        // The box sits in a cell panel of the relay grid.
        const size_t item = relay < 8 ? 15 + relay : 24 + relay;
        EXPECT_EQ(grid->GetItem(item)->GetWindow(), box->GetParent());
        EXPECT_EQ(box->GetParent()->GetParent(), Access::m_mainPanel(f));
        // The whole box shows inside its cell.
        const wxSize cell = box->GetParent()->GetEffectiveMinSize();
        const wxSize needed = box->GetBestSize();
        EXPECT_GE(cell.x, 5 + 2 + needed.x + 2);
    }
    // Numbers of the relay grid have a fixed width of 25.
    EXPECT_EQ(TextOfItem(grid, 0)->GetMinSize().x, 25);
    for (size_t separator = 1; separator <= 13; separator += 2)
        EXPECT_EQ(grid->GetItemSpan(separator), wxGBSpan(6, 1));
    EXPECT_EQ(TextOfItem(grid, 31)->GetLabel(), "16");
}

TEST_F(MainframeLayoutTest, VideoStatusGridLabelsByInput)
{
    Mainframe& f = *frame_;
    wxGridBagSizer* grid = Access::m_videoStatusGrid(f);
    ASSERT_EQ(grid->GetItemCount(), 85u);
    const auto& labels = Access::m_videoDetectedLabels(f);
    ASSERT_EQ(labels.size(), 32u);
    for (int input = 0; input < 32; ++input) {
        SCOPED_TRACE(input);
        const bool upper = input < 16;
        const size_t item = upper ? 34 + input : 69 + input - 16;
        const int column = 2 + 2 * (input % 16);
        EXPECT_EQ(grid->GetItem(item)->GetWindow(), labels[input]);
        EXPECT_EQ(grid->GetItemPosition(item), wxGBPosition(upper ? 1 : 4, column));
        EXPECT_EQ(labels[input]->GetLabel(), "No");
        EXPECT_EQ(labels[input]->GetForegroundColour(), RED);
        EXPECT_EQ(labels[input]->GetMinSize().x == 25, upper);
        // The number above the label.
        const size_t numberItem = upper ? 2 + 2 * input : 52 + input - 16;
        EXPECT_EQ(TextOfItem(grid, numberItem)->GetLabel(), wxString::Format("%d", input + 1));
        EXPECT_EQ(grid->GetItemPosition(numberItem), wxGBPosition(upper ? 0 : 3, column));
    }
    EXPECT_EQ(TextOfItem(grid, 0)->GetLabel(), "Input Channel:");
    EXPECT_EQ(TextOfItem(grid, 33)->GetLabel(), "Video Detected:");
    EXPECT_EQ(TextOfItem(grid, 51)->GetLabel(), "Input Channel:");
    EXPECT_EQ(TextOfItem(grid, 68)->GetLabel(), "Video Detected:");
    EXPECT_EQ(grid->GetItemSpan(size_t(50)), wxGBSpan(1, 33));
    for (size_t separator = 1; separator <= 31; separator += 2) {
        EXPECT_NE(wxDynamicCast(grid->GetItem(separator)->GetWindow(), wxStaticLine), nullptr);
        EXPECT_EQ(grid->GetItemSpan(separator), wxGBSpan(5, 1));
    }
}

TEST_F(MainframeLayoutTest, PreviewSlotsBeforeAnyBoard)
{
    Mainframe& f = *frame_;
    const auto& slots = Access::m_videoPanels(f);
    ASSERT_EQ(slots.size(), 32u);
    wxBoxSizer* rows[] = {Access::m_largeRowSizer1(f), Access::m_largeRowSizer2(f),
                          Access::m_largeRowSizer3(f), Access::m_largeRowSizer4(f),
                          Access::m_smallRowSizer1(f), Access::m_smallRowSizer2(f)};
    f.Layout();
    for (int s = 0; s < 32; ++s) {
        SCOPED_TRACE(s);
        const VideoPanel& slot = slots[s];
        const bool large = s < 16;
        EXPECT_TRUE(slot.visible);
        EXPECT_EQ(slot.channelLabel->GetLabel(), "-1");
        EXPECT_EQ(slot.overlay->GetLabel(), large ? " No Video Input Detected " : " No Input ");
        EXPECT_EQ(slot.overlay->GetParent(), slot.drawingPanel);
        EXPECT_EQ(slot.overlay->GetContainingSizer(), slot.innerSizer);
        EXPECT_EQ(slot.drawingPanel->GetSizer(), slot.innerSizer);
        EXPECT_EQ(slot.innerPanel->GetParent(), slot.drawingPanel);
        EXPECT_EQ(slot.innerPanel->GetSize(), wxSize(0, 0));
        EXPECT_EQ(slot.drawingPanel->GetContainingSizer(), slot.columnSizer);
        // Slots 0-15 in rows of four, 16-31 in rows of eight.
        wxBoxSizer* row = rows[large ? s / 4 : 4 + (s - 16) / 8];
        EXPECT_NE(row->GetItem(slot.columnSizer), nullptr);
        // Large slots show their label in the header; small ones inside the
        // hidden drawing panel.
        EXPECT_EQ(slot.channelLabel->GetParent(),
                  large ? static_cast<wxWindow*>(Access::m_mainPanel(f)) : slot.drawingPanel);
        EXPECT_EQ(slot.drawingPanel->IsShown(), large);
        if (large) {
            // Slot 0's header reaches its left edge and its label has a
            // border of 1; the other labels have none.
            wxSizer* header = slot.channelLabel->GetContainingSizer();
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->GetItem(slot.channelLabel)->GetBorder(), s == 0 ? 1 : 0);
            // Slot 0's caption starts at the slot's left edge, past its
            // border of 1; the other headers are centred over their slot
            // (the window laid out at its size, as when it shows).
            const wxRect area = slot.drawingPanel->GetRect();
            const wxRect caption = header->GetItem(size_t(0))->GetRect();
            const wxRect label = slot.channelLabel->GetRect();
            if (s == 0) {
                EXPECT_EQ(caption.x, area.x + 1);
            }
            else {
                const int headerCentre = (caption.GetLeft() + label.GetRight() + 1) / 2;
                EXPECT_NEAR(headerCentre, area.x + area.width / 2, 1);
            }
        }
        else {
            EXPECT_EQ(slot.channelLabel->GetContainingSizer(), nullptr);
            EXPECT_EQ(slot.channelLabel->GetPosition(), wxPoint(0, 0));
        }
    }
    EXPECT_FALSE(Access::m_smallRowLine(f)->IsShown());
    // Four slots and three lines in a large row, eight and seven in a small.
    EXPECT_EQ(Access::m_largeRowSizer1(f)->GetItemCount(), 7u);
    EXPECT_EQ(Access::m_smallRowSizer2(f)->GetItemCount(), 15u);
}

// Counts the bus messages that reach a window, ahead of its event table.
struct BusMessageCounter {
    void OnMessage(wxCommandEvent& event) { ++received[event.GetId()]; }
    std::map<int, int> received;
};

TEST_F(MainframeLayoutTest, ReceivesTheTenBoardTopicsButNotProgress)
{
    BusMessageCounter counter;
    frame_->Bind(EVT_BUS_MESSAGE, &BusMessageCounter::OnMessage, &counter);
    for (int topic = TOPIC_PROGRESS; topic <= TOPIC_FRAME_READY; ++topic)
        MessageBus::Get().Post(topic, 0, "text", 0);
    gui_test::PumpEvents();
    frame_->Unbind(EVT_BUS_MESSAGE, &BusMessageCounter::OnMessage, &counter);

    for (int topic = TOPIC_VIDEO_DETECTED; topic <= TOPIC_FRAME_READY; ++topic)
        EXPECT_EQ(counter.received[topic], 1) << topic;
    EXPECT_EQ(counter.received[TOPIC_PROGRESS], 0);
}

TEST_F(MainframeLayoutTest, UpdateProgressWritesIntoTheProgressWindowWhenThereIsOne)
{
    Mainframe& f = *frame_;
    f.UpdateProgress("nowhere", false); // no progress window: nothing happens

    auto* dialog = new TalveroBoardProgressDlg;
    dialog->Create(frame_, ID_PROGRESS_DIALOG, "Talvero Board Setup Progress", wxDefaultPosition,
                   wxSize(315, 160), wxCAPTION | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
    Access::m_progressDlg(f) = dialog;
    f.UpdateProgress("Searching for Talvero boards...", false);
    f.UpdateProgress(" 3 board(s)", true);
    f.UpdateProgress("Board 0: Querying board info...", false);
    EXPECT_EQ(dialog->GetTasksText(),
              "Searching for Talvero boards... 3 board(s)\nBoard 0: Querying board info...");
    Access::m_progressDlg(f) = nullptr;
    delete dialog;
}

// The task list's place in the progress window's client area.
const wxRect TASK_LIST(5, 25, 300, 100);

int Luminance(const wxImage& image, int x, int y)
{
    return (image.GetRed(x, y) * 299 + image.GetGreen(x, y) * 587 + image.GetBlue(x, y) * 114) /
           1000;
}

// Text pixels in a rectangle of the image: dark ones on a light ground.
int TextPixels(const wxImage& image, const wxRect& rect)
{
    int count = 0;
    for (int y = rect.y; y < rect.GetBottom(); ++y)
        for (int x = rect.x; x < rect.GetRight(); ++x)
            count += Luminance(image, x, y) < 128 ? 1 : 0;
    return count;
}

// Pixels in which two images of one size differ.
int DifferingPixels(const wxImage& a, const wxImage& b)
{
    int count = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            count += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                             a.GetBlue(x, y) != b.GetBlue(x, y)
                         ? 1
                         : 0;
    return count;
}

// A progress window shown by the main window, as the discovery and the exit
// sequence show it; deleted at the end.
class ProgressPaintTest : public MainframeLayoutTest {
protected:
    void SetUp() override
    {
        m_dialog = new TalveroBoardProgressDlg;
        m_dialog->Create(frame_, ID_PROGRESS_DIALOG, "Talvero Board Search Progress",
                         wxDefaultPosition, wxSize(315, 160),
                         wxCAPTION | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
        Access::m_progressDlg(*frame_) = m_dialog;
        m_dialog->Show(true); // no event is handled from here until the test pumps them
    }

    void TearDown() override
    {
        Access::m_progressDlg(*frame_) = nullptr;
        delete m_dialog;
        gui_test::PumpEvents();
    }

    TalveroBoardProgressDlg* m_dialog = nullptr;
};

TEST_F(ProgressPaintTest, EachLineShowsAtOnceWhileTheGuiThreadIsBusy)
{
    const struct {
        const char* text;
        bool sameLine;
    } lines[] = {
        {"Searching for Talvero boards...", false}, {" 2 board(s)", true},
        {"Board 0: Querying board info...", false}, {"Success", true},
        {"Board 1: Querying board info...", false},
    };
    int textBefore = 0;
    wxImage shown;
    for (const auto& line : lines) {
        SCOPED_TRACE(line.text);
        Mainframe& f = *frame_;
        f.UpdateProgress(line.text, line.sameLine);
        shown = gui_test::ClientPixels(m_dialog);
        ASSERT_TRUE(shown.IsOk());
        // Painted, not left black: the list's ground is light, and every
        // line adds text to it.
        EXPECT_GT(Luminance(shown, TASK_LIST.GetRight() - 4, TASK_LIST.GetBottom() - 4), 200);
        const int text = TextPixels(shown, TASK_LIST);
        EXPECT_GT(text, textBefore);
        textBefore = text;
    }
    // What showed at once is what the event loop shows once it has run.
    gui_test::PumpEventsFor(300);
    const wxImage settled = gui_test::ClientPixels(m_dialog);
    ASSERT_TRUE(settled.IsOk());
    ASSERT_EQ(settled.GetSize(), shown.GetSize());
    EXPECT_EQ(DifferingPixels(settled, shown), 0);
}

TEST_F(ProgressPaintTest, NothingElseRunsWhileALineIsPainted)
{
    // Due before the line is written: a timer, and a board's progress text.
    wxTimer timer;
    bool timerRan = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { timerRan = true; });
    timer.StartOnce(1);
    MessageBus::Get().PostProgress("Loading firmware...", PROGRESS_NEW_LINE);
    wxMilliSleep(20);

    frame_->UpdateProgress("Board 0: Querying board info...", false);
    EXPECT_FALSE(timerRan);
    EXPECT_EQ(m_dialog->GetTasksText(), "Board 0: Querying board info...");

    // They run when the event loop does, in their order.
    EXPECT_TRUE(gui_test::PumpUntil([&] { return timerRan; }));
    EXPECT_EQ(m_dialog->GetTasksText(), "Board 0: Querying board info...\nLoading firmware...");
}

} // namespace
