// exit_requests.cpp - exit signals through GLib's main loop, and the lost
// display through Xlib's IO error handler.
#include "exit_requests.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "log_files.h"
#include "mainframe.h"

namespace {

// How often a request that cannot be acted on yet (a modal dialog is still
// ending) is tried again.
constexpr guint RETRY_INTERVAL_MS = 20;

struct ExitRequest {
    bool requested = false; // a signal came
    bool settled = false;   // the window was asked to close, or is closing
    guint retry = 0;        // the GLib source that tries again; 0 when none
};

ExitRequest s_request;
// Null until the discovery is over, and again once the window is gone.
wxWeakRef<wxTopLevelWindow> s_window;

// A modal dialog (the About box) runs an event loop of its own; closing the
// main window from inside it would destroy the dialog's parent under it.
void EndModalDialogs()
{
    for (auto node = wxTopLevelWindows.GetFirst(); node != nullptr; node = node->GetNext()) {
        auto* dialog = dynamic_cast<wxDialog*>(node->GetData());
        if (dialog != nullptr && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    }
}

bool InMainLoop()
{
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop != nullptr && loop->IsMain();
}

// Closes the window (named before) when the program is back in its main
// loop; returns whether nothing is left to do.
bool TryToClose()
{
    if (!s_window || wxTheApp->IsScheduledForDestruction(s_window.get()))
        s_request.settled = true; // closed another way (File, Exit)
    if (s_request.settled)
        return true;
    if (!InMainLoop()) {
        EndModalDialogs();
        return false;
    }
    s_request.settled = true;
    s_window->Close(false);
    return true;
}

gboolean OnRetry(gpointer)
{
    if (!TryToClose())
        return G_SOURCE_CONTINUE;
    s_request.retry = 0;
    return G_SOURCE_REMOVE;
}

void ActOnRequest()
{
    if (TryToClose() || s_request.retry != 0)
        return;
    s_request.retry = g_timeout_add(RETRY_INTERVAL_MS, OnRetry, nullptr);
}

// GLib calls this from the main context, in whatever loop runs it: the main
// loop, a modal dialog's, or a message box's during the discovery (where it
// is only remembered). The source stays, so a later signal is caught too and
// changes nothing.
gboolean OnExitSignal(gpointer)
{
    s_request.requested = true;
    if (s_window)
        ActOnRequest();
    return G_SOURCE_CONTINUE;
}

Mainframe* s_releasedFrame = nullptr;
XIOErrorHandler s_gdkIoErrorHandler = nullptr;

// Xlib calls this when the connection to the X server breaks, on the thread
// that used it (the GUI thread). An IO error handler must not return; GDK's
// own, called last, ends the process. Nothing here may use the display.
// The break may come inside a log write batch (a bus batch's handlers): its
// waiting entries, and those written here, go out before the process ends.
// GDK's handler words its message after errno, so errno is kept for it.
int OnDisplayLost(Display* display)
{
    const int lostWith = errno;
    WriteWaitingLogEntries();
    static bool releasing = false; // the connection broke again meanwhile
    if (s_releasedFrame != nullptr && !releasing) {
        releasing = true;
        s_releasedFrame->ExitWithoutWindows();
        WriteWaitingLogEntries();
    }
    errno = lostWith;
    if (s_gdkIoErrorHandler != nullptr)
        return s_gdkIoErrorHandler(display);
    _exit(1);
}

// GDK puts its handler in place when it opens the display; ours goes in
// front of it. Other backends end the process their own way.
void HookDisplayLoss()
{
    static bool hooked = false;
    if (hooked)
        return;
    hooked = true;
    GdkDisplay* display = gdk_display_get_default();
    if (display != nullptr && GDK_IS_X11_DISPLAY(display))
        s_gdkIoErrorHandler = XSetIOErrorHandler(OnDisplayLost);
}

} // namespace

void CatchExitSignals()
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal, OnExitSignal, nullptr);
}

void CloseOnExitRequest(wxTopLevelWindow* window)
{
    s_window = window;
    if (s_request.requested)
        ActOnRequest();
}

void ReleaseOnDisplayLoss(Mainframe* frame)
{
    HookDisplayLoss();
    s_releasedFrame = frame;
}

void ForgetOnDisplayLoss(const Mainframe* frame)
{
    if (s_releasedFrame == frame)
        s_releasedFrame = nullptr;
}
