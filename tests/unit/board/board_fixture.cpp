#include "board_fixture.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <wx/app.h>
#include <wx/init.h>

#include "log_files.h"
#include "message_bus.h"
#include "tvlo_sdk.h"

namespace {

// wx is started once for the whole test program: the bus needs an
// application object to queue events, the Documents folder its traits.
class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};

::testing::Environment* const g_wxEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

const char* const ENV_NAMES[] = {"WINDIR", "HOME", "XDG_CONFIG_HOME", "TVLO_SIM_SCENARIO",
                                 "TVLO_SIM_JOURNAL"};

} // namespace

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ConfigWithEntry(const std::string& entryAttributes, const std::string& rootAttributes)
{
    return "<?xml version=\"1.0\"?>\n<Talvero " + rootAttributes + ">\n  <Boards>\n    <Board "
           + entryAttributes + "/>\n  </Boards>\n</Talvero>\n";
}

std::string BoardAttributes(const std::map<std::string, std::string>& overrides)
{
    std::map<std::string, std::string> attributes = {
        {"slot", "3"},           {"deviceId", "0x0202"},      {"type", "0x18A20002"},
        {"serial", "SN0001"},    {"revision", "2"},           {"vendorId", "0x1D5A"},
        {"subVendorId", "0x1D5A"}, {"subId", "0x0001"},       {"videoInputs", "2"},
        {"audioInputs", "2"},    {"audioOutPorts", "1"},      {"decoders", "0"},
        {"encoders", "2"},       {"spotMonitors", "1"},       {"sensors", "2"},
        {"relays", "1"},         {"standards", "0x00C3"},     {"firmware", "5.2.1.4180"},
        {"firmwareDate", "2026-03-07"}, {"bootloader", "1.4"}, {"sensorMapA", "0x5"},
    };
    for (const auto& [name, value] : overrides)
        attributes[name] = value;
    std::string xml;
    for (const auto& [name, value] : attributes)
        xml += " " + name + "=\"" + value + "\"";
    return xml;
}

std::string ErrorText(tvlo_err_t code)
{
    const char* text = tvlo_get_error_text(code);
    return text != nullptr ? text : "";
}

void BoardTest::SetUp()
{
    char pattern[] = "/tmp/tvlo-board-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    namespace fs = std::filesystem;
    fs::create_directories(WindowsDir());
    fs::create_directories(DocumentsDir());
    fs::create_directories(m_root + "/home/config");
    WriteFile(m_root + "/home/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");

    for (const char* name : ENV_NAMES) {
        const char* value = std::getenv(name);
        m_savedEnv.emplace_back(name, value != nullptr ? value : "\x01unset");
    }
    setenv("WINDIR", WindowsDir().c_str(), 1);
    setenv("HOME", (m_root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_root + "/home/config").c_str(), 1);
    setenv("TVLO_SIM_SCENARIO", (m_root + "/scenario.xml").c_str(), 1);
    setenv("TVLO_SIM_JOURNAL", (m_root + "/journal.log").c_str(), 1);

    ASSERT_TRUE(CreateLog(DEBUG_LOG_FILE_NAME));
    ASSERT_TRUE(CreateLog(SIGNALS_LOG_FILE_NAME));
    ASSERT_TRUE(CreateLog(SDK_DEBUG_LOG_FILE_NAME));
}

void BoardTest::TearDown()
{
    if (m_sdkStarted)
        tvlo_sdk_close();
    m_sdkStarted = false;
    for (const auto& [name, value] : m_savedEnv) {
        if (value == "\x01unset")
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    m_savedEnv.clear();
    if (!m_root.empty())
        std::filesystem::remove_all(m_root);
}

void BoardTest::WriteScenario(const std::string& boardsXml)
{
    WriteFile(m_root + "/scenario.xml", "<Scenario>\n" + boardsXml + "\n</Scenario>\n");
}

void BoardTest::StartSdk()
{
    if (!std::filesystem::exists(m_root + "/scenario.xml"))
        WriteScenario("<Board/>");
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
    std::filesystem::create_directories(m_root + "/fw");
    WriteFile(FirmwarePath(), "firmware image");
    WriteConfig(ConfigWithEntry("Value=\"514\" File=\"" + FirmwarePath() + "\" " + entryAttributes,
                                rootAttributes));
    WriteScenario("<Board" + BoardAttributes(attributes) + ">" + children + "</Board>");
    StartSdk();
}

std::string MaskTimestamps(const std::string& log)
{
    // "[12/13/26 15:07:09]:" -> "[TS]:"; anything else stays as it is.
    const std::string shape = "[dd/dd/dd dd:dd:dd]:";
    std::string masked;
    size_t i = 0;
    while (i < log.size()) {
        bool match = i + shape.size() <= log.size();
        for (size_t k = 0; match && k < shape.size(); ++k)
            match = shape[k] == 'd' ? std::isdigit(static_cast<unsigned char>(log[i + k])) != 0
                                    : log[i + k] == shape[k];
        if (match) {
            masked += "[TS]:";
            i += shape.size();
        } else {
            masked += log[i++];
        }
    }
    return masked;
}

std::string BoardTest::DebugLog() const
{
    return MaskTimestamps(ReadFile(DebugLogPath()));
}

std::vector<std::string> BoardTest::JournalCalls() const
{
    std::vector<std::string> calls;
    std::istringstream lines(ReadFile(m_root + "/journal.log"));
    std::string line;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(0, line.find(' '));
        // Error texts are looked up for the log; they are not board steps.
        if (name != "tvlo_sdk_init" && name != "tvlo_get_error_text")
            calls.push_back(name);
    }
    return calls;
}

std::vector<std::string> BoardTest::JournalLines(const std::string& function) const
{
    std::vector<std::string> found;
    std::istringstream lines(ReadFile(m_root + "/journal.log"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, function.size() + 1, function + " ") == 0)
            found.push_back(line);
    }
    return found;
}

BusRecorder::BusRecorder()
{
    Bind(EVT_BUS_MESSAGE, &BusRecorder::OnMessage, this, BUS_TOPIC_BASE,
         BUS_TOPIC_BASE + BUS_TOPIC_COUNT - 1);
}

BusRecorder::~BusRecorder()
{
    MessageBus::Get().Unsubscribe(this);
}

void BusRecorder::SubscribeTo(int topic)
{
    MessageBus::Get().Subscribe(this, topic);
}

const std::vector<BusRecorder::Message>& BusRecorder::Collect()
{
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
    messages.push_back({event.GetId(), event.GetString().utf8_string(), event.GetInt(),
                        event.GetExtraLong()});
}
