/*
 * Builds the board tests' world and the helpers that read it back. wx is started once for the
 * whole test program. Each test then gets a fresh SimFolder with the environment pointed into it,
 * plus a Documents folder holding the three logs. StartOneBoard writes the firmware file,
 * talvero.conf and the scenario, then starts the library, which TearDown closes only if it
 * started. BusRecorder takes every bus topic in its range and stores messages only when Collect
 * runs the pending events.
 */
#include "board_fixture.h"

#include <filesystem>

#include <wx/app.h>
#include <wx/init.h>

#include "journal_lines.h"
#include "log_files.h"
#include "message_bus.h"
#include "tvlo_sdk.h"

namespace {

// wx is started once for the whole test program: the bus needs an
// application object to queue events, the Documents folder its traits.
class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};

::testing::Environment* const g_wxEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace

// entryAttributes and rootAttributes go into the tags verbatim, so callers supply their own
// quotes; an empty rootAttributes leaves "<Talvero >", which is still well-formed.
std::string ConfigWithEntry(const std::string& entryAttributes, const std::string& rootAttributes)
{
    return "<?xml version=\"1.0\"?>\n<Talvero " + rootAttributes + ">\n  <Boards>\n    <Board " +
           entryAttributes + "/>\n  </Boards>\n</Talvero>\n";
}

// deviceId 0x0202 is 514 in decimal, the Value that StartOneBoard and ConfigWithEntry callers
// list.
const SimAttributes TWO_INPUT_BOARD = {
    {"slot", "3"},
    {"deviceId", "0x0202"},
    {"type", "0x18A20002"},
    {"serial", "SN0001"},
    {"revision", "2"},
    {"vendorId", "0x1D5A"},
    {"subVendorId", "0x1D5A"},
    {"subId", "0x0001"},
    {"videoInputs", "2"},
    {"audioInputs", "2"},
    {"audioOutPorts", "1"},
    {"decoders", "0"},
    {"encoders", "2"},
    {"spotMonitors", "1"},
    {"sensors", "2"},
    {"relays", "1"},
    {"standards", "0x00C3"},
    {"firmware", "5.2.1.4180"},
    {"firmwareDate", "2026-03-07"},
    {"bootloader", "1.4"},
    {"sensorMapA", "0x5"},
};

// A fresh folder for each test.
void BoardTest::SetUp()
{
    // The folder is made before the environment because the environment's variables point into it.
    m_folder.emplace("tvlo-board-");
    m_environment.emplace(m_folder->Variables(ScenarioVariable::Named));
    std::filesystem::create_directories(DocumentsDir());
    // This points the Documents folder at $HOME/Documents, the folder created just above, so the
    // logs land where DebugLogPath looks.
    WriteFile(m_folder->ConfigHome() / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");

    // A failed ASSERT here stops the test before its body runs.
    ASSERT_TRUE(CreateLog(DEBUG_LOG_FILE_NAME));
    ASSERT_TRUE(CreateLog(SIGNALS_LOG_FILE_NAME));
    ASSERT_TRUE(CreateLog(SDK_DEBUG_LOG_FILE_NAME));
}

void BoardTest::TearDown()
{
    // m_sdkStarted is set only after tvlo_sdk_init returned TVLO_ERR_NONE, so a failed start is
    // never closed.
    if (m_sdkStarted)
        tvlo_sdk_close();
    m_sdkStarted = false;
    // The environment is dropped before the folder it points into.
    m_environment.reset();
    m_folder.reset();
}

void BoardTest::WriteScenario(const std::string& boards)
{
    m_folder->WriteScenario(boards);
}

void BoardTest::StartSdk()
{
    // Without a scenario the library starts on one default board.
    if (!std::filesystem::exists(m_folder->Scenario()))
        WriteScenario(SimBoard(""));
    ASSERT_EQ(tvlo_sdk_init(), TVLO_ERR_NONE);
    m_sdkStarted = true;
}

void BoardTest::WriteConfig(const std::string& xml)
{
    WriteFile(ConfigPath(), xml);
}

void BoardTest::StartOneBoard(const std::map<std::string, std::string>& attributes,
                              const std::string& children, const std::string& entryAttributes,
                              const std::string& rootAttributes)
{
    std::filesystem::create_directories(Root() + "/fw");
    WriteFile(FirmwarePath(), "firmware image");
    // The caller's entryAttributes follow Value and File, defaulting to D1="1".
    WriteConfig(ConfigWithEntry("Value=\"514\" File=\"" + FirmwarePath() + "\" " + entryAttributes,
                                rootAttributes));
    // The given attributes first: inserting keeps them over the defaults.
    SimAttributes board = attributes;
    // If attributes holds {"sensors","0"}, std::map::insert skips the default "2", so the board
    // gets 0 sensors.
    board.insert(TWO_INPUT_BOARD.begin(), TWO_INPUT_BOARD.end());
    WriteScenario(SimBoard("", children, board));
    StartSdk();
}

std::string BoardTest::DebugLog() const
{
    return MaskTimestamps(ReadFile(DebugLogPath()));
}

std::vector<std::string> BoardTest::JournalCalls() const
{
    std::vector<std::string> calls;
    for (const std::string& line : ReadLines(JournalPath())) {
        // tvlo_sdk_init is left out so the list starts with the calls made after startup.
        const std::string name = FunctionOf(line);
        // Error texts are looked up for the log; they are not board steps.
        if (name != "tvlo_sdk_init" && name != "tvlo_get_error_text")
            calls.push_back(name);
    }
    return calls;
}

std::vector<std::string> BoardTest::JournalLines(const std::string& function) const
{
    std::vector<std::string> found;
    for (const std::string& line : ReadLines(JournalPath())) {
        if (IsCallOf(line, function))
            found.push_back(line);
    }
    return found;
}

BusRecorder::BusRecorder()
{
    // The range is inclusive, so its last id is BUS_TOPIC_BASE + BUS_TOPIC_COUNT - 1; the event id
    // carries the topic.
    Bind(EVT_BUS_MESSAGE, &BusRecorder::OnMessage, this, BUS_TOPIC_BASE,
         BUS_TOPIC_BASE + BUS_TOPIC_COUNT - 1);
    // Three messages followed by a batch end record 3, which tells tests where each batch stops.
    Bind(EVT_BUS_BATCH_END, [this](wxCommandEvent&) { batchEnds.push_back(messages.size()); });
}

BusRecorder::~BusRecorder()
{
    // Removes this recorder from the bus before it is destroyed.
    MessageBus::Get().Unsubscribe(this);
}

void BusRecorder::SubscribeTo(int topic)
{
    MessageBus::Get().Subscribe(this, topic);
}

const std::vector<BusRecorder::Message>& BusRecorder::Collect()
{
    // Queued events reach OnMessage only here; without this call, messages stays empty.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    return messages;
}

std::vector<std::string> BusRecorder::ProgressLines()
{
    std::vector<std::string> lines;
    for (const Message& message : Collect()) {
        if (message.topic == TOPIC_PROGRESS)
            lines.push_back(std::to_string(message.value) + ":" + message.text);
    }
    return lines;
}

void BusRecorder::OnMessage(wxCommandEvent& event)
{
    // The event id becomes topic, the string becomes text, GetInt becomes value and GetExtraLong
    // becomes extra.
    messages.push_back(
        {event.GetId(), event.GetString().utf8_string(), event.GetInt(), event.GetExtraLong()});
}
