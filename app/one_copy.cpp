// one_copy.cpp - the locks that keep a second copy of the program from
// starting while one runs for the same user on this machine.
#include "one_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "log_files.h"
#include "outside_text.h"

namespace {

// What the debug log is to say about the locks, once it is there.
std::vector<wxString> g_lockEntries;

// The locks this copy holds: their descriptors stay open until the process
// ends, and with them the locks.
std::vector<int> g_heldLocks;

// A home folder may be shared by several machines, whose boards are their
// own: there the host's name keeps one machine's copy from blocking
// another's.
wxString HomeLockFilePath()
{
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    const wxString name = ".tvlo-control-center-" + wxGetUserId() + "-" + host + ".lock";
    return wxFileName(wxGetHomeDir(), name).GetFullPath();
}

// Why a runtime folder is not this user's own and closed to others, as a
// runtime folder must be; empty when it is. Anyone else's file in it could
// keep the program out.
wxString WhyNotPrivate(const wxString& folder)
{
    if (!wxIsAbsolutePath(folder))
        return _("it is not an absolute path");
    struct stat status {};
    if (stat(folder.fn_str(), &status) != 0)
        return wxSysErrorMsgStr(errno);
    if (!S_ISDIR(status.st_mode))
        return _("it is not a folder");
    if (status.st_uid != geteuid())
        return _("it is owned by another user");
    const unsigned mode = status.st_mode & 07777;
    if (mode != 0700)
        return wxString::Format(_("its mode is %04o, not 0700"), mode);
    return wxString();
}

// A symbolic link is not followed: its target is nobody's lock file. A FIFO
// does not block the open, and a folder or a file that cannot be written
// (a read-only home) is opened for reading: the kernel's lock is taken on
// whatever is there. The descriptor goes with an exec. Where neither open
// succeeds, errno is the read-write open's: it says why no lock file could
// be made.
int OpenLockFile(const char* path)
{
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int descriptor = open(path, O_RDWR | O_CREAT | flags, 0600);
    if (descriptor >= 0 || errno == ELOOP)
        return descriptor;
    const int error = errno;
    const int readOnly = open(path, O_RDONLY | flags);
    errno = error;
    return readOnly;
}

// Takes the lock on the file unless another copy holds it; true when another
// does. A lock that cannot be taken is left to the debug log; an empty path
// names no lock file.
bool LockedByAnother(const wxString& path)
{
    if (path.empty())
        return false;
    const int descriptor = OpenLockFile(path.fn_str());
    if (descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        g_heldLocks.push_back(descriptor);
        return false;
    }
    const int error = errno;
    if (descriptor >= 0) {
        close(descriptor);
        if (error == EWOULDBLOCK)
            return true;
    }
    g_lockEntries.push_back(_("A second copy of the program is not kept out: no lock on ") +
                            OutsideTextForLog(path) + ": " +
                            OutsideTextForLog(wxSysErrorMsgStr(error)));
    return false;
}

// The runtime folder's lock file; empty when there is no runtime folder or
// it is passed over, which is left to the debug log.
wxString RuntimeLockFilePath()
{
    wxString folder;
    if (!wxGetEnv("XDG_RUNTIME_DIR", &folder) || folder.empty())
        return wxString();
    const wxString why = WhyNotPrivate(folder);
    if (why.empty())
        return wxFileName(folder, "tvlo-control-center.lock").GetFullPath();
    g_lockEntries.push_back(_("The runtime folder is not used for the lock: ") +
                            OutsideTextForLog(folder) + ": " + OutsideTextForLog(why));
    return wxString();
}

// A second copy lets go of what it took at once, so that its box keeps no
// other start out.
void LetGoOfHeldLocks()
{
    for (int descriptor : g_heldLocks)
        close(descriptor);
    g_heldLocks.clear();
}

} // namespace

// The home folder's lock keeps out a copy of the same user that sees another
// runtime folder or none (a shell started with su, a cron job); the runtime
// folder's keeps out one with another home. Every copy tries them in the
// same order without waiting, so two copies cannot each hold the lock the
// other one needs.
bool AnotherCopyRuns()
{
    if (LockedByAnother(HomeLockFilePath()) || LockedByAnother(RuntimeLockFilePath())) {
        LetGoOfHeldLocks();
        return true;
    }
    return false;
}

void LogMissingLock()
{
    for (const wxString& entry : g_lockEntries)
        WriteLog(entry, false, DEBUG_LOG_FILE_NAME);
}
