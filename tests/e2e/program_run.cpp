/*
 * Runs the program under test in a SimFolder of its own and drives its windows from outside. The
 * setters only record choices (environment overrides, a launcher, a file-size limit, signal
 * options, a display, closed descriptors), so they must come before Start, which turns them into
 * one environment and one chained command line and spawns it. Every window helper shells out
 * through Shell to xdotool, xprop, xwininfo or import, with OnDisplay prefixing the chosen
 * DISPLAY, and finds windows by m_pid. Ended and WaitForExit reap the process, keep its exit
 * status and set m_pid to -1; each wait polls against a deadline.
 */
#include "program_run.h"

#include <signal.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "journal_lines.h"
#include "log_text.h"

// Start copies the test's own environment from here before it applies the run's settings.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs a shell command and returns what it printed, without the last line end.
std::string Shell(const std::string& command)
{
    // A failed popen leaves this empty, so the caller sees the same result as a command that
    // printed nothing.
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    // Every trailing line end goes, not only the last, so output made only of line ends compares
    // equal to an empty text.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// A window title as an anchored regular expression for xdotool.
std::string TitlePattern(const std::string& title)
{
    // Each regex metacharacter gets a backslash and the whole is anchored and single-quoted for
    // the shell, e.g. "Exit (1)" becomes '^Exit \(1\)$', so only that exact title matches.
    std::string pattern = "^";
    for (char c : title) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return "'" + pattern + "$'";
}

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

// The sample configuration goes in at once, so Start works without SetConfig; SetConfig later
// writes over it.
ProgramRun::ProgramRun(const std::string& home, const std::string& runtime)
    : m_folder("tvlo-e2e-", home, runtime)
{
    m_folder.InstallSampleConfiguration();
}

ProgramRun::~ProgramRun()
{
    // Both processes are killed and reaped; -1 means never started or already reaped, and is
    // skipped.
    for (pid_t pid : {m_pid, m_windowManager}) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
}

bool ProgramRun::StartWindowManager()
{
    // Taken before fork so the child can tell whether its parent is still the test.
    const pid_t test = getpid();
    m_windowManager = fork();
    if (m_windowManager == 0) {
        // The manager goes with the test, however the test ends: later tests
        // expect a display without one.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died between fork and prctl would send no signal, so the child checks and
        // leaves on its own.
        if (getppid() != test)
            _exit(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (!m_display.empty())
            setenv("DISPLAY", m_display.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        // Reached only when openbox cannot be run; 127 as a shell would give.
        _exit(127);
    }
    if (m_windowManager < 0)
        return false;
    // The manager is at work once it has named itself on the root window.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Shell(OnDisplay("xprop") + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                .find("window id") != std::string::npos)
            return true;
        // A manager that has already exited is reaped here and set to -1, so the destructor does
        // not signal a pid that may be reused.
        if (waitpid(m_windowManager, nullptr, WNOHANG) == m_windowManager) {
            m_windowManager = -1;
            return false;
        }
        Pause(50);
    }
    // On timeout the manager is still recorded and running; the destructor kills it.
    return false;
}

void ProgramRun::SetScenario(const std::string& xml)
{
    WriteFile(m_folder.Scenario(), xml);
}

void ProgramRun::SetConfig(const std::string& xml)
{
    m_folder.WriteConfiguration(xml);
}

void ProgramRun::SetVariable(const std::string& name, const std::string& value)
{
    m_variables[name] = value;
}

void ProgramRun::UnsetVariable(const std::string& name)
{
    // Start removes these after every setting is applied, so a name both set and unset is left
    // out.
    m_unsetVariables.insert(name);
}

void ProgramRun::StartThrough(const std::vector<std::string>& command)
{
    m_launcher = command;
}

void ProgramRun::LimitFileSize(long bytes)
{
    m_fileSizeLimit = bytes;
}

void ProgramRun::IgnoreSignal(int signal)
{
    // Handed to /usr/bin/env in the order they were added.
    m_signalOptions.push_back("--ignore-signal=" + std::to_string(signal));
}

void ProgramRun::BlockSignal(int signal)
{
    m_signalOptions.push_back("--block-signal=" + std::to_string(signal));
}

void ProgramRun::SetDisplay(const std::string& display)
{
    m_display = display;
}

void ProgramRun::CloseStandardDescriptors()
{
    m_standardDescriptorsClosed = true;
}

std::string ProgramRun::OnDisplay(const std::string& command) const
{
    // With no display chosen the command runs with the test's own DISPLAY.
    return m_display.empty() ? command : "env DISPLAY=" + m_display + " " + command;
}

std::string ProgramRun::Xdotool() const
{
    return OnDisplay("xdotool");
}

void ProgramRun::Start(const std::vector<std::string>& arguments)
{
    // The environment of the test, with the run's own folders. The Documents
    // folder is HOME itself when no XDG user-dirs file names another.
    std::map<std::string, std::string> variables;
    // Entries without '=' are dropped; for a duplicated name the later entry wins in the map.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // The test's own value is dropped so that only the folder decides: it names the scenario just
    // when a scenario file was written.
    variables.erase("TVLO_SIM_SCENARIO");
    const ScenarioVariable scenario =
        fs::exists(m_folder.Scenario()) ? ScenarioVariable::Named : ScenarioVariable::Unset;
    for (const auto& [name, value] : m_folder.Variables(scenario))
        variables[name] = value;
    variables["NO_AT_BRIDGE"] = "1";
    for (const auto& [name, value] : m_variables)
        variables[name] = value;
    for (const std::string& name : m_unsetVariables)
        variables.erase(name);
    // DISPLAY from SetDisplay is applied last, so it overrides both SetVariable and UnsetVariable
    // for that name.
    if (!m_display.empty())
        variables["DISPLAY"] = m_display;

    // These strings back the pointers in envp and must not change until the spawn is done.
    std::vector<std::string> environment;
    for (const auto& [name, value] : variables)
        environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    // The launcher does its part, prlimit sets the limit on itself and env
    // ignores or blocks the signals; each then becomes the next command, the
    // last one the program (same pid).
    std::vector<std::string> argumentTexts = m_launcher;
    if (m_fileSizeLimit >= 0) {
        const std::string limit = std::to_string(m_fileSizeLimit);
        argumentTexts.insert(argumentTexts.end(),
                             {"/usr/bin/prlimit", "--fsize=" + limit + ":" + limit, "--"});
    }
    if (!m_signalOptions.empty()) {
        argumentTexts.push_back("/usr/bin/env");
        argumentTexts.insert(argumentTexts.end(), m_signalOptions.begin(), m_signalOptions.end());
        argumentTexts.push_back("--");
    }
    argumentTexts.push_back(TVLO_PROGRAM_PATH);
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argumentTexts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    // posix_spawn does not search PATH, so the first word of the chain, a launcher's too, must be
    // a path.
    const std::string program = argv[0];

    const std::string output = (m_folder.Root() / "program.out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Otherwise stdout goes to a fresh program.out and stderr is made a copy of it, so both
    // streams land in one file in the order written.
    if (m_standardDescriptorsClosed) {
        for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addclose(&actions, descriptor);
    }
    else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    const int error =
        posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // Reset so Ended and the destructor treat the program as never started.
        m_pid = -1;
        throw std::runtime_error("cannot start " + program);
    }
}

std::string ProgramRun::WaitForWindow(const std::string& title, int timeoutSeconds) const
{
    // xdotool gives up on an X error, as when a window goes while it looks
    // (a window manager at work): the search is tried again until the time
    // is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // The pid is that of the spawned process; each command in the chain replaces itself with the
    // next, so the program's windows carry it.
    const std::string search = Xdotool() + " search --all --onlyvisible --pid " +
                               std::to_string(m_pid) + " --name " + TitlePattern(title) +
                               " 2>/dev/null";
    for (;;) {
        const std::string found = Shell(search);
        // Only the first id is returned when several windows match.
        if (!found.empty())
            return found.substr(0, found.find('\n'));
        if (std::chrono::steady_clock::now() >= deadline)
            return std::string();
        Pause(100);
    }
}

bool ProgramRun::AnswerMessageBox(const std::string& caption, int timeoutSeconds) const
{
    const std::string box = WaitForWindow(caption, timeoutSeconds);
    if (box.empty())
        return false;
    // A box that is mapped may not take keys yet: press again until it is
    // gone. The next box, even with the same caption, is another window.
    const std::string search = Xdotool() + " search --all --onlyvisible --pid " +
                               std::to_string(m_pid) + " --name " + TitlePattern(caption) +
                               " 2>/dev/null";
    // Each round takes at least 600 ms; success is judged by this box's id being gone from the
    // search, so a new box with the same caption counts as success.
    for (int attempt = 0; attempt < 10; ++attempt) {
        Pause(200);
        Shell(Xdotool() + " windowfocus " + box + " 2>/dev/null");
        Pause(100);
        Shell(Xdotool() + " key Return");
        Pause(300);
        std::istringstream visible(Shell(search));
        bool stillThere = false;
        for (std::string id; std::getline(visible, id);)
            stillThere = stillThere || id == box;
        if (!stillThere)
            return true;
    }
    return false;
}

void ProgramRun::ChooseFirstItem(const std::string& window, int menuX) const
{
    // The click lands menuX pixels in and 12 down inside the window; the half-second pause lets
    // the menu open before Down and Return pick its first entry.
    Shell(Xdotool() + " mousemove --window " + window + " " + std::to_string(menuX) +
          " 12 click 1");
    Pause(500);
    Shell(Xdotool() + " key Down Return");
}

void ProgramRun::ChooseFileExit(const std::string& window) const
{
    // 15 and 55 are the x offsets ChooseFirstItem clicks for the first and second menu.
    ChooseFirstItem(window, 15);
}

std::string ProgramRun::OpenExitProgress(const std::string& window) const
{
    // A click that comes before the menu bar takes it is tried again.
    std::string progress;
    // At most three tries of up to ten seconds each.
    for (int attempt = 0; attempt < 3 && progress.empty(); ++attempt) {
        ChooseFileExit(window);
        progress = WaitForWindow("Talvero Board Exit Progress", 10);
    }
    return progress;
}

void ProgramRun::ChooseHelpAbout(const std::string& window) const
{
    ChooseFirstItem(window, 55);
}

void ProgramRun::PressKey(const std::string& window, const std::string& key) const
{
    Shell(Xdotool() + " windowfocus " + window + " 2>/dev/null");
    Pause(100);
    Shell(Xdotool() + " key " + key);
}

int ProgramRun::ExitThroughFileExit(const std::string& window)
{
    // A click that comes before the menu bar takes it is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ChooseFileExit(window);
        // Ended reaps the program when it exits, so WaitForExit below then returns the kept status
        // without waiting.
        if (Ended(10))
            break;
    }
    return WaitForExit();
}

int ProgramRun::CloseThroughFileExit()
{
    const std::string window = WaitForWindow("tVLO Control Center");
    if (window.empty()) {
        ADD_FAILURE() << "the main window did not show";
        return -1;
    }
    // A failed expectation does not stop the test here; the program is still closed.
    EXPECT_TRUE(WaitForJournal("tvlo_stream_raw_video")) << "the previews did not start";
    return ExitThroughFileExit(window);
}

double ProgramRun::CpuSeconds() const
{
    // Fields 14 and 15 of /proc/<pid>/stat, in clock ticks; the second field,
    // the program's name in brackets, ends at the last ')'.
    const std::string stat = ReadFile("/proc/" + std::to_string(m_pid) + "/stat");
    // Skipping ") " starts the stream at field 3; the loop reads fields 3 to 13, then 14 and 15
    // follow.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int number = 3; number < 14; ++number)
        fields >> field;
    long userTicks = 0, systemTicks = 0;
    fields >> userTicks >> systemTicks;
    // E.g. 250 user and 50 system ticks at 100 ticks a second give 3.0 seconds.
    return double(userTicks + systemTicks) / double(sysconf(_SC_CLK_TCK));
}

std::string ProgramRun::WindowGeometry(const std::string& window) const
{
    // Prints WINDOW=, X=, Y=, WIDTH=, HEIGHT=, SCREEN= lines.
    std::istringstream lines(Shell(Xdotool() + " getwindowgeometry --shell " + window));
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // A key missing from the output gives an empty text in its place.
    return values["X"] + " " + values["Y"] + " " + values["WIDTH"] + " " + values["HEIGHT"];
}

ProgramRun::Rect ProgramRun::OuterGeometry(const std::string& window) const
{
    // xwininfo gives the window's place inside the frame and its size; the
    // manager tells the frame's widths, left, right, top and bottom.
    std::istringstream lines(Shell(OnDisplay("xwininfo") + " -id " + window + " 2>/dev/null"));
    std::map<std::string, int> values;
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const size_t start = line.find_first_not_of(' ');
        try {
            // Keys lose their leading spaces; lines whose value does not start with a number are
            // skipped by the catch.
            values[line.substr(start, colon - start)] = std::stoi(line.substr(colon + 1));
        }
        catch (const std::exception&) {
        }
    }
    const std::string extents =
        Shell(OnDisplay("xprop") + " -id " + window + " _NET_FRAME_EXTENTS 2>/dev/null");
    int left = 0, right = 0, top = 0, bottom = 0;
    // E.g. "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 4" with upper-left 101,70 and size 800x600
    // gives Rect{100, 50, 802, 624}; without the property, as with no manager, an empty Rect comes
    // back.
    const size_t equals = extents.find('=');
    if (equals == std::string::npos ||
        std::sscanf(extents.c_str() + equals + 1, " %d, %d, %d, %d", &left, &right, &top,
                    &bottom) != 4 ||
        values.count("Width") == 0)
        return Rect();
    return Rect{values["Absolute upper-left X"] - left, values["Absolute upper-left Y"] - top,
                values["Width"] + left + right, values["Height"] + top + bottom};
}

