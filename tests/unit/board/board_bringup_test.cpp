// Bringing a board up: the library calls in order, the debug log byte for byte,
// the progress lines, and where a failing step stops the bring-up.
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

#include "board_fixture.h"
#include "message_bus.h"
#include "table_test.h"
#include "talvero_board.h"
#include "user_locale.h"

namespace {

// The debug-log entries of a good bring-up of the fixture's board (its map A
// is not empty, so the sensor read writes nothing).
std::vector<std::string> GoodEntries(const std::string& firmwarePath)
{
    // Ten entries in bring-up order. The failure tables keep a prefix of them by count: a count of
    // 3 keeps the PCI entry, the PCI dump (which ends with its own LF inside the entry) and the
    // firmware path.
    return {
        "Board 0: Getting PCI attributes... Success: Model is KVA-150",
        "pci_attributes:   slot_num=3, board_type=0x18a20002, serial_num=SN0001, vendor_id=0x1d5a, "
        "device_id=0x0202, sub_vendor=0x1d5a, sub_id=0x0001\n",
        firmwarePath,
        "Board 0: Loading Firmware... Success",
        "Using video standard: D1 PAL Success",
        "Board 0: Getting Attributes... Success",
        "Board 0: Getting Configuration... Success",
        "Board 0: Getting FW and Bootloader version info... Success: FW v5.2.1.4180; BL v1.4",
        "Board 0: Sending elapsed time since midnight 1/1/1970 in seconds... Success",
        "Board 0: Enabling board temperature reading... Success",
    };
}

// Records progress messages for each test; the subscription is made after the board fixture's own
// SetUp, before the test body opens a board.
class BringUpTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        progress.SubscribeTo(TOPIC_PROGRESS);
    }

    BusRecorder progress;
};

} // namespace

TEST_F(BringUpTest, GoodBoardComesUpWithEveryStepLogged)
{
    StartOneBoard();
    TalveroBoard board;
    const OpenResult result = board.Open(0);
    EXPECT_EQ(result.stage, OPEN_STAGE_OK);
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(board.IsOpened());
    EXPECT_TRUE(board.IsConnected());

    // The whole log is compared, timestamps masked, with one entry for each good step in
    // GoodEntries order.
    EXPECT_EQ(DebugLog(), MaskedLog(GoodEntries(FirmwarePath())));
    // Open must make exactly these library calls in this order. The video size is asked twice and
    // the sensors last.
    EXPECT_EQ(JournalCalls(),
              (std::vector<std::string>{
                  "tvlo_get_pci_attrib", "tvlo_get_sdk_settings", "tvlo_set_sdk_settings",
                  "tvlo_upgrade_firmware", "tvlo_get_supported_vstd", "tvlo_board_connect_ex",
                  "tvlo_get_board_attributes", "tvlo_get_board_config", "tvlo_get_video_width",
                  "tvlo_get_video_height", "tvlo_get_video_width", "tvlo_get_video_height",
                  "tvlo_get_vstd_stream_param", "tvlo_get_firmware_version", "tvlo_set_date_time",
                  "tvlo_enable_temperature_signal", "tvlo_get_sensors"}));
    // Connecting is not followed by a "1:Success" line, unlike the other steps.
    EXPECT_EQ(progress.ProgressLines(),
              (std::vector<std::string>{
                  "0:Board 0: Loading Firmware...", "1:Success", "0:Board 0: Connecting...",
                  "0:Board 0: Getting Board Attributes...", "1:Success",
                  "0:Board 0: Getting Firmware Information...", "1:Success"}));

    EXPECT_EQ(board.GetBoardName(), "KVA-150");
    EXPECT_EQ(board.GetVideoStandardName(), "D1 PAL");
    EXPECT_EQ(board.GetSerialNumber(), "SN0001");
    EXPECT_EQ(board.GetFirmwarePath(), FirmwarePath());
    EXPECT_EQ(board.GetFirmwareVersion(), "5.2.1.4180");
    EXPECT_EQ(board.GetFirmwareBuildDate(), "3/7/2026");
    EXPECT_EQ(board.GetBootloaderVersion(), "1.4");
    EXPECT_EQ(board.GetPciSlotText(), "3");
    EXPECT_EQ(board.GetBoardRevisionText(), "2");
    EXPECT_EQ(board.GetBoardIndexText(), "0");
    EXPECT_EQ(board.GetVideoInputsText(), "2");
    EXPECT_EQ(board.GetEncodersText(), "2");
    EXPECT_EQ(board.GetNumSensors(), 2);
    EXPECT_EQ(board.GetNumRelays(), 1);
    ASSERT_NE(board.GetChannels(), nullptr);
    // Index 1 is the second channel; the board reports two video inputs, so this is its last.
    const BoardChannel& channel = board.GetChannels()[1];
    EXPECT_EQ(channel.video_std, TVLO_VSTD_D1_PAL);
    // Width and height are checked against the library's own answer for D1 PAL, not against fixed
    // numbers.
    EXPECT_EQ(channel.GetWidth(), tvlo_get_video_width(TVLO_VSTD_D1_PAL, 1));
    EXPECT_EQ(channel.GetHeight(), tvlo_get_video_height(TVLO_VSTD_D1_PAL, 1, 1));
    EXPECT_FALSE(channel.HasHandle());
}

