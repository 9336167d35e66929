// The library's calls on the default machine: identities, argument checks,
// channels, standards and firmware.
#include <cstring>
#include <set>

#include <sys/stat.h>

#include "sdk_test_support.h"

namespace sdktest {
namespace {

using ApiTest = SdkTest;

// Walks the codes from TVLO_ERR_NONE to TVLO_ERR_SCENARIO by increment, so it relies on them being
// contiguous; inserting into the set fails on a text already used. Codes outside the range, such
// as 999 and 0xFFFFFFFF, share one fixed text.
TEST_F(ApiTest, EveryCodeHasItsOwnText)
{
    std::set<std::string> texts;
    for (tvlo_err_t code = TVLO_ERR_NONE; code <= TVLO_ERR_SCENARIO; ++code) {
        const char* text = tvlo_get_error_text(code);
        ASSERT_NE(nullptr, text) << code;
        EXPECT_TRUE(texts.insert(text).second) << "duplicate text for " << code;
    }
    EXPECT_STREQ("No error", tvlo_get_error_text(TVLO_ERR_NONE));
    EXPECT_STREQ("Unknown error code", tvlo_get_error_text(999));
    EXPECT_STREQ("Unknown error code", tvlo_get_error_text(0xFFFFFFFF));
}

// Without tvlo_sdk_init, each status-returning call gives TVLO_ERR_NOT_INITIALIZED, the board
// count is negative, and the board index look-up returns 0xFF. tvlo_release_frame gets the address
// of a local integer and must still fail this way.
TEST_F(ApiTest, CallsBeforeInitFailWithoutCrashing)
{
    tvlo_pci_attrib_t pci{};
    tvlo_frame_t* frame = nullptr;
    uint32_t map = 0;
    EXPECT_EQ(TVLO_ERR_NOT_INITIALIZED, tvlo_get_pci_attrib(0, &pci));
    EXPECT_EQ(TVLO_ERR_NOT_INITIALIZED, Connect(0, TVLO_VSTD_D1_PAL));
    EXPECT_EQ(TVLO_ERR_NOT_INITIALIZED, tvlo_get_frame(1, TVLO_FRAME_RAW_VIDEO, 0, &frame));
    EXPECT_EQ(TVLO_ERR_NOT_INITIALIZED, tvlo_release_frame(reinterpret_cast<tvlo_frame_t*>(&map)));
    EXPECT_EQ(TVLO_ERR_NOT_INITIALIZED, tvlo_get_sensor_states(0, &map));
    EXPECT_LT(tvlo_get_board_count(), 0);
    EXPECT_EQ(0xFF, tvlo_get_chan_board_index(1));
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_sdk_close()); // nothing to close
    // Pure look-ups work without a machine.
    EXPECT_EQ(720u, tvlo_get_video_width(TVLO_VSTD_D1_PAL, 1));
}

// Expected slot, device id, board type and input, sensor and relay counts of the three default
// boards, by index; all three report the same standards mask.
TEST_F(ApiTest, DefaultMachineHasThreeDistinctBoards)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    ASSERT_EQ(3, tvlo_get_board_count());
    struct Expected {
        uint32_t slot, deviceId, type;
        int32_t inputs, sensors, relays;
    };
    const Expected expected[] = {{3, 0x0202, 0x18A20002, 16, 8, 4},
                                 {5, 0x0310, 0x58511974, 4, 4, 4},
                                 {7, 0x0250, 0x18A20020, 32, 16, 16}};
    for (uint32_t board = 0; board < 3; ++board) {
        SCOPED_TRACE(board);
        tvlo_pci_attrib_t pci{};
        tvlo_board_config_t config{};
        uint32_t standards = 0, mapA = 0, mapB = 0;
        ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_pci_attrib(board, &pci));
        ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_board_config(board, &config));
        ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_supported_vstd(board, &standards));
        ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_sensors(board, &mapA, &mapB));
        EXPECT_EQ(expected[board].slot, pci.slot_num);
        EXPECT_EQ(expected[board].deviceId, pci.device_id);
        EXPECT_EQ(expected[board].type, pci.board_type);
        EXPECT_EQ(expected[board].inputs, config.num_video_inputs);
        EXPECT_EQ(expected[board].sensors, config.num_sensors);
        EXPECT_EQ(expected[board].relays, config.num_relays);
        EXPECT_EQ(0x00C3u, standards);
        // Board 0 asks the program to configure its sensors.
        EXPECT_EQ(board == 0, mapA == 0);
    }

    tvlo_pci_attrib_t pci{};
    tvlo_firmware_ver_t fw{};
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_pci_attrib(0, &pci));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_firmware_version(0, &fw));
    EXPECT_STREQ("SN0001", pci.serial_num);
    // All nine firmware fields are compared as one vector, so a failure prints every value at
    // once.
    EXPECT_EQ(
        (std::vector<int>{5, 2, 1, 4180, 2026, 3, 7, 1, 4}),
        (std::vector<int>{fw.fw_major, fw.fw_minor, fw.fw_revision, int(fw.fw_build), fw.build_year,
                          fw.build_month, fw.build_day, fw.boot_major, fw.boot_minor}));
}

