// mainframe_exit.cpp - the exit sequence, which lets go of the boards and the
// board library, and the ways into it: closing the window, File, Exit, and a
// start-up that found nothing to show.
#include "mainframe.h"

#include <wx/intl.h>

#include "debug_log.h"
#include "exit_requests.h"
#include "log_files.h"
#include "message_bus.h"
#include "platform.h"
#include "progress_dlg.h"
#include "sdk_call.h"
#include "sdk_callbacks.h"
#include "talvero_board.h"

// Runs once: a second close, or an event handled afterwards, finds m_exiting
// set and the board list and control vectors empty.
void Mainframe::ExitSequence()
{
    if (m_exiting)
        return;
    // The library must stop calling into the program before any board goes.
    // What it delivered until then is handled in full first, as while
    // running, so that every signal and video alarm gets its log entry:
    // also what a callback still running posts, during the wait or while
    // the messages before it are handled.
    if (StopSdkCallbacks()) {
        WaitForRunningSdkCallbacks();
        MessageBus::Get().DeliverWaiting(this);
    }
    m_exiting = true;
    m_previewsRunning = false;

    if (m_progressDlg != nullptr) {
        m_progressDlg->SetTitle(_("Talvero Board Exit Progress"));
        m_progressDlg->ClearTasks();
        m_progressDlg->Show(true);
        UpdateProgress(_("Initiating exit sequence..."), false);
    }

    DisconnectBoards(true);

    UpdateProgress(_("Cleaning up, please wait..."), false);
    CloseSdk();

    if (m_progressDlg != nullptr) {
        UpdateProgress(_("Finished"), true);
        m_progressDlg->Show(false);
        delete m_progressDlg;
        m_progressDlg = nullptr;
    }
    LogExiting();
    IgnoreLaterExitSignals();

    // The controls stay: they belong to the window.
    m_triggerLabels.clear();
    m_relayCheckBoxes.clear();
    m_videoDetectedLabels.clear();
    m_videoPanels.clear();
    m_boards.clear();
}

// The display is gone, so no window may be drawn or handled: what the exit
// sequence has not done yet (all of it, or the rest of it when the display
// went during a slow disconnect) is done with its log lines alone.
void Mainframe::ExitWithoutWindows()
{
    StopSdkCallbacks();
    m_exiting = true;
    m_previewsRunning = false;
    DisconnectBoards(false);
    CloseSdk();
    LogExiting();
}

// Puts back the callbacks that the deferred start replaced, once; returns
// whether it did.
bool Mainframe::StopSdkCallbacks()
{
    if (!m_previewsRunning || m_sdkCallbacksRestored)
        return false;
    m_sdkCallbacksRestored = true;
    RestoreSdkCallbacks();
    return true;
}

// Only the current board streams, so only its channels are stopped. The
// lines name list positions, not library indexes; every board is reported as
// done, whatever its disconnect gave (a failure is in the debug log). Each
// board is disconnected once, also when a lost display finishes the loop
// that the exit sequence began.
void Mainframe::DisconnectBoards(bool showProgress)
{
    while (m_boardsDisconnected < m_boards.size()) {
        const size_t position = m_boardsDisconnected;
        const wxString line = wxString::Format(
            "Disconnecting from board %d - process may take a minute, please wait...",
            static_cast<int>(position));
        if (showProgress)
            UpdateProgress(line, false);
        WriteLog(line, false, DEBUG_LOG_FILE_NAME);

        TalveroBoard& board = *m_boards[position];
        if (static_cast<int>(position) == m_currentBoard)
            board.StopAllChannels();
        board.Disconnect();
        ++m_boardsDisconnected;
        if (showProgress)
            UpdateProgress(m_successText, true);
    }
}

// The outcome joins the last debug-log entry written before: the last
// board's disconnect line, or the discovery's last entry.
void Mainframe::CloseSdk()
{
    if (m_sdkClosed)
        return;
    m_sdkClosed = true;
    const tvlo_err_t result = SdkCall([] { return tvlo_sdk_close(); });
    if (result != TVLO_ERR_NONE)
        LogSdkError(result, true, DEBUG_LOG_FILE_NAME, "tvlo_sdk_close");
    else
        WriteLog(m_successText, true, DEBUG_LOG_FILE_NAME);
}

void Mainframe::LogExiting()
{
    if (m_exitLogged)
        return;
    m_exitLogged = true;
    WriteLog(_("Exiting..."), false, DEBUG_LOG_FILE_NAME);
}

// Only the progress window stays on the screen during the sequence; the
// close then goes on and the library destroys the window.
void Mainframe::OnCloseWindow(wxCloseEvent& event)
{
    Show(false);
    ExitSequence();
    event.Skip();
}

// Called by the discovery before the window was ever shown; the event loop
// is never entered.
void Mainframe::ExitDuringDiscovery(int status)
{
    Show(false);
    ExitSequence();
    PlatformExitProcess(status);
}

void Mainframe::ExitOnFailure()
{
    ExitDuringDiscovery(EXIT_CODE_STARTUP_FAILURE);
}

// File, Exit takes the same path as the close box.
void Mainframe::OnExitMenu(wxCommandEvent& WXUNUSED(event))
{
    Close(false);
}