struct FailingStep {
    const char* name;
    const char* rule; // the scenario's fault
    int32_t stage;
    tvlo_err_t code;
    // How many GoodEntries come before the failing step's entry.
    size_t goodEntriesKept;
    std::string lastEntry; // the failing step's entry, the library's text to follow
    // Null when no progress line is expected at all.
    const char* lastProgress;
};

using FailingStepTest = TableTest<BringUpTest, FailingStep>;

TEST_P(FailingStepTest, StopsTheBringUpWithItsStageAndLog)
{
    const FailingStep& c = GetParam();
    StartOneBoard({}, c.rule);
    TalveroBoard board;
    const OpenResult result = board.Open(0);
    EXPECT_EQ(result.stage, c.stage);
    // The row's code is expected only when the stage failed. A bring-up that still comes up
    // reports 0.
    EXPECT_EQ(result.code, c.stage == OPEN_STAGE_OK ? 0 : static_cast<int32_t>(c.code));
    EXPECT_EQ(board.IsOpened(), c.stage == OPEN_STAGE_OK);
    EXPECT_EQ(board.IsConnected(), c.stage == OPEN_STAGE_OK);

    std::vector<std::string> entries = GoodEntries(FirmwarePath());
    // Keeps the entries written before the failing step, then appends that step's entry, which
    // ends with the library's text for the code. For the Firmware row: three good entries, then
    // the Loading Firmware entry with the text for 8.
    entries.resize(c.goodEntriesKept);
    entries.push_back(c.lastEntry + ErrorText(c.code));
    EXPECT_EQ(DebugLog(), MaskedLog(entries));

    const std::vector<std::string> lines = progress.ProgressLines();
    // A failure before any progress message leaves no lines. Otherwise only the last line is
    // checked.
    if (c.lastProgress == nullptr)
        EXPECT_TRUE(lines.empty());
    else
        EXPECT_EQ(lines.empty() ? "" : lines.back(), c.lastProgress);
}

