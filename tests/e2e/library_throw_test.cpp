// A board library that throws: every library function the program calls
// throws once, each in a run of the real program of its own. The program
// neither crashes nor hangs: it ends with its ordinary exit status after the
// whole exit sequence, and the throw comes out as that call's plain failure,
// in the debug log or in what the program does next (the journal's next
// call). The runs go on side by side, each on an X display of its own. A
// scan of the sources keeps the table complete and every call guarded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "journal_lines.h"
#include "log_entries.h"
#include "private_display.h"
#include "program_run.h"
#include "scenario_xml.h"
#include "sdk_error_text.h"
#include "test_files.h"
#include "tvlo_sdk.h"

namespace {

constexpr int STARTUP_FAILURE_STATUS = 5101 % 256;
constexpr const char* MAIN_WINDOW = "tVLO Control Center";

// Where in a run the throwing call comes.
enum class Phase {
    DISCOVERY,    // the start-up discovery, which then ends the program
    RUNNING,      // bring-up, deferred start or preview, the window stays
    RELAY_SWITCH, // the user switching a relay
    EXIT,         // the exit sequence
};

// One row: the call that throws, where in the run it comes, and how its
// failure shows.
struct ThrowCase {
    std::string call;
    Phase phase;
    std::vector<std::string> boxes; // start-up boxes, in the order they come
    std::string logged;             // text of the failure in the debug log
    std::string next;               // the call the journal shows next
    std::string notNext;            // a call the failure leaves out right after it
    std::string neverLogged;        // a text the debug log never holds

