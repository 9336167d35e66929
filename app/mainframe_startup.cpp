// mainframe_startup.cpp - the main window's creation and the start-up
// discovery: the logs, the board library, the progress window, the bring-up
// of every board and the board chooser. It all runs inside the application's
// start-up hook, before the window is shown and before the event loop runs.
#include "mainframe.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "debug_log.h"
#include "exit_requests.h"
#include "log_files.h"
#include "one_copy.h"
#include "outside_text.h"
#include "progress_dlg.h"
#include "sdk_call.h"
#include "sdk_text.h"
#include "shown_text.h"
#include "talvero_board.h"

namespace {

// More boards than any machine holds: the library failed to count them.
const int MAX_BOARD_COUNT = 256;

// What the user is told about a board that failed its bring-up: the box and
// the progress window show text, the debug log keeps loggedText, in which the
// outside texts stand whole (as OutsideTextForLog writes them).
struct BoardFailureMessage {
    wxString text;
    wxString loggedText;
    wxString caption;
};

// What went wrong at the stage where the bring-up stopped, naming the board
// by name: the text and the caption.
BoardFailureMessage DescribeStage(const TalveroBoard& board, const wxString& name, int index,
                                  int stage)
{
    BoardFailureMessage message;
    const wxString slotLine =
        wxString::Format(_("\nBoard %d, PCI Slot: "), index) + board.GetPciSlotText();
    switch (stage) {
    case OPEN_STAGE_PCI:
        message.text =
            wxString::Format(_("Unable to communicate with board with DVR board: %d "), index);
        message.caption = _("Error: PCI Communication");
        break;
    case OPEN_STAGE_CONNECT:
        message.text = _("Unable to connect to DVR board: ") + name + slotLine +
                       "\nPlease check connections and drivers before attempting to run again.";
        message.caption = _("Error: Board Connection");
        break;
    case OPEN_STAGE_FIRMWARE:
        message.text = _("Unable to load firmware to DVR board: ") + name + slotLine +
                       _("\nPlease check whether romable file is in correct path before "
                         "attempting to run again.");
        message.caption = _("Error: Load Board Firmware");
        break;
    case CONFIG_BOARD_NOT_LISTED:
        message.text = _("Detected board not in \"Talvero.conf\" file. Please try to reinstall "
                         "tvlo application(s).");
        message.caption = _("Error: Board Detection Config XML");
        break;
    case CONFIG_NO_ENTRIES:
        message.text = _("Unable to parse information from \"Talvero.conf\" file. Please try to "
                         "reinstall tvlo application(s)");
        message.caption = _("Error: Parse Config XML File Info");
        break;
    case CONFIG_LOAD_FAILED:
        message.text = _("Unable to open \"Talvero.conf\" file. Please try to reinstall tvlo "
                         "application(s)");
        message.caption = _("Error: Open Config XML File");
        break;
    default:
        message.text = wxString::Format(
            _("Issue encountered attempting to communicate with DVR board: %d"), index);
        message.caption = _("Error: Board Communication");
        break;
    }
    return message;
}

// The library's text for the failing call, ":\n", then what went wrong at
// the stage where the bring-up stopped. The outside texts in it (the
// library's text, a configured board name) are cut for the box; the debug
// log's copy has them whole, with their line breaks and control characters
// written as blanks. The message's own line breaks stay.
BoardFailureMessage DescribeBoardFailure(const TalveroBoard& board, int index,
                                         const OpenResult& result)
{
    const wxString name = board.GetBoardName();
    BoardFailureMessage message = DescribeStage(board, ShownOutsideText(name), index, result.stage);
    const wxString loggedStage =
        DescribeStage(board, OutsideTextForLog(name), index, result.stage).text;
    const wxString libraryText = SdkErrorText(result.code);
    message.loggedText = OutsideTextForLog(libraryText) + ":\n" + loggedStage;
    message.text = ShownOutsideText(libraryText) + ":\n" + message.text;
    return message;
}

// Shows a start-up error and waits until the user closes it. GTK's message
// box runs a nested event loop, which handles the events queued so far; the
// progress window holds the boards' progress texts meanwhile (see Create).
// Suspending the queue instead would keep the loop's idle handling busy for
// as long as the box is open.
// Once the program is asked to end, nobody may be there to answer a box
// (a log-out, a service stop): none shows, and one that shows is ended (see
// exit_requests.cpp).
void ShowStartupError(const wxString& text, const wxString& caption)
{
    if (ExitRequested())
        return;
    wxMessageBox(text, caption, wxOK | wxCENTRE, nullptr);
}

void ShowNoBoardError()
{
    ShowStartupError(_("No DVR Board detected.\nPlease check connections and drivers before "
                       "attempting to run again."),
                     _("No DVR Board Detected"));
}

} // namespace

