// The program as a user starts and closes it: the start-up failures that end
// it with exit code 5101 (237 as the parent sees it), a board dropped at
// start-up while the others come up, and a normal run closed through File,
// Exit. Checked: the exit status, the message boxes, the debug log byte for
// byte (timestamps masked) and the library calls in the journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "log_entries.h"
#include "program_run.h"
#include "scenario_xml.h"
#include "sdk_error_text.h"
#include "tvlo_sdk.h"

namespace {

constexpr int STARTUP_FAILURE_STATUS = 5101 % 256;

// What the exit sequence appends for tvlo_sdk_close, from the journal's
// record of the call.
std::string CloseOutcome(const std::vector<std::string>& journal)
{
    for (const std::string& line : journal) {
        if (line.rfind("tvlo_sdk_close ", 0) != 0)
            continue;
        const size_t arrow = line.find("-> ");
        const tvlo_err_t code = static_cast<tvlo_err_t>(std::stoul(line.substr(arrow + 3)));
        return code == TVLO_ERR_NONE ? "Success" : "tvlo_sdk_close: " + ErrorText(code);
    }
    return "(tvlo_sdk_close was not called)";
}

bool Contains(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// What the program's descriptors 0, 1 and 2 lead to now.
std::vector<std::string> StandardDescriptorTargets(pid_t pid)
{
    std::vector<std::string> targets;
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const char* descriptor : {"0", "1", "2"}) {
        std::error_code error;
        targets.push_back(std::filesystem::read_symlink(folder / descriptor, error).string());
    }
    return targets;
}

struct StartupFailure {
    const char* name;
    const char* scenario;
    const char* config;             // null: the sample talvero.conf
    std::vector<std::string> boxes; // captions, in the order they come
    // The debug log; "@CLOSE@" stands for the outcome of tvlo_sdk_close.
    std::string debugLog;
    // Started with standard input, output and error closed.
    bool standardDescriptorsClosed = false;
};

// The debug log of a one-board machine up to the configuration lookup; the
// board is the simulated library's default one (KVA-150 in slot 3).
std::string OneBoardUpToTheConfiguration()
{
    return Entry("Initializing Talvero SDK... Success") +
           Entry("Getting Talvero board count...  1 board(s)") +
           Entry("Board 0: Querying board info...") +
           Entry("Board 0: Getting PCI attributes... Success: Model is KVA-150") +
           Entry("pci_attributes:   slot_num=3, board_type=0x18a20002, serial_num=SN0001, "
                 "vendor_id=0x1d5a, device_id=0x0202, sub_vendor=0x1d5a, sub_id=0x0001\n");
}

std::vector<StartupFailure> StartupFailures()
{
    const std::string noBoard = "No DVR Board Detected";
    const std::string pciBox = "Error: PCI Communication";
    // The library writes a line to standard error on a broken scenario file;
    // with the three descriptors closed it must not land in the X connection.
    const std::string brokenScenarioLog =
        Entry("Initializing Talvero SDK... tvlo_sdk_init: " + ErrorText(TVLO_ERR_SCENARIO) +
              " @CLOSE@") +
        Entry("Exiting...");
    return {
        {"BrokenScenario", "<Scenario", nullptr, {noBoard}, brokenScenarioLog},
        {"BrokenScenarioWithStandardDescriptorsClosed",
         "<Scenario",
         nullptr,
         {noBoard},
         brokenScenarioLog,
         true},
        {"LibraryDoesNotStart",
         R"(<Scenario initError="1"/>)",
         nullptr,
         {noBoard},
         Entry("Initializing Talvero SDK... tvlo_sdk_init: " + ErrorText(1) + " @CLOSE@") +
             Entry("Exiting...")},
        {"NoBoard",
         R"(<Scenario boardCount="0"/>)",
         nullptr,
         {noBoard},
         Entry("Initializing Talvero SDK... Success") +
             Entry("Getting Talvero board count... Fail: 0 boards detected. @CLOSE@") +
             Entry("Exiting...")},
        {"BoardCountBeyondAnyMachine",
         R"(<Scenario boardCount="257"/>)",
         nullptr,
         {noBoard},
         Entry("Initializing Talvero SDK... Success") +
             Entry("Getting Talvero board count...  257 board(s) @CLOSE@") + Entry("Exiting...")},
        {"NegativeBoardCount",
         R"(<Scenario boardCount="-2"/>)",
         nullptr,
         {},
         Entry("Initializing Talvero SDK... Success") +
             Entry("Getting Talvero board count...  -2 board(s) @CLOSE@") + Entry("Exiting...")},
        {"EveryBoardFails",
         R"(<Scenario>
              <Board><Fail call="tvlo_get_pci_attrib" code="4"/></Board>
              <Board><Fail call="tvlo_get_pci_attrib" code="1"/></Board>
            </Scenario>)",
         nullptr,
         {pciBox, pciBox},
         Entry("Initializing Talvero SDK... Success") +
             Entry("Getting Talvero board count...  2 board(s)") +
             Entry("Board 0: Querying board info...") +
             Entry("Board 0: Getting PCI attributes... tvlo_get_pci_attrib: " + ErrorText(4)) +
             Entry(ErrorText(4) + ":\nUnable to communicate with board with DVR board: 0 ") +
             Entry("Board 1: Querying board info...") +
             Entry("Board 1: Getting PCI attributes... tvlo_get_pci_attrib: " + ErrorText(1)) +
             Entry(ErrorText(1) +
                   ":\nUnable to communicate with board with DVR board: 1  @CLOSE@") +
             Entry("Exiting...")},
        {"ConfigurationUnreadable",
         "<Scenario><Board/></Scenario>",
         "",
         {"Error: Open Config XML File"},
         OneBoardUpToTheConfiguration() +
             Entry(ErrorText(0) + ":\nUnable to open \"Talvero.conf\" file. Please try to "
                                  "reinstall tvlo application(s) @CLOSE@") +
             Entry("Exiting...")},
        {"ConfigurationWithoutEntries",
         "<Scenario><Board/></Scenario>",
         R"(<TalveroConfig DefaultVideoStandard="PAL"/>)",
         {"Error: Parse Config XML File Info"},
         OneBoardUpToTheConfiguration() +
             Entry(ErrorText(0) + ":\nUnable to parse information from \"Talvero.conf\" file. "
                                  "Please try to reinstall tvlo application(s) @CLOSE@") +
             Entry("Exiting...")},
    };
}

