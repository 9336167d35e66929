// The deferred start of the previews, the pause and resume around a board or
// view change, and the handlers that must keep out before the start and
// after the exit sequence; checked through the library's call journal and
// the window's slots.
#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "events_fixture.h"
#include "gui_test.h"
#include "message_bus.h"
#include "progress_dlg.h"
#include "talvero_board.h"
#include "tvlo_sim.h"

namespace {

// Positions 0, 1 and 2: a 4-input board, a 32-input board, a 12-input board.
std::string ThreeBoards(const std::string& secondBoardChildren = "",
                        const std::string& thirdBoardChildren = "")
{
    return SimBoard(R"(deviceId="0x0201" type="0x58511974" videoInputs="4")") +
           SimBoard(R"(deviceId="0x0202" videoInputs="32")", secondBoardChildren) +
           SimBoard(R"(deviceId="0x0203" videoInputs="12")", thirdBoardChildren);
}

std::string Range(int first, int last)
{
    std::string text;
    for (int number = first; number <= last; ++number)
        text += (number == first ? "" : " ") + std::to_string(number);
    return text;
}

// Positions in `calls` of the first and last call with this prefix.
std::pair<ptrdiff_t, ptrdiff_t> Span(const std::vector<std::string>& calls,
                                     const std::string& prefix)
{
    ptrdiff_t first = -1, last = -1;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].compare(0, prefix.size(), prefix) == 0) {
            if (first < 0)
                first = static_cast<ptrdiff_t>(i);
            last = static_cast<ptrdiff_t>(i);
        }
    }
    return {first, last};
}

const char* const STREAM_ON = "tvlo_stream_raw_video";

std::vector<std::string> Streams(const std::vector<std::string>& calls, bool on)
{
    std::vector<std::string> found;
    for (const std::string& call : Matching(calls, STREAM_ON)) {
        if (call.size() >= 4 && call.compare(call.size() - 4, 4, on ? "on=1" : "on=0") == 0)
            found.push_back(call);
    }
    return found;
}

// The pause and resume as phases: callbacks restored ("restore") or ours
// installed ("install"), streams switched off ("off") or on ("on"); runs of
// the same phase count once.
std::vector<std::string> Phases(const std::vector<std::string>& calls)
{
    std::vector<std::string> phases;
    for (const std::string& call : calls) {
        std::string phase;
        if (call.compare(0, 9, "tvlo_set_") == 0)
            phase = call.find("callback=null") != std::string::npos ? "restore" : "install";
        else if (call.compare(0, 21, STREAM_ON) == 0)
            phase = call.compare(call.size() - 4, 4, "on=1") == 0 ? "on" : "off";
        if (!phase.empty() && (phases.empty() || phases.back() != phase))
            phases.push_back(phase);
    }
    return phases;
}

const std::vector<std::string> PAUSE_AND_RESUME = {"restore", "off", "install", "on"};

bool FramesFlowFrom(int64_t obtained)
{
    return gui_test::PumpUntil([&] { return tvlo_sim_frames_obtained() > obtained + 5; });
}

} // namespace

TEST_F(EventsTest, DeferredStartInstallsTheCallbacksCreatesChannelsAndStreamsTheBoardShown)
{
    UseScenario(ThreeBoards());
    Mainframe& frame = Discover();
    const size_t afterDiscovery = JournalSize();
    frame.Show();
    ASSERT_TRUE(gui_test::PumpUntil([&] { return Access::m_previewsRunning(frame); }));
    const std::vector<std::string> calls = JournalCalls(afterDiscovery);

    const std::vector<std::string> setters = Matching(calls, "tvlo_set_");
    ASSERT_GE(setters.size(), 3u);
    EXPECT_EQ(setters[0], "tvlo_set_sensor_callback callback=set");
    EXPECT_EQ(setters[1], "tvlo_set_video_alarm_callback callback=set");
    EXPECT_EQ(setters[2], "tvlo_set_signals_callback callback=set");
    EXPECT_EQ(setters.size(), 3u);
    // The library had no callbacks before ours.
    EXPECT_EQ(Access::m_prevSensorCallback(frame), nullptr);

    const auto creates = Span(calls, "tvlo_create_chan_ex");
    EXPECT_EQ(Matching(calls, "tvlo_create_chan_ex").size(), 4u + 32u + 12u);
    EXPECT_LT(Span(calls, "tvlo_set_signals_callback").first, creates.first);
    EXPECT_EQ(Matching(calls, "tvlo_create_chan_ex board=0").size(), 4u);
    // Every input of the board shown streams, after every channel exists.
    EXPECT_EQ(Streams(calls, true).size(), 4u);
    EXPECT_EQ(Streams(calls, false).size(), 0u);
    EXPECT_LT(creates.second, Span(calls, STREAM_ON).first);

    EXPECT_TRUE(Access::m_boardCombo(frame)->IsEnabled());
    EXPECT_FALSE(Access::m_progressDlg(frame)->IsShown());
    for (int slot : {0, 1, 4, 5})
        EXPECT_TRUE(OverlayShown(slot)) << slot;

    // Showing the window again once the previews run only logs the line.
    frame.Hide();
    frame.Show();
    gui_test::PumpEventsFor(250);
    EXPECT_EQ(Count(DebugLog(), "Showing Main Video View Dialog..."), 3u);
    EXPECT_EQ(Matching(JournalCalls(afterDiscovery), "tvlo_set_").size(), 3u);
}

