// Machines built from scenario files, broken files, and scripted failures.
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"
#include "sdk_test_support.h"
#include "xml_file.h"

namespace sdktest {
namespace {

using ScenarioTest = SdkTest;

TEST_F(ScenarioTest, BoardsTakeTheirAttributesFromTheFile)
{
    // InitWithScenario returns init's result. A negative videoInputs is kept as given. A
    // 16-character serial fills the field with no terminator. The firmware build 4294967295 is the
    // largest 32-bit unsigned value. The date has no zero padding. The bootloader is given as
    // "0x2.10". A bare <Board/> takes default attributes.
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<?xml version="1.0"?>
<Scenario>
  <!-- a comment is fine -->
  <Board slot="9" deviceId="0x0310" type="0x58511974" serial="ABCDEFGHIJKLMNOP" revision="4"
         videoInputs="-2" audioInputs="3" audioOutPorts="2" sensors="5" relays="6" decoders="1"
         encoders="7" spotMonitors="8" standards="0xFF00" firmware="1.2.3.4294967295"
         firmwareDate="2025-3-7" bootloader="0x2.10" vendorId="0x1234" subVendorId="17" subId="0x10"
         sensorMapA="0x5" sensorMapB="0x10" sensorStates="0x3" reportedStandard="0x400"/>
  <Board/>
</Scenario>)"));
    // Two <Board> elements give two boards.
    ASSERT_EQ(2, tvlo_get_board_count());

    tvlo_pci_attrib_t pci{};
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_pci_attrib(0, &pci));
    EXPECT_EQ(9u, pci.slot_num);
    EXPECT_EQ(0x0310, pci.device_id);
    EXPECT_EQ(0x58511974u, pci.board_type);
    EXPECT_EQ(0x1234, pci.vendor_id);
    EXPECT_EQ(17, pci.sub_vendor);
    EXPECT_EQ(0x10, pci.sub_id);
    // memcmp over 16 bytes, because the full serial leaves no room for a NUL and a string compare
    // would read past it.
    EXPECT_EQ(0, std::memcmp("ABCDEFGHIJKLMNOP", pci.serial_num, 16)); // 16 characters, no NUL

    ASSERT_EQ(TVLO_ERR_NONE, Connect(0, TVLO_VSTD_1080P25));
    tvlo_board_config_t config{};
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_board_config(0, &config));
    EXPECT_EQ(
        (std::vector<int32_t>{-2, 3, 2, 5, 6, 1, 7, 8}),
        (std::vector<int32_t>{config.num_video_inputs, config.num_audio_inputs,
                              config.num_audio_out_ports, config.num_sensors, config.num_relays,
                              config.num_decoders, config.num_encoders, config.num_spot_monitors}));
    // config.video_std reports the file's reportedStandard, not the standard passed to Connect.
    EXPECT_EQ(TVLO_VSTD_720P60, config.video_std); // the board reports another standard than chosen

    tvlo_board_attrib_t attrib{};
    tvlo_firmware_ver_t fw{};
    uint32_t mapA = 0, mapB = 0, states = 0;
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_board_attributes(0, &attrib));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_firmware_version(0, &fw));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_sensors(0, &mapA, &mapB));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_sensor_states(0, &states));
    EXPECT_EQ(4u, attrib.board_revision);
    EXPECT_EQ(0xFFFFFFFFu, fw.fw_build);
    // firmware a.b.c.d splits into major, minor, revision and build. firmwareDate splits into
    // year, month and day. bootloader splits into boot major and minor.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 2025, 3, 7, 2, 10}),
              (std::vector<int>{fw.fw_major, fw.fw_minor, fw.fw_revision, fw.build_year,
                                fw.build_month, fw.build_day, fw.boot_major, fw.boot_minor}));
    EXPECT_EQ((std::vector<uint32_t>{5, 0x10, 3}), (std::vector<uint32_t>{mapA, mapB, states}));

    // A board without attributes is the default machine's first board.
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_pci_attrib(1, &pci));
    // The defaults tested are slot 3 and serial SN0001.
    EXPECT_EQ(3u, pci.slot_num);
    EXPECT_STREQ("SN0001", pci.serial_num);
}