std::string ProgramRun::TransientFor(const std::string& window) const
{
    // "WM_TRANSIENT_FOR(WINDOW): window id # 0x400007"
    const std::string hint =
        Shell(OnDisplay("xprop") + " -id " + window + " WM_TRANSIENT_FOR 2>/dev/null");
    const size_t hash = hint.find("# ");
    if (hash == std::string::npos)
        return std::string();
    // The hex id is turned decimal to match xdotool's searches, e.g. 0x400007 gives "4194311".
    return std::to_string(std::stoul(hint.substr(hash + 2), nullptr, 16));
}

void ProgramRun::ResizeWindow(const std::string& window, int width, int height) const
{
    Shell(Xdotool() + " windowsize " + window + " " + std::to_string(width) + " " +
          std::to_string(height) + " 2>/dev/null");
}

bool ProgramRun::MinimiseWindow(const std::string& window) const
{
    Shell(Xdotool() + " windowminimize " + window + " 2>/dev/null");
    // The manager marks the window "Iconic" in its WM_STATE once it has done so.
    const std::string state = OnDisplay("xprop") + " -id " + window + " WM_STATE 2>/dev/null";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Polled every 20 ms until the one-second deadline.
    while (Shell(state).find("Iconic") == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Pause(20);
    }
    return true;
}

