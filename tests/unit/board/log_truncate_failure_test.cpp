// A log write the file does not take whole is undone with ftruncate; here
// that undo fails once. This target is linked with --wrap=ftruncate64 (the
// name ftruncate has with 64-bit file offsets), so the logs' calls come
// through __wrap_ftruncate64 below.
#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include "board_fixture.h"
#include "child_process.h"
#include "log_files.h"
#include "platform.h"

extern "C" int __real_ftruncate64(int fd, off_t length);

namespace {

// While set, the next ftruncate fails and the file-size limit is raised to
// this many bytes, as when a disk that was full gets room again meanwhile.
rlim_t s_failOnceThenLimit = 0;

} // namespace

extern "C" int __wrap_ftruncate64(int fd, off_t length)
{
    if (s_failOnceThenLimit == 0)
        return __real_ftruncate64(fd, length);
    const rlimit limit{s_failOnceThenLimit, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    s_failOnceThenLimit = 0;
    errno = EIO;
    return -1;
}

namespace {

// Each entry is 23 bytes of line end and timestamp, then its text.
constexpr rlim_t ENTRY_HEAD = 23;
constexpr rlim_t ENTRY = ENTRY_HEAD + 5; // an entry of five letters

using LogTruncateFailureTest = BoardTest;

// A batch of four entries meets the limit inside its second; that undo
// fails and leaves the cut-off bytes behind. Then the third entry fits and
// the fourth crosses the new limit, so it is undone too: the cut must come
// right after the third, not where the file would end had the first undo
// worked.
TEST_F(LogTruncateFailureTest, AnUndoAfterAFailedOneKeepsTheEntriesWrittenSince)
{
    const rlim_t cutOff = 10; // bytes of the second entry left behind
    const ChildOutcome child = RunInChild([&](int report) {
        PlatformIgnoreFileSizeSignal();
        CreateLog(DEBUG_LOG_FILE_NAME);
        const rlimit limit{ENTRY + cutOff, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        s_failOnceThenLimit = 3 * ENTRY + cutOff - 1;
        {
            const LogWriteBatch batch;
            for (const char* text : {"first", "cut..", "third", "undo."})
                WriteLog(text, false, DEBUG_LOG_FILE_NAME);
        }
        WriteReport(report, ReadFile(DebugLogPath()));
        return 0;
    });
    ASSERT_TRUE(child.ExitedWith(0)) << child.Ending();
    ASSERT_EQ(child.report.size(), 2 * ENTRY + cutOff) << child.report;
    EXPECT_EQ(child.report.substr(0, ENTRY).substr(ENTRY_HEAD), "first");
    EXPECT_EQ(child.report.substr(ENTRY + cutOff, 3), "\r\n[");
    EXPECT_EQ(child.report.substr(child.report.size() - 5), "third");
}

} // namespace