// Board 0 is connected and channel 0 created first, so each case below fails only on the argument
// its label names.
TEST_F(ApiTest, BadArgumentsGetTheirOwnCodes)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    ASSERT_EQ(TVLO_ERR_NONE, Connect(0, TVLO_VSTD_D1_PAL));
    const tvlo_chan_handle_t handle = CreateChannel(0, 0);
    tvlo_pci_attrib_t pci{};
    uint32_t map = 0;
    uint16_t reg = 0;
    tvlo_chan_def_t def{};
    tvlo_video_params_t params{};
    tvlo_chan_handle_t out = 0;
    uint8_t* plane = nullptr;
    uint64_t size = 0;
    struct Case {
        const char* what;
        std::function<tvlo_err_t()> call;
        tvlo_err_t expected;
    };
    const Case cases[] = {
        {"board past the end", [&] { return tvlo_get_pci_attrib(3, &pci); },
         TVLO_ERR_INVALID_BOARD},
        {"huge board index", [&] { return tvlo_trigger_relay(0xFFFFFFFF, 0, 1); },
         TVLO_ERR_INVALID_BOARD},
        {"null record", [&] { return tvlo_get_pci_attrib(0, nullptr); }, TVLO_ERR_NULL_POINTER},
        {"null connect settings", [&] { return tvlo_board_connect_ex(0, nullptr); },
         TVLO_ERR_NULL_POINTER},
        {"null sensor map", [&] { return tvlo_get_sensors(0, &map, nullptr); },
         TVLO_ERR_NULL_POINTER},
        {"null firmware path", [&] { return tvlo_upgrade_firmware(0, nullptr); },
         TVLO_ERR_NULL_POINTER},
        {"null channel definition", [&] { return tvlo_create_chan_ex(nullptr, &params, &out); },
         TVLO_ERR_NULL_POINTER},
        {"unknown handle", [&] { return tvlo_stop_chan(handle + 1000); }, TVLO_ERR_INVALID_HANDLE},
        {"handle 0", [&] { return tvlo_read_register(0, 0, 0x0E, &reg); }, TVLO_ERR_INVALID_HANDLE},
        {"null register value", [&] { return tvlo_read_register(handle, 0, 0x0E, nullptr); },
         TVLO_ERR_NULL_POINTER},
        {"register unit past 3", [&] { return tvlo_read_register(handle, 4, 0x0E, &reg); },
         TVLO_ERR_INVALID_PARAM},
        {"relay past the board's relays", [&] { return tvlo_trigger_relay(0, 4, 1); },
         TVLO_ERR_INVALID_PARAM},
        {"size code 3", [&] { return tvlo_stream_raw_video(handle, 3, 25, 1); },
         TVLO_ERR_INVALID_PARAM},
        {"input past the board's inputs",
         [&] {
             // Board 0 has 16 inputs, numbered 0 to 15, so input 16 is past the end.
             def.chan_num = 16;
             return tvlo_create_chan_ex(&def, &params, &out);
         },
         TVLO_ERR_INVALID_PARAM},
        {"channel on a board not connected",
         [&] {
             // def is shared with the previous case, so board and input are both set here; board 1
             // was never connected in this test.
             def.board_index = 1;
             def.chan_num = 0;
             return tvlo_create_chan_ex(&def, &params, &out);
         },
         TVLO_ERR_NOT_CONNECTED},
        {"planes of a null frame",
         [&] { return tvlo_get_yuv_planes(nullptr, &plane, &plane, &plane, &size, &size, &size); },
         TVLO_ERR_NULL_POINTER},
    };
    // Cases run in array order, which matters: if the board case ran first, the input case would
    // inherit board 1 and get TVLO_ERR_NOT_CONNECTED.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.call()) << c.what;
    // out started at 0 and every creation above failed, so it must still be 0.
    EXPECT_EQ(0u, out) << "a failed creation hands out no handle";
}

