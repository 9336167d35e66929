// The main window's start-up discovery and exit sequence against the
// simulated board library: which boards are kept and how they are listed,
// what the user is told about a board that fails, and what the exit sequence
// hands back to the library, in which order, and only once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <gdk/gdkx.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "child_process.h"
#include "exit_requests.h"
#include "gui_test.h"
#include "journal_lines.h"
#include "log_files.h"
#include "log_text.h"
#include "mainframe_test_access.h"
#include "message_bus.h"
#include "progress_dlg.h"
#include "scenario_xml.h"
#include "sdk_error_text.h"
#include "sim_folder.h"
#include "table_test.h"
#include "talvero_board.h"

using Access = MainframeTestAccess;

namespace {

std::vector<std::string> JournalLines()
{
    return ReadLines(RunFolder().Journal());
}

std::vector<std::string> CallsSince(size_t firstLine)
{
    std::vector<std::string> calls;
    const std::vector<std::string> lines = JournalLines();
    for (size_t i = firstLine; i < lines.size(); ++i)
        calls.push_back(CallOf(lines[i]));
    return calls;
}

// Three boards: KVA-150 (device 514), KVS-310 (784) and KVA-250 (592), each
// with two inputs. The first board's attributes go over its own, and each
// board's children (faults) inside it.
std::string ThreeBoards(const std::string& firstBoardAttributes = "",
                        const std::string& firstBoardChildren = "",
                        const std::string& secondBoardChildren = "")
{
    return SimBoard(R"(slot="3" deviceId="0x0202" type="0x18A20002" videoInputs="2" )" +
                        firstBoardAttributes,
                    firstBoardChildren) +
           SimBoard(R"(slot="4" deviceId="0x0310" type="0x58511974" videoInputs="2")",
                    secondBoardChildren) +
           SimBoard(R"(slot="5" deviceId="0x0250" type="0x18A20020" videoInputs="2")");
}

class StartupExitTest : public testing::Test {
protected:
    // The run's folder serves every test. The library opens the journal at
    // its first call, so the first test's set-up names it; each test names
    // its scenario.
    void SetUp() override
    {
        RunFolder().InstallSampleConfiguration();
        WriteFile(RunFolder().Journal(), "");
        gui_test::ClearMessageBoxes();
    }

    // The library must be closed again for the next test's start-up.
    void TearDown() override
    {
        if (m_frame != nullptr) {
            m_frame->ExitSequence();
            Access::Destroy(m_frame);
        }
        RunFolder().SetScenarioVariable(ScenarioVariable::Unset);
    }

    void UseScenario(const std::string& boards)
    {
        RunFolder().WriteScenario(boards);
        RunFolder().SetScenarioVariable(ScenarioVariable::Named);
    }

    Mainframe& Discover()
    {
        m_frame = Access::CreateWithDiscovery();
        return *m_frame;
    }

    // Shows the window as the application does and waits for the deferred
    // start of the previews.
    void ShowAndStartPreviews()
    {
        m_frame->Show(true);
        ASSERT_TRUE(gui_test::PumpUntil([this] { return Access::m_previewsRunning(*m_frame); }));
    }

    Mainframe* m_frame = nullptr;
};

TEST_F(StartupExitTest, DroppedBoardLeavesTheOthersListedByLibraryIndex)
{
    UseScenario(ThreeBoards("", R"(<Fail call="tvlo_upgrade_firmware" code="8"/>)"));
    Mainframe& frame = Discover();

    ASSERT_EQ(gui_test::MessageBoxes().size(), 1u);
    EXPECT_EQ(gui_test::MessageBoxes()[0].caption, "Error: Load Board Firmware");
    EXPECT_EQ(gui_test::MessageBoxes()[0].style & (wxOK | wxCENTRE), wxOK | wxCENTRE);

    // The two kept boards are at positions 0 and 1, but keep their library
    // indexes 1 and 2; the combo box names them by the index.
    ASSERT_EQ(Access::m_boards(frame).size(), 2u);
    EXPECT_EQ(Access::m_boards(frame)[0]->GetBoardIndex(), 1);
    EXPECT_EQ(Access::m_boards(frame)[1]->GetBoardIndex(), 2);
    EXPECT_EQ(Access::m_boardCount(frame), 2);
    EXPECT_EQ(Access::m_currentBoard(frame), 0);

    wxComboBox* combo = Access::m_boardCombo(frame);
    ASSERT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetString(0), "Board Index: 1 - KVS-310");
    EXPECT_EQ(combo->GetString(1), "Board Index: 2 - KVA-250");
    EXPECT_EQ(combo->GetValue(), "Board Index: 1 - KVS-310");
    ASSERT_NE(combo->GetToolTip(), nullptr);
    EXPECT_EQ(combo->GetToolTip()->GetTip(), "Board Index: 1 - KVS-310");
    EXPECT_FALSE(combo->IsEnabled()); // the deferred start enables it

