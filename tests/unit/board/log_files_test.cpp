// The three logs: creation, the exact bytes of entries and continuations,
// and the silence of a log that cannot be written.
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"
#include "child_process.h"
#include "log_files.h"
#include "platform.h"
#include "sdk_text.h"
#include "table_test.h"

using LogFilesTest = BoardTest;

TEST_F(LogFilesTest, CreateLogMakesEmptyFilesInTheDocumentsFolder)
{
    WriteFile(DebugLogPath(), "previous run");
    ASSERT_TRUE(CreateLog(DEBUG_LOG_FILE_NAME));
    EXPECT_EQ(ReadFile(DebugLogPath()), "");
    for (const char* name : {"tvloCC_debug.log", "tvloCC_signals.log", "tvloCC_SDK_debug.log"})
        EXPECT_TRUE(std::filesystem::is_regular_file(DocumentsDir() + "/" + name)) << name;
}

TEST_F(LogFilesTest, CreateLogGivesEveryoneReadAndWriteLessTheUmask)
{
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        std::filesystem::remove(DebugLogPath());
        const mode_t old = umask(mask);
        ASSERT_TRUE(CreateLog(DEBUG_LOG_FILE_NAME));
        umask(old);
        struct stat status;
        ASSERT_EQ(stat(DebugLogPath().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
}

TEST_F(LogFilesTest, EntriesAndContinuationsHaveTheirExactBytes)
{
    WriteLog("Board 0: Getting PCI attributes...", false, DEBUG_LOG_FILE_NAME);
    WriteLog("Success", true, DEBUG_LOG_FILE_NAME);
    WriteLog("line\nwith a bare line feed\n", false, DEBUG_LOG_FILE_NAME);
    WriteLog("", false, DEBUG_LOG_FILE_NAME);

    EXPECT_EQ(DebugLog(), "\r\n[TS]: Board 0: Getting PCI attributes... Success"
                          "\r\n[TS]: line\nwith a bare line feed\n"
                          "\r\n[TS]: ");
}

TEST_F(LogFilesTest, ABatchWritesItsEntriesWhenItEndsInTheirOrder)
{
    const std::string signalsLog = DocumentsDir() + "/tvloCC_signals.log";
    ASSERT_TRUE(CreateLog(DEBUG_LOG_FILE_NAME));
    ASSERT_TRUE(CreateLog(SIGNALS_LOG_FILE_NAME));
    {
        const LogWriteBatch batch;
        WriteLog("first", false, DEBUG_LOG_FILE_NAME);
        WriteLog("signal", false, SIGNALS_LOG_FILE_NAME);
        {
            const LogWriteBatch inner; // joins the outer batch
            WriteLog("second", false, DEBUG_LOG_FILE_NAME);
        }
        WriteLog("Success", true, DEBUG_LOG_FILE_NAME);
        EXPECT_EQ(ReadFile(DebugLogPath()), "");
        EXPECT_EQ(ReadFile(signalsLog), "");
    }
    EXPECT_EQ(DebugLog(), "\r\n[TS]: first\r\n[TS]: second Success");
    EXPECT_EQ(MaskTimestamps(ReadFile(signalsLog)), "\r\n[TS]: signal");
}

// For a path that ends the process from inside a batch: what waits goes out
// at once, once, and the batch goes on gathering.
TEST_F(LogFilesTest, WaitingEntriesOfAnOpenBatchGoOutAtOnceAndOnlyOnce)
{
    ASSERT_TRUE(CreateLog(DEBUG_LOG_FILE_NAME));
    WriteWaitingLogEntries(); // no batch open
    {
        const LogWriteBatch batch;
        WriteLog("first", false, DEBUG_LOG_FILE_NAME);
        WriteLog("Success", true, DEBUG_LOG_FILE_NAME);
        WriteWaitingLogEntries();
        EXPECT_EQ(DebugLog(), "\r\n[TS]: first Success");
        WriteLog("again", true, DEBUG_LOG_FILE_NAME);
        WriteLog("second", false, DEBUG_LOG_FILE_NAME);
        EXPECT_EQ(DebugLog(), "\r\n[TS]: first Success");
    }
    EXPECT_EQ(DebugLog(), "\r\n[TS]: first Success again\r\n[TS]: second");
}

TEST_F(LogFilesTest, TimestampIsMonthDayYearAnd24HourTime)
{
    const std::time_t before = std::time(nullptr);
    WriteLog("x", false, DEBUG_LOG_FILE_NAME);
    std::tm local{};
    localtime_r(&before, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "\r\n[%m/%d/%y %H:", &local);
    EXPECT_EQ(ReadFile(DebugLogPath()).substr(0, std::strlen(expected)), expected);
}

TEST_F(LogFilesTest, ContinuationBeforeAnyEntryStartsTheFileWithABlank)
{
    WriteLog("orphan", true, SIGNALS_LOG_FILE_NAME);
    EXPECT_EQ(ReadFile(DocumentsDir() + "/tvloCC_signals.log"), " orphan");
    WriteLog("next", false, SIGNALS_LOG_FILE_NAME);
    EXPECT_EQ(MaskTimestamps(ReadFile(DocumentsDir() + "/tvloCC_signals.log")),
              " orphan\r\n[TS]: next");
}

TEST_F(LogFilesTest, ADeletedLogIsNotCreatedAgain)
{
    std::filesystem::remove(DebugLogPath());
    WriteLog("lost", false, DEBUG_LOG_FILE_NAME);
    EXPECT_FALSE(std::filesystem::exists(DebugLogPath()));
}

// What stands in place of the log is neither truncated nor written, nor is
// any file behind it, whoever runs the program (root passes the system's
// permission check); opening a FIFO that nobody reads must not wait.
TEST_F(LogFilesTest, AnythingButAWritableRegularFileOfItsOwnGetsNothing)
{
    namespace fs = std::filesystem;
    const std::string other = DocumentsDir() + "/other.txt";
    // Reading a FIFO would wait for a writer.
    const auto content = [](const std::string& path) {
        return fs::is_regular_file(fs::symlink_status(path)) ? ReadFile(path) : std::string();
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& log)> make;
    };
    const Case cases[] = {
        {"folder", [](const std::string& log) { fs::create_directory(log); }},
        {"link to another file", [&](const std::string& log) { fs::create_symlink(other, log); }},
        {"link to no file",
         [&](const std::string& log) { fs::create_symlink(DocumentsDir() + "/none", log); }},
        {"second name of another file",
         [&](const std::string& log) { fs::create_hard_link(other, log); }},
        {"FIFO", [](const std::string& log) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }},
        {"read-only file",
         [](const std::string& log) {
             WriteFile(log, "previous run");
             chmod(log.c_str(), 0444);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(DebugLogPath());
        WriteFile(other, "another file");
        c.make(DebugLogPath());
        const fs::file_status before = fs::symlink_status(DebugLogPath());
        const std::string contentBefore = content(DebugLogPath());

        EXPECT_FALSE(CreateLog(DEBUG_LOG_FILE_NAME));
        WriteLog("lost", false, DEBUG_LOG_FILE_NAME);
        WriteLog("lost", true, DEBUG_LOG_FILE_NAME);

        EXPECT_EQ(fs::symlink_status(DebugLogPath()).type(), before.type());
        EXPECT_EQ(content(DebugLogPath()), contentBefore);
        EXPECT_EQ(ReadFile(other), "another file");
        EXPECT_FALSE(fs::exists(DocumentsDir() + "/none"));
    }
}

TEST_F(LogFilesTest, LibraryBytesPassThroughUnchanged)
{
    // UTF-8 and a serial number that is not valid UTF-8 come out as they went
    // in: a surrogate, a code point beyond U+10FFFF, an overlong form and a
    // private use character that the converter writes back as a byte too.
    // The text holds Unicode characters only, as GTK takes them.
    for (const std::string& bytes :
         {std::string("caf\xC3\xA9 \xE2\x84\x83 \xF4\x8F\xBF\xBF"), std::string("SN\xFF\xFE\x80x"),
          std::string("\xED\xA0\x80 \xF4\x90\x80\x80 \xC0\x9B \xF4\x80\x82\x80")}) {
        const wxString text = TextFromBytes(bytes.c_str());
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(BytesFromText(text), bytes);
        for (const wxUniChar c : text) {
            EXPECT_TRUE(c.GetValue() < 0xD800 ||
                        (c.GetValue() > 0xDFFF && c.GetValue() <= 0x10FFFF))
                << std::hex << c.GetValue();
        }
    }
    WriteLog(TextFromBytes("serial_num=SN\xFF\x01"), false, DEBUG_LOG_FILE_NAME);
    EXPECT_EQ(DebugLog(), "\r\n[TS]: serial_num=SN\xFF\x01");
    EXPECT_EQ(TextFromBytes(nullptr), "");
}

namespace {

// Each entry is 23 bytes of line end and timestamp, then its text.
constexpr off_t ENTRY_HEAD = 23;

void Entry(const std::string& text)
{
    WriteLog(text, false, DEBUG_LOG_FILE_NAME);
}

void Continuation(const std::string& text)
{
    WriteLog(text, true, DEBUG_LOG_FILE_NAME);
}

void LiftFileSizeLimit()
{
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unlimited);
}

// Where the log runs out of room: under a file-size limit, or on a full disk
// (a small tmpfs over the Documents folder, in a mount namespace of the
// child's own).
enum class Room { FileSizeLimit, SmallDisk };

struct LogOutOfRoom {
    const char* name;
    Room room;
    off_t bytes; // the limit, or the size of the disk
    std::function<void(const std::string& documents)> writes;
    std::string expected; // the log, timestamps masked

    friend void PrintTo(const LogOutOfRoom& row, std::ostream* out) { *out << row.name; }
};

// Exit code of a child that could not make the small disk.
constexpr int NO_SMALL_DISK = 77;

const std::string TEN = "0123456789";
const std::string HUNDRED = std::string(90, '.') + TEN;

std::vector<LogOutOfRoom> LogsOutOfRoom()
{
    std::vector<std::string> fitting(66, HUNDRED);
    fitting.push_back("after");
    return {
        {"EntryCrossingTheLimitIsUndone", Room::FileSizeLimit, 2 * (ENTRY_HEAD + 10) + 10,
         [](const std::string&) {
             Entry(TEN);
             Entry(TEN);
             Entry(TEN);
             Entry(TEN);
         },
         MaskedLog({TEN, TEN})},
        {"ContinuationsOfAnUndoneEntryAreDropped", Room::FileSizeLimit, ENTRY_HEAD + 10 + 5,
         [](const std::string&) {
             Entry(TEN);
             Entry("undone");
             Continuation("lost");
             LiftFileSizeLimit();
             Continuation("lost too");
             Entry("later");
             Continuation("kept");
         },
         MaskedLog({TEN, "later kept"})},
        {"ContinuationCrossingTheLimitIsUndone", Room::FileSizeLimit, ENTRY_HEAD + 10 + 3,
         [](const std::string&) {
             Entry(TEN);
             Continuation(TEN);
             LiftFileSizeLimit();
             Continuation("lost");
             Entry("later");
         },
         MaskedLog({TEN, "later"})},
        {"BatchKeepsTheEntriesThatFit", Room::FileSizeLimit, 2 * (ENTRY_HEAD + 10) + 10,
         [](const std::string&) {
             {
                 const LogWriteBatch batch;
                 Entry(TEN);
                 Entry(TEN);
                 Entry("undone");
                 Continuation("lost");
                 Entry("tried");
             }
             LiftFileSizeLimit();
             Continuation("lost");
             Entry("later");
         },
         MaskedLog({TEN, TEN, "later"})},
        // A 4 KiB file takes one page of the disk's three; once it goes, the
        // log has room again.
        {"FullDiskKeepsTheEntriesThatFit", Room::SmallDisk, 12 * 1024,
         [](const std::string& documents) {
             WriteFile(documents + "/filler", std::string(4096, 'x'));
             for (int i = 0; i < 80; ++i)
                 Entry(HUNDRED);
             Continuation("lost");
             std::filesystem::remove(documents + "/filler");
             Entry("after");
         },
         MaskedLog(fitting)},
    };
}

// Gives the child its small disk; false when it cannot (not root, or no
// mount namespaces here).
bool MountSmallDisk(const std::string& documents, off_t bytes)
{
    const std::string options = "size=" + std::to_string(bytes);
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tvlo-logs", documents.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

using LogOutOfRoomTest = TableTest<LogFilesTest, LogOutOfRoom>;

// The program lives on when a log write crosses the file-size limit (it
// would die of SIGXFSZ at its default) or finds the disk full; the log then
// ends with its last whole entry, and later entries are tried again.
TEST_P(LogOutOfRoomTest, LogHoldsTheWholeEntriesThatFit)
{
    const LogOutOfRoom& row = GetParam();
    const ChildOutcome child = RunInChild([&](int report) {
        std::signal(SIGXFSZ, SIG_DFL);
        PlatformIgnoreFileSizeSignal(); // as the program's start does
        if (row.room == Room::SmallDisk) {
            if (!MountSmallDisk(DocumentsDir(), row.bytes))
                return NO_SMALL_DISK;
        }
        else {
            const rlimit limit{rlim_t(row.bytes), RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        CreateLog(DEBUG_LOG_FILE_NAME);
        row.writes(DocumentsDir());
        WriteReport(report, ReadFile(DebugLogPath()));
        return 0;
    });
    if (child.ExitedWith(NO_SMALL_DISK))
        GTEST_SKIP() << "no tmpfs could be mounted (needs root and mount namespaces)";
    ASSERT_TRUE(child.ExitedWith(0)) << child.Ending();
    EXPECT_EQ(MaskTimestamps(child.report), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, LogOutOfRoomTest, testing::ValuesIn(LogsOutOfRoom()), CaseName());

} // namespace