TEST_F(ScenarioTest, BoardCountAndInitErrorOverrideTheMachine)
{
    // boardCount sets the reported count regardless of how many <Board> elements exist, even to a
    // negative value.
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario boardCount="-1"><Board/></Scenario>)"));
    EXPECT_EQ(-1, tvlo_get_board_count());
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario boardCount="3"><Board/></Scenario>)"));
    EXPECT_EQ(3, tvlo_get_board_count());
    tvlo_pci_attrib_t pci{};
    // Only one <Board> exists, so index 1 is invalid although the count claims 3.
    EXPECT_EQ(TVLO_ERR_INVALID_BOARD, tvlo_get_pci_attrib(1, &pci));
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario boardCount=""/>)"));
    EXPECT_EQ(0, tvlo_get_board_count());

    // initError makes init return that code and leaves the library uninitialized. A later close
    // still returns NONE.
    EXPECT_EQ(7u, InitWithScenario(R"(<Scenario initError="7"><Board/></Scenario>)"));
    EXPECT_EQ(TVLO_ERR_NOT_INITIALIZED, tvlo_get_pci_attrib(0, &pci));
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_sdk_close());
}

TEST_F(ScenarioTest, BrokenFilesFailInitWithOneClearLine)
{
    std::string nested = "<Scenario>";
    // Nests 100000 unclosed <Board> start tags so the parser's tag limit refuses the file.
    for (int level = 0; level < 100000; ++level)
        nested += "<Board>";
    // Valid, but one byte over the size limit.
    std::string large = "<Scenario/>";
    // Padding with spaces keeps the XML valid, so only the size, MAX_XML_FILE_BYTES + 1, causes
    // the refusal.
    large.resize(MAX_XML_FILE_BYTES + 1, ' ');
    struct Case {
        const char* what;
        const char* xml;      // nullptr: the file does not exist
        const char* mentions; // part of the message
    };
    const Case cases[] = {
        {"missing file", nullptr, "cannot be opened"},
        {"not XML", "plain text", "not valid XML"},
        {"mismatched end tag", "<Scenario>\n<Board></Bored>\n</Scenario>", "line 2: not valid XML"},
        {"Windows line ends", "<Scenario>\r\n\r\n<Board></Bored>\r\n</Scenario>",
         "line 3: not valid XML"},
        {"empty file", "", "not valid XML"},
        {"wrong root", "<Machine/>", "not <Scenario>"},
        {"bad number", "<Scenario>\n<Board deviceId=\"12x\"/>\n</Scenario>",
         "line 2: <Board>: attribute deviceId=\"12x\" is not a number"},
        {"number too big", "<Scenario><Board deviceId=\"0x10000\"/></Scenario>", "out of range"},
        {"bad hex", "<Scenario><Board type=\"0x\"/></Scenario>", "is not a number"},
        {"negative slot", "<Scenario><Board slot=\"-1\"/></Scenario>", "out of range"},
        {"bad firmware", "<Scenario><Board firmware=\"1.2.3\"/></Scenario>", "wrong form"},
        {"bad time",
         "<Scenario><Board><Event at=\"soon\" kind=\"sensors\" map=\"1\"/></Board></Scenario>",
         "not a number of seconds"},
        {"time the clock cannot hold",
         "<Scenario><Board><Event at=\"1e18\" kind=\"sensors\" map=\"1\"/></Board></Scenario>",
         "attribute at=\"1e18\" is out of range"},
        {"period the clock cannot hold",
         "<Scenario><Board><Event every=\"1e18\" kind=\"sensors\" map=\"1\"/></Board></Scenario>",
         "attribute every=\"1e18\" is out of range"},
        {"nested too deep to parse", nested.c_str(), "too many to parse"},
        {"larger than the limit", large.c_str(), "too large to be a scenario"},
        {"error text without text", "<Scenario><ErrorText code=\"8\"/></Scenario>",
         "text is missing"},
        {"error text too long",
         "<Scenario><ErrorText code=\"8\" text=\"0123456789abcdef\" repeat=\"1048577\"/>"
         "</Scenario>",
         "longer than 16777216 bytes"},
        {"unknown attribute", "<Scenario><Board colour=\"red\"/></Scenario>",
         "unknown attribute colour"},
        {"unknown element", "<Scenario><Boards/></Scenario>", "<Boards> does not belong"},
        {"unknown event kind", "<Scenario><Board><Event kind=\"smoke\"/></Board></Scenario>",
         "smoke"},
        {"event outside a board", "<Scenario><Event kind=\"sensors\" map=\"1\"/></Scenario>",
         "inside a <Board>"},
        {"misspelt call", "<Scenario><Fail call=\"tvlo_board_conect_ex\"/></Scenario>",
         "tvlo_board_conect_ex"},
        {"fail without error code", "<Scenario><Fail call=\"tvlo_get_board_count\"/></Scenario>",
         "<Throw>"},
        {"serial too long", "<Scenario><Board serial=\"12345678901234567\"/></Scenario>",
         "longer than 16"},
        {"sensors without map or toggle",
         "<Scenario><Board><Event kind=\"sensors\"/></Board></Scenario>", "either"},
        {"sensors with map and toggle",
         "<Scenario><Board><Event kind=\"sensors\" map=\"1\" toggle=\"1\"/></Board></Scenario>",
         "either"},
        {"toggle of nothing",
         "<Scenario><Board><Event kind=\"sensors\" toggle=\"0\"/></Board></Scenario>",
         "toggle must not be 0"},
        {"delay without seconds", "<Scenario><Delay call=\"tvlo_sdk_close\"/></Scenario>",
         "seconds is missing"},
        {"negative delay",
         "<Scenario><Board><Delay call=\"tvlo_stop_chan\" seconds=\"-1\"/></Board></Scenario>",
         "not a number of seconds"},
        {"delay over an hour",
         "<Scenario><Delay call=\"tvlo_sdk_close\" seconds=\"3600.5\"/></Scenario>",
         "at most 3600"},
        {"delay of a misspelt call",
         "<Scenario><Delay call=\"tvlo_upgrade_frimware\" seconds=\"1\"/></Scenario>",
         "tvlo_upgrade_frimware"},
    };
    // Every case overwrites the same broken.xml. The missing-file case names absent.xml, which is
    // never written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            c.xml ? m_dir.Write("broken.xml", c.xml) : m_dir.Path("absent.xml");
        setenv("TVLO_SIM_SCENARIO", path.c_str(), 1);
        // Captures stderr so the library's message can be checked for the path, the reason and a
        // single line.
        testing::internal::CaptureStderr();
        EXPECT_EQ(TVLO_ERR_SCENARIO, tvlo_sdk_init());
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, message.find(path)) << message;
        EXPECT_NE(std::string::npos, message.find(c.mentions)) << message;
        // Exactly one newline means the message is one line.
        EXPECT_EQ(1, std::count(message.begin(), message.end(), '\n')) << message;
        // A failed init leaves the library uninitialized, which shows as a negative board count.
        EXPECT_LT(tvlo_get_board_count(), 0);
        // Close still succeeds after a failed init, which resets the state for the next case.
        EXPECT_EQ(TVLO_ERR_NONE, tvlo_sdk_close());
    }
    // A folder, and a FIFO that nobody writes to (opening it must not wait).
    const std::string fifo = m_dir.Path("fifo.xml");
    // Opening a FIFO for reading normally blocks until a writer appears, so init must return
    // rather than hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Path("") names the test directory itself.
    for (const std::string& path : {m_dir.Path(""), fifo}) {
        setenv("TVLO_SIM_SCENARIO", path.c_str(), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(TVLO_ERR_SCENARIO, tvlo_sdk_init());
        EXPECT_NE(std::string::npos,
                  testing::internal::GetCapturedStderr().find("not a regular file"));
        EXPECT_EQ(TVLO_ERR_NONE, tvlo_sdk_close());
    }
}

