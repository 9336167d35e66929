// one_copy.h - one copy of the program at a time for each user on a machine:
// the running copy holds the kernel's lock on a lock file in the home folder
// (".tvlo-control-center-<user>-<host>.lock") and on one in the user's
// runtime folder ($XDG_RUNTIME_DIR, "tvlo-control-center.lock") when that is
// the user's own and closed to others.
#ifndef TVLO_APP_ONE_COPY_H
#define TVLO_APP_ONE_COPY_H

// Exit code of a copy that finds another one running.
constexpr int EXIT_CODE_ALREADY_RUNNING = 3;

// Takes this user's locks unless another copy of the program holds one; true
// when another copy runs, and then this one holds none. The locks go with the
// process however it ends; the files stay and are never written. Where a
// lock cannot be taken (a symbolic link at the lock file's place, a folder
// that cannot be written), the program runs without it.
bool AnotherCopyRuns();

// Writes a debug-log entry for each lock AnotherCopyRuns could not take,
// saying that a second copy is not kept out, and why, and one for a runtime
// folder it passed over; nothing when it took them all.
void LogMissingLock();

#endif // TVLO_APP_ONE_COPY_H