TEST_F(EventsTest, BoardComboStaysDisabledWithASingleBoard)
{
    UseScenario(SimBoard(R"(deviceId="0x0201" videoInputs="4")"));
    Mainframe& frame = Start();
    EXPECT_FALSE(Access::m_boardCombo(frame)->IsEnabled());
}

TEST_F(EventsTest, SwitchingBoardsAndViewsWhileFramesFlow)
{
    // A second 32-input board at position 3.
    UseScenario(ThreeBoards() + SimBoard(R"(deviceId="0x0204" videoInputs="32")"));
    Mainframe& frame = Start();
    ASSERT_TRUE(FramesFlowFrom(0));

    size_t mark = JournalSize();
    SelectBoard(1);
    std::vector<std::string> calls = JournalCalls(mark);
    EXPECT_EQ(Access::m_currentBoard(frame), 1);
    // The old board's streams stop while the callbacks in place before ours
    // are back; then ours return and the new board's inputs stream.
    EXPECT_EQ(Phases(calls), PAUSE_AND_RESUME);
    EXPECT_EQ(Streams(calls, false).size(), 4u);
    EXPECT_EQ(Streams(calls, true).size(), 32u);
    EXPECT_EQ(Matching(calls, "tvlo_set_"),
              (std::vector<std::string>{"tvlo_set_video_alarm_callback callback=null",
                                        "tvlo_set_signals_callback callback=null",
                                        "tvlo_set_sensor_callback callback=null",
                                        "tvlo_set_video_alarm_callback callback=set",
                                        "tvlo_set_signals_callback callback=set",
                                        "tvlo_set_sensor_callback callback=set"}));
    EXPECT_EQ(SlotLabels(0, 32), Range(1, 32));
    EXPECT_EQ(Access::m_viewInputsRadio(frame)->GetSelection(), 0);
    EXPECT_TRUE(Access::m_boardCombo(frame)->IsEnabled());
    ASSERT_TRUE(FramesFlowFrom(tvlo_sim_frames_obtained()));

    mark = JournalSize();
    SelectView(1);
    calls = JournalCalls(mark);
    EXPECT_EQ(SlotLabels(0, 16), Range(17, 32));
    EXPECT_EQ(SlotLabels(16, 32), Range(1, 16));
    EXPECT_EQ(Phases(calls), PAUSE_AND_RESUME);
    EXPECT_EQ(Streams(calls, false).size(), 32u);
    EXPECT_EQ(Streams(calls, true).size(), 32u);
    EXPECT_TRUE(Access::m_viewInputsRadio(frame)->IsItemEnabled(1));
    ASSERT_TRUE(FramesFlowFrom(tvlo_sim_frames_obtained()));

    SelectView(0);
    EXPECT_EQ(SlotLabels(0, 32), Range(1, 32));
    EXPECT_EQ(Access::m_viewInputsRadio(frame)->GetSelection(), 0);

    // Another 32-input board, picked while inputs 17-32 are large, opens with
    // inputs 1-16 large, and the radio box says so.
    SelectView(1);
    SelectBoard(3);
    EXPECT_EQ(Access::m_currentBoard(frame), 3);
    EXPECT_EQ(Access::m_viewInputsRadio(frame)->GetSelection(), 0);
    EXPECT_EQ(SlotLabels(0, 32), Range(1, 32));

    // A board with 12 inputs: only its channels stream; the other slots show
    // no channel and their overlay.
    mark = JournalSize();
    SelectBoard(2);
    calls = JournalCalls(mark);
    EXPECT_EQ(Streams(calls, false).size(), 32u);
    EXPECT_EQ(Streams(calls, true).size(), 12u);
    EXPECT_EQ(SlotLabels(0, 12), Range(1, 12));
    for (int slot = 12; slot < 32; ++slot) {
        EXPECT_EQ(SlotLabel(slot), "-1");
        EXPECT_TRUE(OverlayShown(slot)) << slot;
    }

    // Picking the board shown changes nothing.
    mark = JournalSize();
    SelectBoard(2);
    EXPECT_TRUE(Matching(JournalCalls(mark), STREAM_ON).empty());

    Close();
    EXPECT_EQ(tvlo_sim_frames_outstanding(), 0);
}