bool Mainframe::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style)
{
    CreateFrameAndControls(parent, id, caption, pos, size, style);

    CreateLog(DEBUG_LOG_FILE_NAME);
    CreateLog(SIGNALS_LOG_FILE_NAME);
    CreateLog(SDK_DEBUG_LOG_FILE_NAME);
    LogMissingLock();
    StartSdk();
    CreateProgressWindow();

    // Asked to end, the discovery finishes the board in work, then lets go
    // of the boards that came up as File, Exit does.
    const int count = CountBoards();
    for (int index = 0; index < count && !ExitRequested(); ++index)
        BringUpBoard(index);
    if (ExitRequested())
        ExitDuringDiscovery(EXIT_SUCCESS);

    m_boardCount = static_cast<int>(m_boards.size());
    if (m_boardCount == 0)
        ExitOnFailure();
    UpdateProgress(m_successText, true);
    m_progressDlg->ClearTasks();

    m_currentBoard = 0;
    FillBoardCombo();

    const wxString preparing = _("Preparing User Interface...");
    WriteLog(preparing, false, DEBUG_LOG_FILE_NAME);
    UpdateProgress(preparing, false);
    ShowBoardInfo();
    m_progressDlg->Show(false);
    m_progressDlg->ReleaseBusLines();

    m_uiReady = true;
    return true;
}

// A library that does not start leaves nothing to show: the process ends.
void Mainframe::StartSdk()
{
    WriteLog(_("Initializing Talvero SDK..."), false, DEBUG_LOG_FILE_NAME);
    const tvlo_err_t result = SdkCall([] { return tvlo_sdk_init(); });
    if (result != TVLO_ERR_NONE) {
        LogSdkError(result, true, DEBUG_LOG_FILE_NAME, "tvlo_sdk_init");
        ShowNoBoardError();
        ExitOnFailure();
    }
    // From here on a lost display has boards and a library to let go of;
    // before, GDK ends the process as it always does.
    ReleaseOnDisplayLoss(this);
    WriteLog(m_successText, true, DEBUG_LOG_FILE_NAME);
}

// The progress window is created hidden; the search shows it. The texts the
// boards post while the discovery runs join its list only after the
// discovery's own lines, when the discovery is over.
void Mainframe::CreateProgressWindow()
{
    m_progressDlg = new TalveroBoardProgressDlg();
    m_progressDlg->Create(this, ID_PROGRESS_DIALOG, _("Talvero Board Setup Progress"),
                          wxDefaultPosition, wxSize(315, 160),
                          wxCAPTION | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
    m_progressDlg->HoldBusLines();
}

// Shows the search and returns the library's board count. No board at all,
// or more than any machine holds, ends the process; a negative count is
// shown and leaves nothing to bring up.
int Mainframe::CountBoards()
{
    WriteLog(_("Getting Talvero board count..."), false, DEBUG_LOG_FILE_NAME);
    m_progressDlg->SetTitle(_("Talvero Board Search Progress"));
    m_progressDlg->ClearTasks();
    m_progressDlg->Show(true);
    UpdateProgress(_("Searching for Talvero boards..."), false);

    const int count = SdkCall([] { return tvlo_get_board_count(); }, SDK_NO_BOARD_COUNT);
    if (count == 0) {
        ShowNoBoardError();
        WriteLog(_("Fail: 0 boards detected."), true, DEBUG_LOG_FILE_NAME);
        ExitOnFailure();
    }
    const wxString found = wxString::Format(_(" %d board(s)"), count);
    WriteLog(found, true, DEBUG_LOG_FILE_NAME);
    UpdateProgress(found, true);
    if (count > MAX_BOARD_COUNT) {
        ShowNoBoardError();
        ExitOnFailure();
    }
    return count;
}

// Keeps the board when it comes up; otherwise tells the user why and drops
// it without a disconnect.
void Mainframe::BringUpBoard(int index)
{
    const wxString querying = wxString::Format(_("Board %d: Querying board info..."), index);
    WriteLog(querying, false, DEBUG_LOG_FILE_NAME);
    UpdateProgress(querying, false);

    auto board = std::make_unique<TalveroBoard>();
    const OpenResult result = board->Open(index);
    if (result.stage == OPEN_STAGE_OK) {
        m_boards.push_back(std::move(board));
        WriteLog(m_successText, false, DEBUG_LOG_FILE_NAME);
        UpdateProgress(m_successText, true);
        return;
    }

    const BoardFailureMessage message = DescribeBoardFailure(*board, index, result);
    m_progressDlg->Show(false);
    ShowStartupError(message.text, message.caption);
    WriteLog(message.loggedText, false, DEBUG_LOG_FILE_NAME);
    UpdateProgress(message.text, true);
    m_progressDlg->Show(true);
}

// One entry per kept board, in list order, named by its library index (not
// its list position); the board shown is selected and named in the tool tip.
void Mainframe::FillBoardCombo()
{
    for (size_t position = 0; position < m_boards.size(); ++position) {
        const TalveroBoard& board = *m_boards[position];
        if (!board.IsOpened() || !board.IsConnected())
            continue;
        const wxString entry =
            _("Board Index: ") + board.GetBoardIndexText() + _(" - ") + board.GetBoardName();
        m_boardCombo->Append(entry);
        if (static_cast<int>(position) == m_currentBoard) {
            m_boardCombo->SetValue(entry);
            m_boardCombo->SetToolTip(entry);
        }
    }
}