// The settings are read back after the name buffer is overwritten, so getting the old text back
// shows the library kept its own copy. The 20 other bytes must also come back unchanged.
TEST_F(ApiTest, SettingsRoundTripAndTheNameIsCopied)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    tvlo_sdk_settings_t settings{};
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_sdk_settings(&settings));
    uint8_t other[20];
    std::memcpy(other, settings.other, sizeof other);

    char name[] = "tvloCC_SDK_debug.log";
    settings.debug_flag = 7;
    settings.debug_file_name = name;
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_set_sdk_settings(&settings));
    std::memset(name, 'x', sizeof name - 1); // the caller's storage goes away

    tvlo_sdk_settings_t back{};
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_sdk_settings(&back));
    EXPECT_EQ(7u, back.debug_flag);
    EXPECT_STREQ("tvloCC_SDK_debug.log", back.debug_file_name);
    EXPECT_EQ(0, std::memcmp(other, back.other, sizeof other));
}

// Each refused value (no standard, TVLO_VSTD_1080P25, two standards at once, 0x10000) gets
// TVLO_ERR_WRONG_VSTD and leaves board 0 unconnected. An accepted standard then appears in the
// board's configuration.
TEST_F(ApiTest, ConnectAcceptsOnlyOneSupportedStandard)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    for (uint32_t refused : {0u, TVLO_VSTD_1080P25, TVLO_VSTD_D1_PAL | TVLO_VSTD_D1_NTSC, 0x10000u})
        EXPECT_EQ(TVLO_ERR_WRONG_VSTD, Connect(0, refused)) << refused;
    EXPECT_EQ(0, tvlo_sim_board_connected(0));

    ASSERT_EQ(TVLO_ERR_NONE, Connect(0, TVLO_VSTD_4CIF_NTSC));
    tvlo_board_config_t config{};
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_get_board_config(0, &config));
    EXPECT_EQ(TVLO_VSTD_4CIF_NTSC, config.video_std);
    EXPECT_EQ(1, tvlo_sim_board_connected(0));
}

