// one_copy.cpp - the lock that keeps a second copy of the program from
// starting while one runs for the same user.
#include "one_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

namespace {

std::unique_ptr<wxSingleInstanceChecker> g_checker;

// Removes the lock file, through the GUI library's file-name conversion,
// which is gone once the library's static objects are destroyed. Registered
// with atexit after the library has started, so it runs before them however
// the process ends short of a signal: main's return or exit() after a
// start-up failure.
void ReleaseLock()
{
    g_checker.reset();
}

// The checker takes a lock file for stale only when the process id in it
// names no living process, yet after a reboot or a long session that id may
// belong to another process of the user. The running copy holds a write lock
// on the file, which the system drops when the process ends however it ends:
// a file that nobody holds a lock on is stale.
void RemoveStaleLockFile(const wxString& path)
{
    const int descriptor = open(path.fn_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat status {};
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        fcntl(descriptor, F_GETLK, &probe) == 0 && probe.l_type == F_UNLCK)
        unlink(path.fn_str());
    close(descriptor);
}

} // namespace

bool AnotherCopyRuns()
{
    const wxString name = ".tvlo-control-center-" + wxGetUserId() + ".lock";
    RemoveStaleLockFile(wxFileName(wxGetHomeDir(), name).GetFullPath());
    // The checker reports a lock file it cannot use through wxLog, which
    // would show as a box; the program then runs without the lock.
    wxLogNull quiet;
    g_checker = std::make_unique<wxSingleInstanceChecker>();
    std::atexit(ReleaseLock);
    g_checker->Create(name);
    return g_checker->IsAnotherRunning();
}
