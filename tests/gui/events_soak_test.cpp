// Soak: the simulated library fires signals, video alarms and sensor changes
// every few milliseconds from its own thread while the user keeps switching
// boards and views and the previews pull frames. Run under the sanitizers,
// it must end without a report, with every frame released and with logs made
// of whole entries only.
#include <regex>

#include <wx/stopwatch.h>

#include "events_fixture.h"
#include "gui_test.h"
#include "tvlo_sim.h"

namespace {

constexpr int SOAK_MS = 5000;

// Signals every 5 ms: a temperature and a runtime error; every 20 ms sensor
// changes and an input that loses and regains video. The signals of the
// boards not shown are only logged; those of the board shown also change
// labels, which takes the GUI thread far longer than a log entry.
std::string BusyEvents(int board)
{
    const std::string value = std::to_string(80 + board * 3);
    auto event = [](double at, double every, const std::string& rest) {
        return "<Event at=\"" + std::to_string(at) + "\" every=\"" + std::to_string(every) + "\" " +
               rest + "/>";
    };
    return event(0, 0.005,
                 R"(kind="signal" type="5" value=")" + value +
                     R"(" data="5" boardTemp="40" fanStatus="0x00010000")") +
           event(0.001, 0.005, R"(kind="signal" type="1" value="7" data="3")") +
           event(0.002, 0.02, R"(kind="sensors" map="0x5")") +
           event(0.012, 0.02, R"(kind="sensors" map="0xA")") +
           event(0.007, 0.02, R"(kind="videoLost" channel="1")") +
           event(0.017, 0.02, R"(kind="videoDetected" channel="1")");
}

} // namespace

TEST_F(EventsTest, SoakSwitchingWhileTheLibraryKeepsNotifying)
{
    UseScenario(SimBoard(R"(deviceId="0x0201" type="0x58511974" videoInputs="4" sensors="4")",
                         BusyEvents(0)) +
                SimBoard(R"(deviceId="0x0202" videoInputs="32" sensors="16")", BusyEvents(1)) +
                SimBoard(R"(deviceId="0x0203" videoInputs="16" sensors="8")", BusyEvents(2)));
    Start();

    wxStopWatch watch;
    for (int round = 0; watch.Time() < SOAK_MS; ++round) {
        const int board = round % 3;
        SelectBoard(board);
        gui_test::PumpEventsFor(20);
        if (board == 1) {
            SelectView(1);
            gui_test::PumpEventsFor(20);
            SelectView(0);
        }
        gui_test::PumpEventsFor(20);
    }
    Close();

    EXPECT_GT(tvlo_sim_frames_obtained(), 0);
    EXPECT_EQ(tvlo_sim_frames_outstanding(), 0);

    // Every entry is whole: one of the texts the window writes, nothing torn
    // or interleaved.
    static const std::regex signalEntry(
        "TVLO_SIGNAL_RUNTIME_ERROR: Board [0-2] - Runtime error: 7 data 3|"
        "TVLO_SIGNAL_TEMPERATURE: (WARNING: )?(8[0-9]\\.5|40)°C / 1[0-9][0-9]\\.[0-9]°F");
    const std::vector<std::string> signals = SignalsLog();
    EXPECT_GT(signals.size(), 100u);
    for (const std::string& entry : signals)
        EXPECT_TRUE(std::regex_match(entry, signalEntry)) << entry;

    static const std::regex channelEntry("Board [0-2]: Channel 1 (Connected|Disconnected)");
    size_t channelEntries = 0;
    for (const std::string& entry : DebugLog())
        channelEntries += std::regex_match(entry, channelEntry) ? 1 : 0;
    EXPECT_GT(channelEntries, 10u);
}
