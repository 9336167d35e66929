// one_copy.h - one copy of the program at a time for each user on a machine:
// the running copy holds the kernel's lock on a lock file, in the user's
// runtime folder ($XDG_RUNTIME_DIR, "tvlo-control-center.lock") or else in
// the home folder (".tvlo-control-center-<user>-<host>.lock").
#ifndef TVLO_APP_ONE_COPY_H
#define TVLO_APP_ONE_COPY_H

// Exit code of a copy that finds another one running.
constexpr int EXIT_CODE_ALREADY_RUNNING = 3;

// Takes this user's lock unless another copy of the program holds it; true
// when another copy runs. The lock goes with the process however it ends;
// the file stays and is never written. Where no lock can be taken (a symbolic
// link at the lock file's place, a folder that cannot be written), false:
// the program runs without one.
bool AnotherCopyRuns();

// Writes a debug-log entry when AnotherCopyRuns took no lock, saying that a
// second copy is not kept out, and why; nothing when it took one.
void LogMissingLock();

#endif // TVLO_APP_ONE_COPY_H