TEST_F(ApiTest, ChannelsAnswerForTheirBoardAndInput)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    ASSERT_EQ(TVLO_ERR_NONE, Connect(0, TVLO_VSTD_D1_PAL));
    ASSERT_EQ(TVLO_ERR_NONE, Connect(2, TVLO_VSTD_D1_PAL));
    // Channels on inputs 5 and 12 of board 0 and on input 19 of board 2. The sum of the three
    // handles is used as an unknown handle, for which the input look-up returns 0xFF.
    const tvlo_chan_handle_t a = CreateChannel(0, 5), b = CreateChannel(2, 19),
                             c = CreateChannel(0, 12);
    EXPECT_NE(0u, a);
    EXPECT_EQ(3u, std::set<tvlo_chan_handle_t>({a, b, c}).size());
    EXPECT_EQ(0, tvlo_get_chan_board_index(a));
    EXPECT_EQ(5, tvlo_get_chan_num(a));
    EXPECT_EQ(2, tvlo_get_chan_board_index(b));
    EXPECT_EQ(19, tvlo_get_chan_num(b));
    EXPECT_EQ(0xFF, tvlo_get_chan_num(a + b + c));

    // The detection register of each channel (bits 4-6): 3 with video, 0 without.
    struct Case {
        tvlo_chan_handle_t handle;
        uint8_t unit, address;
        int detection;
    };
    // Extracts bits 4 to 6 of each read value; c, on input 12 of board 0, is expected to read 0.
    for (const Case& k : {Case{a, 1, 0x1E, 3}, Case{b, 0, 0x3E, 3}, Case{c, 3, 0x0E, 0}}) {
        uint16_t value = 0xFFFF;
        ASSERT_EQ(TVLO_ERR_NONE, tvlo_read_register(k.handle, k.unit, k.address, &value));
        EXPECT_EQ(k.detection, (value >> 4) & 7) << k.handle;
    }

    // A disconnect frees the board's channels and only those.
    EXPECT_EQ(2, tvlo_sim_channel_count(0));
    // After the disconnect, a's handle is gone, b on board 2 still stops, and a second disconnect
    // of board 0 is refused as not connected.
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_board_disconnect(0));
    EXPECT_EQ(0, tvlo_sim_channel_count(0));
    EXPECT_EQ(TVLO_ERR_INVALID_HANDLE, tvlo_stop_chan(a));
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_stop_chan(b));
    EXPECT_EQ(TVLO_ERR_NOT_CONNECTED, tvlo_board_disconnect(0));
}

// Only board 1 is connected. A last argument of 1 starts a stream on a channel and 0 stops it,
// without touching b; stopping b ends the stream it started with size code 4.
TEST_F(ApiTest, StreamingIsPerChannel)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    ASSERT_EQ(TVLO_ERR_NONE, Connect(1, TVLO_VSTD_D1_PAL));
    const tvlo_chan_handle_t a = CreateChannel(1, 0), b = CreateChannel(1, 1);
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_stream_raw_video(a, 1, 25, 1));
    EXPECT_EQ(1, tvlo_sim_channel_streaming(a));
    EXPECT_EQ(0, tvlo_sim_channel_streaming(b));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_stream_raw_video(a, 1, 25, 0));
    EXPECT_EQ(0, tvlo_sim_channel_streaming(a));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_stream_raw_video(b, 4, 25, 1));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_stop_chan(b));
    EXPECT_EQ(0, tvlo_sim_channel_streaming(b));
}

// On board 2, turning relay 3 on, relay 15 on, then relay 3 off leaves only bit 15 set, 0x8000;
// board 0 keeps 0.
TEST_F(ApiTest, RelaysKeepTheirStates)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_trigger_relay(2, 3, 1));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_trigger_relay(2, 15, 1));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_trigger_relay(2, 3, 0));
    EXPECT_EQ(0x8000, tvlo_sim_relay_states(2));
    EXPECT_EQ(0, tvlo_sim_relay_states(0));
}

