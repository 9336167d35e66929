// The system asks the program to end: a signal (a desktop's log-out, a
// service manager's stop, Ctrl+C) or the end of its X server. Whenever it
// comes (while the previews run, while a board takes its time to disconnect
// at exit, while the start-up discovery waits for a firmware load or shows a
// box nobody answers, while the About box is open), every board that came up
// is disconnected once, the library is closed last and "Exiting..." ends the
// debug log. A SIGINT or SIGTERM after an earlier one, before that, ends the
// process at once; a SIGHUP neither does nor counts toward it, also when a
// log-out's SIGTERM and SIGHUP arrive together and the kernel hands over the
// SIGHUP first. A signal the program was started with ignored passes it by; one it was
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
enum class AtStart {
    CAUGHT,
    IGNORED,
    BLOCKED,
    // Blocked by the launcher and sent to it before it starts the program,
    // with the row's second signal: both are pending at the program's start,
    // and the kernel hands over the lower number first.
    PENDING,
};

// When the second signal of a row follows the first.
enum class Then {
    AFTER_10_MS,  // as a desktop's log-out sends SIGHUP after SIGTERM
    BACK_TO_BACK, // by one process at once: both are pending before a
                  // thread of the program runs, and the kernel hands over
                  // SIGHUP, the lower number, first
    ONCE_STUCK,   // once the program is stuck in the exit or the discovery
};

