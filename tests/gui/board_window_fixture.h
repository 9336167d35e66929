// board_window_fixture.h - the main window discovered on a simulated machine
// that a test describes, with the library's call journal at hand.
#ifndef TVLO_TESTS_BOARD_WINDOW_FIXTURE_H
#define TVLO_TESTS_BOARD_WINDOW_FIXTURE_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "journal_lines.h"
#include "mainframe_test_access.h"

// A <Board> element: a configured 16-input board (device 0x0202, which
// talvero.conf lists) with the given attributes (name="value" ...) over its own.
std::string ScenarioBoard(const std::string& attributes, const std::string& children = "");

// Writes talvero.conf and the firmware files into the Windows directory of
// this run's folder and makes these <Board> elements the machine of the next
// tvlo_sdk_init.
void PrepareSimulatedMachine(const std::string& boards);

class BoardWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the start-up discovery on a machine of these <Board> elements.
    Mainframe& Discover(const std::string& boards);
    // Shows the window, waits for the deferred start, then stops the preview
    // timer so that the test runs the passes itself.
    void StartPreviews();
    // Waits until every streaming input has a new frame, then runs one pass.
    void RunPass();

    TalveroBoard& Board() { return *MainframeTestAccess::m_boards(*m_frame).at(0); }

    // The journal lines written since the last MarkJournal(), and those of one
    // function among them.
    void MarkJournal();
    std::vector<std::string> JournalSinceMark() const;
    std::vector<std::string> CallsSinceMark(const std::string& function) const;
    std::string DebugLog() const;

    Mainframe* m_frame = nullptr;

private:
    size_t m_journalMark = 0;
};

#endif // TVLO_TESTS_BOARD_WINDOW_FIXTURE_H
