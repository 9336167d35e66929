// The program against hostile files in its folders: a configuration nested
// too deep to parse or that is a FIFO, logs that are a FIFO, a link to another
// file or read-only (the test command runs as root, who passes the system's
// permission check), and a Windows directory whose name is not UTF-8. Each
// row has its outcome; no file but the program's own writable logs changes,
// and nothing hangs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "program_run.h"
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
// program's output, the journal, the writable logs and the files the desktop
// keeps in hidden folders of home are left out.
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
        if (name == "program.out" || name == "journal.txt" ||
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

} // namespace