// Throw rows expect TVLO_ERR_FAILED, so a thrown call is reported as that code. The Configuration
// failure shows under the Attributes progress line, and DateTime under the Success after the
// firmware information.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingStepTest,
    testing::Values(
        FailingStep{"PciAttributes", "<Fail call=\"tvlo_get_pci_attrib\" code=\"4\"/>",
                    OPEN_STAGE_PCI, 4, 0,
                    "Board 0: Getting PCI attributes... tvlo_get_pci_attrib: ", nullptr},
        FailingStep{"Firmware", "<Fail call=\"tvlo_upgrade_firmware\" code=\"8\"/>",
                    OPEN_STAGE_FIRMWARE, 8, 3,
                    "Board 0: Loading Firmware... tvlo_upgrade_firmware: ",
                    "0:Board 0: Loading Firmware..."},
        FailingStep{"FirmwareThrows", "<Throw call=\"tvlo_upgrade_firmware\"/>",
                    OPEN_STAGE_FIRMWARE, TVLO_ERR_FAILED, 3,
                    "Board 0: Loading Firmware... tvlo_upgrade_firmware: ",
                    "0:Board 0: Loading Firmware..."},
        FailingStep{
            "Connect", "<Fail call=\"tvlo_board_connect_ex\" code=\"3\"/>", OPEN_STAGE_CONNECT, 3,
            4, "Using video standard: D1 PAL tvlo_board_connect_ex: ", "0:Board 0: Connecting..."},
        FailingStep{"ConnectThrows", "<Throw call=\"tvlo_board_connect_ex\"/>", OPEN_STAGE_CONNECT,
                    TVLO_ERR_FAILED, 4, "Using video standard: D1 PAL tvlo_board_connect_ex: ",
                    "0:Board 0: Connecting..."},
        FailingStep{"Attributes", "<Fail call=\"tvlo_get_board_attributes\" code=\"7\"/>",
                    OPEN_STAGE_CONNECT, 7, 5,
                    "Board 0: Getting Attributes... tvlo_get_board_attributes: ",
                    "0:Board 0: Getting Board Attributes..."},
        FailingStep{"Configuration", "<Fail call=\"tvlo_get_board_config\" code=\"7\"/>",
                    OPEN_STAGE_CONNECT, 7, 6,
                    "Board 0: Getting Configuration... tvlo_get_board_config: ",
                    "0:Board 0: Getting Board Attributes..."},
        FailingStep{"FirmwareVersion", "<Fail call=\"tvlo_get_firmware_version\" code=\"1\"/>",
                    OPEN_STAGE_CONNECT, 1, 7,
                    "Board 0: Getting FW and Bootloader version info... "
                    "tvlo_get_firmware_version: ",
                    "0:Board 0: Getting Firmware Information..."},
        FailingStep{"DateTime", "<Fail call=\"tvlo_set_date_time\" code=\"12\"/>",
                    OPEN_STAGE_CONNECT, 12, 8,
                    "Board 0: Sending elapsed time since midnight 1/1/1970 in seconds... "
                    "tvlo_set_date_time: ",
                    "1:Success"},
        // The temperature signal is not needed: the board still comes up.
        FailingStep{"TemperatureSignal",
                    "<Fail call=\"tvlo_enable_temperature_signal\" code=\"1\"/>", OPEN_STAGE_OK, 1,
                    9,
                    "Board 0: Enabling board temperature reading... "
                    "tvlo_enable_temperature_signal: ",
                    "1:Success"}),
    CaseName());

struct SpecialFirmware {
    const char* name;
    // Puts what the row names at the fixture's firmware path, or returns
    // another path to name in the configuration.
    std::function<std::string(const std::string& firmwarePath)> make;

    // Lets gtest print the row's name in place of its raw bytes.
    friend void PrintTo(const SpecialFirmware& row, std::ostream* out) { *out << row.name; }
};

using SpecialFirmwareTest = TableTest<BringUpTest, SpecialFirmware>;