// Width and height are the standard's full size divided by the size code; for example, 1080I50 at
// code 4 gives 480 x 270, a quarter of 1920 x 1080. Codes 3 and 0, no standard, or two standards
// at once give 0 for both.
TEST_F(ApiTest, FrameSizesFollowStandardAndSizeCode)
{
    struct Case {
        uint32_t standard, decimation, width, height;
    };
    const Case cases[] = {
        {TVLO_VSTD_D1_PAL, 1, 720, 576},
        {TVLO_VSTD_D1_NTSC, 1, 720, 480},
        {TVLO_VSTD_4CIF_PAL, 2, 352, 288},
        {TVLO_VSTD_4CIF_NTSC, 4, 176, 120},
        {TVLO_VSTD_2CIF_PAL, 1, 704, 288},
        {TVLO_VSTD_2CIF_NTSC, 2, 352, 120},
        {TVLO_VSTD_CIF_PAL, 4, 88, 72},
        {TVLO_VSTD_CIF_NTSC, 1, 352, 240},
        {TVLO_VSTD_1080I50, 4, 480, 270},
        {TVLO_VSTD_1080P60, 2, 960, 540},
        {TVLO_VSTD_720P50, 1, 1280, 720},
        {TVLO_VSTD_D1_PAL, 3, 0, 0},
        {TVLO_VSTD_D1_PAL, 0, 0, 0},
        {0, 1, 0, 0},
        {TVLO_VSTD_D1_PAL | TVLO_VSTD_CIF_PAL, 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.width, tvlo_get_video_width(c.standard, c.decimation))
            << c.standard << "/" << c.decimation;
        EXPECT_EQ(c.height, tvlo_get_video_height(c.standard, c.decimation, 1))
            << c.standard << "/" << c.decimation;
    }
    // The stream parameter is 25 for a PAL standard, 30 for NTSC and 0 with no standard.
    EXPECT_EQ(25u, tvlo_get_vstd_stream_param(TVLO_VSTD_4CIF_PAL));
    EXPECT_EQ(30u, tvlo_get_vstd_stream_param(TVLO_VSTD_D1_NTSC));
    EXPECT_EQ(0u, tvlo_get_vstd_stream_param(0));
}

// A readable regular file is accepted even when empty; a missing file, the test folder itself and
// an empty path are each refused with TVLO_ERR_FILE_OPEN.
TEST_F(ApiTest, FirmwareMustBeAReadableFile)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_upgrade_firmware(0, m_dir.Write("fw.bin", "FIRMWARE").c_str()));
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_upgrade_firmware(0, m_dir.Write("empty.bin", "").c_str()));
    EXPECT_EQ(TVLO_ERR_FILE_OPEN, tvlo_upgrade_firmware(0, m_dir.Path("missing.bin").c_str()));
    EXPECT_EQ(TVLO_ERR_FILE_OPEN, tvlo_upgrade_firmware(0, m_dir.Path("").c_str())); // the folder
    EXPECT_EQ(TVLO_ERR_FILE_OPEN, tvlo_upgrade_firmware(0, ""));
    // Refused at once, as a driver does: a FIFO nobody writes to (a blocking
    // open would wait for good) and a device that reads without end.
    const std::string fifo = m_dir.Path("fifo.bin");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    EXPECT_EQ(TVLO_ERR_FILE_OPEN, tvlo_upgrade_firmware(0, fifo.c_str()));
    EXPECT_EQ(TVLO_ERR_FILE_OPEN, tvlo_upgrade_firmware(0, "/dev/zero"));
}

// Three rounds of init, connect and close; after each close, a connect is again refused as not
// initialized.
TEST_F(ApiTest, InitAndCloseCanBeRepeated)
{
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
        ASSERT_EQ(TVLO_ERR_NONE, Connect(0, TVLO_VSTD_D1_PAL));
        ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_close());
        EXPECT_EQ(TVLO_ERR_NOT_INITIALIZED, Connect(0, TVLO_VSTD_D1_PAL));
    }
    // A second init builds the machine anew: nothing is connected.
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    ASSERT_EQ(TVLO_ERR_NONE, Connect(0, TVLO_VSTD_D1_PAL));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    EXPECT_EQ(0, tvlo_sim_board_connected(0));
}

} // namespace
} // namespace sdktest
