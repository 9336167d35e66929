// mainframe_exit.cpp - the exit sequence, which lets go of the boards and the
// board library, and the ways into it: closing the window, File, Exit, and a
// start-up that found nothing to show.
#include "mainframe.h"

#include <wx/intl.h>

#include "debug_log.h"
#include "log_files.h"
#include "message_bus.h"
#include "platform.h"
#include "progress_dlg.h"
#include "sdk_call.h"
#include "talvero_board.h"

// Runs once: a second close, or an event handled afterwards, finds m_exiting
// set and the board list and control vectors empty.
void Mainframe::ExitSequence()
{
    if (m_exiting)
        return;
    // The library must stop calling into the program before any board goes.
    // What it delivered until then is handled in full first, as while
    // running, so that every signal and video alarm gets its log entry.
    if (m_previewsRunning) {
        RestoreSdkCallbacks();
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

    DisconnectBoards();

    UpdateProgress(_("Cleaning up, please wait..."), false);
    CloseSdk();

    if (m_progressDlg != nullptr) {
        UpdateProgress(_("Finished"), true);
        m_progressDlg->Show(false);
        delete m_progressDlg;
        m_progressDlg = nullptr;
    }
    WriteLog(_("Exiting..."), false, DEBUG_LOG_FILE_NAME);

    // The controls stay: they belong to the window.
    m_triggerLabels.clear();
    m_relayCheckBoxes.clear();
    m_videoDetectedLabels.clear();
    m_videoPanels.clear();
    m_boards.clear();
}

// Only the current board streams, so only its channels are stopped. The
// lines name list positions, not library indexes; every board is reported as
// done, whatever its disconnect gave (a failure is in the debug log).
void Mainframe::DisconnectBoards()
{
    for (size_t position = 0; position < m_boards.size(); ++position) {
        const wxString line = wxString::Format(
            "Disconnecting from board %d - process may take a minute, please wait...",
            static_cast<int>(position));
        UpdateProgress(line, false);
        WriteLog(line, false, DEBUG_LOG_FILE_NAME);

        TalveroBoard& board = *m_boards[position];
        if (static_cast<int>(position) == m_currentBoard)
            board.StopAllChannels();
        board.Disconnect();
        UpdateProgress(m_successText, true);
    }
}

// The outcome joins the last debug-log entry written before: the last
// board's disconnect line, or the discovery's last entry.
void Mainframe::CloseSdk()
{
    const tvlo_err_t result = SdkCall([] { return tvlo_sdk_close(); });
    if (result != TVLO_ERR_NONE)
        LogSdkError(result, true, DEBUG_LOG_FILE_NAME, "tvlo_sdk_close");
    else
        WriteLog(m_successText, true, DEBUG_LOG_FILE_NAME);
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
void Mainframe::ExitOnFailure()
{
    Show(false);
    ExitSequence();
    PlatformExitProcess(EXIT_CODE_STARTUP_FAILURE);
}

// File, Exit takes the same path as the close box.
void Mainframe::OnExitMenu(wxCommandEvent& WXUNUSED(event))
{
    Close(false);
}