// Handed to the library, a FIFO would hold the bring-up for good and a device
// would be read without end: anything but a regular file fails as a file the
// library cannot open, without the library being asked.
TEST_P(SpecialFirmwareTest, FailsTheFirmwareLoadAsAFileErrorWithoutTheLibrary)
{
    StartOneBoard();
    // The regular firmware file is removed first so that the row can put a FIFO or a folder at its
    // path.
    std::filesystem::remove(FirmwarePath());
    const std::string path = GetParam().make(FirmwarePath());
    // The configuration is rewritten so that its entry names the path the row made or chose.
    WriteConfig(ConfigWithEntry("Value=\"514\" D1=\"1\" File=\"" + path + "\""));

    TalveroBoard board;
    const OpenResult result = board.Open(0);
    EXPECT_EQ(result.stage, OPEN_STAGE_FIRMWARE);
    EXPECT_EQ(result.code, static_cast<int32_t>(TVLO_ERR_FILE_OPEN));
    // The firmware path entry is the row's path, /dev/zero for DevZero.
    std::vector<std::string> entries = GoodEntries(path);
    entries.resize(3);
    entries.push_back("Board 0: Loading Firmware... tvlo_upgrade_firmware: " +
                      ErrorText(TVLO_ERR_FILE_OPEN));
    EXPECT_EQ(DebugLog(), MaskedLog(entries));
    const std::vector<std::string> calls = JournalCalls();
    // The journal must show no firmware load at all.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "tvlo_upgrade_firmware"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SpecialFirmwareTest,
    testing::Values(SpecialFirmware{"Fifo",
                                    [](const std::string& path) {
                                        // A FIFO that only its owner may read and write.
                                        mkfifo(path.c_str(), 0600);
                                        return path;
                                    }},
                    SpecialFirmware{"Folder",
                                    [](const std::string& path) {
                                        std::filesystem::create_directory(path);
                                        return path;
                                    }},
                    SpecialFirmware{"DevZero", [](const std::string&) { return "/dev/zero"; }}),
    CaseName());

TEST_F(BringUpTest, FailedPciReadLeavesTheBoardUnknown)
{
    StartOneBoard({}, "<Fail call=\"tvlo_get_pci_attrib\" code=\"4\"/>");
    TalveroBoard board;
    board.Open(0);
    // When the PCI read fails, each count and identity field keeps its unknown value, -1 as text.
    // The index still comes from Open's argument.
    for (const wxString& text :
         {board.GetVideoInputsText(), board.GetAudioInputsText(), board.GetAudioOutPortsText(),
          board.GetDecodersText(), board.GetEncodersText(), board.GetSpotMonitorsText(),
          board.GetPciSlotText(), board.GetBoardRevisionText()})
        EXPECT_EQ(text, "-1");
    EXPECT_EQ(board.GetBoardIndexText(), "0");
    EXPECT_TRUE(board.GetBoardName().empty());
    EXPECT_TRUE(board.GetSerialNumber().empty());
    EXPECT_EQ(board.GetChannels(), nullptr);
    // No library call follows the failed PCI read.
    EXPECT_EQ(JournalCalls(), std::vector<std::string>{"tvlo_get_pci_attrib"});
}

struct ConfigurationStage {
    const char* name;
    const char* config; // null: no file
    int32_t stage;
};

using ConfigurationStageTest = TableTest<BringUpTest, ConfigurationStage>;

TEST_P(ConfigurationStageTest, StopsBeforeTheLibraryIsTouchedAgain)
{
    const ConfigurationStage& c = GetParam();
    StartOneBoard();
    // The fixture's configuration is removed, so each row starts from no file and writes its own
    // when it has one.
    std::filesystem::remove(ConfigPath());
    if (c.config != nullptr)
        WriteConfig(c.config);
    TalveroBoard board;
    const OpenResult result = board.Open(0);
    EXPECT_EQ(result.stage, c.stage);
    // A configuration stage reports code 0, since no library call failed.
    EXPECT_EQ(result.code, 0);
    // Only the PCI read reaches the library, and the log keeps just the two PCI entries.
    EXPECT_EQ(JournalCalls(), std::vector<std::string>{"tvlo_get_pci_attrib"});
    std::vector<std::string> entries = GoodEntries(FirmwarePath());
    entries.resize(2);
    EXPECT_EQ(DebugLog(), MaskedLog(entries));
}