    // Ready, but not shown: the application shows the window.
    EXPECT_TRUE(Access::m_uiReady(frame));
    EXPECT_FALSE(frame.IsShown());
    ASSERT_NE(Access::m_progressDlg(frame), nullptr);
    EXPECT_FALSE(Access::m_progressDlg(frame)->IsShown());

    // The failed board was never disconnected.
    for (const std::string& line : JournalLines())
        EXPECT_NE(line.rfind("tvlo_board_disconnect", 0), 0u) << line;
}

// Does at a message box what GTK's nested event loop would do: handle the
// pending events. Records the progress window's list at that moment, then
// lets the harness answer the box.
class NestedLoopAtMessageBox : public wxModalDialogHook {
public:
    std::vector<std::string> progressAtBox;

protected:
    int Enter(wxDialog*) override
    {
        wxTheApp->ProcessPendingEvents();
        auto* progress =
            dynamic_cast<TalveroBoardProgressDlg*>(wxWindow::FindWindowById(ID_PROGRESS_DIALOG));
        progressAtBox.push_back(progress != nullptr ? progress->GetTasksText().utf8_string()
                                                    : "(no progress window)");
        return wxID_NONE;
    }
};

struct ProgressAtBox {
    const char* name;
    std::string scenario;
    std::string list; // the progress window's list while the error box is open
};

using ProgressAtBoxTest = TableTest<StartupExitTest, ProgressAtBox>;

// The board steps post their progress texts while the discovery blocks; they
// must not overtake the discovery's own lines while an error box is open. A
// board that came up before the failing one has its "Success" on its line.
TEST_P(ProgressAtBoxTest, ListHoldsTheDiscoverysOwnLinesWhileAnErrorBoxIsOpen)
{
    UseScenario(GetParam().scenario);
    NestedLoopAtMessageBox nestedLoop;
    nestedLoop.Register();
    Discover();

    ASSERT_EQ(nestedLoop.progressAtBox.size(), 1u);
    EXPECT_EQ(nestedLoop.progressAtBox[0], GetParam().list);
    // Once the discovery is over, the texts held while the box was open follow
    // its lines, in the order the boards posted them. Texts posted soon after
    // the bus handed some over wait for its next batch, a few milliseconds on.
    gui_test::PumpEventsFor(100);
    const std::string after = Access::m_progressDlg(*m_frame)->GetTasksText().utf8_string();
    EXPECT_EQ(after.rfind("Preparing User Interface...\nBoard 0: Loading Firmware...Success\n"
                          "Board 0: Connecting...\n",
                          0),
              0u)
        << after;
}

const char* const CONNECT_FAILS = R"(<Fail call="tvlo_board_connect_ex" code="7"/>)";

INSTANTIATE_TEST_SUITE_P(
    FailingBoards, ProgressAtBoxTest,
    testing::Values(ProgressAtBox{"FirstBoard", ThreeBoards("", CONNECT_FAILS),
                                  "Searching for Talvero boards... 3 board(s)\n"
                                  "Board 0: Querying board info..."},
                    ProgressAtBox{"SecondBoard", ThreeBoards("", "", CONNECT_FAILS),
                                  "Searching for Talvero boards... 3 board(s)\n"
                                  "Board 0: Querying board info...Success\n"
                                  "Board 1: Querying board info..."}),
    CaseName());

