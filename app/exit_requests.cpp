// exit_requests.cpp - exit signals through a handler that wakes GLib's main
// loop, and the lost display through Xlib's IO error handler.
#include "exit_requests.h"

#include <fcntl.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "log_files.h"
#include "mainframe.h"

namespace {

// What the signal handler knows of the exit signals, as bits that it sets
// in one atomic step: it runs on any thread, and two signals can be handled
// on two threads at the same moment. It may only use atomics that need no
// lock.
enum ExitSignalBits : int {
    REQUESTED = 1,   // an exit signal came
    INTERRUPTED = 2, // a SIGINT or SIGTERM came
    EXIT_DONE = 4,   // the exit sequence has ended: a signal changes nothing
};
std::atomic<int> s_exitSignals{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The handler wakes GLib's main context through this pipe: [0] is watched,
// [1] written.
int s_wakeUpPipe[2] = {-1, -1};

void WakeUpMainContext()
{
    const char wakeUp = 0;
    // A failed write leaves the request unseen by the loop; a second SIGINT
    // or SIGTERM still ends the process.
    [[maybe_unused]] const ssize_t written = write(s_wakeUpPipe[1], &wakeUp, 1);
}

void EndWithDefaultAction(int signal)
{
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
    // Blocked while the handler runs; delivered as it returns.
    raise(signal);
}

// Runs on whichever thread the signal hits, at any moment, also while the
// GUI thread blocks in the board library or on the X server: nothing but
// async-signal-safe calls. A SIGINT or SIGTERM after an earlier one ends the
// process with the signal's default action, as a second Ctrl+C or a service
// manager's kill after its stop expects. A hang-up comes alongside other
// signals (a log-out sends SIGTERM and at once SIGHUP, which the kernel
// hands over first when both are pending; a closed terminal sends SIGHUP to
// every job), so it is only ever a request and never counts toward the
// signal that ends the process.
void OnExitSignalCaught(int signal)
{
    const int savedErrno = errno;
    const int interrupted = signal == SIGHUP ? 0 : INTERRUPTED;
    const int before = s_exitSignals.fetch_or(REQUESTED | interrupted);
    if ((before & EXIT_DONE) == 0) {
        if ((before & REQUESTED) == 0)
            WakeUpMainContext();
        else if ((before & interrupted) != 0)
            EndWithDefaultAction(signal);
    }
    errno = savedErrno;
}

// How often a request that cannot be acted on yet (a modal dialog is still
// ending) is tried again.
constexpr guint RETRY_INTERVAL_MS = 20;

struct ExitRequest {
    bool settled = false; // the window was asked to close, or is closing
    guint retry = 0;      // the GLib source that tries again; 0 when none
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

// A start-up box is GTK's own message dialog, not among wxWidgets' windows;
// it runs its own loop until it gets a response.
void EndMessageBoxes()
{
    const std::unique_ptr<GList, decltype(&g_list_free)> windows(gtk_window_list_toplevels(),
                                                                 g_list_free);
    for (GList* node = windows.get(); node != nullptr; node = node->next) {
        if (GTK_IS_MESSAGE_DIALOG(node->data))
            gtk_dialog_response(GTK_DIALOG(node->data), GTK_RESPONSE_OK);
    }
}

// GLib calls this from the main context, in whatever loop runs it: the main
// loop, a modal dialog's, or a start-up box's during the discovery (which
// ends the box as OK would, and then brings up no further board). The
// source stays: the handler writes once, so nothing comes later.
gboolean OnExitSignal(gint pipe, GIOCondition, gpointer)
{
    char wakeUps[16];
    while (read(pipe, wakeUps, sizeof wakeUps) > 0) {
    }
    EndMessageBoxes();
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
    // Without the pipe the signals keep their default action.
    if (!g_unix_open_pipe(s_wakeUpPipe, FD_CLOEXEC, nullptr))
        return;
    for (const int end : s_wakeUpPipe)
        g_unix_set_fd_nonblocking(end, TRUE, nullptr);
    g_unix_fd_add(s_wakeUpPipe[0], G_IO_IN, OnExitSignal, nullptr);

    struct sigaction caught = {};
    caught.sa_handler = OnExitSignalCaught;
    caught.sa_flags = SA_RESTART;
    sigemptyset(&caught.sa_mask);
    const int exitSignals[] = {SIGTERM, SIGINT, SIGHUP};
    for (const int signal : exitSignals)
        sigaddset(&caught.sa_mask, signal);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    for (const int signal : exitSignals) {
        // A signal the parent left ignored (nohup, a shell's background job)
        // is meant to pass the program by.
        struct sigaction inherited = {};
        sigaction(signal, nullptr, &inherited);
        if (inherited.sa_handler != SIG_IGN) {
            sigaction(signal, &caught, nullptr);
            sigaddset(&unblocked, signal);
        }
    }
    // Some launchers leave them blocked, which would keep every request
    // away. The threads started later take this thread's mask.
    pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
}

bool ExitRequested()
{
    return (s_exitSignals.load() & (REQUESTED | EXIT_DONE)) == REQUESTED;
}

void IgnoreLaterExitSignals()
{
    s_exitSignals.fetch_or(EXIT_DONE);
}

void CloseOnExitRequest(wxTopLevelWindow* window)
{
    s_window = window;
    if (ExitRequested())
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
