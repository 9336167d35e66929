// The library's notifications, fired by the simulated machine from its own
// thread, reaching the main window: temperature and fan labels, trigger
// labels, video-detected labels and overlays, and the signals and debug logs.
//
// The machine keeps boards 0 and 2; board 1 is not in the configuration and
// is dropped at start-up, so board 2 sits at position 1 of the window's list.
// Events repeat every 50 ms so that the first ones may fall before the
// deferred start has installed the callbacks.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <wx/stattext.h>

#include "allocation_hooks.h"
#include "events_fixture.h"
#include "gui_test.h"
#include "message_bus.h"
#include "sdk_callbacks.h"
#include "talvero_board.h"

namespace {

const char* const EVERY = R"(at="0" every="0.05")";

std::string Event(const std::string& attributes)
{
    return std::string("<Event ") + EVERY + " " + attributes + "/>";
}

// Board 0: 4 inputs, a model with temperature and fan rows; board 1: not in
// the configuration; board 2: 16 inputs, no such rows.
std::string Machine(const std::string& events0, const std::string& events1,
                    const std::string& events2)
{
    return SimBoard(R"(deviceId="0x0201" type="0x58511974" videoInputs="4" sensors="4")", events0) +
           SimBoard(R"(deviceId="0x02FF" videoInputs="4")", events1) +
           SimBoard(R"(deviceId="0x0202" type="0x18A20002" videoInputs="16" sensors="8")", events2);
}

bool Contains(const std::vector<std::string>& entries, const std::string& entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// The entry right after the first occurrence of `entry`; empty if none.
std::string EntryAfter(const std::vector<std::string>& entries, const std::string& entry)
{
    auto found = std::find(entries.begin(), entries.end(), entry);
    return found == entries.end() || found + 1 == entries.end() ? "" : *(found + 1);
}

} // namespace

TEST_F(EventsTest, TemperaturesReachTheBoardShownAndEveryOneIsLogged)
{
    UseScenario(Machine(
        Event(
            R"(kind="signal" type="5" value="85" data="0" boardTemp="20" fanStatus="0x0000FF00")"),
        Event(R"(kind="signal" type="5" value="99" data="0" boardTemp="99")"),
        Event(
            R"(kind="signal" type="5" value="84" data="0" boardTemp="30" fanStatus="0x00010001")")));
    Mainframe& frame = Start();
    const std::string core85 = "TVLO_SIGNAL_TEMPERATURE: WARNING: 85.0°C / 185.0°F";
    const std::string core84 = "TVLO_SIGNAL_TEMPERATURE: 84.0°C / 183.2°F";
    const std::string core99 = "TVLO_SIGNAL_TEMPERATURE: WARNING: 99.0°C / 210.2°F";

    // A signal's two texts are two messages, which may reach the window in
    // two batches: wait for the entry after each core text too.
    ASSERT_TRUE(gui_test::PumpUntil([&] {
        const auto log = SignalsLog();
        return !EntryAfter(log, core85).empty() && !EntryAfter(log, core84).empty() &&
               !EntryAfter(log, core99).empty() && TextOf(Access::m_fan1Value(frame)) != "OK";
    }));
    // Each signal writes the core text, then the board text; the warning of
    // the board text follows the core value, whatever the board value is.
    const auto log = SignalsLog();
    EXPECT_EQ(EntryAfter(log, core85), "TVLO_SIGNAL_TEMPERATURE: WARNING: 20°C / 68.0°F");
    EXPECT_EQ(EntryAfter(log, core84), "TVLO_SIGNAL_TEMPERATURE: 30°C / 86.0°F");
    EXPECT_EQ(EntryAfter(log, core99), "TVLO_SIGNAL_TEMPERATURE: WARNING: 99°C / 210.2°F");

    // Only the board shown (position 0, SDK board 0) reaches the labels.
    EXPECT_EQ(TextOf(Access::m_coreTemperatureValue(frame)), "WARNING: 85.0°C / 185.0°F");
    EXPECT_EQ(TextOf(Access::m_boardTemperatureValue(frame)), "WARNING: 20°C / 68.0°F");
    for (wxStaticText* fan : {Access::m_fan1Value(frame), Access::m_fan2Value(frame)}) {
        EXPECT_EQ(TextOf(fan), "Warning");
        EXPECT_EQ(fan->GetForegroundColour(), RED);
    }

    // Board 2 has no board-temperature or fan rows: only its core
    // temperature is shown once it is the board shown.
    SelectBoard(1);
    ASSERT_TRUE(gui_test::PumpUntil(
        [&] { return TextOf(Access::m_coreTemperatureValue(frame)) == "84.0°C / 183.2°F"; }));
    gui_test::PumpEventsFor(150);
    EXPECT_EQ(TextOf(Access::m_boardTemperatureValue(frame)), "Checking...");
    EXPECT_EQ(TextOf(Access::m_fan1Value(frame)), "Warning");
    EXPECT_EQ(TextOf(Access::m_fan2Value(frame)), "Warning");
}

TEST_F(EventsTest, ErrorSignalsAreLoggedAndSignalsWithoutATextLeaveNoTrace)
{
    UseScenario(Machine(Event(R"(kind="signal" type="1" value="7" data="3")") +
                            Event(R"(kind="signal" type="3" value="1" data="1")") +
                            Event(R"(kind="signal" type="1" record="0")"),
                        "",
                        Event(R"(kind="signal" type="2" value="4000000000" data="1")") +
                            Event(R"(kind="signal" type="4")") +
                            Event(R"(kind="signal" type="9")")));
    Start();

    const std::vector<std::string> expected = {
        "TVLO_SIGNAL_RUNTIME_ERROR: Board 0 - Runtime error: 7 data 3",
        "TVLO_SIGNAL_FATAL_ERROR: Board 2 - Fatal error: 4000000000 data 1",
        "TVLO_SIGNAL_PCI_CONGESTION: Board 2 - PCI Congestion.",
    };
    ASSERT_TRUE(gui_test::PumpUntil([&] {
        const auto log = SignalsLog();
        return std::all_of(expected.begin(), expected.end(),
                           [&](const std::string& entry) { return Contains(log, entry); });
    }));
    for (const std::string& entry : SignalsLog())
        EXPECT_TRUE(Contains(expected, entry)) << entry;
}

TEST_F(EventsTest, SensorMapsFollowTheSdkBoardIndex)
{
    UseScenario(Machine(Event(R"(kind="sensors" map="0x3")"), Event(R"(kind="sensors" map="0xF")"),
                        Event(R"(kind="sensors" map="0x5")")));
    Mainframe& frame = Start();
    const auto& labels = Access::m_triggerLabels(frame);
    TalveroBoard& secondBoard = *Access::m_boards(frame).at(1);

    ASSERT_TRUE(gui_test::PumpUntil(
        [&] { return TextOf(labels[1]) == "Yes" && secondBoard.GetSensorState(2); }));
    gui_test::PumpEventsFor(150);
    // SDK board 1 was dropped: its map 0xF reaches no board.
    EXPECT_EQ(TextOf(labels[0]) + TextOf(labels[1]) + TextOf(labels[2]) + TextOf(labels[3]),
              "YesYesNoNo");
    EXPECT_EQ(labels[0]->GetForegroundColour(), GREEN);
    EXPECT_EQ(labels[2]->GetForegroundColour(), RED);
    // The board not shown keeps its states for when it is picked.
    EXPECT_FALSE(secondBoard.GetSensorState(1));

    SelectBoard(1);
    std::string shown;
    for (int trigger = 0; trigger < 8; ++trigger)
        shown += TextOf(labels[trigger]) + " ";
    EXPECT_EQ(shown, "Yes No Yes No No No No No ");
}

TEST_F(EventsTest, VideoAlarmsMarkTheirChannelAndAreLoggedWithTheBoardPosition)
{
    UseScenario(Machine(Event(R"(kind="videoDetected" channel="2")") +
                            Event(R"(kind="videoLost" channel="0")"),
                        "", Event(R"(kind="videoDetected" channel="5")")));
    Mainframe& frame = Start();
    const auto& detected = Access::m_videoDetectedLabels(frame);

    ASSERT_TRUE(gui_test::PumpUntil([&] {
        const auto log = DebugLog();
        return Contains(log, "Board 0: Channel 2 Connected") &&
               Contains(log, "Board 0: Channel 0 Disconnected") &&
               Contains(log, "Board 1: Channel 5 Connected");
    }));
    // A 4-input board shows its channels in slots 0, 1, 4 and 5.
    EXPECT_EQ(TextOf(detected[2]), "Yes");
    EXPECT_EQ(detected[2]->GetForegroundColour(), GREEN);
    EXPECT_FALSE(OverlayShown(4));
    EXPECT_EQ(TextOf(detected[0]), "No");
    EXPECT_TRUE(OverlayShown(0));
    // SDK board 2's channel 5 is recorded on its board, not shown here.
    EXPECT_TRUE(Access::m_boards(frame).at(1)->GetChannels()[5].video_connected);
    EXPECT_EQ(TextOf(detected[5]), "No");
}

// At exit the callbacks are handed back and what they posted is handled. A
// callback that was still running on a library thread may post while that
// goes on: its alarm is handled and logged too, before "Exiting...".
TEST_F(EventsTest, AnAlarmPostedWhileTheExitHandlesTheLastOnesIsLoggedBeforeExiting)
{
    UseScenario(Machine("", "", ""));
    Mainframe& frame = Start();
    const BoardChannel* channels = Access::m_boards(frame)[0]->GetChannels();
    const tvlo_chan_handle_t first = channels[0].GetHandle();
    const tvlo_chan_handle_t late = channels[1].GetHandle();
    bool postedLate = false;
    frame.Bind(
        EVT_BUS_MESSAGE,
        [&](wxCommandEvent& event) {
            event.Skip();
            if (postedLate || !Access::m_sdkCallbacksRestored(frame))
                return;
            postedLate = true;
            std::thread([late] { OnSdkVideoAlarm(late, TVLO_VALARM_VIDEO_DETECTED, 0); }).join();
        },
        TOPIC_VIDEO_DETECTED);

    OnSdkVideoAlarm(first, TVLO_VALARM_VIDEO_DETECTED, 0);
    Close();

    ASSERT_TRUE(postedLate);
    const std::vector<std::string> log = DebugLog();
    const auto lateEntry = std::find(log.begin(), log.end(), "Board 0: Channel 1 Connected");
    ASSERT_NE(lateEntry, log.end());
    EXPECT_EQ(*(lateEntry - 1), "Board 0: Channel 0 Connected");
    EXPECT_EQ(log.back(), "Exiting...");
    EXPECT_EQ(std::count(log.begin(), log.end(), "Exiting..."), 1);
}

// A callback that is still running when the exit begins, before it posts:
// the exit waits for it, so its signal is logged in the exit sequence, before
// "Exiting...", once. It is held at its text until the journal shows the
// callbacks handed back.
TEST_F(EventsTest, ASignalOfACallbackRunningWhenTheExitBeginsIsLoggedBeforeExiting)
{
    UseScenario(Machine("", "", ""));
    Mainframe& frame = Start();
    const size_t exitStart = JournalSize();
    std::atomic<bool> running{false};
    const std::function<void()> untilTheExitBegan = [&] {
        running = true;
        while (Matching(JournalCalls(exitStart), "tvlo_set_sensor_callback").empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::thread library([&] {
        tvlo_signal_info_t runtime{};
        runtime.signal_type = TVLO_SIGNAL_RUNTIME_ERROR;
        runtime.signal_value = 7;
        runtime.signal_data = 3;
        HoldNextAllocation(untilTheExitBegan);
        OnSdkSignal(0, &runtime);
    });
    while (!running)
        std::this_thread::yield();

    // The exit sequence, with no event handled after it: what it left
    // waiting would be logged only later, if at all.
    frame.Close(false);
    library.join();
    EXPECT_EQ(Count(SignalsLog(), "TVLO_SIGNAL_RUNTIME_ERROR: Board 0 - Runtime error: 7 data 3"),
              1u);
    const std::vector<std::string> log = DebugLog();
    EXPECT_EQ(log.back(), "Exiting...");
    EXPECT_EQ(Count(log, "Exiting..."), 1u);
}
