// program_run.h - runs the real program on the test display, in a folder of
// its own: HOME (so the logs land there), the Windows directory with the
// sample firmware files and a talvero.conf that names them, and optionally a
// scenario file and the library's call journal. Windows are found and keys
// sent with xdotool; every wait has a time limit, so a hang fails the test.
#ifndef TVLO_TESTS_E2E_PROGRAM_RUN_H
#define TVLO_TESTS_E2E_PROGRAM_RUN_H

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim_folder.h"

class ProgramRun {
public:
    // The run's home and runtime folders have these names in its folder.
    explicit ProgramRun(const std::string& home = "home", const std::string& runtime = "runtime");
    // Ends the program if it still runs and removes the folder.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The machine the library simulates (TVLO_SIM_SCENARIO); without it the
    // default machine.
    void SetScenario(const std::string& xml);
    // Replaces the sample talvero.conf; @FIRMWARE_DIR@ stands for the folder
    // of the firmware files.
    void SetConfig(const std::string& xml);
    // Sets a variable of the program's environment, over the run's own.
    void SetVariable(const std::string& name, const std::string& value);
    // Leaves a variable out of the program's environment, also the run's own
    // (XDG_RUNTIME_DIR: a user without a runtime folder).
    void UnsetVariable(const std::string& name);
    // The run's folder: home, Windows directory, scenario and journal.
    const SimFolder& Folder() const { return m_folder; }

    // Starts the program under this file-size limit (ulimit -f, in bytes),
    // with SIGXFSZ at its default, as a shell with the limit would.
    void LimitFileSize(long bytes);

    // Starts the program with this signal ignored, as nohup or a shell's
    // background job leaves SIGHUP or SIGINT.
    void IgnoreSignal(int signal);
    // Starts the program with this signal blocked, as some launchers and
    // service managers leave it.
    void BlockSignal(int signal);

    // The X display the program and the window look-ups use, ":N"; without
    // it the test's own DISPLAY.
    void SetDisplay(const std::string& display);

    // Starts the program with standard input, output and error closed, as
    // some launchers and service managers do; Output() is then empty.
    void CloseStandardDescriptors();

    // Starts the program through this command, which runs the rest of its
    // command line in its place once it has done its part (as env or
    // unshare do): holds the start, or changes what the program sees.
    void StartThrough(const std::vector<std::string>& command);

    void Start(const std::vector<std::string>& arguments = {});

    // Runs a window manager (openbox) on the program's display (SetDisplay
    // first) until the run ends, as a user's desktop has one: it frames,
    // places and maps the windows. False when none could be started.
    bool StartWindowManager();

    // Id of the program's visible window with exactly this title, or an empty
    // text when none shows within the time limit.
    std::string WaitForWindow(const std::string& title, int timeoutSeconds = 20) const;
    // Waits for the message box with this caption and presses Return on it.
    bool AnswerMessageBox(const std::string& caption, int timeoutSeconds = 20) const;
    // Opens the menu bar's first menu (File) and picks its first item.
    void ChooseFileExit(const std::string& window) const;
    // Chooses File, Exit on the main window until the exit progress window
    // shows; its id, or an empty text when it does not show.
    std::string OpenExitProgress(const std::string& window) const;
    // Opens the menu bar's second menu (Help) and picks its first item.
    void ChooseHelpAbout(const std::string& window) const;
    // Gives the window the keyboard focus and presses a key on it
    // (xdotool's key names: "Tab", "space").
    void PressKey(const std::string& window, const std::string& key) const;
    // Chooses File, Exit on the window until the program ends; returns the
    // exit status as WaitForExit does.
    int ExitThroughFileExit(const std::string& window);
    // Waits for the main window, lets the deferred start run, and closes the
    // program through File, Exit; returns its exit status (a failure of the
    // running test, and -1, when the window does not show).
    int CloseThroughFileExit();
    // The processor time, user and system, the program has used so far.
    double CpuSeconds() const;
    // "x y width height" of a window, as the X server places it.
    std::string WindowGeometry(const std::string& window) const;
    // Where a window stands with the window manager's frame around it: the
    // frame's top-left corner and the whole size, from the X server and the
    // frame extents the manager sets on the window; all 0 when unknown.
    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool Empty() const { return width == 0; }
    };
    Rect OuterGeometry(const std::string& window) const;
    // The id (decimal, as the window searches give it) of the window that
    // the window stands over (WM_TRANSIENT_FOR); empty when none.
    std::string TransientFor(const std::string& window) const;
    // Asks for the window's size inside the frame, as a user's drag would.
    void ResizeWindow(const std::string& window, int width, int height) const;
    // Asks the window manager to minimise the window; whether it holds the
    // window iconified within a second.
    bool MinimiseWindow(const std::string& window) const;
    std::string ScreenSize() const;

    // Waits until the journal has a line that starts with prefix.
    bool WaitForJournal(const std::string& prefix, int timeoutSeconds = 20) const;
    // Whether the program has ended within the time limit.
    bool Ended(int timeoutSeconds);
    // The exit status of the program, 128 + the signal's number when a signal
    // ended it (as a shell gives it); -1 when it did not end within the time
    // limit (it is then killed).
    int WaitForExit(int timeoutSeconds = 30);

    // A log from the Documents folder, every "[12/13/26 15:07:09]:" made "[TS]:".
    std::string Log(const std::string& name) const;
    bool LogExists(const std::string& name) const;
    // The files through which a running copy keeps a second one of the same
    // user from starting: the home folder's, always taken, and the runtime
    // folder's, taken when the runtime folder is the user's own and closed to
    // others.
    std::filesystem::path HomeLockFile() const;
    std::filesystem::path RuntimeLockFile() const;
    // The journal's lines, whole.
    std::vector<std::string> JournalLines() const;
    // What the program wrote to stdout and stderr.
    std::string Output() const;

    // The program's process; -1 before it starts and once it has ended.
    pid_t Pid() const { return m_pid; }

    // What a window shows on the screen now: 24-bit RGB rows; empty when it
    // cannot be read.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgb;
        bool Empty() const { return rgb.empty(); }
        const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    };
    Image WindowImage(const std::string& window) const;

private:
    // Opens the menu whose title stands menuX pixels into the menu bar and
    // picks its first item.
    void ChooseFirstItem(const std::string& window, int menuX) const;
    // A command of the X tools run on the program's display.
    std::string OnDisplay(const std::string& command) const;
    // The xdotool command for the program's display.
    std::string Xdotool() const;

    std::string m_display;
    SimFolder m_folder;
    std::map<std::string, std::string> m_variables;
    std::set<std::string> m_unsetVariables;
    std::vector<std::string> m_launcher;
    long m_fileSizeLimit = -1; // none
    // env's options that ignore or block signals, "--ignore-signal=1".
    std::vector<std::string> m_signalOptions;
    bool m_standardDescriptorsClosed = false;
    pid_t m_pid = -1;
    pid_t m_windowManager = -1;
    int m_exitStatus = -1;
};

// The lines of the program's output in which GTK, GDK, GLib or Pango warn.
std::vector<std::string> GtkWarnings(const std::string& output);

// The function name of each journal line, in order.
std::vector<std::string> JournalCalls(const std::vector<std::string>& lines);

#endif // TVLO_TESTS_E2E_PROGRAM_RUN_H
