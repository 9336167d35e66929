/*
 * Sets up the events tests' shared run folder and drives the real main window through it. SetUp
 * writes a firmware file, a configuration that lists device ids 0x0201 to 0x0204 against that
 * file, and an empty journal. UseScenario, then Discover or Start, bring the window up, and
 * SelectBoard and SelectView imitate a user's picks on it. The log and journal helpers read back
 * what the window and the library wrote. Close runs the exit and clears m_frame, so the TearDown
 * that follows finds nothing left to do.
 */
#include "events_fixture.h"

#include <algorithm>

#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "gui_test.h"
#include "journal_lines.h"
#include "log_files.h"
#include "log_text.h"
#include "sim_folder.h"

namespace {

// The configuration XML with one <Board> per device id. std::to_string writes the ids in decimal,
// so 0x0202 appears as Value="514".
std::string Configuration(const std::filesystem::path& firmware)
{
    std::string boards;
    for (int deviceId : {0x0201, 0x0202, 0x0203, 0x0204}) {
        boards += "    <Board Value=\"" + std::to_string(deviceId) + "\" File=\"" +
                  firmware.string() + "\" D1=\"1\" Name=\"\"/>\n";
    }
    return "<?xml version=\"1.0\"?>\n<TalveroConfig DefaultVideoStandard=\"PAL\" DebugFlag=\"0\">\n"
           "  <Boards>\n" +
           boards + "  </Boards>\n</TalveroConfig>\n";
}

std::vector<std::string> LogEntriesOf(const wxString& name)
{
    return LogEntries(ReadFile(RunFolder().Home() / name.utf8_string()));
}

// What a user's pick does: the control shows the item, then tells its
// handlers with the command event of its kind.
template <class Control>
void ChooseItem(Control* control, wxEventType type, int item)
{
    // The command event is built and sent by hand because setting the selection from code does not
    // raise it. Its id, event object and int are what a handler reads back. ProcessWindowEvent
    // runs the handlers before this returns.
    control->SetSelection(item);
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(item);
    control->ProcessWindowEvent(event);
}

} // namespace

// One folder for the whole run. The library opens the journal at each start,
// in append mode, so emptying it between tests is enough.
void EventsTest::SetUp()
{
    RunFolder().SetScenarioVariable(ScenarioVariable::Named);
    const std::filesystem::path firmware = RunFolder().Windows() / "board.rom";
    WriteFile(firmware, "firmware");
    RunFolder().WriteConfiguration(Configuration(firmware));
    WriteFile(RunFolder().Journal(), "");
    gui_test::ClearMessageBoxes();
}

void EventsTest::TearDown()
{
    // A null m_frame means Close has already run. An exit sequence that is already under way is
    // not started a second time.
    if (m_frame == nullptr)
        return;
    if (!Access::m_exiting(*m_frame))
        m_frame->ExitSequence();
    Access::Destroy(m_frame);
    m_frame = nullptr;
}

void EventsTest::UseScenario(const std::string& boards)
{
    RunFolder().WriteScenario(boards);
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
    // EXPECT rather than ASSERT, so the frame is still returned and the test goes on after a
    // timeout.
    EXPECT_TRUE(gui_test::PumpUntil([this] { return Access::m_previewsRunning(*m_frame); }))
        << "the deferred start did not run";
    return *m_frame;
}

void EventsTest::Close()
{
    // Close only queues the close handling, and pumping lets it run. m_frame is then cleared so
    // that TearDown neither exits nor destroys the window again.
    m_frame->Close();
    gui_test::PumpEvents();
    m_frame = nullptr;
}

void EventsTest::SelectBoard(int position)
{
    ChooseItem(Access::m_boardCombo(*m_frame), wxEVT_COMBOBOX, position);
}

void EventsTest::SelectView(int item)
{
    ChooseItem(Access::m_viewInputsRadio(*m_frame), wxEVT_RADIOBOX, item);
}

std::string EventsTest::SlotLabel(int slot)
{
    return TextOf(Access::m_videoPanels(*m_frame).at(slot).channelLabel);
}

// Slots from..to-1 are joined with single blanks. For example, labels "1", "2" and "-1" give "1 2
// -1". from >= to gives an empty string.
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
    return LogEntriesOf(SIGNALS_LOG_FILE_NAME);
}

std::vector<std::string> EventsTest::DebugLog()
{
    return LogEntriesOf(DEBUG_LOG_FILE_NAME);
}

// CallOf reduces each line to its call text. Passing an earlier JournalSize() as from keeps only
// the calls made since.
std::vector<std::string> EventsTest::JournalCalls(size_t from)
{
    const std::vector<std::string> lines = ReadLines(RunFolder().Journal());
    std::vector<std::string> calls;
    for (size_t index = from; index < lines.size(); ++index)
        calls.push_back(CallOf(lines[index]));
    return calls;
}

// The number of journal lines so far, which a test keeps and later passes to JournalCalls as from.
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
        // compare with prefix.size() is a starts-with test. A call shorter than the prefix fails,
        // and an empty prefix matches every call.
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    }
    return found;
}

// Counts only entries equal to item in full, not those that merely start with it.
size_t Count(const std::vector<std::string>& items, const std::string& item)
{
    return static_cast<size_t>(std::count(items.begin(), items.end(), item));
}