struct FailingBoard {
    const char* name;
    const char* attributes; // of the first board, over its own
    const char* extra;      // inside the first board
    const char* caption;
    std::string message;
};

using BoardFailureTest = TableTest<StartupExitTest, FailingBoard>;

TEST_P(BoardFailureTest, TellsWhyTheBoardWasDropped)
{
    const FailingBoard& row = GetParam();
    UseScenario(ThreeBoards(row.attributes, row.extra));
    Mainframe& frame = Discover();

    ASSERT_EQ(gui_test::MessageBoxes().size(), 1u);
    EXPECT_EQ(gui_test::MessageBoxes()[0].caption, row.caption);
    EXPECT_EQ(gui_test::MessageBoxes()[0].message, row.message);
    EXPECT_EQ(Access::m_boards(frame).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, BoardFailureTest,
    testing::Values(
        FailingBoard{"Pci", "", R"(<Fail call="tvlo_get_pci_attrib" code="4"/>)",
                     "Error: PCI Communication",
                     ErrorText(4) + ":\nUnable to communicate with board with DVR board: 0 "},
        FailingBoard{"Connect", "", R"(<Fail call="tvlo_board_connect_ex" code="7"/>)",
                     "Error: Board Connection",
                     ErrorText(7) +
                         ":\nUnable to connect to DVR board: KVA-150\nBoard 0, PCI Slot: 3\n"
                         "Please check connections and drivers before attempting to run again."},
        FailingBoard{"Firmware", "", R"(<Fail call="tvlo_upgrade_firmware" code="8"/>)",
                     "Error: Load Board Firmware",
                     ErrorText(8) +
                         ":\nUnable to load firmware to DVR board: KVA-150\nBoard 0, PCI Slot: 3\n"
                         "Please check whether romable file is in correct path before "
                         "attempting to run again."},
        FailingBoard{"NotInConfiguration", R"(deviceId="0x0999")", "",
                     "Error: Board Detection Config XML",
                     ErrorText(0) + ":\nDetected board not in \"Talvero.conf\" file. Please try "
                                    "to reinstall tvlo application(s)."}),
    CaseName());

// The first length bytes of piece repeated.
std::string Start(const std::string& piece, size_t length)
{
    return Repeated(piece, length / piece.size() + 1).substr(0, length);
}

const std::string ELLIPSIS = "\u2026";

struct ConfiguredName {
    const char* name;
    std::string attribute; // the Name attribute in talvero.conf, as XML writes it
    std::string shown;     // in the box
    std::string logged;    // in the failure's log entry

    friend void PrintTo(const ConfiguredName& row, std::ostream* out) { *out << row.name; }
};

using ConfiguredNameTest = TableTest<StartupExitTest, ConfiguredName>;

// A configured name is a text from outside: the box shows at most 20 lines of
// it, the failure's log entry all of it, its line breaks written as blanks.
TEST_P(ConfiguredNameTest, KeepsTheFailureEntryOnItsOwnLines)
{
    const ConfiguredName& row = GetParam();
    RunFolder().WriteConfiguration(
        R"(<TalveroConfig DefaultVideoStandard="PAL"><Boards>)"
        R"(<Board Value="514" File="@FIRMWARE_DIR@/kva150_d1.rom" D1="1" Name=")" +
        row.attribute +
        R"("/>)"
        R"(<Board Value="784" File="@FIRMWARE_DIR@/kvs310_d1.rom" D1="1"/>)"
        R"(<Board Value="592" File="@FIRMWARE_DIR@/kva250_d1.rom" D1="1"/>)"
        R"(</Boards></TalveroConfig>)");
    UseScenario(ThreeBoards("", R"(<Fail call="tvlo_get_board_config" code="7"/>)"));
    Discover();

    const std::string failure = ErrorText(7) + ":\nUnable to connect to DVR board: ";
    const std::string advice =
        "\nBoard 0, PCI Slot: 3\nPlease check connections and drivers before attempting to run "
        "again.";
    ASSERT_EQ(gui_test::MessageBoxes().size(), 1u);
    EXPECT_EQ(gui_test::MessageBoxes()[0].message.utf8_string(), failure + row.shown + advice);
    const std::string log = ReadFile(RunFolder().Home() / "tvloCC_debug.log");
    EXPECT_NE(log.find("]: " + failure + row.logged + advice), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConfiguredNameTest,
    testing::Values(ConfiguredName{"LineBreak", "Cam&#13;&#10;One", "Cam\r\nOne", "Cam  One"},
                    ConfiguredName{"HundredTwentyLines", Repeated("Cam&#10;", 120),
                                   Start("Cam\n", 19 * 4 + 3) + ELLIPSIS, Repeated("Cam ", 120)}),
    CaseName());