// A channel whose stream the library refuses at the restart shows no video,
// even though video was reported on it; one that streams keeps its "Yes".
TEST_F(EventsTest, RestartShowsRefusedStreamsWithoutVideo)
{
    const std::string detected = R"(<Event at="0" every="0.05" kind="videoDetected" channel="0"/>)";
    UseScenario(
        ThreeBoards(R"(<Fail call="tvlo_stream_raw_video" code="1"/>)" + detected, detected));
    Mainframe& frame = Start();
    const auto& boards = Access::m_boards(frame);
    ASSERT_TRUE(gui_test::PumpUntil([&] {
        return boards[1]->GetChannels()[0].video_connected &&
               boards[2]->GetChannels()[0].video_connected;
    }));
    wxStaticText* firstInput = Access::m_videoDetectedLabels(frame)[0];

    // No event is handled between the switch and the checks.
    SelectBoard(1);
    EXPECT_EQ(TextOf(firstInput), "No");
    EXPECT_EQ(firstInput->GetForegroundColour(), RED);
    EXPECT_TRUE(OverlayShown(0));

    SelectBoard(2);
    EXPECT_EQ(TextOf(firstInput), "Yes");
    EXPECT_EQ(firstInput->GetForegroundColour(), GREEN);
    EXPECT_FALSE(OverlayShown(0));
}

// Before the deferred start no channel exists and no callback was saved: the
// board and view choosers must not pause or resume anything.
TEST_F(EventsTest, ChoosersDoNothingBeforeTheDeferredStart)
{
    UseScenario(ThreeBoards());
    Mainframe& frame = Discover();
    const size_t mark = JournalSize();

    SelectView(1);
    SelectBoard(1);
    EXPECT_TRUE(JournalCalls(mark).empty());
    EXPECT_EQ(Access::m_currentBoard(frame), 0);
    EXPECT_EQ(Access::m_viewInputsRadio(frame)->GetSelection(), 0);
    EXPECT_EQ(SlotLabel(0), "1");

    frame.Show();
    ASSERT_TRUE(gui_test::PumpUntil([&] { return Access::m_previewsRunning(frame); }));
    // Had the choosers installed our callbacks, the start would have saved
    // them as the ones to put back.
    EXPECT_EQ(Access::m_prevSignalsCallback(frame), nullptr);
    EXPECT_EQ(Access::m_prevVideoAlarmCallback(frame), nullptr);
    EXPECT_EQ(Access::m_prevSensorCallback(frame), nullptr);
}

TEST_F(EventsTest, NothingStartsOrIsTouchedAfterTheExitSequence)
{
    UseScenario(ThreeBoards());
    Mainframe& frame = Discover();
    frame.Show();
    // The window is closed before the deferred start has run.
    frame.ExitSequence();
    const size_t mark = JournalSize();
    gui_test::PumpEventsFor(300);
    EXPECT_TRUE(JournalCalls(mark).empty());
    EXPECT_FALSE(Access::m_previewsRunning(frame));

    // Late handlers find the slots and boards gone and leave them alone.
    const size_t debugEntries = DebugLog().size();
    wxSizeEvent size(wxSize(800, 600), frame.GetId());
    frame.ProcessWindowEvent(size);
    wxMoveEvent move(wxPoint(10, 10), frame.GetId());
    frame.ProcessWindowEvent(move);
    wxCommandEvent alarm(EVT_BUS_MESSAGE, TOPIC_VIDEO_DETECTED);
    alarm.SetInt(1);
    frame.ProcessWindowEvent(alarm);
    wxCommandEvent sensors(EVT_BUS_MESSAGE, TOPIC_SENSORS);
    sensors.SetInt(0xF);
    frame.ProcessWindowEvent(sensors);
    SelectBoard(1);
    SelectView(1);
    EXPECT_EQ(DebugLog().size(), debugEntries);
    EXPECT_TRUE(JournalCalls(mark).empty());
}