// tvlo_sdk_init parses the scenario on the thread that calls it, the
// program's GUI thread: the process's main thread, whose stack is the stack
// limit, 8 MiB on a desktop. A file nested as deep as the tag limit allows is
// refused for its content there, in a child process given that stack.
TEST_F(ScenarioTest, FileNestedAsDeepAsTheTagLimitAllowsIsParsedOnAnEightMiBStack)
{
    // Scenario plus MAX_XML_START_TAGS-1 Boards uses exactly the tag limit, with every tag closed,
    // so parsing reaches the content check.
    std::string xml = "<Scenario>";
    for (size_t level = 1; level < MAX_XML_START_TAGS; ++level)
        xml += "<Board>";
    for (size_t level = 1; level < MAX_XML_START_TAGS; ++level)
        xml += "</Board>";
    setenv("TVLO_SIM_SCENARIO", m_dir.Write("nested.xml", xml + "</Scenario>").c_str(), 1);
    const ChildOutcome child = RunInChild([](int report) {
        // Soft and hard limits are both 8 << 20 = 8388608 bytes.
        const rlimit stack{rlim_t(8) << 20, rlim_t(8) << 20};
        setrlimit(RLIMIT_STACK, &stack);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO); // the library's one line about the file
        const tvlo_err_t result = tvlo_sdk_init();
        tvlo_sdk_close();
        // The child sends init's result as text through the report descriptor.
        WriteReport(report, std::to_string(result));
        return 0;
    });
    // A clean exit shows that parsing to the tag limit did not overflow the 8 MiB stack.
    ASSERT_TRUE(child.ExitedWith(0)) << child.Ending();
    EXPECT_EQ(child.report, std::to_string(TVLO_ERR_SCENARIO));
}

