// The board tests' world: a temporary folder that holds the Windows directory
// (with talvero.conf), the user's Documents folder (with the three logs), the
// simulated machine's scenario and its call journal, with the environment
// pointed into it for the test. StartSdk starts the simulated library;
// TearDown closes it.
#ifndef TVLO_BOARD_FIXTURE_H
#define TVLO_BOARD_FIXTURE_H

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "log_text.h"
#include "scenario_xml.h"
#include "scoped_environment.h"
#include "sdk_error_text.h"
#include "sim_folder.h"
#include "test_files.h"
#include "tvlo_sdk.h"

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the machine the library is started with, these <Board>
    // elements (SimBoard); call before StartSdk.
    void WriteScenario(const std::string& boards);
    // Starts the library on the scenario written (or a one-board default).
    void StartSdk();
    void WriteConfig(const std::string& xml);

    // One board of the given scenario attributes (over those of a 2-input
    // board with 2 sensors) and children, its firmware file and its entry in
    // talvero.conf; then starts the library.
    void StartOneBoard(const std::map<std::string, std::string>& attributes = {},
                       const std::string& children = "",
                       const std::string& entryAttributes = "D1=\"1\"",
                       const std::string& rootAttributes = "DefaultVideoStandard=\"PAL\"");
    std::string FirmwarePath() const { return Root() + "/fw/kva150.bin"; }

    std::string Root() const { return m_folder->Root().string(); }
    std::string WindowsDir() const { return m_folder->Windows().string(); }
    std::string DocumentsDir() const { return (m_folder->Home() / "Documents").string(); }
    std::string JournalPath() const { return m_folder->Journal().string(); }
    std::string ConfigPath() const { return WindowsDir() + "/talvero.conf"; }
    std::string DebugLogPath() const { return DocumentsDir() + "/tvloCC_debug.log"; }

    // The debug log with every timestamp replaced by "TS".
    std::string DebugLog() const;
    // The names of the library calls made since the library started, in order.
    std::vector<std::string> JournalCalls() const;
    // The journal lines of one function.
    std::vector<std::string> JournalLines(const std::string& function) const;

private:
    std::optional<SimFolder> m_folder;
    std::optional<ScopedEnvironment> m_environment; // points into m_folder
    bool m_sdkStarted = false;
};

// Collects the bus messages queued for it; Collect() delivers the pending ones.
class BusRecorder : public wxEvtHandler {
public:
    struct Message {
        int topic;
        std::string text;
        long value;
        long extra;

        bool operator==(const Message& other) const
        {
            return topic == other.topic && text == other.text && value == other.value &&
                   extra == other.extra;
        }
        friend void PrintTo(const Message& m, std::ostream* out)
        {
            *out << "{" << m.topic << ", \"" << m.text << "\", " << m.value << ", " << m.extra
                 << "}";
        }
    };

    BusRecorder();
    ~BusRecorder() override;
    void SubscribeTo(int topic);
    const std::vector<Message>& Collect();
    std::vector<std::string> ProgressLines(); // "0:text" / "1:text"

    std::vector<Message> messages;
    // The number of messages received when each batch ended.
    std::vector<size_t> batchEnds;

private:
    void OnMessage(wxCommandEvent& event);
};

// The scenario attributes of the fixture's board: a 2-input KVA-150 (device
// 514, which ConfigWithEntry's "Value=\"514\"" lists) with 2 sensors, 1 relay
// and a sensor map.
extern const SimAttributes TWO_INPUT_BOARD;
// A well-formed configuration with one entry under one group.
std::string ConfigWithEntry(const std::string& entryAttributes,
                            const std::string& rootAttributes = "DefaultVideoStandard=\"PAL\"");

#endif // TVLO_BOARD_FIXTURE_H