struct ExitRequestCase {
    std::string name;
    int signal; // 0: the X server ends
    When when;
    int slowCallSeconds = 2; // how long the slow library call sleeps
    AtStart atStart = AtStart::CAUGHT;
    // The signal that follows the first; 0: none.
    int then = 0;
    Then thenWhen = Then::AFTER_10_MS;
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

// The boards that come up: the discovery rows stop after board 0, and a
// request pending at the start lets no board come up.
int BoardsUp(const ExitRequestCase& row)
{
    if (row.when == When::FAILING_LOAD || row.atStart == AtStart::PENDING)
        return 0;
    return InDiscovery(row.when) ? 1 : 2;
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

// Sends the row's signal and the one that follows it, or ends the X server.
void SendRequest(const ProgramRun& run, PrivateDisplay& display, const ExitRequestCase& row)
{
    if (row.signal == 0) {
        display.End();
        return;
    }
    SendSignal(run, row.signal);
    if (row.then == 0 || row.thenWhen == Then::ONCE_STUCK)
        return;
    if (row.thenWhen == Then::AFTER_10_MS)
        Pause(10);
    SendSignal(run, row.then);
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
    if (row.atStart == AtStart::PENDING)
        return ""; // made before the start
    const std::string missed = ReachMoment(run, row);
    if (!missed.empty())
        return missed;
    Pause(500); // well inside the time the slow library call sleeps
    SendRequest(run, display, row);
    return row.atStart == AtStart::IGNORED ? ExitAfterIgnoredRequest(run) : "";
}

// The launcher of an AtStart::PENDING row: a shell with both signals blocked
// sends them to itself, then becomes the program.
std::vector<std::string> SendingBeforeTheStart(int first, int second)
{
    const std::string numbers[] = {std::to_string(first), std::to_string(second)};
    return {"/usr/bin/env",
            "--block-signal=" + numbers[0],
            "--block-signal=" + numbers[1],
            "/bin/sh",
            "-c",
            "kill -" + numbers[0] + " $$ && kill -" + numbers[1] + " $$ && exec \"$@\"",
            "sh"};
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
        if (row.atStart == AtStart::PENDING)
            run_.StartThrough(SendingBeforeTheStart(row.signal, row.then));
        run_.Start();
    }

    PrivateDisplay display_;
    ProgramRun run_;
};

TEST_P(ExitRequestTest, DisconnectsEveryBoardAndClosesTheLibraryLast)
{
    const ExitRequestCase& row = GetParam();
    EXPECT_EQ(Request(run_, display_, row), "");
    // No box waits for an answer.
    const int status = run_.WaitForExit(60);
    ASSERT_NE(status, -1) << "the program did not end";
    if (row.signal != 0) {
        // As File, Exit; nothing of GTK complains.
        EXPECT_EQ(status, 0) << run_.Output();
        EXPECT_EQ(GtkWarnings(run_.Output()), std::vector<std::string>{});
    }

    const int boards = BoardsUp(row);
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
    // What the discovery wrote before the request stays; a request pending
    // at the start lets it go no further than the count.
    const std::string discovery =
        Entry("Initializing Talvero SDK... Success") +
        Entry("Getting Talvero board count...  " + std::to_string(BoardsInScenario(row.when)) +
              " board(s)") +
        (row.atStart == AtStart::PENDING ? "" : Entry("Board 0: Querying board info..."));
    EXPECT_NE(log.find(discovery), std::string::npos) << log;
    for (int board = 0; board < boards; ++board) {
        EXPECT_EQ(CountText(log, Entry("Disconnecting from board " + std::to_string(board) +
                                       " - process may take a minute, please wait...")),
                  1)
            << log;
    }
    EXPECT_TRUE(EndsWith(log, Entry("Exiting..."))) << log;
}

// Two signals sent back to back are mostly, not always, both pending before
// a thread of the program runs: those rows run a few times over.
std::vector<ExitRequestCase> ExitRequests()
{
    std::vector<ExitRequestCase> rows{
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
        // SIGHUP, then SIGTERM, as the program's first thread unblocks them.
        ExitRequestCase{"LogOutPendingAtStart", SIGTERM, When::PREVIEWING, 2, AtStart::PENDING,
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
        ExitRequestCase{"DisplayEndsDuringTheDiscovery", 0, When::DISCOVERING}};
    const ExitRequestCase backToBack[] = {
        // A log-out as systemd sends it; SIGHUP is handed over first.
        ExitRequestCase{"LogOutBackToBackWhilePreviewing", SIGTERM, When::PREVIEWING, 2,
                        AtStart::CAUGHT, SIGHUP, Then::BACK_TO_BACK},
        ExitRequestCase{"SigintAndSighupBackToBackWhilePreviewing", SIGINT, When::PREVIEWING, 2,
                        AtStart::CAUGHT, SIGHUP, Then::BACK_TO_BACK}};
    for (const ExitRequestCase& row : backToBack) {
        for (int run = 1; run <= 3; ++run) {
            rows.push_back(row);
            rows.back().name += std::to_string(run);
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Requests, ExitRequestTest, testing::ValuesIn(ExitRequests()), CaseName());

// The GUI thread waits for a library call that takes half a minute, so the
// first request is not done with; a second SIGINT or SIGTERM ends the
// process at once, as the signal would by default. A hang-up never counts
// toward that second signal: after it, the first SIGINT or SIGTERM is still
// only a request.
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
    if (row.signal == SIGHUP) {
        SendSignal(run_, row.then);
        Pause(500);
        ASSERT_FALSE(run_.Ended(0)) << "a signal after a hang-up ended the program";
    }
    SendSignal(run_, row.then);
    EXPECT_TRUE(run_.Ended(5)) << "the second request did not end the program";
    EXPECT_EQ(run_.WaitForExit(), 128 + row.then);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SecondExitRequestTest,
    testing::Values(ExitRequestCase{"SigintDuringAStuckDisconnect", SIGINT, When::DISCONNECTING, 30,
                                    AtStart::CAUGHT, SIGINT, Then::ONCE_STUCK},
                    ExitRequestCase{"SigtermDuringAStuckFirmwareLoad", SIGTERM, When::DISCOVERING,
                                    30, AtStart::CAUGHT, SIGTERM, Then::ONCE_STUCK},
                    ExitRequestCase{"SigtermTakenThenSigtermDuringTheStuckDisconnect", SIGTERM,
                                    When::PREVIEWING, 30, AtStart::CAUGHT, SIGTERM,
                                    Then::ONCE_STUCK},
                    ExitRequestCase{"SighupTakenThenTwoSigtermsDuringTheStuckDisconnect", SIGHUP,
                                    When::PREVIEWING, 30, AtStart::CAUGHT, SIGTERM,
                                    Then::ONCE_STUCK}),
    CaseName());

} // namespace
