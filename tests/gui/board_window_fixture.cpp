// board_window_fixture.cpp - the run's simulated machine; discovery and
// preview passes.
#include "board_window_fixture.h"

#include <wx/utils.h>

#include "gui_test.h"
#include "journal_lines.h"
#include "scenario_xml.h"
#include "sim_folder.h"
#include "talvero_board.h"

using Access = MainframeTestAccess;

namespace {

// The board that ScenarioBoard's attributes go over.
const SimAttributes SIXTEEN_INPUT_BOARD = {
    {"deviceId", "0x0202"}, {"slot", "3"},   {"type", "0x18A20002"},         {"videoInputs", "16"},
    {"sensors", "8"},       {"relays", "4"}, {"videoPresent", "0xFFFFFFFF"},
};

} // namespace

// SimBoard lays the given attributes and children over SIXTEEN_INPUT_BOARD, so a test names only
// what differs from that board.
std::string ScenarioBoard(const std::string& attributes, const std::string& children)
{
    return SimBoard(attributes, children, SIXTEEN_INPUT_BOARD);
}

void PrepareSimulatedMachine(const std::string& boards)
{
    // The library opens the journal at its first call, so the folder and the
    // environment are set before the first discovery.
    RunFolder().InstallSampleConfiguration();
    // The scenario is written before the variable points at it, so the next discovery reads the
    // new boards.
    RunFolder().WriteScenario(boards);
    RunFolder().SetScenarioVariable(ScenarioVariable::Named);
}

void BoardWindowTest::SetUp()
{
    gui_test::ClearMessageBoxes();
}

void BoardWindowTest::TearDown()
{
    // A test that never called Discover has no frame. The exit sequence runs before the window is
    // destroyed.
    if (m_frame != nullptr) {
        m_frame->ExitSequence();
        Access::Destroy(m_frame);
    }
    // The scenario variable is unset again so it does not carry over into the next test.
    RunFolder().SetScenarioVariable(ScenarioVariable::Unset);
}

Mainframe& BoardWindowTest::Discover(const std::string& boards)
{
    PrepareSimulatedMachine(boards);
    m_frame = Access::CreateWithDiscovery();
    return *m_frame;
}

// Show triggers the deferred start. A timeout fails the test but returns only from this helper.
// Stopping the timer afterwards leaves each pass to RunPass.
void BoardWindowTest::StartPreviews()
{
    m_frame->Show(true);
    ASSERT_TRUE(gui_test::PumpUntil([this] { return Access::m_previewsRunning(*m_frame); }));
    Access::m_previewTimer(*m_frame).Stop();
}

// The 50 ms sleep gives the inputs time for a new frame before the timer handler is called
// directly with a tick from the preview timer. The timer is stopped again after the pass.
void BoardWindowTest::RunPass()
{
    wxMilliSleep(50); // longer than a frame at 25 frames a second
    wxTimerEvent tick(Access::m_previewTimer(*m_frame));
    m_frame->OnPreviewTimer(tick);
    Access::m_previewTimer(*m_frame).Stop();
}

void BoardWindowTest::MarkJournal()
{
    // Stores the journal's current line count, which JournalSinceMark skips.
    m_journalMark = ReadLines(RunFolder().Journal()).size();
}

std::vector<std::string> BoardWindowTest::JournalSinceMark() const
{
    const std::vector<std::string> lines = ReadLines(RunFolder().Journal());
    // std::min keeps begin() plus the mark inside the vector if the journal became shorter than
    // the mark; the result is then empty.
    return std::vector<std::string>(lines.begin() + std::min(m_journalMark, lines.size()),
                                    lines.end());
}

std::vector<std::string> BoardWindowTest::CallsSinceMark(const std::string& function) const
{
    std::vector<std::string> calls;
    for (const std::string& line : JournalSinceMark())
        if (IsCallOf(line, function))
            calls.push_back(line);
    return calls;
}

// The debug log file in the run folder's home directory, read whole.
std::string BoardWindowTest::DebugLog() const
{
    return ReadFile(RunFolder().Home() / "tvloCC_debug.log");
}
