// The program against hostile files in its folders: a configuration nested
// too deep to parse or that is a FIFO, logs that are a FIFO, a link to another
// file or read-only (the test command runs as root, who passes the system's
// permission check), and a Windows directory whose name is not UTF-8. Each
// row has its outcome; no file but the program's own writable logs changes,
// and nothing hangs. Then a firmware path that is no regular file, a
// file-size limit that the logs reach, and a library text of a megabyte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "log_entries.h"
#include "log_text.h"
#include "program_run.h"
#include "scenario_xml.h"
#include "sdk_error_text.h"
#include "table_test.h"

namespace fs = std::filesystem;

namespace {

constexpr int STARTUP_FAILURE_STATUS = 5101 % 256;
const std::set<std::string> LOGS = {"tvloCC_debug.log", "tvloCC_signals.log",
                                    "tvloCC_SDK_debug.log"};

struct HostileFile {
    const char* name;
    std::function<void(ProgramRun&)> prepare;
    const char* box;        // the start-up box it leads to; null: the program comes up
    const char* hostileLog; // a log that is no writable regular file; null: none
};

// What every file of the run's folder is, by its path in the folder: the
// program's output, the journal, the writable logs, the lock files (which the
// program makes and leaves; the home folder's is hidden) and the files the
// desktop keeps in hidden folders of home are left out.
std::map<std::string, std::string> Snapshot(const ProgramRun& run, const char* hostileLog)
{
    const fs::path root = run.Folder().Root();
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        const std::string name = relative.filename().string();
        if (name.front() == '.') {
            it.disable_recursion_pending();
            continue;
        }
        if (name == "program.out" || name == "journal.txt" || it->path() == run.RuntimeLockFile() ||
            (LOGS.count(name) > 0 && (hostileLog == nullptr || name != hostileLog)))
            continue;
        const fs::file_status status = fs::symlink_status(it->path());
        std::string& what = files[relative.string()];
        if (fs::is_symlink(status))
            what = "link to " + fs::read_symlink(it->path()).string();
        else if (fs::is_fifo(status))
            what = "FIFO";
        else if (fs::is_directory(status))
            what = "folder";
        else
            what = std::to_string(int(status.permissions())) + " " + ReadFile(it->path());
    }
    return files;
}

std::string Nested(int levels)
{
    std::string xml = "<TalveroConfig>";
    for (int level = 0; level < levels; ++level)
        xml += "<G>";
    return xml;
}

void MakeFifo(const fs::path& path)
{
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

fs::path DebugLog(const ProgramRun& run)
{
    return run.Folder().Home() / "tvloCC_debug.log";
}

std::vector<HostileFile> HostileFiles()
{
    const char* openBox = "Error: Open Config XML File";
    return {
        {"ConfigurationNestedTooDeep", [](ProgramRun& run) { run.SetConfig(Nested(100000)); },
         openBox, nullptr},
        {"ConfigurationIsAFifo",
         [](ProgramRun& run) { MakeFifo(run.Folder().Windows() / "talvero.conf"); }, openBox,
         nullptr},
        {"DebugLogIsAFifo", [](ProgramRun& run) { MakeFifo(DebugLog(run)); }, nullptr,
         "tvloCC_debug.log"},
        {"DebugLogLinksToAnotherFile",
         [](ProgramRun& run) {
             const fs::path other = run.Folder().Root() / "other.txt";
             WriteFile(other, "another file's");
             fs::create_symlink(other, DebugLog(run));
         },
         nullptr, "tvloCC_debug.log"},
        {"DebugLogIsReadOnly",
         [](ProgramRun& run) {
             WriteFile(DebugLog(run), "previous run");
             fs::permissions(DebugLog(run), fs::perms::owner_read | fs::perms::group_read |
                                                fs::perms::others_read);
         },
         nullptr, "tvloCC_debug.log"},
        {"WindowsDirectoryNameIsNotUtf8",
         [](ProgramRun& run) {
             const fs::path windows = run.Folder().Root() / "windows\xFF\xFE";
             fs::create_directory(windows);
             fs::rename(run.Folder().Windows() / "talvero.conf", windows / "talvero.conf");
             run.SetVariable("WINDIR", windows.string());
         },
         nullptr, nullptr},
    };
}

using HostileFileTest = TableTest<testing::Test, HostileFile>;

TEST_P(HostileFileTest, HasItsOutcomeAndChangesNoOtherFile)
{
    const HostileFile& row = GetParam();
    ProgramRun run;
    run.SetScenario(R"(<Scenario><Board videoInputs="2"/></Scenario>)");
    row.prepare(run);
    const std::map<std::string, std::string> before = Snapshot(run, row.hostileLog);
    run.Start();

    if (row.box != nullptr) {
        ASSERT_TRUE(run.AnswerMessageBox(row.box)) << "no message box \"" << row.box << "\"";
        EXPECT_EQ(run.WaitForExit(), STARTUP_FAILURE_STATUS);
    }
    else {
        EXPECT_EQ(run.CloseThroughFileExit(), 0);
    }
    EXPECT_EQ(Snapshot(run, row.hostileLog), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileFileTest, testing::ValuesIn(HostileFiles()), CaseName());

// Two boards: board 0 (KVA-150 in slot 3), with these children, loads the
// firmware the configuration names for it, board 1 (KVS-310) the sample's.
std::string TwoBoards(const std::string& firstChildren = "")
{
    return SimBoard(R"(slot="3" deviceId="0x0202" type="0x18A20002" videoInputs="2")",
                    firstChildren) +
           SimBoard(R"(slot="5" deviceId="0x0310" type="0x58511974" videoInputs="2")");
}

// Board 0 loads firstFirmware and is named firstName (as XML writes it;
// empty: its model name).
std::string TwoBoardConfig(const std::string& firstFirmware, const std::string& firstName = "")
{
    return R"(<TalveroConfig DefaultVideoStandard="PAL"><Boards>)"
           R"(<Board Value="514" File=")" +
           firstFirmware + R"(" Name=")" + firstName +
           R"(" D1="1"/>)"
           R"(<Board Value="784" File="@FIRMWARE_DIR@/kvs310_d1.rom" D1="1"/>)"
           R"(</Boards></TalveroConfig>)";
}