TEST_F(ScenarioTest, ErrorTextReplacesTheTextOfItsCodeUntilTheNextStart)
{
    // The usual text is copied into a std::string before the scenario changes the texts.
    const std::string usual = tvlo_get_error_text(TVLO_ERR_FILE_OPEN);
    // &amp; decodes to &, and repeat="3" concatenates the text three times. An empty text
    // attribute is accepted, unlike a missing one.
    ASSERT_EQ(TVLO_ERR_NONE,
              InitWithScenario(R"(<Scenario><ErrorText code="8" text="Disk &amp; fire. " )"
                               R"(repeat="3"/><ErrorText code="0x40" text=""/></Scenario>)"));
    EXPECT_STREQ("Disk & fire. Disk & fire. Disk & fire. ", tvlo_get_error_text(8));
    EXPECT_STREQ("", tvlo_get_error_text(0x40));
    // Codes without an ErrorText keep their normal text.
    EXPECT_STREQ("No error", tvlo_get_error_text(0));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_close());

    // A new start without ErrorText elements restores the normal text for code 8.
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario("<Scenario/>"));
    EXPECT_EQ(usual, tvlo_get_error_text(TVLO_ERR_FILE_OPEN));
}

TEST_F(ScenarioTest, ScriptedFailuresHitTheNamedCalls)
{
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario>
  <Fail call="tvlo_get_sdk_settings" code="0x20"/>
  <Fail call="tvlo_trigger_relay" code="12" times="1"/>
  <Board>
    <Fail call="tvlo_board_connect_ex" code="2" times="1"/>
    <Fail call="tvlo_get_pci_attrib" code="5"/>
    <Fail call="tvlo_release_frame" code="1" times="1"/>
  </Board>
  <Board/>
</Scenario>)"));
    tvlo_sdk_settings_t settings{};
    tvlo_pci_attrib_t pci{};
    struct Step {
        const char* what;
        std::function<tvlo_err_t()> call;
        tvlo_err_t expected;
    };
    const Step steps[] = {
        {"global rule, every call", [&] { return tvlo_get_sdk_settings(&settings); }, 0x20},
        {"global rule, again", [&] { return tvlo_get_sdk_settings(&settings); }, 0x20},
        {"global rule applies to every board, once", [&] { return tvlo_trigger_relay(1, 0, 1); },
         12},
        {"used up", [&] { return tvlo_trigger_relay(0, 0, 1); }, TVLO_ERR_NONE},
        {"board rule, first call", [&] { return Connect(0, TVLO_VSTD_D1_PAL); },
         TVLO_ERR_WRONG_VSTD},
        {"board rule used up", [&] { return Connect(0, TVLO_VSTD_D1_PAL); }, TVLO_ERR_NONE},
        {"board rule, every call", [&] { return tvlo_get_pci_attrib(0, &pci); }, 5},
        {"other board untouched", [&] { return tvlo_get_pci_attrib(1, &pci); }, TVLO_ERR_NONE},
        {"failed check of the index first", [&] { return tvlo_get_pci_attrib(2, &pci); },
         TVLO_ERR_INVALID_BOARD},
    };
    for (const Step& s : steps)
        EXPECT_EQ(s.expected, s.call()) << s.what;

    // A release that fails leaves the frame held; the next one succeeds.
    const tvlo_chan_handle_t handle = CreateChannel(0, 0);
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_stream_raw_video(handle, 1, 25, 1));
    tvlo_frame_t* frame = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return tvlo_get_frame(handle, TVLO_FRAME_RAW_VIDEO, 0, &frame) == 0; }));
    // The scripted code 1 comes back as TVLO_ERR_FAILED, and the frame stays held.
    EXPECT_EQ(TVLO_ERR_FAILED, tvlo_release_frame(frame));
    EXPECT_EQ(1, tvlo_sim_frames_outstanding());
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_release_frame(frame));
}

