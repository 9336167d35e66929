// The Current Board Information panel: the window arranged for each input
// count, the rows of a board's identity, and the temperature and fan rows.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include "board_window_fixture.h"
#include "table_test.h"
#include "talvero_board.h"

using Access = MainframeTestAccess;

namespace {

// One row of the input-count table: the videoInputs value, the preview slots expected visible,
// whether the view radio box shows, and the decimation codes expected for channels 0-15 and for
// channels 16 on.
struct InputCountCase {
    int inputs;
    std::set<int> shownSlots;
    bool radioShown;
    uint32_t lowCode, highCode; // size codes of channels 0-15 and of channels 16 on
};

// The slots first through last, both included. Range(0, 15) holds 16 slots, and first > last gives
// an empty set.
std::set<int> Range(int first, int last)
{
    std::set<int> slots;
    for (int slot = first; slot <= last; ++slot)
        slots.insert(slot);
    return slots;
}

using BoardInfoTest = TableTest<BoardWindowTest, InputCountCase>;

// Discovers a single board with the case's input count and checks the slots, row lines, decimation
// codes and status grid laid out for it.
TEST_P(BoardInfoTest, WindowIsArrangedForTheInputCount)
{
    const InputCountCase& c = GetParam();
    Mainframe& frame = Discover(ScenarioBoard("videoInputs=\"" + std::to_string(c.inputs) + "\""));
    const std::vector<VideoPanel>& panels = Access::m_videoPanels(frame);

    // Visible slots, and the channels they show in slot order.
    int channel = 0;
    // channel counts the labels handed out so far. Each shown slot takes the next 1-based number
    // until the inputs run out, and every other slot reads "-1". With 4 inputs and slots
    // {0,1,4,5}, slots 0, 1, 4 and 5 read 1 to 4 and slots 2 and 3 read "-1".
    for (int slot = 0; slot < PREVIEW_SLOT_COUNT; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const bool shown = c.shownSlots.count(slot) > 0;
        EXPECT_EQ(frame.IsPanelShown(slot), shown);
        EXPECT_EQ(panels[slot].drawingPanel->IsShown(), shown);
        const bool hasChannel = shown && channel < c.inputs;
        EXPECT_EQ(panels[slot].channelLabel->GetLabel(),
                  hasChannel ? std::to_string(++channel) : "-1");
    }
    // With 12 inputs all 32 slots show but only 12 labels are numbered. Past the slot count, the
    // extra inputs get no slot at all.
    EXPECT_EQ(channel, std::min(c.inputs, PREVIEW_SLOT_COUNT));
    EXPECT_EQ(Access::m_videoInputsValue(frame)->GetLabel(), std::to_string(c.inputs));

    // Only the 32-input case shows the view radio box. Each row line follows whether the first
    // slot of its row shows: slot 16, 8 or 12.
    EXPECT_EQ(Access::m_viewInputsRadio(frame)->IsShown(), c.radioShown);
    EXPECT_EQ(Access::m_smallRowLine(frame)->IsShown(), c.shownSlots.count(16) > 0);
    EXPECT_EQ(Access::m_largeRowLine3(frame)->IsShown(), c.shownSlots.count(8) > 0);
    EXPECT_EQ(Access::m_largeRowLine4(frame)->IsShown(), c.shownSlots.count(12) > 0);

    // Every count expects code 1 on every channel except 32, where channels 0-15 expect 2 and
    // channels 16-31 expect 4.
    const BoardChannel* channels = Board().GetChannels();
    for (int i = 0; i < c.inputs; ++i)
        EXPECT_EQ(channels[i].decimation, i < 16 ? c.lowCode : c.highCode) << "channel " << i;

    // The video status grid shows the board's inputs (all 32 for counts
    // other than 4, 8 and 16).
    const bool allInputs = c.inputs != 4 && c.inputs != 8 && c.inputs != 16;
    // Only counts 4, 8 and 16 hide part of the grid. With 8 inputs, labels 0-7 show; with 12 or
    // 40, all 32 show.
    for (int input = 0; input < 32; ++input)
        EXPECT_EQ(Access::m_videoDetectedLabels(frame)[input]->IsShown(),
                  allInputs || input < c.inputs)
            << "input " << input;
    // Grid item 1 spans 2 rows for up to 16 inputs and 5 rows above that.
    EXPECT_EQ(Access::m_videoStatusGrid(frame)->GetItemSpan(size_t(1)).GetRowspan(),
              c.inputs <= 16 ? 2 : 5);

    // One board: nothing to choose.
    EXPECT_FALSE(Access::m_multiBoardHint(frame)->IsShown());
    // With a single board, the combo box stays disabled and the hint for several boards stays
    // hidden.
    EXPECT_FALSE(Access::m_boardCombo(frame)->IsEnabled());
}

// Six cases, named from the count, for example "32Inputs".
INSTANTIATE_TEST_SUITE_P(InputCounts, BoardInfoTest,
                         testing::Values(InputCountCase{4, {0, 1, 4, 5}, false, 1, 1},
                                         InputCountCase{8, {0, 1, 2, 4, 5, 6, 8, 9}, false, 1, 1},
                                         InputCountCase{12, Range(0, 31), false, 1, 1},
                                         InputCountCase{16, Range(0, 15), false, 1, 1},
                                         InputCountCase{32, Range(0, 31), true, 2, 4},
                                         InputCountCase{40, Range(0, 31), false, 1, 1}),
                         [](const testing::TestParamInfo<InputCountCase>& info) {
                             return std::to_string(info.param.inputs) + "Inputs";
                         });

class BoardRowsTest : public BoardWindowTest {
protected:
    // Reads whether the board temperature row is shown and expects both fan rows to match it, so
    // one result stands for all three rows.
    bool TemperatureRowsShown(Mainframe& frame)
    {
        wxBoxSizer* rows = Access::m_infoRowsSizer(frame);
        const bool board = rows->IsShown(Access::m_boardTemperatureRow(frame));
        EXPECT_EQ(rows->IsShown(Access::m_fan1Row(frame)), board);
        EXPECT_EQ(rows->IsShown(Access::m_fan2Row(frame)), board);
        return board;
    }

