// The Windows stand-ins: the Windows directory, the Documents folder (also in
// a home whose name is not ASCII) and the process exit code as a parent
// process sees it.
#include "platform.h"

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "child_process.h"
#include "scoped_environment.h"
#include "test_files.h"

TEST(WindowsDirectory, IsTheBytesOfWindirOrEtc)
{
    struct Case {
        const char* windir;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/windows", "/tmp/windows"},
        {"/tmp/win\xFF\xFE", "/tmp/win\xFF\xFE"}, // not UTF-8: the bytes as they are
        {"", "/etc"},
        {nullptr, "/etc"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment env("WINDIR", c.windir);
        EXPECT_EQ(PlatformWindowsDirectory(), c.expected)
            << "WINDIR=" << (c.windir ? c.windir : "(unset)");
    }
}

TEST(DocumentsDirectory, FollowsTheXdgUserDirsOfHome)
{
    const TempFolder folder("tvlo-home-");
    const std::string home = folder.Path().string();
    const std::string config = home + "/config";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(home + "/MyDocs");
    WriteFile(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/MyDocs\"\n");
    const ScopedEnvironment environment({{"HOME", home}, {"XDG_CONFIG_HOME", config}});
    EXPECT_EQ(PlatformDocumentsDirectory().ToStdString(), home + "/MyDocs");
}

// In a child, whose locale may change: the process starts in the C locale.
TEST(DocumentsDirectory, IsAHomeWhoseNameIsNotAsciiInTheUserCharacterSet)
{
    const TempFolder folder("tvlo-home-");
    const std::string home = (folder.Path() / "caf\u00E9").string();
    std::filesystem::create_directories(home);
    const ScopedEnvironment environment(
        {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}, {"LC_ALL", "C.UTF-8"}});
    const ChildOutcome child = RunInChild([](int report) {
        PlatformUseUserCharacterType();
        WriteReport(report, PlatformDocumentsDirectory().utf8_string());
        return 0;
    });
    EXPECT_TRUE(child.ExitedWith(0)) << child.Ending();
    EXPECT_EQ(child.report, home);
}

TEST(ExitProcess, ParentSeesTheCodeModulo256)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        PlatformExitProcess(5101);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5101 % 256);
    EXPECT_EQ(WEXITSTATUS(status), 237);
}