struct HostileFirmware {
    const char* name;
    std::function<std::string(const ProgramRun&)> make; // returns the path

    friend void PrintTo(const HostileFirmware& row, std::ostream* out) { *out << row.name; }
};

using HostileFirmwareTest = TableTest<testing::Test, HostileFirmware>;

// Handed to the library, a FIFO would block the start-up for good: anything
// but a regular file fails board 0's firmware load at once, and board 1
// comes up.
TEST_P(HostileFirmwareTest, FailsTheFirmwareLoadAndTheOtherBoardComesUp)
{
    ProgramRun run;
    run.SetScenario(ScenarioText(TwoBoards()));
    run.SetConfig(TwoBoardConfig(GetParam().make(run)));
    run.Start();

    ASSERT_TRUE(run.AnswerMessageBox("Error: Load Board Firmware", 5));
    EXPECT_EQ(run.CloseThroughFileExit(), 0);
    const std::string log = run.Log("tvloCC_debug.log");
    EXPECT_NE(log.find(FirmwareFailure(ErrorText(TVLO_ERR_FILE_OPEN))), std::string::npos) << log;
    EXPECT_NE(log.find(Entry("Disconnecting from board 0 - process may take a minute, please "
                             "wait... Success")),
              std::string::npos)
        << log;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HostileFirmwareTest,
    testing::Values(HostileFirmware{"Fifo",
                                    [](const ProgramRun& run) {
                                        const fs::path fifo = run.Folder().Windows() / "fw.fifo";
                                        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
                                        return fifo.string();
                                    }},
                    HostileFirmware{"Folder",
                                    [](const ProgramRun& run) {
                                        const fs::path folder = run.Folder().Windows() / "fw.rom";
                                        fs::create_directory(folder);
                                        return folder.string();
                                    }},
                    HostileFirmware{"DevZero", [](const ProgramRun&) { return "/dev/zero"; }}),
    CaseName());

// Under a file-size limit that the debug log soon reaches, the program does
// not die of SIGXFSZ: it comes up, shows its window and ends through File,
// Exit; the debug log stops at its last whole entry within the limit.
TEST(FileSizeLimitTest, ProgramComesUpAndEndsThroughFileExit)
{
    constexpr long LIMIT = 3000;
    ProgramRun run;
    run.SetScenario(ScenarioText(TwoBoards()));
    run.LimitFileSize(LIMIT);
    run.Start();

    const std::string window = run.WaitForWindow("tVLO Control Center");
    ASSERT_FALSE(window.empty());
    // The journal, which tells when the previews run, is cut by the limit
    // too: the deferred start is given a second instead.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(run.ExitThroughFileExit(window), 0);
    EXPECT_EQ(GtkWarnings(run.Output()), std::vector<std::string>{});
    const std::string log = ReadFile(run.Folder().Home() / "tvloCC_debug.log");
    EXPECT_LE(log.size(), size_t(LIMIT));
    EXPECT_GT(log.size(), size_t(LIMIT) - 300); // it was written up to the limit
    // Every entry whole: the last one is a step's entry with its outcome.
    const std::vector<std::string> entries = LogEntries(log);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(MaskTimestamps(log).rfind("\r\n[TS]: ", 0), 0u);
}

struct LongLibraryText {
    const char* name;
    std::string piece;               // repeated to a megabyte
    std::string configuredName = {}; // board 0's name as XML writes it; empty: its model name
    std::string loggedName = "KVA-150";

    friend void PrintTo(const LongLibraryText& row, std::ostream* out) { *out << row.name; }
};

using LongLibraryTextTest = TableTest<testing::Test, LongLibraryText>;

