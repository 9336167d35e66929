// One copy of the program at a time for each user: a second copy started
// while the first runs, or at the same instant, with the same runtime folder
// or another or none, says so and ends, leaving the running copy, its logs
// and the boards alone. The locks are the kernel's: the lock files stay as
// they are, a killed copy's files do not block the next start (not even in
// read-only folders), and a lock file removed meanwhile does not upset the
// exit. What stands at a lock file's place either keeps a second copy out
// too or is left alone and logged; a runtime folder open to others is not
// used, and is logged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "log_entries.h"
#include "program_run.h"
#include "table_test.h"

namespace fs = std::filesystem;

namespace {

constexpr int ALREADY_RUNNING_STATUS = 3;
const char* const MAIN_WINDOW = "tVLO Control Center";

// Points the run's home, Documents and runtime folder at another run's, as a
// second start by the same user does.
void ShareHome(ProgramRun& run, const ProgramRun& with)
{
    run.SetVariable("HOME", with.Folder().Home().string());
    run.SetVariable("XDG_CONFIG_HOME", with.Folder().ConfigHome().string());
    run.SetVariable("XDG_RUNTIME_DIR", with.Folder().Runtime().string());
}

// The three logs as they stand, byte for byte.
std::map<std::string, std::string> Logs(const ProgramRun& run)
{
    std::map<std::string, std::string> logs;
    for (const char* name : {"tvloCC_debug.log", "tvloCC_signals.log", "tvloCC_SDK_debug.log"})
        logs[name] = ReadFile(run.Folder().Home() / name);
    return logs;
}

// The lock files a run takes: the home folder's, and the runtime folder's
// when it has one.
std::vector<fs::path> LockFiles(const ProgramRun& run, bool runtimeFolder)
{
    std::vector<fs::path> files{run.HomeLockFile()};
    if (runtimeFolder)
        files.push_back(run.RuntimeLockFile());
    return files;
}

// A file's inode and content: a file written, or removed and made anew,
// differs; 0 and empty when there is none.
std::pair<ino_t, std::string> Snapshot(const fs::path& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return {0, std::string()};
    return {status.st_ino, ReadFile(path)};
}

// Each file's snapshot, by its path.
std::map<fs::path, std::pair<ino_t, std::string>> Snapshots(const std::vector<fs::path>& files)
{
    std::map<fs::path, std::pair<ino_t, std::string>> snapshots;
    for (const fs::path& file : files)
        snapshots[file] = Snapshot(file);
    return snapshots;
}

// Whether a process holds a lock on the file, of either kind the kernel has:
// a record lock shows, a whole-file lock makes taking one fail. Taken for a
// moment, so only while no copy starts.
bool LockHeld(const fs::path& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = (fcntl(descriptor, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) ||
                      (flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK);
    close(descriptor);
    return held;
}

// Checks, once the program has ended, that its lock files are as they were
// and that no lock on them outlived it.
void ExpectLeftAsTheyWere(const std::map<fs::path, std::pair<ino_t, std::string>>& snapshots)
{
    for (const auto& [file, snapshot] : snapshots) {
        EXPECT_EQ(Snapshot(file), snapshot) << file << " was not left as it was";
        EXPECT_FALSE(LockHeld(file)) << "the lock on " << file << " outlived the program";
    }
}

// How a second copy's start differs from the first one's, beyond its own
// folder for the journal and output.
using SecondStart = std::function<void(ProgramRun& second)>;

// Starts a second copy with the running one's home and runtime folder, made
// different by differ, and checks that it says another one runs and ends
// before it calls the board library.
void ExpectKeptOut(const ProgramRun& first, const SecondStart& differ = {})
{
    ProgramRun second;
    ShareHome(second, first);
    if (differ)
        differ(second);
    second.Start();
    EXPECT_TRUE(second.AnswerMessageBox(MAIN_WINDOW)) << "no box from the second copy";
    EXPECT_EQ(second.WaitForExit(), ALREADY_RUNNING_STATUS) << second.Output();
    EXPECT_EQ(GtkWarnings(second.Output()), std::vector<std::string>{});
    EXPECT_EQ(second.JournalLines(), std::vector<std::string>{})
        << "the second copy called the library";
}

// Starts the run and waits until it previews; its main window, or an empty
// text when the window did not show or the previews did not start.
std::string StartPreviewing(ProgramRun& run)
{
    run.Start();
    const std::string window = run.WaitForWindow(MAIN_WINDOW);
    if (window.empty() || !run.WaitForJournal("tvlo_stream_raw_video"))
        return "";
    return window;
}

// A copy started from the desktop and one started from a shell without the
// runtime folder's variable (su, a cron job) share the home folder; copies
// with other homes may share the runtime folder.
struct TwoCopies {
    const char* name;
    bool firstHasRuntimeFolder;
    SecondStart differ;
};

// The copy that runs first, for the tables whose rows start it in their own
// ways.
class FirstCopyFixture : public testing::Test {
protected:
    ProgramRun first;
};
using SecondCopyTest = TableTest<FirstCopyFixture, TwoCopies>;

TEST_P(SecondCopyTest, LeavesTheRunningOneAlone)
{
    const TwoCopies& row = GetParam();
    if (!row.firstHasRuntimeFolder)
        first.UnsetVariable("XDG_RUNTIME_DIR");
    const std::string window = StartPreviewing(first);
    ASSERT_FALSE(window.empty()) << "the previews did not start";
    const std::map<std::string, std::string> before = Logs(first);
    const std::vector<fs::path> locks = LockFiles(first, row.firstHasRuntimeFolder);
    const auto lockSnapshots = Snapshots(locks);
    for (const auto& [file, snapshot] : lockSnapshots)
        ASSERT_NE(snapshot.first, 0u) << "no lock file " << file;

    ExpectKeptOut(first, row.differ);
    for (const fs::path& file : locks)
        EXPECT_TRUE(LockHeld(file)) << "the first copy lost its lock on " << file;

    EXPECT_EQ(first.ExitThroughFileExit(window), 0);
    const std::map<std::string, std::string> after = Logs(first);
    for (const auto& [name, text] : before) {
        EXPECT_TRUE(after.at(name).compare(0, text.size(), text) == 0)
            << name << " did not grow on from its " << text.size() << " bytes";
    }
    EXPECT_TRUE(EndsWith(first.Log("tvloCC_debug.log"), Entry("Exiting...")));
    ExpectLeftAsTheyWere(lockSnapshots);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SecondCopyTest,
    testing::Values(TwoCopies{"SameFolders", true, {}},
                    TwoCopies{"SecondWithoutRuntimeFolder", true,
                              [](ProgramRun& second) { second.UnsetVariable("XDG_RUNTIME_DIR"); }},
                    TwoCopies{"FirstWithoutRuntimeFolder", false, {}},
                    TwoCopies{"OtherHomeSameRuntimeFolder", true,
                              [](ProgramRun& second) {
                                  second.SetVariable("HOME", second.Folder().Home().string());
                                  second.SetVariable("XDG_CONFIG_HOME",
                                                     second.Folder().ConfigHome().string());
                              }}),
    CaseName());

// Starts both runs held on a pipe until both are ready, then lets them go
// together: each is a shell that says it is ready, waits for the end of the
// pipe and then becomes the program.
void StartAtOnce(ProgramRun& first, ProgramRun& second)
{
    int hold[2];
    int ready[2];
    ASSERT_EQ(pipe2(hold, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    // The shells inherit these two ends and close them before the program.
    fcntl(hold[0], F_SETFD, 0);
    fcntl(ready[1], F_SETFD, 0);
    const std::string in = std::to_string(hold[0]);
    const std::string out = std::to_string(ready[1]);
    const std::vector<std::string> held{"/bin/bash", "-c",
                                        "printf . >&" + out + "; read -r -u " + in +
                                            " _; exec \"$@\" " + in + "<&- " + out + ">&-",
                                        "bash"};
    for (ProgramRun* run : {&first, &second}) {
        run->StartThrough(held);
        run->Start();
    }
    close(hold[0]);
    close(ready[1]);
    // Both said they are ready, or both are gone (end of file).
    char said[2];
    size_t count = 0;
    while (count < sizeof said) {
        const ssize_t got = read(ready[0], said + count, sizeof said - count);
        if (got <= 0)
            break;
        count += size_t(got);
    }
    close(ready[0]);
    close(hold[1]);
    EXPECT_EQ(count, sizeof said) << "a held start did not get ready";
}

bool StartedTheLibrary(const ProgramRun& run)
{
    const std::vector<std::string> calls = JournalCalls(run.JournalLines());
    return std::find(calls.begin(), calls.end(), "tvlo_sdk_init") != calls.end();
}

// The first of the two runs seen to start the board library; -1 when neither
// does within the time limit.
int FirstToStartTheLibrary(const ProgramRun (&runs)[2])
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (int which : {0, 1}) {
            if (StartedTheLibrary(runs[which]))
                return which;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

TEST(OneCopyTest, OfTwoCopiesStartedAtOnceOneRuns)
{
    for (int pair = 1; pair <= 20; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        ProgramRun runs[2];
        ShareHome(runs[1], runs[0]);
        StartAtOnce(runs[0], runs[1]);
        const int winner = FirstToStartTheLibrary(runs);
        ASSERT_NE(winner, -1) << "neither copy started the board library";

        // The other one's only window is its box; an exit signal ends it.
        ProgramRun& other = runs[1 - winner];
        ASSERT_FALSE(other.WaitForWindow(MAIN_WINDOW).empty()) << "no box from the other copy";
        kill(other.Pid(), SIGTERM);
        EXPECT_EQ(other.WaitForExit(), ALREADY_RUNNING_STATUS) << other.Output();
        EXPECT_EQ(other.JournalLines(), std::vector<std::string>{})
            << "both copies called the library";
        EXPECT_EQ(GtkWarnings(other.Output()), std::vector<std::string>{});
    }
}

// A clean-up tool or a person removes the running copy's lock file.
TEST(OneCopyTest, LockFileRemovedWhileRunningDoesNotUpsetTheExit)
{
    ProgramRun run;
    const std::string window = StartPreviewing(run);
    ASSERT_FALSE(window.empty()) << "the previews did not start";
    for (const fs::path& file : LockFiles(run, true))
        ASSERT_TRUE(fs::remove(file)) << "no lock file " << file;
    EXPECT_EQ(run.ExitThroughFileExit(window), 0) << run.Output();
    EXPECT_TRUE(EndsWith(run.Log("tvloCC_debug.log"), Entry("Exiting...")));
}

// The command through which a run sees these folders read-only: bind mounts
// of its own, in a mount namespace of its own, which takes root; empty where
// that cannot be had (as root, chmod does not keep anything out).
std::vector<std::string> ReadOnlyFolders(const std::vector<fs::path>& folders)
{
    if (geteuid() != 0 || std::system("unshare --mount true 2>/dev/null") != 0)
        return {};
    // The shell's arguments are the folders, "--", the program's command line.
    std::vector<std::string> command{
        "/usr/bin/unshare",
        "--mount",
        "--",
        "/bin/sh",
        "-c",
        "while [ \"$1\" != -- ]; do"
        " mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 1; shift;"
        " done; shift; exec \"$@\"",
        "sh"};
    for (const fs::path& folder : folders)
        command.push_back(folder.string());
    command.push_back("--");
    return command;
}

struct StaleLock {
    const char* name;
    bool runtimeFolder; // else there are lock files in the home folder alone
    bool readOnly;      // the folders of the lock files, for the next start
};

class StaleLockFixture : public testing::Test {
protected:
    ProgramRun earlier;
    ProgramRun next;
};
using StaleLockTest = TableTest<StaleLockFixture, StaleLock>;

TEST_P(StaleLockTest, KilledCopyDoesNotBlockTheNextStart)
{
    const StaleLock& row = GetParam();
    if (!row.runtimeFolder) {
        earlier.UnsetVariable("XDG_RUNTIME_DIR");
        next.UnsetVariable("XDG_RUNTIME_DIR");
    }
    ShareHome(next, earlier);
    const std::vector<fs::path> locks = LockFiles(earlier, row.runtimeFolder);
    if (row.readOnly) {
        std::vector<fs::path> folders;
        for (const fs::path& file : locks)
            folders.push_back(file.parent_path());
        const std::vector<std::string> readOnly = ReadOnlyFolders(folders);
        if (readOnly.empty())
            GTEST_SKIP() << "read-only folders take root and unshare --mount";
        next.StartThrough(readOnly);
    }

    earlier.Start();
    ASSERT_FALSE(earlier.WaitForWindow(MAIN_WINDOW).empty());
    kill(earlier.Pid(), SIGKILL);
    ASSERT_EQ(earlier.WaitForExit(), 128 + SIGKILL);
    const auto left = Snapshots(locks);
    for (const auto& [file, snapshot] : left)
        ASSERT_NE(snapshot.first, 0u) << "the killed copy left no lock file " << file;

    next.Start();
    EXPECT_EQ(next.CloseThroughFileExit(), 0) << next.Output();
    EXPECT_EQ(GtkWarnings(next.Output()), std::vector<std::string>{});
    ExpectLeftAsTheyWere(left);
}

INSTANTIATE_TEST_SUITE_P(Rows, StaleLockTest,
                         testing::Values(StaleLock{"InRuntimeFolder", true, false},
                                         StaleLock{"InHome", false, false},
                                         StaleLock{"InReadOnlyHome", false, true},
                                         StaleLock{"InReadOnlyFolders", true, true}),
                         CaseName());

// Without an earlier lock file, a read-only folder has no lock file to lock:
// the log names each lock file and why it could not be made, not why the
// read-only retry found nothing.
TEST(OneCopyTest, ReadOnlyFoldersAreLoggedWithTheirReason)
{
    ProgramRun run;
    const std::vector<std::string> readOnly =
        ReadOnlyFolders({run.Folder().Home(), run.Folder().Runtime()});
    if (readOnly.empty())
        GTEST_SKIP() << "read-only folders take root and unshare --mount";
    // The logs go to a Documents folder outside the read-only home.
    const fs::path documents = run.Folder().Root() / "documents";
    fs::create_directory(documents);
    WriteFile(run.Folder().ConfigHome() / "user-dirs.dirs",
              "XDG_DOCUMENTS_DIR=\"" + documents.string() + "\"\n");
    run.StartThrough(readOnly);

    run.Start();
    EXPECT_EQ(run.CloseThroughFileExit(), 0) << run.Output();
    EXPECT_EQ(GtkWarnings(run.Output()), std::vector<std::string>{});
    const std::string log = MaskTimestamps(ReadFile(documents / "tvloCC_debug.log"));
    std::string entries;
    for (const fs::path& file : LockFiles(run, true)) {
        entries += Entry("A second copy of the program is not kept out: no lock on " +
                         file.string() + ": Read-only file system");
    }
    EXPECT_TRUE(StartsWith(log, entries + Entry("Initializing Talvero SDK..."))) << log;
}

struct LockPlace {
    const char* name;
    // Puts something at the lock file's place; target is a file outside.
    std::function<void(const fs::path& lock, const fs::path& target)> put;
    bool keepsOut; // else the program runs without the lock and logs it
};

using LockPlaceTest = TableTest<FirstCopyFixture, LockPlace>;

TEST_P(LockPlaceTest, KeepsASecondCopyOutOrSaysItCannot)
{
    const LockPlace& row = GetParam();
    const fs::path lock = first.HomeLockFile();
    const fs::path target = first.Folder().Root() / "target";
    row.put(lock, target);
    const fs::file_type placed = fs::symlink_status(lock).type();
    const std::pair<ino_t, std::string> targetBefore = Snapshot(target);

    first.Start();
    const std::string window = first.WaitForWindow(MAIN_WINDOW);
    ASSERT_FALSE(window.empty());
    if (row.keepsOut) {
        ExpectKeptOut(first);
    }
    else {
        const std::string entry = "A second copy of the program is not kept out: no lock on " +
                                  lock.string() + ": Too many levels of symbolic links";
        EXPECT_TRUE(StartsWith(first.Log("tvloCC_debug.log"),
                               Entry(entry) + Entry("Initializing Talvero SDK...")))
            << first.Log("tvloCC_debug.log");
    }
    EXPECT_EQ(first.ExitThroughFileExit(window), 0);
    EXPECT_EQ(fs::symlink_status(lock).type(), placed) << "what stood there was changed";
    EXPECT_EQ(Snapshot(target), targetBefore) << "the link's target was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LockPlaceTest,
    testing::Values(
        LockPlace{"Folder",
                  [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }, true},
        LockPlace{
            "Fifo",
            [](const fs::path& lock, const fs::path&) { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); },
            true},
        LockPlace{
            "LinkToNothing",
            [](const fs::path& lock, const fs::path& target) { fs::create_symlink(target, lock); },
            false},
        LockPlace{"LinkToAFile",
                  [](const fs::path& lock, const fs::path& target) {
                      WriteFile(target, "someone else's file");
                      fs::create_symlink(target, lock);
                  },
                  false}),
    CaseName());

// A runtime folder that is not the user's own and closed to others (a shared
// one named in the variable) could hold anyone's file at the lock file's
// place: it is passed over, and the home folder's lock still keeps a second
// copy out.
struct OpenRuntimeFolder {
    const char* name;
    std::function<void(const fs::path& folder)> open;
    const char* why;
};

using OpenRuntimeFolderTest = TableTest<FirstCopyFixture, OpenRuntimeFolder>;

TEST_P(OpenRuntimeFolderTest, IsPassedOver)
{
    const OpenRuntimeFolder& row = GetParam();
    const fs::path runtime = first.Folder().Runtime();
    row.open(runtime);
    if (IsSkipped() || HasFatalFailure())
        return;

    first.Start();
    const std::string window = first.WaitForWindow(MAIN_WINDOW);
    ASSERT_FALSE(window.empty());
    const std::string entry =
        "The runtime folder is not used for the lock: " + runtime.string() + ": " + row.why;
    EXPECT_TRUE(StartsWith(first.Log("tvloCC_debug.log"),
                           Entry(entry) + Entry("Initializing Talvero SDK...")))
        << first.Log("tvloCC_debug.log");
    EXPECT_FALSE(fs::exists(fs::symlink_status(first.RuntimeLockFile())))
        << "a lock file was made in the runtime folder";
    ExpectKeptOut(first);
    EXPECT_EQ(first.ExitThroughFileExit(window), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OpenRuntimeFolderTest,
    testing::Values(OpenRuntimeFolder{"OpenToAll",
                                      [](const fs::path& folder) {
                                          ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
                                      },
                                      "its mode is 1777, not 0700"},
                    OpenRuntimeFolder{"OwnedByAnotherUser",
                                      [](const fs::path& folder) {
                                          const passwd* nobody = getpwnam("nobody");
                                          if (geteuid() != 0 || nobody == nullptr)
                                              GTEST_SKIP() << "giving a folder to another "
                                                              "user takes root and a user nobody";
                                          ASSERT_EQ(
                                              chown(folder.c_str(), nobody->pw_uid, gid_t(-1)), 0);
                                      },
                                      "it is owned by another user"}),
    CaseName());

} // namespace
