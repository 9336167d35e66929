// A storm of notifications: three boards fire every kind of notification
// every millisecond (signals of every type, a sensor map that flips every
// sensor, an input that loses and regains its video) while the program runs.
// The window must stay responsive (the previews keep drawing, File, Exit
// ends the program within 2 s with status 0 and the exit sequence logged),
// its memory must stop growing, and every signal and video alarm that the
// library delivered must be in the logs, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "log_text.h"
#include "program_run.h"
#include "scenario_xml.h"
#include "test_files.h"

namespace {

constexpr double STORM_START_S = 2.0; // after tvlo_sdk_init
constexpr int STORM_SECONDS = 12;
// Memory may settle in the first seconds of the storm; afterwards it must
// not grow by more than this.
constexpr long MEMORY_GROWTH_LIMIT_KB = 20 * 1024;

// Every kind of notification of one board, each every millisecond, spread
// over the millisecond. The runtime and fatal errors and the temperature
// count their data up from 0, so that the log shows their order.
std::string StormEvents(int board)
{
    std::string events;
    double offset = 0;
    auto every = [&](const std::string& attributes) {
        events += "<Event at=\"" + std::to_string(STORM_START_S + offset) + "\" every=\"0.001\" " +
                  attributes + "/>";
        offset += 0.0001;
    };
    every(R"(kind="signal" type="1" value="7" dataStep="1")");
    every(R"(kind="signal" type="2" value="9" dataStep="1")");
    every(R"(kind="signal" type="3")");
    every(R"(kind="signal" type="4")");
    every(R"(kind="signal" type="5" value=")" + std::to_string(60 + 13 * board) +
          R"(" dataStep="1" boardTemp="40" fanStatus="0x00010001")");
    every(R"(kind="sensors" toggle="0xFFFF")");
    every(R"(kind="videoLost" channel="1")");
    every(R"(kind="videoDetected" channel="1")");
    return events;
}

// The three boards of the default machine, with the storm on each.
std::string StormScenario()
{
    return ScenarioText(
        SimBoard(R"(deviceId="0x0202" videoInputs="16" sensors="8" videoPresent="0xFFF")",
                 StormEvents(0)) +
        SimBoard(R"(slot="5" deviceId="0x0310" type="0x58511974" videoInputs="4" sensors="4")"
                 R"( videoPresent="0x7")",
                 StormEvents(1)) +
        SimBoard(R"(slot="7" deviceId="0x0250" type="0x18A20020" videoInputs="32" sensors="16")"
                 R"( relays="16" videoPresent="0xFFFFFFF")",
                 StormEvents(2)));
}

// What the library handed to the callbacks: (what, board, type or kind) ->
// count, from lines such as "signal board=0 type=1 count=1234".
using Deliveries = std::map<std::tuple<std::string, int, std::string>, long>;

Deliveries ReadDeliveries(const std::filesystem::path& file)
{
    Deliveries deliveries;
    for (const std::string& line : ReadLines(file)) {
        std::istringstream fields(line);
        std::string what, board, detail, count;
        fields >> what >> board;
        std::map<std::string, std::string> values;
        for (std::string field; fields >> field;)
            values[field.substr(0, field.find('='))] = field.substr(field.find('=') + 1);
        const std::string key = what == "signal" ? values["type"] : values["kind"];
        deliveries[{what, std::stoi(board.substr(6)), key}] = std::stol(values["count"]);
    }
    return deliveries;
}

long KilobytesResident(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

} // namespace

