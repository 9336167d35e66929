// The system asks the program to end: a signal (a desktop's log-out, a
// service manager's stop, Ctrl+C) or the end of its X server. Whenever it
// comes (while the previews run, while a board takes its time to disconnect
// at exit, while the start-up discovery waits for a firmware load or shows a
// box nobody answers, while the About box is open), every board that came up
// is disconnected once, the library is closed last and "Exiting..." ends the
// debug log. A second SIGINT or SIGTERM before that ends the process at
// once; a SIGHUP, as a log-out sends right after SIGTERM, never does. A
// signal the program was started with ignored passes it by; one it was
// started with blocked is a request as any other. Each run has an X server
// of its own, which the display rows end.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "journal_lines.h"
#include "log_entries.h"
#include "private_display.h"
#include "program_run.h"
#include "scenario_xml.h"
#include "table_test.h"

namespace {

constexpr const char* MAIN_WINDOW = "tVLO Control Center";
constexpr const char* FIRMWARE_BOX_CAPTION = "Error: Load Board Firmware";

enum class When {
    PREVIEWING,    // the main window shows the previews
    DISCONNECTING, // File, Exit was chosen; board 0's disconnect is slow
    DISCOVERING,   // board 0 of three loads its firmware slowly
    FAILING_LOAD,  // board 0 of three loads its firmware slowly and fails
    FIRMWARE_BOX,  // board 1 of three failed its firmware load; its box is open
    ABOUT_BOX,     // the About box, modal, is open over the previews
};

// How the program starts with the row's signal.
enum class AtStart { CAUGHT, IGNORED, BLOCKED };

struct ExitRequestCase {
    const char* name;
    int signal; // 0: the X server ends
    When when;
    int slowCallSeconds = 2; // how long the slow library call sleeps
    AtStart atStart = AtStart::CAUGHT;
    // The signal that follows the first: 10 ms later, as a log-out sends
    // them, or, for a second request, once the program is stuck; 0: none.
    int then = 0;
};

bool InDiscovery(When when)
{
    return when == When::DISCOVERING || when == When::FAILING_LOAD || when == When::FIRMWARE_BOX;
}

// In the discovery rows three boards: board 0 loads its firmware slowly,
// board 1 cannot load its firmware (a box), board 2 would come up. Otherwise
// two boards, board 0 disconnects slowly.
std::string Scenario(const ExitRequestCase& row)
{
    const std::string kva150 = R"(deviceId="0x0202" type="0x18A20002" videoInputs="4")";
    const std::string slowly = "seconds=\"" + std::to_string(row.slowCallSeconds) + "\"";
    const std::string otherBoard =
        SimBoard(R"(slot="9" deviceId="0x0310" type="0x58511974" videoInputs="4")");
    if (InDiscovery(row.when)) {
        const std::string firstFails =
            row.when == When::FAILING_LOAD ? R"(<Fail call="tvlo_upgrade_firmware"/>)" : "";
        return ScenarioText(
            SimBoard(R"(slot="2" )" + kva150, R"(<Delay call="tvlo_upgrade_firmware" times="1" )" +
                                                  slowly + "/>" + firstFails) +
            SimBoard(R"(slot="7" )" + kva150, R"(<Fail call="tvlo_upgrade_firmware"/>)") +
            otherBoard);
    }
    return ScenarioText(SimBoard(R"(slot="2" )" + kva150,
                                 R"(<Delay call="tvlo_board_disconnect" )" + slowly + "/>") +
                        otherBoard);
}

// The boards the scenario has.
int BoardsInScenario(When when)
{
    return InDiscovery(when) ? 3 : 2;
}

// The boards that come up: the discovery rows stop after board 0.
int BoardsUp(When when)
{
    if (when == When::FAILING_LOAD)
        return 0;
    return InDiscovery(when) ? 1 : 2;
}

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int CountLines(const std::vector<std::string>& lines, const std::string& prefix)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

int CountText(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Help, About, tried again when a click comes before the menu bar takes it.
bool OpenAbout(const ProgramRun& run, const std::string& window)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        run.ChooseHelpAbout(window);
        if (!run.WaitForWindow("About tVLO Control Center", 5).empty())
            return true;
    }
    return false;
}

// Waits until the previews run and brings the run to the row's moment after
// that; returns what did not come about.
std::string ReachMomentWhileRunning(ProgramRun& run, const ExitRequestCase& row)
{
    const std::string window = run.WaitForWindow(MAIN_WINDOW);
    if (window.empty())
        return "the main window did not show";
    if (!run.WaitForJournal("tvlo_stream_raw_video"))
        return "the previews did not start";
    if (row.when == When::DISCONNECTING) {
        run.ChooseFileExit(window);
        if (!run.WaitForJournal("tvlo_stop_chan", 10))
            return "the exit sequence did not begin";
    }
    if (row.when == When::ABOUT_BOX && !OpenAbout(run, window))
        return "the About box did not open";
    return "";
}