TEST_F(ScenarioTest, ScriptedExceptionsLeaveTheMachineAsItWas)
{
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario>
  <Throw call="tvlo_get_board_count" times="1"/>
  <Board><Throw call="tvlo_board_disconnect"/><Throw call="tvlo_upgrade_firmware" times="1"/></Board>
</Scenario>)"));
    // times="1" throws once. The next call returns the real count of one board.
    EXPECT_THROW(tvlo_get_board_count(), std::runtime_error);
    EXPECT_EQ(1, tvlo_get_board_count());
    ASSERT_EQ(TVLO_ERR_NONE, Connect(0, TVLO_VSTD_D1_PAL));
    // The disconnect throws on every call, and the board stays connected.
    EXPECT_THROW(tvlo_board_disconnect(0), std::runtime_error);
    EXPECT_EQ(1, tvlo_sim_board_connected(0));
    // The firmware upgrade throws only once. The next call runs normally and fails on the missing
    // file.
    EXPECT_THROW(tvlo_upgrade_firmware(0, "whatever"), std::exception);
    EXPECT_EQ(TVLO_ERR_FILE_OPEN, tvlo_upgrade_firmware(0, m_dir.Path("missing").c_str()));
}

// Seconds a call took.
template <typename Call>
double SecondsOf(Call&& call)
{
    // steady_clock is used because it cannot jump back as wall-clock time can.
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(ScenarioTest, ScriptedDelaysSleepBeforeTheCallWorks)
{
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario>
  <Delay call="tvlo_get_board_count" seconds="0.25" times="1"/>
  <Delay call="tvlo_get_firmware_version" seconds="0.2"/>
  <Board>
    <Delay call="tvlo_upgrade_firmware" seconds="0.3" times="1"/>
    <Fail call="tvlo_upgrade_firmware" code="8" times="1"/>
    <Delay call="tvlo_get_firmware_version" seconds="0.4" times="1"/>
  </Board>
  <Board/>
</Scenario>)"));
    tvlo_firmware_ver_t version{};
    struct Step {
        const char* what;
        std::function<tvlo_err_t()> call;
        tvlo_err_t expected;
        double delayed; // seconds the call sleeps first; 0: none
    };
    // The Fail rule's code 8 shows that a delayed call still goes through scripted failures. On
    // board 0, the first firmware-version call waits at least the board rule's 0.4 s, and later
    // ones wait the global 0.2 s.
    const Step steps[] = {
        {"global rule, once", [] { return tvlo_err_t(tvlo_get_board_count()); }, 2, 0.25},
        {"global rule used up", [] { return tvlo_err_t(tvlo_get_board_count()); }, 2, 0},
        {"a delayed call can fail too", [] { return tvlo_upgrade_firmware(0, "x"); }, 8, 0.3},
        {"board rule used up", [] { return tvlo_upgrade_firmware(0, "x"); }, TVLO_ERR_FILE_OPEN, 0},
        {"board rule before the global one", [&] { return tvlo_get_firmware_version(0, &version); },
         TVLO_ERR_NONE, 0.4},
        {"then the global one", [&] { return tvlo_get_firmware_version(0, &version); },
         TVLO_ERR_NONE, 0.2},
        {"global rule on every board", [&] { return tvlo_get_firmware_version(1, &version); },
         TVLO_ERR_NONE, 0.2},
        {"and on a board that does not exist",
         [&] { return tvlo_get_firmware_version(5, &version); }, TVLO_ERR_INVALID_BOARD, 0.2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        tvlo_err_t result = 0;
        const double seconds = SecondsOf([&] { result = s.call(); });
        EXPECT_EQ(s.expected, result);
        // A delayed call must last at least its delay. Any other call must finish in under 0.2 s.
        if (s.delayed > 0)
            EXPECT_GE(seconds, s.delayed);
        else
            EXPECT_LT(seconds, 0.2);
    }
}

TEST_F(ScenarioTest, DelayedCallLetsTheRestOfTheLibraryWork)
{
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario>
  <Board><Delay call="tvlo_board_disconnect" seconds="1.5"/></Board>
</Scenario>)"));
    ASSERT_EQ(TVLO_ERR_NONE, Connect(0, TVLO_VSTD_D1_PAL));
    // On its own thread, the disconnect sleeps 1.5 s before doing its work.
    std::thread disconnect([] { EXPECT_EQ(TVLO_ERR_NONE, tvlo_board_disconnect(0)); });
    // 300 ms in, the disconnect is still asleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The sleeping call holds nothing: other calls on its board go on, and
    // it has not done its work yet.
    tvlo_pci_attrib_t pci{};
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_get_pci_attrib(0, &pci));
    EXPECT_EQ(1, tvlo_sim_board_connected(0));
    // After join the sleeping call has finished, so the board is disconnected.
    disconnect.join();
    EXPECT_EQ(0, tvlo_sim_board_connected(0));
}

