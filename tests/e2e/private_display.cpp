#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int START_TIMEOUT_MS = 20000;

// Reads the line the server writes to its -displayfd once it is ready.
std::string ReadDisplayNumber(int fd)
{
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, START_TIMEOUT_MS) > 0) {
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    return number;
}

// Whether the server has ended; it is left for End() to reap.
bool HasEnded(pid_t server)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(server), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == server;
}

// Waits until a client can open the display: the server writes its number
// once it listens, and a busy machine may still keep it from answering.
// Returns what went wrong; empty when a client got in.
std::string WaitForAClient(const std::string& name, pid_t server)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MS);
    for (;;) {
        if (Display* display = XOpenDisplay(name.c_str())) {
            XCloseDisplay(display);
            return "";
        }
        if (HasEnded(server))
            return "Xvfb on " + name + " ended before a client got in";
        if (std::chrono::steady_clock::now() >= deadline)
            return "Xvfb on " + name + " took no client";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

PrivateDisplay::PrivateDisplay(const std::string& screen)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe for Xvfb");
    // The server's end gets a number of its own without close-on-exec; the
    // pipe's own ends stay closed to every other program started meanwhile.
    const int serverFd = pipeFds[1] == 9 ? 10 : 9;
    const std::string serverFdText = std::to_string(serverFd);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], serverFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Without -noreset the server resets whenever its last client leaves
    // (an xdotool look-up that ends while the program starts), and drops a
    // connection that comes in meanwhile: the program would find no display.
    std::vector<std::string> arguments{"Xvfb", "-displayfd", serverFdText, "-screen", "0",
                                       screen, "-nolisten",  "tcp",        "-noreset"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int error = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (error != 0) {
        close(pipeFds[0]);
        m_pid = -1;
        throw std::runtime_error("cannot start Xvfb");
    }

    const std::string number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (number.empty()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        throw std::runtime_error("Xvfb did not start");
    }
    m_name = ":" + number;
    const std::string problem = WaitForAClient(m_name, m_pid);
    if (!problem.empty()) {
        End();
        throw std::runtime_error(problem);
    }
}

PrivateDisplay::~PrivateDisplay()
{
    End();
}

void PrivateDisplay::End()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}