std::string ReachMoment(ProgramRun& run, const ExitRequestCase& row)
{
    if (row.when == When::DISCOVERING || row.when == When::FAILING_LOAD) {
        if (!run.WaitForJournal("tvlo_set_sdk_settings"))
            return "the firmware load did not begin";
        return "";
    }
    if (row.when == When::FIRMWARE_BOX) {
        if (run.WaitForWindow(FIRMWARE_BOX_CAPTION).empty())
            return "no box for board 1";
        return "";
    }
    return ReachMomentWhileRunning(run, row);
}

// Never to pid -1, which would be every process the test may signal.
void SendSignal(const ProgramRun& run, int signal)
{
    if (run.Pid() > 0)
        kill(run.Pid(), signal);
}

// Sends the row's signal, or ends the X server.
void SendRequest(const ProgramRun& run, PrivateDisplay& display, const ExitRequestCase& row)
{
    if (row.signal == 0)
        display.End();
    else
        SendSignal(run, row.signal);
}

// The ignored signal changed nothing: the main window still shows and no
// channel was stopped; File, Exit then ends the program as usual.
std::string ExitAfterIgnoredRequest(ProgramRun& run)
{
    Pause(1000);
    const std::string window = run.WaitForWindow(MAIN_WINDOW, 1);
    if (window.empty())
        return "the main window went";
    if (CountLines(run.JournalLines(), "tvlo_stop_chan") != 0)
        return "the exit sequence began";
    run.ExitThroughFileExit(window);
    return "";
}

// Brings the run to the moment of the request and makes it; returns what did
// not come about.
std::string Request(ProgramRun& run, PrivateDisplay& display, const ExitRequestCase& row)
{
    const std::string missed = ReachMoment(run, row);
    if (!missed.empty())
        return missed;
    Pause(500); // well inside the time the slow library call sleeps
    SendRequest(run, display, row);
    return row.atStart == AtStart::IGNORED ? ExitAfterIgnoredRequest(run) : "";
}

void PrintTo(const ExitRequestCase& row, std::ostream* out)
{
    *out << row.name;
}

// The program, on an X server of its own, runs the row's machine.
class ExitRequestTest : public testing::TestWithParam<ExitRequestCase> {
protected:
    void SetUp() override
    {
        const ExitRequestCase& row = GetParam();
        run_.SetDisplay(display_.Name());
        run_.SetScenario(Scenario(row));
        if (row.atStart == AtStart::IGNORED)
            run_.IgnoreSignal(row.signal);
        if (row.atStart == AtStart::BLOCKED)
            run_.BlockSignal(row.signal);
        run_.Start();
    }

    PrivateDisplay display_;
    ProgramRun run_;
};