TEST_F(ScenarioTest, InitAndCloseCanBeScriptedToo)
{
    // A Fail rule on tvlo_sdk_init returns 9 and leaves the library uninitialized.
    EXPECT_EQ(9u,
              InitWithScenario(R"(<Scenario><Fail call="tvlo_sdk_init" code="9"/></Scenario>)"));
    EXPECT_EQ(TVLO_ERR_NOT_INITIALIZED, tvlo_get_sensors(0, nullptr, nullptr));
    // A Throw rule on init propagates runtime_error, and the library stays uninitialized.
    EXPECT_THROW(InitWithScenario(R"(<Scenario><Throw call="tvlo_sdk_init"/></Scenario>)"),
                 std::runtime_error);
    EXPECT_LT(tvlo_get_board_count(), 0);

    // A Fail rule on tvlo_sdk_close with no code makes close return TVLO_ERR_FAILED once.
    ASSERT_EQ(TVLO_ERR_NONE,
              InitWithScenario(
                  R"(<Scenario><Fail call="tvlo_sdk_close" times="1"/><Board/></Scenario>)"));
    EXPECT_EQ(TVLO_ERR_FAILED, tvlo_sdk_close());
    EXPECT_EQ(1, tvlo_get_board_count()) << "a failed close leaves the library running";
    // The rule is used up, so the second close succeeds.
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_sdk_close());
}

} // namespace
} // namespace sdktest