struct LongLibraryText {
    const char* name;
    std::string piece; // repeated to a megabyte
    std::string shown; // what the box shows of the text, zero width spaces left out

    friend void PrintTo(const LongLibraryText& row, std::ostream* out) { *out << row.name; }
};

using LongLibraryTextTest = TableTest<StartupExitTest, LongLibraryText>;

// A time stamp that a library text holds after a line break.
const std::string FAKE_TIMESTAMP = "[01/01/99 00:00:00]";
const std::string FAKE_ENTRY = "\r\n" + FAKE_TIMESTAMP + ": x";

// Whether a box starts a new line with c; a zero width space is where it
// may break one.
bool BreaksLine(wchar_t c)
{
    return c == L' ' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f' || c == 0x85 ||
           c == 0x2028 || c == 0x2029 || c == 0x200B;
}

// A box of a megabyte would take seconds to lay out and outgrow the screen:
// it shows the start of the library's text, at most 1000 characters and 20
// lines, a run of blanks and tabs as one blank, and an ellipsis. An
// invisible break opportunity (a zero width space) follows a run of 60
// characters the box cannot break (in these texts: without a blank), and
// nothing else. The debug log keeps the text whole, its line breaks written
// as blanks, so that no line of it passes for an entry.
TEST_P(LongLibraryTextTest, BoxShowsTheStartOfTheTextAndTheLogAllOfIt)
{
    const LongLibraryText& row = GetParam();
    const size_t repeat = (1 << 20) / row.piece.size();
    const std::string text = Repeated(row.piece, repeat);
    UseScenario(SimErrorText(8, row.piece, repeat) +
                ThreeBoards("", R"(<Fail call="tvlo_upgrade_firmware" code="8"/>)"));
    Discover();

    const std::string stageText = ":\nUnable to load firmware to DVR board: KVA-150\nBoard 0, PCI "
                                  "Slot: 3\nPlease check whether romable file is in correct "
                                  "path before attempting to run again.";
    ASSERT_EQ(gui_test::MessageBoxes().size(), 1u);
    std::wstring shown = gui_test::MessageBoxes()[0].message.ToStdWstring();
    size_t longestRun = 0;
    for (size_t i = 0, run = 0; i < shown.size(); ++i) {
        if (shown[i] == 0x200B) {
            EXPECT_EQ(run, 60u) << "a zero width space at " << i;
        }
        run = BreaksLine(shown[i]) ? 0 : run + 1;
        longestRun = std::max(longestRun, run);
    }
    EXPECT_LE(longestRun, 60u);
    shown.erase(std::remove(shown.begin(), shown.end(), wchar_t(0x200B)), shown.end());
    EXPECT_EQ(wxString(shown).utf8_string(), row.shown + stageText);
    // The message's entry: the whole text before the stage's text.
    const std::string log = ReadFile(RunFolder().Home() / "tvloCC_debug.log");
    const std::string logged = WithControlsAsBlanks(text);
    const size_t stage = log.find(stageText);
    ASSERT_NE(stage, std::string::npos);
    ASSERT_GE(stage, logged.size() + 8);
    EXPECT_EQ(log.compare(stage - logged.size() - 3, logged.size() + 3, "]: " + logged), 0);
    for (const std::string& line : UnicodeLines(log))
        ASSERT_NE(line.rfind(FAKE_TIMESTAMP, 0), 0u) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LongLibraryTextTest,
    testing::Values(
        LongLibraryText{"Sentences", "The firmware is lost. ",
                        Start("The firmware is lost. ", 1000) + ELLIPSIS},
        LongLibraryText{"OneWord", "x", Start("x", 1000) + ELLIPSIS},
        // Twenty lines of six characters, the last without its line break.
        LongLibraryText{"LineBreaks", "Lost.\n", Start("Lost.\n", 19 * 6 + 5) + ELLIPSIS},
        // Each piece starts a line; CR LF is one line break.
        LongLibraryText{"FakeEntries", FAKE_ENTRY, Start(FAKE_ENTRY, 19 * 24) + ELLIPSIS},
        // Each starts a line as a line feed does. The next line takes two
        // bytes, the line and the paragraph separator three.
        LongLibraryText{"VerticalTabs", "Lost.\v", Start("Lost.\v", 19 * 6 + 5) + ELLIPSIS},
        LongLibraryText{"FormFeeds", "Lost.\f", Start("Lost.\f", 19 * 6 + 5) + ELLIPSIS},
        LongLibraryText{"NextLines", "Lost.\u0085", Start("Lost.\u0085", 19 * 7 + 5) + ELLIPSIS},
        LongLibraryText{"LineSeparators", "Lost.\u2028",
                        Start("Lost.\u2028", 19 * 8 + 5) + ELLIPSIS},
        LongLibraryText{"ParagraphSeparators", "Lost.\u2029",
                        Start("Lost.\u2029", 19 * 8 + 5) + ELLIPSIS},
        LongLibraryText{"BlankPadded", "Lost." + std::string(995, ' '),
                        Start("Lost. ", 1000) + ELLIPSIS},
        LongLibraryText{"Tabs", std::string(1000, '\t') + "Lost.",
                        Start(" Lost.", 1000) + ELLIPSIS}),
    CaseName());

