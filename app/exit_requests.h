// exit_requests.h - the ways the system asks the program to end: a signal
// (a desktop's log-out, a service manager's stop, Ctrl+C) closes the main
// window as File, Exit does; a lost display lets go of the boards before the
// GUI library ends the process.
#ifndef TVLO_APP_EXIT_REQUESTS_H
#define TVLO_APP_EXIT_REQUESTS_H

class Mainframe;
class wxTopLevelWindow;

// From now on the first of SIGTERM, SIGINT and SIGHUP no longer ends the
// process: it is a request, acted on in the event loop (see
// CloseOnExitRequest) or by the discovery. A SIGINT or SIGTERM after an
// earlier SIGINT or SIGTERM, before the exit sequence has ended, ends the
// process with its default action; a SIGHUP never does, nor counts toward
// it. After the exit sequence they change nothing.
// A signal the process started with blocked is unblocked; one it started
// with ignored stays ignored. Call before the GUI library starts, so that a
// signal during the start-up discovery is not lost.
void CatchExitSignals();

// Whether an exit signal came and the exit sequence has not ended yet: the
// discovery then shows no box and brings up no further board.
bool ExitRequested();

// The exit sequence has ended: an exit signal changes nothing from now on.
void IgnoreLaterExitSignals();

// The window that an exit signal closes, once the main event loop runs it; a
// signal that came after the discovery, before this call, is acted on then.
// A signal that comes while a modal dialog runs its own loop ends that
// dialog first.
void CloseOnExitRequest(wxTopLevelWindow* window);

// The main window whose boards and library are let go of (without touching a
// window) when the connection to the display is lost, before the GUI library
// ends the process; nullptr forgets it. The first call, after the GUI
// library has opened the display, hooks the display's loss.
void ReleaseOnDisplayLoss(Mainframe* frame);
// Forgets the frame if it is the one named last.
void ForgetOnDisplayLoss(const Mainframe* frame);

#endif // TVLO_APP_EXIT_REQUESTS_H