TEST(StormE2eTest, TheWindowKeepsUpAndEveryNotificationIsLogged)
{
    ProgramRun run;
    run.SetScenario(StormScenario());
    const std::filesystem::path counts = run.Folder().Root() / "callback_counts.txt";
    run.SetVariable("TVLO_SIM_CALLBACK_COUNTS", counts.string());
    run.Start();
    const std::string window = run.WaitForWindow("tVLO Control Center");
    ASSERT_FALSE(window.empty());
    const pid_t pid = run.Pid();

    // Resident memory twice a second through the storm, and the frames the
    // previews pulled in its second half.
    std::vector<long> resident;
    size_t framesAtHalf = 0;
    for (int half = 0; half < 2 * STORM_SECONDS; ++half) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        resident.push_back(KilobytesResident(pid));
        if (half == STORM_SECONDS)
            framesAtHalf = CountStartingWith(run.JournalLines(), "tvlo_get_frame ");
    }
    const size_t framesAtEnd = CountStartingWith(run.JournalLines(), "tvlo_get_frame ");

    run.ChooseFileExit(window);
    const auto closed = std::chrono::steady_clock::now();
    const int status = run.WaitForExit(30);
    const double closeSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
    EXPECT_EQ(status, 0);
    EXPECT_LE(closeSeconds, 2.0);

    // The previews drew on: a pass every few milliseconds pulls frames.
    EXPECT_GT(framesAtEnd, framesAtHalf + 500) << framesAtHalf << " " << framesAtEnd;

    // After the first seconds of the storm (the third and fourth samples are
    // 1.5 to 2 s into it), memory no longer grows.
    const long settled = *std::max_element(resident.begin() + 2, resident.begin() + 8);
    const long highest = *std::max_element(resident.begin() + 8, resident.end());
    EXPECT_LT(highest - settled, MEMORY_GROWTH_LIMIT_KB) << settled << " kB, then " << highest;

    const Deliveries delivered = ReadDeliveries(counts);
    ASSERT_FALSE(delivered.empty());
    const std::vector<std::string> signals =
        LogEntries(ReadFile(run.Folder().Home() / "tvloCC_signals.log"));
    const std::vector<std::string> debug =
        LogEntries(ReadFile(run.Folder().Home() / "tvloCC_debug.log"));

    for (int board = 0; board < 3; ++board) {
        SCOPED_TRACE("board " + std::to_string(board));
        const std::string prefix = "Board " + std::to_string(board);
        // Every runtime and fatal error, in the order they came: their data
        // count up from 0 without a gap.
        for (const auto& [type, name, text] :
             {std::make_tuple("1", "TVLO_SIGNAL_RUNTIME_ERROR: ", " - Runtime error: 7 data "),
              std::make_tuple("2", "TVLO_SIGNAL_FATAL_ERROR: ", " - Fatal error: 9 data ")}) {
            const std::string entryStart = name + prefix + text;
            long next = 0;
            for (const std::string& entry : signals) {
                if (entry.rfind(entryStart, 0) == 0) {
                    ASSERT_EQ(entry, entryStart + std::to_string(next)) << "type " << type;
                    ++next;
                }
            }
            EXPECT_GT(next, 5000);
            EXPECT_EQ(next, delivered.at({"signal", board, type})) << "type " << type;
        }
        EXPECT_EQ(static_cast<long>(
                      std::count(signals.begin(), signals.end(),
                                 "TVLO_SIGNAL_PCI_CONGESTION: " + prefix + " - PCI Congestion.")),
                  delivered.at({"signal", board, "4"}));

        // Every video alarm of the input, lost and detected in turn.
        const std::string channel = prefix + ": Channel 1 ";
        long lost = 0, detected = 0;
        for (const std::string& entry : debug) {
            if (entry.rfind(channel, 0) != 0)
                continue;
            const bool connected = entry == channel + "Connected";
            ASSERT_EQ(connected, lost > detected) << entry;
            ++(connected ? detected : lost);
        }
        EXPECT_EQ(lost, delivered.at({"video_alarm", board, "5"}));
        EXPECT_EQ(detected, delivered.at({"video_alarm", board, "6"}));
    }
    // Two entries per temperature signal of any board.
    long temperatures = 0;
    for (int board = 0; board < 3; ++board)
        temperatures += delivered.at({"signal", board, "5"});
    EXPECT_EQ(static_cast<long>(CountStartingWith(signals, "TVLO_SIGNAL_TEMPERATURE: ")),
              2 * temperatures);

    // The exit sequence ran to its end.
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug.back(), "Exiting...");
    EXPECT_EQ(CountStartingWith(debug, "Disconnecting from board "), 3u);
}