// NoEntries has a root and nothing in it. BoardNotListed lists a board with Value 515 only.
INSTANTIATE_TEST_SUITE_P(
    Stages, ConfigurationStageTest,
    testing::Values(ConfigurationStage{"NoFile", nullptr, CONFIG_LOAD_FAILED},
                    ConfigurationStage{"NoEntries", "<Talvero/>", CONFIG_NO_ENTRIES},
                    ConfigurationStage{"BoardNotListed",
                                       "<Talvero><G><Board Value=\"515\"/></G></Talvero>",
                                       CONFIG_BOARD_NOT_LISTED}),
    CaseName());

TEST_F(BringUpTest, RefusedStandardIsRetriedOnceInTheOtherTvSystem)
{
    // The board runs 4CIF NTSC only; PAL is preferred and D1 not allowed.
    StartOneBoard({{"standards", "0x0080"}}, "", "");
    TalveroBoard board;
    EXPECT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    EXPECT_EQ(board.GetVideoStandardName(), "4CIF NTSC");

    // One refused connect and one retry: two journal lines, the preferred PAL standard first and
    // the NTSC one second.
    const std::vector<std::string> connects = JournalLines("tvlo_board_connect_ex");
    ASSERT_EQ(connects.size(), 2u);
    // The blank after each value keeps a shorter value from matching a longer one that starts the
    // same way.
    EXPECT_NE(connects[0].find("video_std=0x40 "), std::string::npos) << connects[0];
    EXPECT_NE(connects[1].find("video_std=0x80 "), std::string::npos) << connects[1];
    // The refusal itself is not logged; the retry has an entry of its own.
    EXPECT_NE(DebugLog().find("\r\n[TS]: Using video standard: 4CIF PAL"
                              "\r\n[TS]: Using video standard: 4CIF NTSC Success"
                              "\r\n[TS]: Board 0: Getting Attributes..."),
              std::string::npos);
}

TEST_F(BringUpTest, SecondRefusalEndsTheBringUp)
{
    // The PAL attempt gets a plain entry. The NTSC retry ends with the text for code 2. Unlike
    // code 3 in the Connect row, code 2 leads to a retry.
    StartOneBoard({}, "<Fail call=\"tvlo_board_connect_ex\" code=\"2\"/>");
    TalveroBoard board;
    const OpenResult result = board.Open(0);
    EXPECT_EQ(result.stage, OPEN_STAGE_CONNECT);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(JournalLines("tvlo_board_connect_ex").size(), 2u);
    std::vector<std::string> entries = GoodEntries(FirmwarePath());
    entries.resize(4);
    entries.push_back("Using video standard: D1 PAL");
    entries.push_back("Using video standard: D1 NTSC tvlo_board_connect_ex: " + ErrorText(2));
    EXPECT_EQ(DebugLog(), MaskedLog(entries));
}

struct StandardTexts {
    const char* name;
    const char* entry;
    const char* root;
    const char* expected;
};

using StandardTextsTest = TableTest<BringUpTest, StandardTexts>;

// Read as the program reads them, in the user's character type: a UTF-8 one
// here, where only ASCII letters count as the case of NTSC.
TEST_P(StandardTextsTest, D1PermissionAndTvSystemComeFromExactTexts)
{
    // LC_CTYPE stays C.UTF-8 until the test ends. The assertion stops the test where that locale
    // is missing.
    const ScopedLocale characterType(LC_CTYPE, "C.UTF-8");
    ASSERT_TRUE(characterType.Set());
    const StandardTexts& c = GetParam();
    StartOneBoard({}, "", c.entry, c.root);
    TalveroBoard board;
    EXPECT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    EXPECT_EQ(board.GetVideoStandardName(), c.expected);
}

