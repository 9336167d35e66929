// one_copy.h - one copy of the program at a time for each user: the running
// copy holds a lock file in the home folder, ".tvlo-control-center-<user>.lock".
#ifndef TVLO_APP_ONE_COPY_H
#define TVLO_APP_ONE_COPY_H

// Exit code of a copy that finds another one running.
constexpr int EXIT_CODE_ALREADY_RUNNING = 3;

// Takes this user's lock unless another copy of the program holds it; true
// when another copy runs. The lock is kept until the process ends, through
// main's return or an exit from anywhere, and its file removed then; a copy
// that ended without that (killed) leaves a file that does not block.
bool AnotherCopyRuns();

#endif // TVLO_APP_ONE_COPY_H
