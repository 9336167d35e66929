// board_window_fixture.cpp - one folder per run for HOME, the Windows
// directory, the scenario and the journal; discovery and preview passes.
#include "board_window_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <wx/utils.h>

#include "gui_test.h"
#include "talvero_board.h"

namespace fs = std::filesystem;
using Access = MainframeTestAccess;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

// The library opens the journal at its first call, so the folder and the
// environment are set before the first discovery.
const fs::path& RunFolder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tvlo-gui-preview-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        const fs::path path = pattern;
        fs::create_directories(path / ".config");
        fs::create_directories(path / "windows");
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path / ".config").c_str(), 1);
        setenv("WINDIR", (path / "windows").c_str(), 1);
        setenv("TVLO_SIM_JOURNAL", (path / "journal.txt").c_str(), 1);
        return path;
    }();
    return folder;
}

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

std::string ScenarioBoard(const std::string& attributes, const std::string& children)
{
    std::map<std::string, std::string> values = {
        {"deviceId", "0x0202"}, {"slot", "3"},   {"type", "0x18A20002"},
        {"videoInputs", "16"},  {"sensors", "8"}, {"relays", "4"},
        {"videoPresent", "0xFFFFFFFF"},
    };
    const std::regex attribute(R"re((\w+)="([^"]*)")re");
    for (std::sregex_iterator it(attributes.begin(), attributes.end(), attribute), end; it != end;
         ++it)
        values[(*it)[1]] = (*it)[2];
    std::string board = "<Board";
    for (const auto& [name, value] : values)
        board += " " + name + "=\"" + value + "\"";
    return board + ">" + children + "</Board>";
}

void PrepareSimulatedMachine(const std::string& boards)
{
    const fs::path windows = RunFolder() / "windows";
    for (const auto& entry : fs::directory_iterator(fs::path(TVLO_RESOURCES_DIR) / "firmware"))
        fs::copy_file(entry.path(), windows / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    std::string config = ReadFile(fs::path(TVLO_RESOURCES_DIR) / "talvero.conf");
    for (size_t at; (at = config.find("@FIRMWARE_DIR@")) != std::string::npos;)
        config.replace(at, 14, windows.string());
    WriteFile(windows / "talvero.conf", config);
    WriteFile(RunFolder() / "scenario.xml", "<Scenario>" + boards + "</Scenario>");
    setenv("TVLO_SIM_SCENARIO", (RunFolder() / "scenario.xml").c_str(), 1);
}

void BoardWindowTest::SetUp()
{
    gui_test::ClearMessageBoxes();
}

void BoardWindowTest::TearDown()
{
    if (m_frame != nullptr) {
        m_frame->ExitSequence();
        Access::Destroy(m_frame);
    }
    unsetenv("TVLO_SIM_SCENARIO");
}

Mainframe& BoardWindowTest::Discover(const std::string& boards)
{
    PrepareSimulatedMachine(boards);
    m_frame = Access::CreateWithDiscovery();
    return *m_frame;
}

void BoardWindowTest::StartPreviews()
{
    m_frame->Show(true);
    ASSERT_TRUE(gui_test::PumpUntil([this] { return Access::m_previewsRunning(*m_frame); }));
    Access::m_previewTimer(*m_frame).Stop();
}

void BoardWindowTest::RunPass()
{
    wxMilliSleep(50);  // longer than a frame at 25 frames a second
    wxTimerEvent tick(Access::m_previewTimer(*m_frame));
    m_frame->OnPreviewTimer(tick);
    Access::m_previewTimer(*m_frame).Stop();
}

void BoardWindowTest::MarkJournal()
{
    m_journalMark = Lines(ReadFile(RunFolder() / "journal.txt")).size();
}

std::vector<std::string> BoardWindowTest::JournalSinceMark() const
{
    const std::vector<std::string> lines = Lines(ReadFile(RunFolder() / "journal.txt"));
    return std::vector<std::string>(lines.begin() + std::min(m_journalMark, lines.size()),
                                    lines.end());
}

std::vector<std::string> BoardWindowTest::CallsSinceMark(const std::string& function) const
{
    std::vector<std::string> calls;
    for (const std::string& line : JournalSinceMark())
        if (line.rfind(function + " ", 0) == 0)
            calls.push_back(line);
    return calls;
}

std::string BoardWindowTest::DebugLog() const
{
    return ReadFile(RunFolder() / "tvloCC_debug.log");
}

std::string JournalValue(const std::string& line, const std::string& name)
{
    const std::string key = " " + name + "=";
    const size_t at = line.rfind(key);
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size();
    return line.substr(start, line.find(' ', start) - start);
}

std::string JournalResult(const std::string& line)
{
    const size_t at = line.find(" -> ");
    if (at == std::string::npos)
        return "";
    const size_t start = at + 4;
    return line.substr(start, line.find(' ', start) - start);
}