    ThrowCase Box(const std::string& caption) const
    {
        ThrowCase row = *this;
        row.boxes.push_back(caption);
        return row;
    }
    ThrowCase Logs(const std::string& text) const { return With(&ThrowCase::logged, text); }
    ThrowCase Then(const std::string& function) const { return With(&ThrowCase::next, function); }
    ThrowCase NotThen(const std::string& function) const
    {
        return With(&ThrowCase::notNext, function);
    }
    ThrowCase NeverLogs(const std::string& text) const
    {
        return With(&ThrowCase::neverLogged, text);
    }

private:
    // A copy of the row with one of its texts set.
    ThrowCase With(std::string ThrowCase::*field, const std::string& value) const
    {
        ThrowCase row = *this;
        row.*field = value;
        return row;
    }
};

ThrowCase Throw(const std::string& call, Phase phase)
{
    return {call, phase, {}, "", "", "", ""};
}

// The library's text for a call that failed plainly.
std::string Failed(const std::string& call)
{
    return call + ": " + ErrorText(TVLO_ERR_FAILED);
}

std::vector<ThrowCase> ThrowCases()
{
    const Phase DISCOVERY = Phase::DISCOVERY, RUNNING = Phase::RUNNING, EXIT = Phase::EXIT;
    const std::string connectBox = "Error: Board Connection";
    return {
        Throw("tvlo_sdk_init", DISCOVERY)
            .Box("No DVR Board Detected")
            .Logs(Entry("Initializing Talvero SDK... " + Failed("tvlo_sdk_init"))),
        // A count that cannot be had is a negative count: no board is tried.
        Throw("tvlo_get_board_count", DISCOVERY)
            .Logs(Entry("Getting Talvero board count...  -1 board(s)"))
            .NotThen("tvlo_get_pci_attrib"),
        Throw("tvlo_get_pci_attrib", DISCOVERY)
            .Box("Error: PCI Communication")
            .Logs(Entry("Board 0: Getting PCI attributes... " + Failed("tvlo_get_pci_attrib"))),
        // Settings that cannot be read are not written.
        Throw("tvlo_get_sdk_settings", RUNNING).Then("tvlo_upgrade_firmware"),
        Throw("tvlo_set_sdk_settings", RUNNING).Then("tvlo_upgrade_firmware"),
        Throw("tvlo_upgrade_firmware", DISCOVERY)
            .Box("Error: Load Board Firmware")
            .Logs(Entry("Board 0: Loading Firmware... " + Failed("tvlo_upgrade_firmware"))),
        Throw("tvlo_get_supported_vstd", RUNNING)
            .Logs(Entry("Board 0: Loading Firmware... Success " +
                        Failed("Talvero Board 0: tvlo_get_supported_vstd"))),
        Throw("tvlo_board_connect_ex", DISCOVERY)
            .Box(connectBox)
            .Logs(Entry("Using video standard: D1 PAL " + Failed("tvlo_board_connect_ex"))),
        Throw("tvlo_get_board_attributes", DISCOVERY)
            .Box(connectBox)
            .Logs(Entry("Board 0: Getting Attributes... " + Failed("tvlo_get_board_attributes"))),
        Throw("tvlo_get_board_config", DISCOVERY)
            .Box(connectBox)
            .Logs(Entry("Board 0: Getting Configuration... " + Failed("tvlo_get_board_config"))),
        // A channel without a size until the board information sizes it again.
        Throw("tvlo_get_video_width", RUNNING).Then("tvlo_get_video_height"),
        Throw("tvlo_get_video_height", RUNNING).Then("tvlo_get_video_width"),
        Throw("tvlo_get_vstd_stream_param", RUNNING)
            .Logs(Entry("Board 0: Getting Configuration... Success"))
            .Then("tvlo_get_firmware_version"),
        Throw("tvlo_get_firmware_version", DISCOVERY)
            .Box(connectBox)
            .Logs(Entry("Board 0: Getting FW and Bootloader version info... " +
                        Failed("tvlo_get_firmware_version"))),
        Throw("tvlo_set_date_time", DISCOVERY)
            .Box(connectBox)
            .Logs(Entry("Board 0: Sending elapsed time since midnight 1/1/1970 in seconds... " +
                        Failed("tvlo_set_date_time"))),
        Throw("tvlo_enable_temperature_signal", RUNNING)
            .Logs(Entry("Board 0: Enabling board temperature reading... " +
                        Failed("tvlo_enable_temperature_signal"))),
        Throw("tvlo_get_sensors", RUNNING)
            .Logs(Entry(Failed("Talvero Board 0: tvlo_get_sensors")))
            .Then("tvlo_config_sensors"),
        Throw("tvlo_config_sensors", RUNNING)
            .Logs(Entry("Talvero Board 0: tvlo_get_sensors: " + ErrorText(TVLO_ERR_NONE) + " " +
                        Failed("Talvero Board 0: tvlo_config_sensors")))
            .Then("tvlo_get_sensor_states"),
        Throw("tvlo_get_sensor_states", RUNNING),
        // The first text the program asks for is that of the sensor read.
        Throw("tvlo_get_error_text", RUNNING)
            .Logs(Entry("Talvero Board 0: tvlo_get_sensors: ") + Entry("Success")),
        Throw("tvlo_set_sensor_callback", RUNNING).Then("tvlo_set_video_alarm_callback"),
        Throw("tvlo_set_video_alarm_callback", RUNNING).Then("tvlo_set_signals_callback"),
        Throw("tvlo_set_signals_callback", RUNNING).Then("tvlo_create_chan_ex"),
        Throw("tvlo_create_chan_ex", RUNNING)
            .Logs(
                Entry("Board 0: Create Video Input Channel 0... " + Failed("tvlo_create_chan_ex"))),
        // A detection that cannot be read is not logged.
        Throw("tvlo_read_register", RUNNING)
            .Logs(Entry("Board 0: Create Video Input Channel 0... Success")),
        Throw("tvlo_stream_raw_video", RUNNING)
            .Logs(Entry("Board 0 - Channel 0: Stream Raw Video... " +
                        Failed("tvlo_stream_raw_video"))),
        // No frame: nothing to release, and the pass goes on.
        Throw("tvlo_get_frame", RUNNING).Then("tvlo_get_frame"),
        Throw("tvlo_get_yuv_planes", RUNNING).Then("tvlo_release_frame"),
        Throw("tvlo_release_frame", RUNNING).Then("tvlo_get_frame"),
        // A video alarm whose channel cannot be named changes nothing: no
        // alarm names input 1, so a change of it shows a wrong fallback.
        Throw("tvlo_get_chan_board_index", RUNNING).NotThen("tvlo_get_chan_num"),
        Throw("tvlo_get_chan_num", RUNNING).NeverLogs("Board 0: Channel 0 "),
        Throw("tvlo_trigger_relay", Phase::RELAY_SWITCH).Logs(" " + Failed("tvlo_trigger_relay")),
        // The first stop that fails ends the stops; the board is disconnected.
        Throw("tvlo_stop_chan", EXIT).Then("tvlo_board_disconnect"),
        Throw("tvlo_board_disconnect", EXIT)
            .Logs(Entry("Disconnecting from board 0 - process may take a minute, please wait... " +
                        Failed("tvlo_board_disconnect"))),
        Throw("tvlo_sdk_close", EXIT).Logs(" " + Failed("tvlo_sdk_close") + Entry("Exiting...")),
    };
}

// One board of four inputs, sensors and relays, with video on inputs 2 to 4
// (so input 1 gets no alarm), that reports video on input 3 every half
// second; the call throws the first time it is made, whichever board it names.
std::string ScenarioThrowing(const std::string& call)
{
    return ScenarioText(
        "<Throw call=\"" + call + "\" times=\"1\"/>\n" +
        SimBoard(R"(slot="3" deviceId="0x0202" type="0x18A20002" videoInputs="4" sensors="2"
                    relays="2" videoPresent="0xE")",
                 R"(<Event at="0.5" every="0.5" kind="videoDetected" channel="2"/>)"));
}