class StartupFailureTest : public testing::TestWithParam<StartupFailure> {};

TEST_P(StartupFailureTest, EndsWithExitCode5101AfterTheExitSequence)
{
    const StartupFailure& row = GetParam();
    ProgramRun run;
    run.SetScenario(row.scenario);
    if (row.config != nullptr)
        run.SetConfig(row.config);
    if (row.standardDescriptorsClosed)
        run.CloseStandardDescriptors();
    run.Start();

    if (row.standardDescriptorsClosed) {
        // While the first box waits: nothing the program opened itself (the
        // X connection, a pipe) took the place of one of them.
        ASSERT_FALSE(run.WaitForWindow(row.boxes.front()).empty());
        EXPECT_EQ(StandardDescriptorTargets(run.Pid()), std::vector<std::string>(3, "/dev/null"));
    }
    for (const std::string& caption : row.boxes)
        ASSERT_TRUE(run.AnswerMessageBox(caption)) << "no message box \"" << caption << "\"";
    EXPECT_EQ(run.WaitForExit(), STARTUP_FAILURE_STATUS);

    const std::vector<std::string> journal = run.JournalLines();
    std::string expected = row.debugLog;
    expected.replace(expected.find("@CLOSE@"), 7, CloseOutcome(journal));
    EXPECT_EQ(run.Log("tvloCC_debug.log"), expected);
    EXPECT_EQ(run.Log("tvloCC_signals.log"), "");
    EXPECT_TRUE(run.LogExists("tvloCC_SDK_debug.log"));

    // Nothing was installed or connected, so nothing is put back or
    // disconnected; the library is closed last.
    const std::vector<std::string> calls = JournalCalls(journal);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "tvlo_sdk_close");
    EXPECT_FALSE(Contains(calls, "tvlo_set_video_alarm_callback"));
    EXPECT_FALSE(Contains(calls, "tvlo_set_signals_callback"));
    EXPECT_FALSE(Contains(calls, "tvlo_set_sensor_callback"));
    EXPECT_FALSE(Contains(calls, "tvlo_board_disconnect"));
}

INSTANTIATE_TEST_SUITE_P(Rows, StartupFailureTest, testing::ValuesIn(StartupFailures()),
                         [](const testing::TestParamInfo<StartupFailure>& info) {
                             return std::string(info.param.name);
                         });

// The calls from the exit sequence's first one on: the callbacks put back,
// then the boards, then the library.
std::vector<std::string> ExitCalls(const std::vector<std::string>& journal)
{
    std::vector<std::string> calls = JournalCalls(journal);
    const auto first = std::find(calls.rbegin(), calls.rend(), "tvlo_set_video_alarm_callback");
    if (first == calls.rend())
        return {};
    return std::vector<std::string>(std::prev(first.base()), calls.end());
}