// Only an exact "1" allows D1; "01", " 1", "true" or an empty value falls back to 4CIF. NTSC
// counts in any ASCII case but not with a blank; any other value, or none, gives PAL.
INSTANTIATE_TEST_SUITE_P(
    Texts, StandardTextsTest,
    testing::Values(
        StandardTexts{"D1Pal", "D1=\"1\"", "DefaultVideoStandard=\"PAL\"", "D1 PAL"},
        StandardTexts{"NtscInAnyCase", "D1=\"1\"", "DefaultVideoStandard=\"nTsC\"", "D1 NTSC"},
        StandardTexts{"NtscWithBlank", "D1=\"1\"", "DefaultVideoStandard=\"NTSC \"", "D1 PAL"},
        // The long s is an S in upper case, but no ASCII letter.
        StandardTexts{"NtscWithLongS", "D1=\"1\"", "DefaultVideoStandard=\"nt\u017Fc\"", "D1 PAL"},
        StandardTexts{"NoDefaultStandard", "D1=\"1\"", "", "D1 PAL"},
        StandardTexts{"D1LeadingZero", "D1=\"01\"", "", "4CIF PAL"},
        StandardTexts{"D1LeadingBlank", "D1=\" 1\"", "", "4CIF PAL"},
        StandardTexts{"D1TrailingBlank", "D1=\"1 \"", "", "4CIF PAL"},
        StandardTexts{"D1TrueNtsc", "D1=\"true\"", "DefaultVideoStandard=\"ntsc\"", "4CIF NTSC"},
        StandardTexts{"D1Empty", "D1=\"\"", "", "4CIF PAL"},
        StandardTexts{"NoD1", "", "", "4CIF PAL"}),
    CaseName());

struct FirmwareName {
    const char* name;
    const char* fileName;
    const char* standards;
    const char* expected;
};

using FirmwareNameTest = TableTest<BringUpTest, FirmwareName>;

