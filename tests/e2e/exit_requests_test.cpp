// The system asks the program to end: a signal (a desktop's log-out, a
// service manager's stop, Ctrl+C) or the end of its X server. Whenever it
// comes (while the previews run, while a board takes its time to disconnect
// at exit, while the start-up discovery waits for a firmware load and then
// shows a box, while the About box is open), every board that came up is
// disconnected once, the library is closed last and "Exiting..." ends the
// debug log. Each run has an X server of its own, which the display rows end.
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

enum class When {
    PREVIEWING,    // the main window shows the previews
    DISCONNECTING, // File, Exit was chosen; board 0's disconnect takes 2 s
    DISCOVERING,   // board 0's firmware load takes 2 s; board 1 then fails with a box
    ABOUT_BOX,     // the About box, modal, is open over the previews
};

struct ExitRequestCase {
    const char* name;
    int signal; // 0: the X server ends
    When when;
};

// Two boards; board 0 disconnects slowly. In the discovery row board 0 loads
// its firmware slowly and board 1 cannot connect, so its box comes up after
// the signal and the discovery goes on with board 0 alone.
std::string Scenario(When when)
{
    const std::string kva150 = R"(deviceId="0x0202" type="0x18A20002" videoInputs="4")";
    if (when == When::DISCOVERING) {
        return ScenarioText(
            SimBoard(R"(slot="2" )" + kva150,
                     R"(<Delay call="tvlo_upgrade_firmware" seconds="2" times="1"/>)") +
            SimBoard(R"(slot="7" )" + kva150, R"(<Fail call="tvlo_board_connect_ex"/>)"));
    }
    return ScenarioText(
        SimBoard(R"(slot="2" )" + kva150, R"(<Delay call="tvlo_board_disconnect" seconds="2"/>)") +
        SimBoard(R"(slot="7" deviceId="0x0310" type="0x58511974" videoInputs="4")"));
}

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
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

// Brings the run to the moment of the request and makes it; returns what did
// not come about.
std::string Request(ProgramRun& run, PrivateDisplay& display, const ExitRequestCase& row)
{
    if (row.when == When::DISCOVERING) {
        if (!run.WaitForJournal("tvlo_set_sdk_settings"))
            return "the firmware load did not begin";
    }
    else {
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
    }
    Pause(500); // well inside the 2 s the library call sleeps
    if (row.signal == 0)
        display.End();
    else
        kill(run.Pid(), row.signal);
    if (row.when == When::DISCOVERING && row.signal != 0 &&
        !run.AnswerMessageBox("Error: Board Connection"))
        return "no box for board 1";
    return "";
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

void PrintTo(const ExitRequestCase& row, std::ostream* out)
{
    *out << row.name;
}

class ExitRequestTest : public testing::TestWithParam<ExitRequestCase> {};

TEST_P(ExitRequestTest, DisconnectsEveryBoardAndClosesTheLibraryLast)
{
    const ExitRequestCase& row = GetParam();
    PrivateDisplay display;
    ProgramRun run;
    run.SetDisplay(display.Name());
    run.SetScenario(Scenario(row.when));
    run.Start();

    EXPECT_EQ(Request(run, display, row), "");
    const int status = run.WaitForExit(60);
    ASSERT_NE(status, -1) << "the program did not end";
    if (row.signal != 0) {
        // As File, Exit; nothing of GTK complains.
        EXPECT_EQ(status, 0) << run.Output();
        EXPECT_EQ(GtkWarnings(run.Output()), std::vector<std::string>{});
    }

    const int boards = row.when == When::DISCOVERING ? 1 : 2;
    const std::vector<std::string> journal = run.JournalLines();
    ASSERT_FALSE(journal.empty());
    for (int board = 0; board < boards; ++board) {
        EXPECT_EQ(CountLines(journal, "tvlo_board_disconnect board=" + std::to_string(board)), 1)
            << "board " << board;
    }
    EXPECT_EQ(CountLines(journal, "tvlo_board_disconnect"), boards);
    EXPECT_EQ(FunctionOf(journal.back()), "tvlo_sdk_close");
    EXPECT_EQ(CountLines(journal, "tvlo_sdk_close"), 1);

    const std::string log = run.Log("tvloCC_debug.log");
    // What the discovery wrote before the request stays.
    EXPECT_NE(log.find(Entry("Initializing Talvero SDK... Success") +
                       Entry("Getting Talvero board count...  2 board(s)") +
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
    testing::Values(ExitRequestCase{"SigtermWhilePreviewing", SIGTERM, When::PREVIEWING},
                    ExitRequestCase{"SigintWhilePreviewing", SIGINT, When::PREVIEWING},
                    ExitRequestCase{"SighupWhilePreviewing", SIGHUP, When::PREVIEWING},
                    ExitRequestCase{"SigtermDuringASlowDisconnect", SIGTERM, When::DISCONNECTING},
                    ExitRequestCase{"SigtermDuringTheDiscovery", SIGTERM, When::DISCOVERING},
                    // The box is ended; the window then closes in the main loop.
                    ExitRequestCase{"SigtermWithTheAboutBoxOpen", SIGTERM, When::ABOUT_BOX},
                    ExitRequestCase{"DisplayEndsWhilePreviewing", 0, When::PREVIEWING},
                    ExitRequestCase{"DisplayEndsDuringASlowDisconnect", 0, When::DISCONNECTING},
                    ExitRequestCase{"DisplayEndsDuringTheDiscovery", 0, When::DISCOVERING}),
    CaseName());

} // namespace
