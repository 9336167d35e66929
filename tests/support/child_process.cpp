/*
 * Runs a test body in a forked child whose report descriptor is a pipe's write end, reads all the
 * child writes until the pipe closes, then reaps the child and records how it ended. WriteReport
 * is the child's side, writing a whole string through short and interrupted writes.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// If pipe or fork fails, the default outcome comes back: not exited, code -1, empty report.
ChildOutcome RunInChild(const std::function<int(int report)>& body)
{
    ChildOutcome outcome;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return outcome;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        int code = 255;
        try {
            code = body(pipeEnds[1]);
        }
        catch (...) {
        }
        _exit(code);
    }
    // The parent drops its write end so read returns 0 once the child's end closes.
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return outcome;
    }
    // The report is read while the child runs, so a long one cannot fill the
    // pipe and hold the child up.
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
        if (count > 0)
            outcome.report.append(buffer, size_t(count));
        else if (errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exited = WIFEXITED(status);
    outcome.code = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return outcome;
}

void WriteReport(int report, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(report, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += size_t(written);
    }
}