TEST_P(FirmwareNameTest, UnreadableStandardsComeFromTheFirmwareName)
{
    const FirmwareName& c = GetParam();
    // The firmware goes under the fixture's root with the row's file name, not at FirmwarePath.
    const std::string firmware = Root() + "/" + c.fileName;
    WriteFile(firmware, "image");
    WriteConfig(ConfigWithEntry("Value=\"514\" D1=\"1\" File=\"" + firmware + "\""));
    // With the supported-standards query failing, the chosen standard follows the file name: modeB
    // names give CIF PAL, hd names 1080p25 and others D1 PAL.
    WriteScenario(SimBoard(std::string("standards=\"") + c.standards + "\"",
                           "<Fail call=\"tvlo_get_supported_vstd\" code=\"1\"/>", TWO_INPUT_BOARD));
    StartSdk();
    TalveroBoard board;
    EXPECT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    EXPECT_EQ(board.GetVideoStandardName(), c.expected);
    // The failed query is added to the firmware entry after "Talvero Board 0:", with no entry of
    // its own.
    EXPECT_NE(DebugLog().find("\r\n[TS]: Board 0: Loading Firmware... Success Talvero Board 0: "
                              "tvlo_get_supported_vstd: " +
                              ErrorText(1) + "\r\n[TS]: Using video standard: "),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FirmwareNameTest,
    testing::Values(FirmwareName{"ModeB", "modeB_kva.bin", "0x000C", "CIF PAL"},
                    FirmwareName{"HighDefinition", "hd_kvh.bin", "0xFF00", "1080p25"},
                    FirmwareName{"Other", "kva.bin", "0x00C3", "D1 PAL"}),
    CaseName());

TEST_F(BringUpTest, ConfiguredNameWinsOnceTheBoardAttributesAreRead)
{
    StartOneBoard({}, "", "D1=\"1\" Name=\"Front door\"");
    TalveroBoard good;
    EXPECT_EQ(good.Open(0).stage, OPEN_STAGE_OK);
    EXPECT_EQ(good.GetBoardName(), "Front door");
    // The PCI entry still names the model.
    EXPECT_EQ(
        DebugLog().find("\r\n[TS]: Board 0: Getting PCI attributes... Success: Model is KVA-150"),
        0u);
}

TEST_F(BringUpTest, ModelNameStaysWhenTheBringUpStopsBeforeTheConfiguredName)
{
    StartOneBoard({}, "<Fail call=\"tvlo_upgrade_firmware\" code=\"8\"/>",
                  "D1=\"1\" Name=\"Front door\"");
    TalveroBoard failed;
    EXPECT_EQ(failed.Open(0).stage, OPEN_STAGE_FIRMWARE);
    // Open stopped at the firmware load, before the configured name could replace the model name.
    EXPECT_EQ(failed.GetBoardName(), "KVA-150");
}

TEST_F(BringUpTest, PciIdentityEdgeValues)
{
    // A full 16-character serial has no NUL; the slot prints unsigned.
    StartOneBoard({{"serial", "ABCDEFGHIJKLMNOP"}, {"slot", "0xFFFFFFFF"}, {"type", "0x18A2000D"}});
    TalveroBoard board;
    board.Open(0);
    EXPECT_EQ(board.GetSerialNumber(), "ABCDEFGHIJKLMNOP");
    // The slot is logged unsigned as 4294967295. Type 0x18A2000D gives the model Unknown and
    // lower-case hex in the dump.
    EXPECT_NE(
        DebugLog().find("Success: Model is Unknown\r\n[TS]: pci_attributes:   slot_num=4294967295, "
                        "board_type=0x18a2000d, serial_num=ABCDEFGHIJKLMNOP, "),
        std::string::npos);
    // The slot text shows the same value signed, as -1.
    EXPECT_EQ(board.GetPciSlotText(), "-1");
}

// The library is asked all the same, so that its own text tells what it
// makes of the path.
TEST_F(BringUpTest, MissingFirmwareFileFailsTheFirmwareStage)
{
    StartOneBoard();
    std::filesystem::remove(FirmwarePath());
    TalveroBoard board;
    const OpenResult result = board.Open(0);
    EXPECT_EQ(result.stage, OPEN_STAGE_FIRMWARE);
    EXPECT_NE(result.code, 0);
    const std::vector<std::string> loads = JournalLines("tvlo_upgrade_firmware");
    ASSERT_EQ(loads.size(), 1u);
    // The journal quotes the path handed to the library, so it is searched for with the quotes
    // around it.
    EXPECT_NE(loads[0].find("\"" + FirmwarePath() + "\""), std::string::npos) << loads[0];
}

TEST_F(BringUpTest, EveryBoardHandsTheLibraryItsSettingsAgain)
{
    // Three boards: one with the default slot, then slots 4 and 5.
    WriteScenario(SimBoard("", "", TWO_INPUT_BOARD) + SimBoard(R"(slot="4")", "", TWO_INPUT_BOARD) +
                  SimBoard(R"(slot="5")", "", TWO_INPUT_BOARD));
    // The files are written here instead of by StartOneBoard, to get three boards and a DebugFlag.
    std::filesystem::create_directories(Root() + "/fw");
    WriteFile(FirmwarePath(), "image");
    WriteConfig(
        ConfigWithEntry("Value=\"514\" File=\"" + FirmwarePath() + "\"", "DebugFlag=\"6\""));
    StartSdk();
    // Each board is opened in turn and destroyed at the end of its turn.
    for (int32_t index = 0; index < 3; ++index) {
        TalveroBoard board;
        EXPECT_EQ(board.Open(index).stage, OPEN_STAGE_OK) << index;
    }
    // Settings are read and written once for each board, three times in all, and every write
    // carries debug_flag 6 and the library's debug file name.
    EXPECT_EQ(JournalLines("tvlo_get_sdk_settings").size(), 3u);
    const std::vector<std::string> sets = JournalLines("tvlo_set_sdk_settings");
    ASSERT_EQ(sets.size(), 3u);
    for (const std::string& line : sets) {
        EXPECT_NE(line.find(" debug_flag=6 debug_file_name=\"tvloCC_SDK_debug.log\" "),
                  std::string::npos)
            << line;
    }
}

TEST_F(BringUpTest, OutsideTextsAreWrittenAsTheyAre)
{
    // Percent signs in a path, a serial number and a name are text, not
    // formats; a serial number that is not UTF-8 keeps its bytes; a path
    // longer than 259 characters is handed over whole.
    const std::string deep = std::string(150, 'x') + "/" + std::string(150, 'y');
    // 150 + 1 + 150 characters sit below the folder, so the firmware path is well past 259.
    const std::string folder = Root() + "/fw %s%n%d/" + deep;
    std::filesystem::create_directories(folder);
    const std::string firmware = folder + "/kva150.bin";
    WriteFile(firmware, "image");
    WriteConfig(
        ConfigWithEntry("Value=\"514\" D1=\"1\" File=\"" + firmware + "\" Name=\"Cam %s%n\""));
    // \xFF is not valid UTF-8 here; the log must keep that byte as it is.
    WriteScenario(SimBoard("serial=\"SN%s\xFF%n\"", "", TWO_INPUT_BOARD));
    StartSdk();

    TalveroBoard board;
    ASSERT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    EXPECT_EQ(board.GetBoardName(), "Cam %s%n");
    // utf8_string gives the path back as UTF-8 bytes to compare with the std::string.
    EXPECT_EQ(board.GetFirmwarePath().utf8_string(), firmware);
    const std::string log = DebugLog();
    EXPECT_NE(log.find("serial_num=SN%s\xFF%n, vendor_id"), std::string::npos);
    EXPECT_NE(log.find("\r\n[TS]: " + firmware + "\r\n[TS]: Board 0: Loading Firmware... Success"),
              std::string::npos);
    const std::vector<std::string> loads = JournalLines("tvlo_upgrade_firmware");
    ASSERT_EQ(loads.size(), 1u);
    // The journal line must end with the deep tail and its closing quote, so the path was handed
    // over whole.
    EXPECT_NE(loads[0].find(deep + "/kva150.bin\""), std::string::npos);
}

TEST_F(BringUpTest, LineBreaksInOutsideTextsAreLoggedAsBlanks)
{
    // A line break in the firmware path or the serial number, followed by a
    // time stamp, would start a line that reads as an entry of its own.
    const std::string folder = Root() + "/fw\r\n[01/01/99 00:00:00]: x";
    std::filesystem::create_directories(folder);
    const std::string firmware = folder + "/kva150.bin";
    WriteFile(firmware, "image");
    // The line break is written as character references so that parsing keeps it.
    WriteConfig(ConfigWithEntry("Value=\"514\" D1=\"1\" File=\"" + Root() +
                                "/fw&#13;&#10;[01/01/99 00:00:00]: x/kva150.bin\""));
    WriteScenario(SimBoard("serial=\"S&#13;&#10;[01/01/99\"", "", TWO_INPUT_BOARD));
    StartSdk();

    TalveroBoard board;
    ASSERT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    EXPECT_EQ(board.GetFirmwarePath().utf8_string(), firmware);
    EXPECT_EQ(board.GetSerialNumber(), "S\r\n[01/01/99");
    const std::string log = DebugLog();
    // CR and LF each become a blank, so "S\r\n[" is logged as "S  [".
    EXPECT_NE(log.find("serial_num=S  [01/01/99, vendor_id"), std::string::npos) << log;
    // The expected entry is the path with blanks for CR and LF and its timestamp-shaped part
    // masked, just as the log's own timestamps are.
    EXPECT_NE(log.find("\r\n[TS]: " + MaskTimestamps(WithControlsAsBlanks(firmware)) +
                       "\r\n[TS]: Board 0: Loading Firmware... Success"),
              std::string::npos)
        << log;
    // The raw file, unmasked, holds no LF followed by the fake timestamp, so no line reads as an
    // entry of its own.
    EXPECT_EQ(ReadFile(DebugLogPath()).find("\n[01/01/99"), std::string::npos);
}