TEST_P(ExitRequestTest, DisconnectsEveryBoardAndClosesTheLibraryLast)
{
    const ExitRequestCase& row = GetParam();
    EXPECT_EQ(Request(run_, display_, row), "");
    if (row.then != 0) {
        Pause(10);
        SendSignal(run_, row.then);
    }
    // No box waits for an answer.
    const int status = run_.WaitForExit(60);
    ASSERT_NE(status, -1) << "the program did not end";
    if (row.signal != 0) {
        // As File, Exit; nothing of GTK complains.
        EXPECT_EQ(status, 0) << run_.Output();
        EXPECT_EQ(GtkWarnings(run_.Output()), std::vector<std::string>{});
    }

    const int boards = BoardsUp(row.when);
    const std::vector<std::string> journal = run_.JournalLines();
    ASSERT_FALSE(journal.empty());
    // No board is brought up after the request.
    EXPECT_EQ(CountLines(journal, "tvlo_board_connect_ex"), boards);
    for (int board = 0; board < boards; ++board) {
        EXPECT_EQ(CountLines(journal, "tvlo_board_disconnect board=" + std::to_string(board)), 1)
            << "board " << board;
    }
    EXPECT_EQ(CountLines(journal, "tvlo_board_disconnect"), boards);
    EXPECT_EQ(FunctionOf(journal.back()), "tvlo_sdk_close");
    EXPECT_EQ(CountLines(journal, "tvlo_sdk_close"), 1);

    const std::string log = run_.Log("tvloCC_debug.log");
    // What the discovery wrote before the request stays.
    EXPECT_NE(log.find(Entry("Initializing Talvero SDK... Success") +
                       Entry("Getting Talvero board count...  " +
                             std::to_string(BoardsInScenario(row.when)) + " board(s)") +
                       Entry("Board 0: Querying board info...")),
              std::string::npos)
        << log;
    for (int board = 0; board < boards; ++board) {
        EXPECT_EQ(CountText(log, Entry("Disconnecting from board " + std::to_string(board) +
                                       " - process may take a minute, please wait...")),
                  1)
            << log;
    }
    EXPECT_TRUE(EndsWith(log, Entry("Exiting..."))) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ExitRequestTest,
    testing::Values(
        ExitRequestCase{"SigtermWhilePreviewing", SIGTERM, When::PREVIEWING},
        ExitRequestCase{"SigintWhilePreviewing", SIGINT, When::PREVIEWING},
        ExitRequestCase{"SighupWhilePreviewing", SIGHUP, When::PREVIEWING},
        // As after nohup: the program stays until File, Exit.
        ExitRequestCase{"SighupIgnoredAtStart", SIGHUP, When::PREVIEWING, 2, AtStart::IGNORED},
        // As some launchers leave it: unblocked, it is a request as any other.
        ExitRequestCase{"SigtermBlockedAtStart", SIGTERM, When::PREVIEWING, 2, AtStart::BLOCKED},
        // A log-out's SIGHUP, while board 0 takes its time to disconnect.
        ExitRequestCase{"LogOutWhilePreviewing", SIGTERM, When::PREVIEWING, 2, AtStart::CAUGHT,
                        SIGHUP},
        ExitRequestCase{"SigtermDuringASlowDisconnect", SIGTERM, When::DISCONNECTING},
        // Board 0 comes up; boards 1 and 2 are not tried.
        ExitRequestCase{"SigtermDuringTheFirstFirmwareLoad", SIGTERM, When::DISCOVERING},
        // Asked to end, the program did not fail: status 0, and no box.
        ExitRequestCase{"SigtermDuringAFailingFirmwareLoad", SIGTERM, When::FAILING_LOAD},
        // Board 1's box ends as OK would; board 2 is not tried.
        ExitRequestCase{"SigtermWithAStartupBoxOpen", SIGTERM, When::FIRMWARE_BOX},
        // The box is ended; the window then closes in the main loop.
        ExitRequestCase{"SigtermWithTheAboutBoxOpen", SIGTERM, When::ABOUT_BOX},
        ExitRequestCase{"DisplayEndsWhilePreviewing", 0, When::PREVIEWING},
        ExitRequestCase{"DisplayEndsDuringASlowDisconnect", 0, When::DISCONNECTING},
        ExitRequestCase{"DisplayEndsDuringTheDiscovery", 0, When::DISCOVERING}),
    CaseName());

// The GUI thread waits for a library call that takes half a minute, so the
// first request is not done with; a second SIGINT or SIGTERM ends the
// process at once, as the signal would by default.
class SecondExitRequestTest : public ExitRequestTest {};

TEST_P(SecondExitRequestTest, EndsTheProcessWithTheSignal)
{
    const ExitRequestCase& row = GetParam();
    ASSERT_EQ(Request(run_, display_, row), "");
    // A request while previewing is taken by the main loop, which begins
    // the exit sequence and gets stuck in board 0's disconnect.
    if (row.when == When::PREVIEWING) {
        ASSERT_TRUE(run_.WaitForJournal("tvlo_stop_chan", 10)) << "the exit sequence did not begin";
    }
    Pause(500);
    ASSERT_FALSE(run_.Ended(0)) << "the first request ended the program";
    SendSignal(run_, row.then);
    EXPECT_TRUE(run_.Ended(5)) << "the second request did not end the program";
    EXPECT_EQ(run_.WaitForExit(), 128 + row.then);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SecondExitRequestTest,
    testing::Values(ExitRequestCase{"SigintDuringAStuckDisconnect", SIGINT, When::DISCONNECTING, 30,
                                    AtStart::CAUGHT, SIGINT},
                    ExitRequestCase{"SigtermDuringAStuckFirmwareLoad", SIGTERM, When::DISCOVERING,
                                    30, AtStart::CAUGHT, SIGTERM},
                    ExitRequestCase{"SigtermTakenThenSigtermDuringTheStuckDisconnect", SIGTERM,
                                    When::PREVIEWING, 30, AtStart::CAUGHT, SIGTERM},
                    ExitRequestCase{"SighupTakenThenSigtermDuringTheStuckDisconnect", SIGHUP,
                                    When::PREVIEWING, 30, AtStart::CAUGHT, SIGTERM}),
    CaseName());

} // namespace