// A time stamp that a library text holds after a line break.
const std::string FAKE_TIMESTAMP = "[01/01/99 00:00:00]";
const std::string FAKE_ENTRY = FAKE_TIMESTAMP + ": Exiting...";

// A library text of a megabyte, or a configured name of many lines: the box
// shows their start and lies on the screen, its OK button within reach. The
// debug log keeps the texts whole, their control characters and line breaks
// written as blanks, so that no line of a log passes for an entry, even for
// a reader that splits lines the Unicode way, and no escape sequence reaches
// the terminal of whoever reads a log.
TEST_P(LongLibraryTextTest, BoxFitsTheScreenAndTheLogKeepsTheText)
{
    const LongLibraryText& row = GetParam();
    const size_t repeat = (1 << 20) / row.piece.size();
    ProgramRun run;
    run.SetScenario(ScenarioText(SimErrorText(8, row.piece, repeat) +
                                 TwoBoards(R"(<Fail call="tvlo_get_board_config" code="8"/>)")));
    run.SetConfig(TwoBoardConfig("@FIRMWARE_DIR@/kva150_d1.rom", row.configuredName));
    run.Start();

    const std::string box = run.WaitForWindow("Error: Board Connection", 10);
    ASSERT_FALSE(box.empty());
    std::istringstream screen(run.ScreenSize());
    int screenWidth = 0;
    int screenHeight = 0;
    screen >> screenWidth >> screenHeight;
    std::istringstream geometry(run.WindowGeometry(box));
    int x = 0, y = 0, width = 0, height = 0;
    geometry >> x >> y >> width >> height;
    EXPECT_GT(width, 0);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + width, screenWidth);
    EXPECT_LE(y + height, screenHeight);

    ASSERT_TRUE(run.AnswerMessageBox("Error: Board Connection"));
    EXPECT_EQ(run.CloseThroughFileExit(), 0);
    EXPECT_EQ(GtkWarnings(run.Output()), std::vector<std::string>{});
    const std::string whole = Repeated(row.piece, repeat);
    // The masked log masks the text's time stamps too.
    EXPECT_NE(
        run.Log("tvloCC_debug.log")
            .find(MaskTimestamps(ConnectionFailure(WithControlsAsBlanks(whole), row.loggedName))),
        std::string::npos);
    for (const std::string& name : LOGS) {
        const std::string log = ReadFile(run.Folder().Home() / name);
        for (const std::string& line : UnicodeLines(log))
            ASSERT_NE(line.rfind(FAKE_TIMESTAMP, 0), 0u) << name << ": " << line;
        EXPECT_EQ(log.find_first_of("\x1B\x9B"), std::string::npos) << name; // ESC, CSI
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LongLibraryTextTest,
    testing::Values(LongLibraryText{"Sentences", "The firmware is lost. "},
                    LongLibraryText{"OneWord", "x"}, LongLibraryText{"LineBreaks", "\n"},
                    LongLibraryText{"FakeEntries", "Lost.\r\n" + FAKE_ENTRY},
                    // GTK breaks a line after a run of blanks or tabs, never inside it;
                    // nor before a full stop or after an opening bracket, blanks or not.
                    LongLibraryText{"BlankPadded", "Lost." + std::string(995, ' ')},
                    LongLibraryText{"Tabs", std::string(1000, '\t') + "Lost."},
                    LongLibraryText{"FullStops", ". "}, LongLibraryText{"OpeningBrackets", "( x"},
                    LongLibraryText{"ConfiguredNameOf120Lines", "Lost. ", Repeated("Cam&#10;", 120),
                                    Repeated("Cam ", 120)},
                    // What ends a line the Unicode way.
                    LongLibraryText{"VerticalTab", "Lost.\v" + FAKE_ENTRY},
                    LongLibraryText{"FormFeed", "Lost.\f" + FAKE_ENTRY},
                    LongLibraryText{"NextLine", "Lost.\u0085" + FAKE_ENTRY},
                    LongLibraryText{"LineSeparator", "Lost.\u2028" + FAKE_ENTRY},
                    LongLibraryText{"ParagraphSeparator", "Lost.\u2029" + FAKE_ENTRY},
                    // Up a line and erase it: on a terminal the entry above would vanish.
                    LongLibraryText{"Escape", "Lost.\x1B[1A\x1B[2K"},
                    LongLibraryText{"ControlSequenceIntroducer", "Lost.\u009BA\u009BK"},
                    LongLibraryText{"ControlSequenceIntroducerByte", "Lost.\x9BK"},
                    LongLibraryText{"Delete", "Lost.\x7F"},
                    // Bytes that GTK would refuse as UTF-8: a surrogate, beyond U+10FFFF.
                    LongLibraryText{"SurrogateBytes", "Lost.\xED\xA0\x80"},
                    LongLibraryText{"BytesBeyondUnicode", "Lost.\xF4\x90\x80\x80"}),
    CaseName());

} // namespace