ProgramRun::Image ProgramRun::WindowImage(const std::string& window) const
{
    // A binary PPM (P6) from ImageMagick's import.
    Image image;
    FILE* pipe = popen(("import -window " + window + " -depth 8 ppm:- 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return image;
    int maxValue = 0;
    // Only 8-bit images are taken; the single fgetc eats the one whitespace byte that ends the
    // header before the pixels.
    if (std::fscanf(pipe, "P6 %d %d %d", &image.width, &image.height, &maxValue) == 3 &&
        maxValue == 255 && image.width > 0 && image.height > 0 && std::fgetc(pipe) != EOF) {
        // E.g. 800x600 gives 1,440,000 bytes; a short read leaves the image empty.
        image.rgb.resize(size_t(image.width) * image.height * 3);
        if (std::fread(image.rgb.data(), 1, image.rgb.size(), pipe) != image.rgb.size())
            image.rgb.clear();
    }
    pclose(pipe);
    return image;
}

std::string ProgramRun::ScreenSize() const
{
    // xdotool prints the width and height separated by a space.
    return Shell(Xdotool() + " getdisplaygeometry");
}

bool ProgramRun::WaitForJournal(const std::string& prefix, int timeoutSeconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // The whole journal is read again on each 50 ms round; rfind at position 0 tests for the
    // prefix.
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& line : JournalLines()) {
            if (line.rfind(prefix, 0) == 0)
                return true;
        }
        Pause(50);
    }
    return false;
}

