// The Input Triggers and Alarm Outputs sections: laid out by the board's
// counts, trigger labels following the sensor states, relays switched on the
// board the window shows.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "board_window_fixture.h"
#include "gui_test.h"
#include "talvero_board.h"
#include "tvlo_sim.h"

using Access = MainframeTestAccess;

namespace {

struct CountCase {
    int count;
    int separatorRows; // of the column separators; 0: no grid
};

class IoSectionsTest : public BoardWindowTest, public testing::WithParamInterface<CountCase> {};

// Sensors and relays of the same count give both sections the same layout.
TEST_P(IoSectionsTest, SectionsShowTheBoardsCounts)
{
    const CountCase& c = GetParam();
    const std::string count = std::to_string(c.count);
    Mainframe& frame =
        Discover(ScenarioBoard("sensors=\"" + count + "\" relays=\"" + count + "\""));

    struct Section {
        wxStaticText* countLabel;
        wxStaticLine* line;
        wxGridBagSizer* grid;
        std::vector<wxWindow*> cells;
    };
    std::vector<wxWindow*> boxes; // a relay's cell is the panel around its box
    for (wxCheckBox* box : Access::m_relayCheckBoxes(frame))
        boxes.push_back(box->GetParent());
    std::vector<wxWindow*> labels(Access::m_triggerLabels(frame).begin(),
                                  Access::m_triggerLabels(frame).end());
    const Section sections[] = {
        {Access::m_triggerCountValue(frame), Access::m_triggersLine(frame),
         Access::m_triggerGrid(frame), labels},
        {Access::m_relayCountValue(frame), Access::m_relaysLine(frame), Access::m_relayGrid(frame),
         boxes},
    };
    for (const Section& s : sections) {
        EXPECT_EQ(s.countLabel->GetLabel(), count);
        EXPECT_EQ(s.line->IsShown(), c.count > 0);
        // Cell i is grid item 15 + i (first half) or 24 + i (second half).
        for (int i = 0; i < IO_CELL_COUNT; ++i) {
            const size_t item = size_t(i < 8 ? 15 + i : 24 + i);
            EXPECT_EQ(s.grid->IsShown(item), i < c.count) << "cell " << i;
            EXPECT_EQ(s.cells[i]->IsShown(), i < c.count) << "cell " << i;
        }
        EXPECT_EQ(s.grid->IsShown(size_t(23)), c.count > 8); // separator between the halves
        if (c.separatorRows > 0) {
            EXPECT_EQ(s.grid->GetItemSpan(size_t(1)).GetRowspan(), c.separatorRows);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, IoSectionsTest,
                         testing::Values(CountCase{0, 0}, CountCase{4, 2}, CountCase{8, 2},
                                         CountCase{12, 6}, CountCase{16, 6}, CountCase{20, 6}),
                         [](const testing::TestParamInfo<CountCase>& info) {
                             return "Count" + std::to_string(info.param.count);
                         });

class IoTest : public BoardWindowTest {
protected:
    // The user toggles relay check box `relay` (0-based) of the window.
    void Click(int relay, bool checked)
    {
        wxCheckBox* box = FindBox(relay);
        box->SetValue(checked);
        wxCommandEvent click(wxEVT_CHECKBOX, ID_RELAY_CHECKBOX_FIRST + relay);
        click.SetEventObject(box);
        click.SetInt(checked ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(click);
    }

    wxCheckBox* FindBox(int relay) { return Access::m_relayCheckBoxes(*m_frame).at(size_t(relay)); }
};

TEST_F(IoTest, TriggerLabelsFollowTheSensorStates)
{
    Mainframe& frame = Discover(ScenarioBoard(R"(sensors="4")"));
    const std::vector<wxStaticText*>& labels = Access::m_triggerLabels(frame);
    const wxColour green(0, 255, 0), red(255, 0, 0);

    Board().ApplySensorStateMap(0x5);
    frame.UpdateSensorStates();
    const char* expected[] = {"Yes", "No", "Yes", "No"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(labels[i]->GetLabel(), expected[i]) << "trigger " << i;
        EXPECT_EQ(labels[i]->GetForegroundColour(), i % 2 == 0 ? green : red);
    }

    Board().ApplySensorStateMap(0x1);
    labels[1]->SetLabel("?"); // a label with another text is left alone
    frame.UpdateSensorStates();
    EXPECT_EQ(labels[0]->GetLabel(), "Yes");
    EXPECT_EQ(labels[1]->GetLabel(), "?");
    EXPECT_EQ(labels[2]->GetLabel(), "No");
    EXPECT_EQ(labels[2]->GetForegroundColour(), red);
}

TEST_F(IoTest, RelaySwitchesOnTheLibraryIndexOfTheBoardShown)
{
    // Board 1 fails its bring-up: the boards at positions 0 and 1 have the
    // library indexes 0 and 2.
    Mainframe& frame =
        Discover(ScenarioBoard(R"(relays="16")") +
                 ScenarioBoard(R"(slot="4")", R"(<Fail call="tvlo_upgrade_firmware" code="8"/>)") +
                 ScenarioBoard(R"(slot="5" relays="16")"));
    ASSERT_EQ(Access::m_boards(frame).size(), 2u);
    Access::m_currentBoard(frame) = 1;
    frame.ShowBoardInfo();
    TalveroBoard& shown = *Access::m_boards(frame)[1];

    MarkJournal();
    Click(3, true);
    Click(15, true);
    Click(3, false);
    const std::vector<std::string> calls = CallsSinceMark("tvlo_trigger_relay");
    const std::vector<std::string> expected = {
        "tvlo_trigger_relay board=2 relay=3 on=1 -> 0",
        "tvlo_trigger_relay board=2 relay=15 on=1 -> 0",
        "tvlo_trigger_relay board=2 relay=3 on=0 -> 0",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(tvlo_sim_relay_states(2), int64_t(1) << 15);
    EXPECT_FALSE(shown.GetRelayState(3));
    EXPECT_TRUE(shown.GetRelayState(15));
    EXPECT_FALSE(Access::m_boards(frame)[0]->GetRelayState(15));

    // Each board keeps its own relays in the window.
    Access::m_currentBoard(frame) = 0;
    frame.ShowBoardInfo();
    EXPECT_FALSE(FindBox(15)->GetValue());
    Access::m_currentBoard(frame) = 1;
    frame.ShowBoardInfo();
    EXPECT_TRUE(FindBox(15)->GetValue());
}

TEST_F(IoTest, RefusedRelayKeepsTheUsersStateAndIsLogged)
{
    Mainframe& frame =
        Discover(ScenarioBoard(R"(relays="4")", R"(<Fail call="tvlo_trigger_relay" code="1"/>)"));
    Click(2, true);
    EXPECT_TRUE(FindBox(2)->GetValue());
    EXPECT_TRUE(Board().GetRelayState(2));
    const std::string tail = std::string(" tvlo_trigger_relay: ") + tvlo_get_error_text(1);
    const std::string log = DebugLog();
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    (void)frame;
}

TEST_F(IoTest, BoxesPastTheRelayCountSwitchNothing)
{
    Discover(ScenarioBoard(R"(relays="4")"));
    MarkJournal();
    Click(5, true);
    EXPECT_TRUE(CallsSinceMark("tvlo_trigger_relay").empty());
    EXPECT_FALSE(Board().GetRelayState(5));
}

// The dividers between the upper and the lower half of the trigger, relay
// and video status grids show across their grids, crossed by the column
// separators.
TEST_F(IoTest, DividersBetweenTheHalvesShowAcrossTheirGrids)
{
    Mainframe& frame = Discover(ScenarioBoard(R"(videoInputs="32" sensors="16" relays="16")"));
    StartPreviews();
    gui_test::PumpEvents();
    wxPanel* panel = Access::m_mainPanel(frame);
    const wxImage shown = gui_test::ClientPixels(panel);
    ASSERT_TRUE(shown.IsOk());

    const std::pair<const char*, wxSizerItem*> dividers[] = {
        {"triggers", Access::m_triggerGrid(frame)->GetItem(size_t(23))},
        {"relays", Access::m_relayGrid(frame)->GetItem(size_t(23))},
        {"video status", Access::m_videoStatusGrid(frame)->GetItem(size_t(50))},
    };
    for (const auto& [grid, item] : dividers) {
        SCOPED_TRACE(grid);
        ASSERT_TRUE(item->IsShown());
        const wxRect rect = item->GetWindow()->GetRect();
        ASSERT_GE(rect.height, 1);
        // Across the whole grid: wider than half the grid's cells together.
        EXPECT_GT(rect.width, item->GetWindow()->GetContainingSizer()->GetSize().x / 2);
        // Drawn: its middle row stands out from the ground just above it.
        const int y = rect.y + rect.height / 2;
        const int groundY = rect.y - 2;
        int drawn = 0;
        for (int x = rect.x; x < rect.GetRight(); ++x) {
            drawn += shown.GetRed(x, y) != shown.GetRed(x, groundY) ||
                             shown.GetGreen(x, y) != shown.GetGreen(x, groundY) ||
                             shown.GetBlue(x, y) != shown.GetBlue(x, groundY)
                         ? 1
                         : 0;
        }
        EXPECT_GT(drawn, rect.width * 9 / 10);
    }
}

} // namespace