// Loses the display as Xlib does when the X server goes away: the IO error
// handler is called, with errno as the failed read left it, and must end the
// process. Call in a child process; what GDK's handler says goes to report.
[[noreturn]] void LoseDisplay(int report)
{
    if (report != STDERR_FILENO)
        dup2(report, STDERR_FILENO);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const XIOErrorHandler handler = XSetIOErrorHandler(nullptr);
    errno = EPIPE;
    handler(display);
    _exit(99); // an IO error handler that returned
}

// The logs of the last run and a library never started are no business of
// a window whose discovery has not begun: GDK ends the process alone.
TEST_F(StartupExitTest, ADisplayLostBeforeTheLibraryStartsIsLeftToGdk)
{
    const std::filesystem::path debugLog = RunFolder().Home() / "tvloCC_debug.log";
    WriteFile(debugLog, "previous run");
    Mainframe* frame = Access::CreateWithoutDiscovery();
    const ChildOutcome child = RunInChild([](int report) -> int { LoseDisplay(report); });
    Access::Destroy(frame);

    EXPECT_TRUE(child.ExitedWith(1)) << child.Ending();
    EXPECT_EQ(ReadFile(debugLog), "previous run");
    EXPECT_EQ(JournalLines(), std::vector<std::string>{});
}

// What a lost display must leave behind, checked by a stand-in for GDK's IO
// error handler, which ends the process.
struct AfterLostDisplay {
    std::string debugLogEnd;
    size_t journalStart = 0;
};
AfterLostDisplay s_afterLostDisplay;

int StandInForGdk(Display*)
{
    const bool errnoKept = errno == EPIPE;
    const std::string log = MaskTimestamps(ReadFile(RunFolder().Home() / "tvloCC_debug.log"));
    const std::string& end = s_afterLostDisplay.debugLogEnd;
    const std::vector<std::string> calls = CallsSince(s_afterLostDisplay.journalStart);
    std::fprintf(stderr, "%s\n%s\n%s\n", errnoKept ? "errno kept" : "errno changed",
                 log.size() >= end.size() && log.compare(log.size() - end.size(), end.size(), end) == 0
                     ? "log ends as expected"
                     : log.c_str(),
                 std::count(calls.begin(), calls.end(), "tvlo_sdk_close") == 1 &&
                         calls.back() == "tvlo_sdk_close"
                     ? "library closed last"
                     : "library not closed last");
    _exit(1);
}