TEST(StartupExitTest, NormalRunClosedThroughFileExit)
{
    ProgramRun run;
    run.SetScenario(R"(<Scenario>
                         <Board slot="2" deviceId="0x0202" type="0x18A20002" videoInputs="4"/>
                         <Board slot="7" deviceId="0x0310" type="0x58511974" videoInputs="4"/>
                       </Scenario>)");
    // The program takes no option: these change nothing.
    run.Start({"--display=:4321", "--help", "-v"});

    const std::string window = run.WaitForWindow("tVLO Control Center");
    ASSERT_FALSE(window.empty());
    // 1024 x 768, centred on a screen that is large enough for it (the test
    // command's is).
    const std::string screen = run.ScreenSize();
    const int screenWidth = std::stoi(screen.substr(0, screen.find(' ')));
    const int screenHeight = std::stoi(screen.substr(screen.find(' ') + 1));
    const std::string geometry = run.WindowGeometry(window);
    if (screenWidth >= 1024 && screenHeight >= 768) {
        EXPECT_EQ(geometry, std::to_string((screenWidth - 1024) / 2) + " " +
                                std::to_string((screenHeight - 768) / 2) + " 1024 768");
    }
    else {
        EXPECT_TRUE(EndsWith(geometry, " 1024 768")) << geometry;
    }

    EXPECT_EQ(run.CloseThroughFileExit(), 0);
    EXPECT_EQ(GtkWarnings(run.Output()), std::vector<std::string>{});

    const std::string log = run.Log("tvloCC_debug.log");
    EXPECT_TRUE(StartsWith(log, Entry("Initializing Talvero SDK... Success") +
                                    Entry("Getting Talvero board count...  2 board(s)") +
                                    Entry("Board 0: Querying board info...")))
        << log;
    EXPECT_NE(log.find(Entry("Success") + Entry("Board 1: Querying board info...")),
              std::string::npos);
    EXPECT_NE(log.find(Entry("Preparing User Interface...")), std::string::npos);
    const std::string disconnect = "Disconnecting from board %d - process may take a minute, "
                                   "please wait...";
    const auto disconnectLine = [&](int position) {
        std::string line = disconnect;
        return line.replace(line.find("%d"), 2, std::to_string(position));
    };
    EXPECT_TRUE(EndsWith(log, Entry(disconnectLine(0)) + Entry(disconnectLine(1)) + " Success" +
                                  Entry("Exiting...")))
        << log;

    // Board 0 is the one shown: only its four channels are stopped.
    const std::vector<std::string> expected{"tvlo_set_video_alarm_callback",
                                            "tvlo_set_signals_callback",
                                            "tvlo_set_sensor_callback",
                                            "tvlo_stop_chan",
                                            "tvlo_stop_chan",
                                            "tvlo_stop_chan",
                                            "tvlo_stop_chan",
                                            "tvlo_board_disconnect",
                                            "tvlo_board_disconnect",
                                            "tvlo_sdk_close"};
    EXPECT_EQ(ExitCalls(run.JournalLines()), expected);
}

// The most boards a count may name: every one is brought up, where one more
// is taken for a failed count (BoardCountBeyondAnyMachine above).
TEST(StartupExitTest, AsManyBoardsAsAnyMachineHoldsAreAllBroughtUp)
{
    const int boards = 256;
    std::string elements;
    for (int i = 0; i < boards; ++i)
        elements += SimBoard(R"(videoInputs="1")");
    ProgramRun run;
    run.SetScenario(ScenarioText(elements));
    run.Start();

    ASSERT_FALSE(run.WaitForWindow("tVLO Control Center").empty());
    EXPECT_EQ(run.CloseThroughFileExit(), 0);
    const std::string log = run.Log("tvloCC_debug.log");
    EXPECT_NE(log.find(Entry("Getting Talvero board count...  256 board(s)")), std::string::npos);
    EXPECT_NE(log.find(Entry("Board 255: Querying board info...")), std::string::npos);
    EXPECT_TRUE(EndsWith(log, Entry("Disconnecting from board 255 - process may take a minute, "
                                    "please wait... Success") +
                                  Entry("Exiting...")))
        << log.substr(log.size() - std::min<size_t>(log.size(), 300));
}

TEST(StartupExitTest, BoardThatFailsIsDroppedWhileTheOthersComeUp)
{
    ProgramRun run;
    run.SetScenario(R"(<Scenario>
                         <Board slot="3" deviceId="0x0202" type="0x18A20002" videoInputs="4">
                           <Fail call="tvlo_upgrade_firmware" code="8"/>
                         </Board>
                         <Board slot="5" deviceId="0x0310" type="0x58511974" videoInputs="4"/>
                       </Scenario>)");
    run.Start();

    // A box that waits for the user costs no processor time: a generous
    // bound, far below the whole second a busy loop takes.
    ASSERT_FALSE(run.WaitForWindow("Error: Load Board Firmware").empty());
    const double before = run.CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(run.CpuSeconds() - before, 0.3);
    ASSERT_TRUE(run.AnswerMessageBox("Error: Load Board Firmware"));
    EXPECT_EQ(run.CloseThroughFileExit(), 0);

    const std::string log = run.Log("tvloCC_debug.log");
    EXPECT_NE(log.find(FirmwareFailure(ErrorText(8))), std::string::npos) << log;
    // The one kept board is list position 0 and library board 1.
    EXPECT_TRUE(EndsWith(log, Entry("Disconnecting from board 0 - process may take a minute, "
                                    "please wait... Success") +
                                  Entry("Exiting...")))
        << log;
    std::vector<std::string> disconnects;
    for (const std::string& line : run.JournalLines()) {
        if (StartsWith(line, "tvlo_board_disconnect"))
            disconnects.push_back(line.substr(0, line.find(" ->")));
    }
    EXPECT_EQ(disconnects, std::vector<std::string>{"tvlo_board_disconnect board=1"});
}

} // namespace
