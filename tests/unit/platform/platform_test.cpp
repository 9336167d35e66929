// The Windows stand-ins: the Windows directory, the Documents folder and the
// process exit code as a parent process sees it.
#include "platform.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

} // namespace

TEST(WindowsDirectory, FollowsWindirOrFallsBackToEtc)
{
    struct Case { const char* windir; const char* expected; };
    const Case cases[] = {
        {"/tmp/windows", "/tmp/windows"},
        {"", "/etc"},
        {nullptr, "/etc"},
    };
    for (const Case& c : cases) {
        ScopedEnv env("WINDIR", c.windir);
        EXPECT_EQ(PlatformWindowsDirectory().ToStdString(), c.expected)
            << "WINDIR=" << (c.windir ? c.windir : "(unset)");
    }
}

TEST(DocumentsDirectory, FollowsTheXdgUserDirsOfHome)
{
    char tmpl[] = "/tmp/tvlo-home-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string home = tmpl;
    const std::string config = home + "/config";
    ASSERT_EQ(system(("mkdir -p " + config + " " + home + "/MyDocs && printf 'XDG_DOCUMENTS_DIR=\"$HOME/MyDocs\"\\n' > " +
                      config + "/user-dirs.dirs").c_str()), 0);
    {
        ScopedEnv h("HOME", home.c_str());
        ScopedEnv x("XDG_CONFIG_HOME", config.c_str());
        EXPECT_EQ(PlatformDocumentsDirectory().ToStdString(), home + "/MyDocs");
    }
    system(("rm -rf " + home).c_str());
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
