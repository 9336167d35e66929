// The world of the board-event and preview tests: the real main window,
// brought up by its own discovery against a simulated machine described by a
// scenario, with its logs, the library's call journal and helpers that act as
// the user would (pick a board, pick a view).
#ifndef TVLO_TESTS_EVENTS_FIXTURE_H
#define TVLO_TESTS_EVENTS_FIXTURE_H

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/colour.h>

#include "mainframe_test_access.h"
#include "scenario_xml.h"

class wxWindow;

class EventsTest : public testing::Test {
protected:
    using Access = MainframeTestAccess;

    void SetUp() override;
    // Runs the exit sequence (which closes the library) and destroys the
    // window, so that the next test starts the library afresh.
    void TearDown() override;

    // The machine the next discovery finds: the boards' XML (SimBoard).
    // Device ids 0x0201 to 0x0204 are in the configuration; any other id is
    // a board the configuration does not list, which fails its bring-up.
    void UseScenario(const std::string& boards);
    // The main window after its discovery, not shown yet.
    Mainframe& Discover();
    // The main window shown, once its deferred start has run.
    Mainframe& Start();
    // The user closes the window: exit sequence, then the window goes.
    void Close();

    // What the user does: pick the combo box item / the radio box item.
    void SelectBoard(int position);
    void SelectView(int item);

    Mainframe& Frame() { return *m_frame; }
    std::string SlotLabel(int slot);
    // Slot labels from..to-1 joined with blanks.
    std::string SlotLabels(int from, int to);
    bool OverlayShown(int slot);

    // The texts of a log's entries, in order; every entry must carry a
    // timestamp.
    static std::vector<std::string> SignalsLog();
    static std::vector<std::string> DebugLog();
    // The journal's calls without their results ("tvlo_stream_raw_video
    // handle=3 decimation=1 stream_param=0x1 on=1"), from line `from` on.
    static std::vector<std::string> JournalCalls(size_t from = 0);
    static size_t JournalSize();

    Mainframe* m_frame = nullptr;
};

// The text of a static text, and whether it shows the colour.
std::string TextOf(const wxWindow* window);
const wxColour GREEN(0, 255, 0);
const wxColour RED(255, 0, 0);
const wxColour BLACK(0, 0, 0);

// The calls that start with the prefix.
std::vector<std::string> Matching(const std::vector<std::string>& calls, const std::string& prefix);
size_t Count(const std::vector<std::string>& items, const std::string& item);

#endif // TVLO_TESTS_EVENTS_FIXTURE_H
