// child_process.h - running a piece of a test in a forked child, where an
// operating-system limit (setrlimit, a mount namespace, a small stack) may be
// set and a crash ends only the child.
#ifndef TVLO_TESTS_CHILD_PROCESS_H
#define TVLO_TESTS_CHILD_PROCESS_H

#include <functional>
#include <string>

// How a child ended and what it reported.
struct ChildOutcome {
    bool exited = false; // through exit, rather than a signal
    int code = -1;       // the exit code, or the signal that ended it
    std::string report;  // what the child wrote to its report descriptor

    bool ExitedWith(int expected) const { return exited && code == expected; }
    // "exit code 3" or "signal 11", for a failed check's message.
    std::string Ending() const
    {
        return (exited ? "exit code " : "signal ") + std::to_string(code);
    }
};

// Forks; the child runs body with a descriptor to write its report to and
// ends with body's result as exit code (255 when body throws), skipping the
// parent's exit handlers. Waits for the child and returns how it ended.
ChildOutcome RunInChild(const std::function<int(int report)>& body);

// Writes text whole to a descriptor (a child's report).
void WriteReport(int report, const std::string& text);

#endif // TVLO_TESTS_CHILD_PROCESS_H