// A display lost inside a log write batch (a bus batch's handlers write
// through one): the entries waiting in it go out first, then the exit's
// own; GDK still learns from errno how the connection broke. A process of
// its own: the handler is hooked once per process, when the library starts.
TEST_F(StartupExitTest, ALostDisplayWritesOutWhatWaitsAndLetsGoOfTheBoards)
{
    const std::string disconnecting = " - process may take a minute, please wait...";
    EXPECT_EXIT(
        {
            XSetIOErrorHandler(StandInForGdk);
            UseScenario(ThreeBoards());
            s_afterLostDisplay.journalStart = JournalLines().size();
            Discover();
            s_afterLostDisplay.debugLogEnd =
                MaskedLog({"waiting in the batch", "Disconnecting from board 0" + disconnecting,
                           "Disconnecting from board 1" + disconnecting,
                           "Disconnecting from board 2" + disconnecting + " Success",
                           "Exiting..."});
            const LogWriteBatch batch;
            WriteLog("waiting in the batch", false, DEBUG_LOG_FILE_NAME);
            LoseDisplay(STDERR_FILENO);
        },
        testing::ExitedWithCode(1), "errno kept\nlog ends as expected\nlibrary closed last\n");
}

// Between the exit sequence's end and the process's end a signal changes
// nothing, neither ends the process nor waits as a request; that moment is
// too short to hit from outside. A process of its own, whose signal
// handlers these are.
TEST_F(StartupExitTest, ASignalAfterTheExitSequenceChangesNothing)
{
    EXPECT_EXIT(
        {
            CatchExitSignals();
            UseScenario(ThreeBoards());
            Discover();
            ShowAndStartPreviews();
            m_frame->Close(false);
            for (const int signal : {SIGTERM, SIGINT, SIGTERM})
                std::raise(signal);
            gui_test::PumpEventsFor(100);
            std::fprintf(stderr, "%s\n", ExitRequested() ? "a request waits" : "nothing waits");
            _exit(0);
        },
        testing::ExitedWithCode(0), "nothing waits\n");
}

