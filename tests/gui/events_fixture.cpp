#include "events_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "gui_test.h"
#include "log_files.h"

namespace fs = std::filesystem;

namespace {

// One folder for the whole run: HOME (the Documents folder, where the logs
// go), the Windows directory with the configuration and a firmware file, the
// scenario and the journal. The library opens the journal at each start, in
// append mode, so emptying it between tests is enough.
const fs::path& RunFolder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tvlo-gui-events-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        const fs::path path = pattern;
        fs::create_directories(path / ".config");
        fs::create_directories(path / "windows");
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path / ".config").c_str(), 1);
        setenv("WINDIR", (path / "windows").c_str(), 1);
        setenv("TVLO_SIM_JOURNAL", (path / "journal.txt").c_str(), 1);
        setenv("TVLO_SIM_SCENARIO", (path / "scenario.xml").c_str(), 1);
        return path;
    }();
    return folder;
}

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

std::string Configuration(const fs::path& firmware)
{
    std::string boards;
    for (int deviceId : {0x0201, 0x0202, 0x0203, 0x0204}) {
        boards += "    <Board Value=\"" + std::to_string(deviceId) + "\" File=\"" +
                  firmware.string() + "\" D1=\"1\" Name=\"\"/>\n";
    }
    return "<?xml version=\"1.0\"?>\n<TalveroConfig DefaultVideoStandard=\"PAL\" DebugFlag=\"0\">\n"
           "  <Boards>\n" + boards + "  </Boards>\n</TalveroConfig>\n";
}

std::vector<std::string> LogEntries(const wxString& name)
{
    static const std::regex stamp(R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]: )");
    const std::string text = ReadFile(RunFolder() / name.utf8_string());
    std::vector<std::string> entries;
    size_t at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) {
        const size_t start = at + 2;
        at = text.find("\r\n", start);
        const std::string entry = text.substr(start, at == std::string::npos ? at : at - start);
        std::smatch found;
        if (!std::regex_search(entry, found, stamp, std::regex_constants::match_continuous)) {
            ADD_FAILURE() << "log entry without a timestamp: " << entry;
            continue;
        }
        entries.push_back(found.suffix());
    }
    return entries;
}

} // namespace

std::string SimBoard(const std::string& attributes, const std::string& children)
{
    return "<Board " + attributes + ">" + children + "</Board>\n";
}

void EventsTest::SetUp()
{
    const fs::path firmware = RunFolder() / "windows" / "board.rom";
    WriteFile(firmware, "firmware");
    WriteFile(RunFolder() / "windows" / "talvero.conf", Configuration(firmware));
    WriteFile(RunFolder() / "journal.txt", "");
    gui_test::ClearMessageBoxes();
}

void EventsTest::TearDown()
{
    if (m_frame == nullptr)
        return;
    if (!Access::m_exiting(*m_frame))
        m_frame->ExitSequence();
    Access::Destroy(m_frame);
    m_frame = nullptr;
}

void EventsTest::UseScenario(const std::string& boards)
{
    WriteFile(RunFolder() / "scenario.xml", "<Scenario>\n" + boards + "</Scenario>\n");
}

Mainframe& EventsTest::Discover()
{
    m_frame = Access::CreateWithDiscovery();
    return *m_frame;
}

Mainframe& EventsTest::Start()
{
    Discover();
    m_frame->Show();
    EXPECT_TRUE(gui_test::PumpUntil([this] { return Access::m_previewsRunning(*m_frame); }))
        << "the deferred start did not run";
    return *m_frame;
}

void EventsTest::Close()
{
    m_frame->Close();
    gui_test::PumpEvents();
    m_frame = nullptr;
}

void EventsTest::SelectBoard(int position)
{
    wxComboBox* combo = Access::m_boardCombo(*m_frame);
    combo->SetSelection(position);
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetEventObject(combo);
    event.SetInt(position);
    combo->ProcessWindowEvent(event);
}

void EventsTest::SelectView(int item)
{
    wxRadioBox* radio = Access::m_viewInputsRadio(*m_frame);
    radio->SetSelection(item);
    wxCommandEvent event(wxEVT_RADIOBOX, radio->GetId());
    event.SetEventObject(radio);
    event.SetInt(item);
    radio->ProcessWindowEvent(event);
}

std::string EventsTest::SlotLabel(int slot)
{
    return TextOf(Access::m_videoPanels(*m_frame).at(slot).channelLabel);
}

std::string EventsTest::SlotLabels(int from, int to)
{
    std::string labels;
    for (int slot = from; slot < to; ++slot)
        labels += (slot == from ? "" : " ") + SlotLabel(slot);
    return labels;
}

bool EventsTest::OverlayShown(int slot)
{
    return Access::m_videoPanels(*m_frame).at(slot).overlay->IsShown();
}

std::vector<std::string> EventsTest::SignalsLog()
{
    return LogEntries(SIGNALS_LOG_FILE_NAME);
}

std::vector<std::string> EventsTest::DebugLog()
{
    return LogEntries(DEBUG_LOG_FILE_NAME);
}

std::vector<std::string> EventsTest::JournalCalls(size_t from)
{
    std::vector<std::string> calls;
    std::istringstream text(ReadFile(RunFolder() / "journal.txt"));
    size_t index = 0;
    for (std::string line; std::getline(text, line); ++index) {
        if (index >= from)
            calls.push_back(line.substr(0, line.find(" ->")));
    }
    return calls;
}

size_t EventsTest::JournalSize()
{
    return JournalCalls().size();
}

std::string TextOf(const wxWindow* window)
{
    return window->GetLabel().utf8_string();
}

std::vector<std::string> Matching(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    }
    return found;
}

size_t Count(const std::vector<std::string>& items, const std::string& item)
{
    return static_cast<size_t>(std::count(items.begin(), items.end(), item));
}
