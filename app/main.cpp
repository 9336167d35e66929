// main.cpp - the process entry.
#include <gdk/gdk.h>
#include <wx/init.h>

#include "app.h"
#include "exit_requests.h"
#include "platform.h"

wxIMPLEMENT_APP_NO_MAIN(TalveroControlCenterApp);

// The program takes no command-line option. GTK would otherwise take its own
// (--display, --name, ...) from the command line, so only the program's name
// is handed on.
int main(int, char** argv)
{
    PlatformUseUserCharacterType();
    PlatformOpenClosedStandardDescriptors();
    PlatformIgnoreFileSizeSignal();
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    // Caught from here on, a signal during the start-up discovery is acted
    // on once the event loop runs.
    CatchExitSignals();
    // X11 first: a window is painted while the GUI thread is busy through
    // X11 (PaintNow), so a Wayland desktop runs the program through XWayland.
    gdk_set_allowed_backends("x11,wayland");
    return wxEntry(argc, args);
}