TEST_F(StartupExitTest, ExitSequenceHandsBackCallbacksThenBoardsThenLibraryOnce)
{
    UseScenario(ThreeBoards());
    Mainframe& frame = Discover();
    ShowAndStartPreviews();

    // Switch to the second board as the user would.
    wxComboBox* combo = Access::m_boardCombo(frame);
    combo->SetValue(combo->GetString(1));
    wxCommandEvent selected(wxEVT_COMBOBOX, ID_BOARD_COMBO);
    selected.SetEventObject(combo);
    frame.GetEventHandler()->ProcessEvent(selected);
    ASSERT_EQ(Access::m_currentBoard(frame), 1);
    const BoardChannel* channels = Access::m_boards(frame)[1]->GetChannels();
    const tvlo_chan_handle_t handles[] = {channels[0].GetHandle(), channels[1].GetHandle()};
    const std::string stop = "tvlo_stop_chan handle=";
    const std::vector<std::string> stops{stop + std::to_string(handles[0]),
                                         stop + std::to_string(handles[1])};

    // The exit sequence deletes the progress window: follow its list as it
    // is written.
    std::string progress;
    auto* taskList = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(ID_PROGRESS_TASK_LIST));
    ASSERT_NE(taskList, nullptr);
    taskList->Bind(wxEVT_TEXT, [&progress, taskList](wxCommandEvent&) {
        progress = taskList->GetValue().utf8_string();
    });

    const size_t before = JournalLines().size();
    frame.Close(false);

    // Positions, not library indexes; every board is reported done.
    EXPECT_EQ(progress, "Initiating exit sequence...\n"
                        "Disconnecting from board 0 - process may take a minute, please wait..."
                        "Success\n"
                        "Disconnecting from board 1 - process may take a minute, please wait..."
                        "Success\n"
                        "Disconnecting from board 2 - process may take a minute, please wait..."
                        "Success\n"
                        "Cleaning up, please wait...Finished");

    // The callbacks go back first; the boards are disconnected in list
    // order, the second one's channels stopped just before its disconnect;
    // the library is closed last.
    const std::vector<std::string> expected{"tvlo_set_video_alarm_callback callback=null",
                                            "tvlo_set_signals_callback callback=null",
                                            "tvlo_set_sensor_callback callback=null",
                                            "tvlo_board_disconnect board=0",
                                            stops[0],
                                            stops[1],
                                            "tvlo_board_disconnect board=1",
                                            "tvlo_board_disconnect board=2",
                                            "tvlo_sdk_close"};
    EXPECT_EQ(CallsSince(before), expected);

    EXPECT_TRUE(Access::m_exiting(frame));
    EXPECT_FALSE(Access::m_previewsRunning(frame));
    EXPECT_EQ(Access::m_progressDlg(frame), nullptr);
    EXPECT_TRUE(Access::m_boards(frame).empty());
    EXPECT_TRUE(Access::m_videoPanels(frame).empty());
    EXPECT_TRUE(Access::m_triggerLabels(frame).empty());
    EXPECT_TRUE(Access::m_relayCheckBoxes(frame).empty());
    EXPECT_TRUE(Access::m_videoDetectedLabels(frame).empty());
    EXPECT_EQ(Access::m_boardCount(frame), 3);

    // A second close, and whatever arrives afterwards, leave the library and
    // the logs alone.
    const std::string log = ReadFile(RunFolder().Home() / "tvloCC_debug.log");
    const size_t after = JournalLines().size();
    frame.Close(false);
    wxSizeEvent size(wxSize(1200, 900), frame.GetId());
    frame.GetEventHandler()->ProcessEvent(size);
    wxMoveEvent move(wxPoint(10, 10), frame.GetId());
    frame.GetEventHandler()->ProcessEvent(move);
    wxTimerEvent preview(Access::m_previewTimer(frame));
    frame.GetEventHandler()->ProcessEvent(preview);
    wxTimerEvent start(Access::m_startTimer(frame));
    frame.GetEventHandler()->ProcessEvent(start);
    MessageBus::Get().Post(TOPIC_SENSORS, 1, 0x3);
    MessageBus::Get().Post(TOPIC_VIDEO_DETECTED, static_cast<int32_t>(handles[0]));
    MessageBus::Get().Post(TOPIC_BOARD_TEMPERATURE, 1, "45 C", 0x10001);
    static_cast<wxEvtHandler&>(frame).ProcessPendingEvents();
    EXPECT_EQ(JournalLines().size(), after);
    EXPECT_EQ(ReadFile(RunFolder().Home() / "tvloCC_debug.log"), log);

    Access::Destroy(m_frame);
    m_frame = nullptr;
}

TEST_F(StartupExitTest, ClosingBeforeTheDeferredStartDisconnectsWithoutTouchingCallbacks)
{
    UseScenario(ThreeBoards());
    Mainframe& frame = Discover();
    frame.Show(true);
    frame.Close(false); // within the 100 ms before the deferred start
    Access::Destroy(m_frame);
    m_frame = nullptr;
    gui_test::PumpEventsFor(300);

    std::vector<std::string> disconnects;
    for (const std::string& line : JournalLines()) {
        EXPECT_EQ(line.find("_callback "), std::string::npos) << line;
        EXPECT_NE(line.rfind("tvlo_create_chan_ex", 0), 0u) << line;
        if (line.rfind("tvlo_board_disconnect", 0) == 0)
            disconnects.push_back(CallOf(line));
    }
    EXPECT_EQ(disconnects, (std::vector<std::string>{"tvlo_board_disconnect board=0",
                                                     "tvlo_board_disconnect board=1",
                                                     "tvlo_board_disconnect board=2"}));
}

} // namespace
