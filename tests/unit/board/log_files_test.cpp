// The three logs: creation, the exact bytes of entries and continuations,
// and the silence of a log that cannot be written.
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"
#include "log_files.h"
#include "sdk_text.h"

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
    // UTF-8 and a serial number that is not valid UTF-8 come out as they went in.
    for (const std::string& bytes :
         {std::string("caf\xC3\xA9 \xE2\x84\x83"), std::string("SN\xFF\xFE\x80x")}) {
        const wxString text = TextFromBytes(bytes.c_str());
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(BytesFromText(text), bytes);
    }
    WriteLog(TextFromBytes("serial_num=SN\xFF\x01"), false, DEBUG_LOG_FILE_NAME);
    EXPECT_EQ(DebugLog(), "\r\n[TS]: serial_num=SN\xFF\x01");
    EXPECT_EQ(TextFromBytes(nullptr), "");
}