struct RunOutcome {
    std::string noDisplay; // why the run got no X display; the program did not run
    std::string problem;   // a step of the run that did not come about
    int status = -1;
    std::string debugLog;
    std::vector<std::string> journal;
    std::string output;
};

bool IsThrowOf(const std::string& line, const std::string& call)
{
    return IsCallOf(line, call) && JournalResult(line) == "exception";
}

// The calls of the journal, leaving out the look-ups of error texts that
// reporting a failure makes.
std::vector<std::string> CallsBesideTexts(const std::vector<std::string>& journal)
{
    std::vector<std::string> calls;
    for (const std::string& line : journal) {
        if (!IsCallOf(line, "tvlo_get_error_text") || IsThrowOf(line, "tvlo_get_error_text"))
            calls.push_back(line);
    }
    return calls;
}

bool WaitForThrow(const ProgramRun& run, const std::string& call)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::string> lines = run.JournalLines();
        if (std::any_of(lines.begin(), lines.end(),
                        [&](const std::string& line) { return IsThrowOf(line, call); }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Moves the keyboard focus along until it reaches a relay's check box, and
// switches it.
bool SwitchARelay(const ProgramRun& run, const std::string& window)
{
    for (int attempt = 0; attempt < 30; ++attempt) {
        run.PressKey(window, "Tab");
        run.PressKey(window, "space");
        if (run.WaitForJournal("tvlo_trigger_relay", 1))
            return true;
    }
    return false;
}

// Takes the program from the window's showing to its end.
std::string DriveRunningProgram(ProgramRun& run, const ThrowCase& row, int& status)
{
    const std::string window = run.WaitForWindow(MAIN_WINDOW);
    if (window.empty())
        return "the main window did not show";
    if (!run.WaitForJournal("tvlo_stream_raw_video"))
        return "the previews did not start";
    if (row.phase == Phase::RELAY_SWITCH && !SwitchARelay(run, window))
        return "no relay was switched";
    if (row.phase != Phase::EXIT && !WaitForThrow(run, row.call))
        return "the call did not throw while the program ran";
    status = run.ExitThroughFileExit(window);
    return "";
}

RunOutcome RunCase(const ThrowCase& row)
{
    RunOutcome outcome;
    std::unique_ptr<PrivateDisplay> display;
    try {
        display = std::make_unique<PrivateDisplay>();
    }
    catch (const std::exception& error) {
        outcome.noDisplay = error.what();
        return outcome;
    }
    try {
        ProgramRun run;
        run.SetDisplay(display->Name());
        run.SetScenario(ScenarioThrowing(row.call));
        run.Start();
        if (row.phase == Phase::DISCOVERY) {
            for (const std::string& caption : row.boxes) {
                if (outcome.problem.empty() && !run.AnswerMessageBox(caption))
                    outcome.problem = "no message box \"" + caption + "\"";
            }
            outcome.status = run.WaitForExit();
        }
        else {
            outcome.problem = DriveRunningProgram(run, row, outcome.status);
        }
        run.WaitForExit(); // a run that went wrong ends here
        outcome.debugLog = run.Log("tvloCC_debug.log");
        outcome.journal = run.JournalLines();
        outcome.output = run.Output();
    }
    catch (const std::exception& error) {
        outcome.problem = error.what();
    }
    return outcome;
}

// Runs the cases side by side, one for each processor (the test runs alone),
// a few at most.
std::map<std::string, RunOutcome> RunCases(const std::vector<ThrowCase>& rows)
{
    std::vector<RunOutcome> outcomes(rows.size());
    std::atomic<size_t> nextRow{0};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 6u);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) {
        threads.emplace_back([&] {
            for (size_t row = nextRow++; row < rows.size(); row = nextRow++)
                outcomes[row] = RunCase(rows[row]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::map<std::string, RunOutcome> byCall;
    for (size_t row = 0; row < rows.size(); ++row)
        byCall[rows[row].call] = outcomes[row];
    return byCall;
}

void PrintTo(const ThrowCase& row, std::ostream* out)
{
    *out << row.call;
}

class LibraryThrowTest : public testing::TestWithParam<ThrowCase> {
protected:
    // Runs the programs of every case this test run selects before the
    // first one is checked.
    static void SetUpTestSuite()
    {
        std::set<std::string> selected;
        const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
        for (int i = 0; i < suite->total_test_count(); ++i) {
            const std::string name = suite->GetTestInfo(i)->name();
            if (suite->GetTestInfo(i)->should_run())
                selected.insert(name.substr(name.rfind('/') + 1));
        }
        std::vector<ThrowCase> rows;
        for (const ThrowCase& row : ThrowCases()) {
            if (selected.count(row.call) != 0)
                rows.push_back(row);
        }
        s_outcomes = RunCases(rows);
    }

    static std::map<std::string, RunOutcome> s_outcomes;
};

std::map<std::string, RunOutcome> LibraryThrowTest::s_outcomes;

TEST_P(LibraryThrowTest, ActsAsThePlainFailure)
{
    const ThrowCase& row = GetParam();
    const RunOutcome& outcome = s_outcomes.at(row.call);
    ASSERT_EQ(outcome.noDisplay, "") << "the program was not run";
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(outcome.status, row.phase == Phase::DISCOVERY ? STARTUP_FAILURE_STATUS : 0);
    EXPECT_EQ(outcome.output, "");

    const std::vector<std::string> journal = CallsBesideTexts(outcome.journal);
    const auto thrown = std::find_if(journal.begin(), journal.end(), [&](const std::string& line) {
        return IsThrowOf(line, row.call);
    });
    ASSERT_NE(thrown, journal.end()) << row.call << " did not throw";
    // The whole exit sequence ran: the library was closed last.
    EXPECT_EQ(FunctionOf(journal.back()), "tvlo_sdk_close");
    const std::string& log = outcome.debugLog;
    const std::string exiting = Entry("Exiting...");
    EXPECT_TRUE(log.size() >= exiting.size() &&
                log.compare(log.size() - exiting.size(), exiting.size(), exiting) == 0)
        << log;

    if (!row.logged.empty()) {
        EXPECT_NE(log.find(row.logged), std::string::npos) << log;
    }
    // The next call shows what the program did about the failure.
    const std::string next = thrown + 1 == journal.end() ? "" : FunctionOf(*(thrown + 1));
    if (!row.next.empty()) {
        EXPECT_EQ(next, row.next);
    }
    if (!row.notNext.empty()) {
        EXPECT_NE(next, row.notNext);
    }
    if (!row.neverLogged.empty()) {
        EXPECT_EQ(log.find(row.neverLogged), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCall, LibraryThrowTest, testing::ValuesIn(ThrowCases()),
                         [](const testing::TestParamInfo<ThrowCase>& info) {
                             return info.param.call;
                         });

// The library's functions that the program's code calls, by name (those the
// public header declares that board/ or app/ name with an argument list), and
// the places that call one other than as the result of a guard's lambda
// ("return tvlo_...(").
struct LibraryCalls {
    std::set<std::string> functions;
    std::vector<std::string> unguarded;
};

LibraryCalls ScanLibraryCalls()
{
    const std::filesystem::path source = TVLO_SOURCE_DIR;
    const std::string header = ReadFile(source / "sdk/include/tvlo_sdk.h");
    const std::regex declaration(R"(TVLO_API\s+[\w\s*]*?\b(tvlo_\w+)\s*\()");
    std::set<std::string> declared;
    for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it)
        declared.insert((*it)[1]);

    const std::regex call(R"((\breturn\s+)?\b(tvlo_\w+)\s*\()");
    LibraryCalls calls;
    for (const char* folder : {"board", "app"}) {
        for (const auto& file : std::filesystem::directory_iterator(source / folder)) {
            const std::string text = ReadFile(file.path());
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
                const std::string function = (*it)[2];
                if (declared.count(function) == 0)
                    continue;
                calls.functions.insert(function);
                if (!(*it)[1].matched)
                    calls.unguarded.push_back(file.path().filename().string() + ": " + function);
            }
        }
    }
    return calls;
}

TEST(LibraryThrowTableTest, HasARowForEveryLibraryFunctionTheProgramCalls)
{
    std::set<std::string> rows;
    for (const ThrowCase& row : ThrowCases())
        rows.insert(row.call);
    const LibraryCalls calls = ScanLibraryCalls();
    EXPECT_GT(calls.functions.size(), 30u); // the scan found the calls
    EXPECT_EQ(rows, calls.functions);
    EXPECT_EQ(calls.unguarded, std::vector<std::string>());
}

} // namespace