    // Ready and previewing, as after the deferred start.
    void Running(Mainframe& frame) { Access::m_previewsRunning(frame) = true; }
};

// The attributes override the base board's own, so videoInputs keeps the base value of 16. The
// date attribute, given year-month-day, is shown month/day/year.
TEST_F(BoardRowsTest, RowsShowTheBoardsIdentity)
{
    Mainframe& frame = Discover(
        ScenarioBoard(R"(slot="9" serial="SN7788" revision="4" audioInputs="8" audioOutPorts="2" )"
                      R"(spotMonitors="3" encoders="12" decoders="1" firmware="6.1.2.3300" )"
                      R"(firmwareDate="2025-12-24" bootloader="2.7")"));
    const std::vector<std::pair<wxStaticText*, wxString>> rows = {
        {Access::m_videoStandardValue(frame), "D1 PAL"},
        {Access::m_pciSlotValue(frame), "9"},
        {Access::m_videoInputsValue(frame), "16"},
        {Access::m_audioInputsValue(frame), "8"},
        {Access::m_spotMonitorsValue(frame), "3"},
        {Access::m_encodersValue(frame), "12"},
        {Access::m_decodersValue(frame), "1"},
        {Access::m_audioOutPortsValue(frame), "2"},
        {Access::m_serialNumberValue(frame), "SN7788"},
        {Access::m_firmwareVersionValue(frame), "6.1.2.3300"},
        {Access::m_buildDateValue(frame), "12/24/2025"},
        {Access::m_bootloaderVersionValue(frame), "2.7"},
        {Access::m_boardRevisionValue(frame), "4"},
    };
    for (const auto& [label, text] : rows)
        EXPECT_EQ(label->GetLabel(), text);

    // The firmware file by its name, the whole path in the tool tip.
    wxStaticText* firmware = Access::m_romableFirmwareValue(frame);
    // The label shows the firmware file's name without folder or extension, while the tool tip
    // holds the full path.
    EXPECT_EQ(firmware->GetLabel(), "kva150_d1");
    ASSERT_NE(firmware->GetToolTip(), nullptr);
    EXPECT_EQ(firmware->GetToolTip()->GetTip(), Board().GetFirmwarePath());
    EXPECT_TRUE(Board().GetFirmwarePath().EndsWith("/windows/kva150_d1.rom"));

    // The base board's type shows neither the board temperature row nor the fan rows.
    EXPECT_FALSE(TemperatureRowsShown(frame));
}

// type goes into the scenario's type attribute; name only tells the cases apart.
struct TemperatureModel {
    const char* name;
    const char* type;
};

using TemperatureModelTest = TableTest<BoardRowsTest, TemperatureModel>;

// Each listed board type shows the board temperature row and both fan rows.
TEST_P(TemperatureModelTest, ShowsBoardTemperatureAndFans)
{
    Mainframe& frame = Discover(ScenarioBoard(std::string("type=\"") + GetParam().type + "\""));
    EXPECT_TRUE(TemperatureRowsShown(frame));
}

INSTANTIATE_TEST_SUITE_P(Models, TemperatureModelTest,
                         testing::Values(TemperatureModel{"Kvs310", "0x58511974"},
                                         TemperatureModel{"Kvs320", "0x585119E8"}),
                         CaseName());

// Before Running the setters leave "Checking..." in place. While previews run, the labels take the
// new text. While m_exiting is set, an update is dropped and 61.0 stays. The flag is cleared again
// before the test ends.
TEST_F(BoardRowsTest, TemperaturesShowOnlyWhileThePreviewsRun)
{
    Mainframe& frame = Discover(ScenarioBoard(R"(type="0x58511974")"));
    wxStaticText* core = Access::m_coreTemperatureValue(frame);
    wxStaticText* board = Access::m_boardTemperatureValue(frame);

    frame.SetCoreTemperature("61.0");
    frame.SetBoardTemperature("44");
    EXPECT_EQ(core->GetLabel(), "Checking...");
    EXPECT_EQ(board->GetLabel(), "Checking...");

    Running(frame);
    frame.SetCoreTemperature("61.0");
    frame.SetBoardTemperature("44");
    EXPECT_EQ(core->GetLabel(), "61.0");
    EXPECT_EQ(board->GetLabel(), "44");

    Access::m_exiting(frame) = true;
    frame.SetCoreTemperature("99.0");
    EXPECT_EQ(core->GetLabel(), "61.0");
    Access::m_exiting(frame) = false;
}

// word is passed to UpdateFanStatus, before is set on both labels first, and fan1 and fan2 are the
// labels expected afterwards.
struct FanCase {
    uint32_t word;
    const char* before; // both labels
    const char* fan1;
    const char* fan2;
};

// Bit 16 of the word gives fan 1 "OK" and any of bits 0-7 gives fan 2 "OK". Otherwise a label
// showing "OK" or "Warning" becomes "Warning", and any other text is left as it is.
TEST_F(BoardRowsTest, FanLabelsFollowTheFanWord)
{
    Mainframe& frame = Discover(ScenarioBoard(R"(type="0x58511974")"));
    Running(frame);
    wxStaticText* fans[] = {Access::m_fan1Value(frame), Access::m_fan2Value(frame)};
    const wxColour black(0, 0, 0), red(255, 0, 0);

    // Worked example: 0x00010001 sets bit 16 and bit 0, so both fans read "OK". 0x0000FF00 sets
    // only ignored bits, so both fans read "Warning".
    const FanCase cases[] = {
        {0x0000FF00, "OK", "Warning", "Warning"}, // bits 8-15 do not count
        {0x00010000, "Warning", "OK", "Warning"},
        {0x00010001, "OK", "OK", "OK"},
        {0x000000FF, "Warning", "Warning", "OK"},
        {0x00000000, "Fan?", "Fan?", "Fan?"}, // other texts stay
    };
    for (const FanCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        for (wxStaticText* fan : fans) {
            fan->SetLabel(c.before);
            // An unusual colour is set so that any colour the update writes can be told from the
            // one left over.
            fan->SetForegroundColour(wxColour(1, 2, 3));
        }
        frame.UpdateFanStatus(c.word);
        const char* expected[] = {c.fan1, c.fan2};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(fans[i]->GetLabel(), expected[i]);
            // The colour is checked only where the label changed: black for "OK", red for
            // "Warning".
            const bool changed = std::string(c.before) != expected[i];
            if (changed) {
                EXPECT_EQ(fans[i]->GetForegroundColour(),
                          std::string(expected[i]) == "OK" ? black : red);
            }
        }
    }

    // Not while the previews are not running.
    Access::m_previewsRunning(frame) = false;
    // Word 0 would turn "OK" into "Warning" while previews run, so an unchanged label shows the
    // update was skipped.
    fans[0]->SetLabel("OK");
    frame.UpdateFanStatus(0);
    EXPECT_EQ(fans[0]->GetLabel(), "OK");
}

} // namespace
