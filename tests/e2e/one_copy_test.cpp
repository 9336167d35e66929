// One copy of the program at a time for each user: a second copy started
// while the first previews says so and ends, leaving the first copy, its logs
// and the boards alone; a lock file left behind by a copy that was killed, or
// one whose process id now belongs to another process, does not block the
// next start.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "log_entries.h"
#include "program_run.h"
#include "table_test.h"

namespace fs = std::filesystem;

namespace {

constexpr int ALREADY_RUNNING_STATUS = 3;
const char* const MAIN_WINDOW = "tVLO Control Center";

// Points the run's home and Documents folder at another run's, as a second
// start by the same user does.
void ShareHome(ProgramRun& run, const ProgramRun& with)
{
    run.SetVariable("HOME", with.Folder().Home().string());
    run.SetVariable("XDG_CONFIG_HOME", with.Folder().ConfigHome().string());
}

// The three logs as they stand, byte for byte.
std::map<std::string, std::string> Logs(const ProgramRun& run)
{
    std::map<std::string, std::string> logs;
    for (const char* name : {"tvloCC_debug.log", "tvloCC_signals.log", "tvloCC_SDK_debug.log"})
        logs[name] = ReadFile(run.Folder().Home() / name);
    return logs;
}

TEST(OneCopyTest, SecondCopyLeavesTheRunningOneAlone)
{
    ProgramRun first;
    first.Start();
    const std::string window = first.WaitForWindow(MAIN_WINDOW);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(first.WaitForJournal("tvlo_stream_raw_video")) << "the previews did not start";
    const std::map<std::string, std::string> before = Logs(first);

    ProgramRun second;
    ShareHome(second, first);
    second.Start();
    EXPECT_TRUE(second.AnswerMessageBox(MAIN_WINDOW)) << "no box from the second copy";
    EXPECT_EQ(second.WaitForExit(), ALREADY_RUNNING_STATUS) << second.Output();
    EXPECT_EQ(GtkWarnings(second.Output()), std::vector<std::string>{});
    EXPECT_EQ(second.JournalLines(), std::vector<std::string>{}) << "the second copy called the library";
    EXPECT_TRUE(fs::exists(first.LockFile())) << "the second copy removed the first one's lock";

    EXPECT_EQ(first.ExitThroughFileExit(window), 0);
    const std::map<std::string, std::string> after = Logs(first);
    for (const auto& [name, text] : before) {
        EXPECT_TRUE(after.at(name).compare(0, text.size(), text) == 0)
            << name << " did not grow on from its " << text.size() << " bytes";
    }
    EXPECT_TRUE(EndsWith(first.Log("tvloCC_debug.log"), Entry("Exiting...")));
    EXPECT_FALSE(fs::exists(first.LockFile())) << "the lock outlived the program";
}

struct StaleLock {
    const char* name;
    // Leaves a lock file in the earlier run's home that no running copy holds.
    std::function<void(ProgramRun& earlier)> leave;
};

class StaleLockFixture : public testing::Test {
protected:
    ProgramRun earlier;
    ProgramRun next;
};
using StaleLockTest = TableTest<StaleLockFixture, StaleLock>;

TEST_P(StaleLockTest, DoesNotBlockTheNextStart)
{
    GetParam().leave(earlier);
    ASSERT_TRUE(fs::exists(earlier.LockFile())) << "the fixture left no lock file";

    ShareHome(next, earlier);
    next.Start();
    EXPECT_EQ(next.CloseThroughFileExit(), 0);
    EXPECT_FALSE(fs::exists(earlier.LockFile())) << "the lock outlived the program";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StaleLockTest,
    testing::Values(
        StaleLock{"EarlierCopyKilled",
                  [](ProgramRun& earlier) {
                      earlier.Start();
                      ASSERT_FALSE(earlier.WaitForWindow(MAIN_WINDOW).empty());
                      kill(earlier.Pid(), SIGKILL);
                      EXPECT_EQ(earlier.WaitForExit(), 128 + SIGKILL);
                  }},
        // The killed copy's process id, given since (after a reboot, say) to
        // another process of the same user: this test.
        StaleLock{"ProcessIdNowOfAnotherProcess",
                  [](ProgramRun& earlier) {
                      WriteFile(earlier.LockFile(), std::to_string(getpid()));
                      fs::permissions(earlier.LockFile(),
                                      fs::perms::owner_read | fs::perms::owner_write);
                  }}),
    CaseName());

} // namespace
