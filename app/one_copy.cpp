// one_copy.cpp - the lock that keeps a second copy of the program from
// starting while one runs for the same user on this machine.
#include "one_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "log_files.h"
#include "outside_text.h"

namespace {

// The lock file, and why this copy holds no lock on it (0 when it holds one).
wxString g_lockPath;
int g_lockError = 0;

// The runtime folder is the user's own, local to the machine and emptied at
// log-out. A home folder may be shared by several machines, whose boards are
// their own: there the host's name keeps one machine's copy from blocking
// another's.
wxString LockFilePath()
{
    wxString runtime;
    if (wxGetEnv("XDG_RUNTIME_DIR", &runtime) && wxIsAbsolutePath(runtime))
        return wxFileName(runtime, "tvlo-control-center.lock").GetFullPath();
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    const wxString name = ".tvlo-control-center-" + wxGetUserId() + "-" + host + ".lock";
    return wxFileName(wxGetHomeDir(), name).GetFullPath();
}

// A symbolic link is not followed: its target is nobody's lock file. A FIFO
// does not block the open, and a folder or a file that cannot be written
// (a read-only home) is opened for reading: the kernel's lock is taken on
// whatever is there. The descriptor goes with an exec.
int OpenLockFile(const char* path)
{
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int descriptor = open(path, O_RDWR | O_CREAT | flags, 0600);
    if (descriptor >= 0 || errno == ELOOP)
        return descriptor;
    return open(path, O_RDONLY | flags);
}

} // namespace

bool AnotherCopyRuns()
{
    g_lockPath = LockFilePath();
    // The descriptor stays open until the process ends, and with it the lock.
    const int descriptor = OpenLockFile(g_lockPath.fn_str());
    if (descriptor < 0) {
        g_lockError = errno;
        return false;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return false;
    const int error = errno;
    close(descriptor);
    if (error == EWOULDBLOCK)
        return true;
    g_lockError = error;
    return false;
}

void LogMissingLock()
{
    if (g_lockError == 0)
        return;
    WriteLog(_("A second copy of the program is not kept out: no lock on ") +
                 OutsideTextForLog(g_lockPath) + ": " +
                 OutsideTextForLog(wxSysErrorMsgStr(g_lockError)),
             false, DEBUG_LOG_FILE_NAME);
}
