// main.cpp - the process entry.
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
    PlatformIgnoreFileSizeSignal();
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    // Caught from here on, a signal during the start-up discovery is acted
    // on once the event loop runs.
    CatchExitSignals();
    return wxEntry(argc, args);
}