bool ProgramRun::Ended(int timeoutSeconds)
{
    if (m_pid <= 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Pause(50);
    }
    m_pid = -1;
    // E.g. a program ended by SIGKILL (9) gives 137.
    m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

int ProgramRun::WaitForExit(int timeoutSeconds)
{
    if (Ended(timeoutSeconds))
        return m_exitStatus;
    // On timeout the program is killed and reaped; m_exitStatus keeps its earlier value while -1
    // is returned.
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return -1;
}

std::string ProgramRun::Log(const std::string& name) const
{
    // Read from the run's home folder, with timestamps masked so the text can be compared.
    return MaskTimestamps(ReadFile(m_folder.Home() / name));
}

bool ProgramRun::LogExists(const std::string& name) const
{
    return fs::is_regular_file(m_folder.Home() / name);
}

fs::path ProgramRun::HomeLockFile() const
{
    const passwd* user = getpwuid(geteuid());
    char host[HOST_NAME_MAX + 1] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even when
    // gethostname truncates it.
    gethostname(host, sizeof host - 1);
    // A failed user look-up leaves the user part empty: ".tvlo-control-center--host.lock".
    return m_folder.Home() /
           (".tvlo-control-center-" + std::string(user != nullptr ? user->pw_name : "") + "-" +
            host + ".lock");
}

fs::path ProgramRun::RuntimeLockFile() const
{
    return m_folder.Runtime() / "tvlo-control-center.lock";
}

std::vector<std::string> ProgramRun::JournalLines() const
{
    return ReadLines(m_folder.Journal());
}

std::string ProgramRun::Output() const
{
    return ReadFile(m_folder.Root() / "program.out");
}

std::vector<std::string> JournalCalls(const std::vector<std::string>& lines)
{
    std::vector<std::string> calls;
    // One name per line, in the journal's order, so the result lines up with JournalLines.
    for (const std::string& line : lines)
        calls.push_back(FunctionOf(line));
    return calls;
}

std::vector<std::string> GtkWarnings(const std::string& output)
{
    std::vector<std::string> warnings;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const bool fromGtk =
            line.find("Gtk-") != std::string::npos || line.find("Gdk-") != std::string::npos ||
            line.find("GLib-") != std::string::npos || line.find("Pango-") != std::string::npos;
        // A line counts only when it names one of the four libraries and also says WARNING or
        // CRITICAL.
        if (fromGtk && (line.find("WARNING") != std::string::npos ||
                        line.find("CRITICAL") != std::string::npos))
            warnings.push_back(line);
    }
    return warnings;
}
