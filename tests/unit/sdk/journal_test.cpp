// The call journal: one line per call, in call order.
#include "sdk_test_support.h"

namespace sdktest {
namespace {

// Points TVLO_SIM_JOURNAL at a fresh file before each test so the next tvlo_sdk_init journals
// there.
class JournalTest : public SdkTest {
protected:
    void SetUp() override
    {
        SdkTest::SetUp();
        m_journal = m_dir.Path("journal.log");
        // The final argument 1 overwrites any value left in the environment.
        setenv("TVLO_SIM_JOURNAL", m_journal.c_str(), 1);
    }
    std::string m_journal;
};

TEST_F(JournalTest, ListsEveryCallWithArgumentsAndResult)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    tvlo_get_board_count();
    // Standard 0x100 is refused with code 2, which gives a failed line. Its text is checked at
    // lines[11].
    Connect(0, 0x100);
    Connect(0, TVLO_VSTD_D1_PAL);
    tvlo_trigger_relay(2, 3, 1);
    // The quotes in the path test escaping in the journal. No such file exists, so the call fails
    // with 8.
    tvlo_upgrade_firmware(1, "no \"such\" file");
    const tvlo_chan_handle_t handle = CreateChannel(0, 4);
    tvlo_stream_raw_video(handle, 2, 25, 1);
    tvlo_frame_t* frame = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return tvlo_get_frame(handle, TVLO_FRAME_RAW_VIDEO, 0, &frame) == 0; }));
    tvlo_release_frame(frame);
    // A second release of the same frame is journaled with frame=unknown.
    tvlo_release_frame(frame);
    tvlo_get_error_text(2);
    tvlo_set_sensor_callback([](uint32_t, uint32_t) {});
    tvlo_sdk_close();
    tvlo_sdk_close();

    std::vector<std::string> lines = ReadLines(m_journal);
    // Polling for the frame wrote a varying number of failed attempts.
    const std::string retry =
        "tvlo_get_frame handle=" + std::to_string(handle) + " kind=0x13 stream_id=0 frame=set -> 9";
    lines.erase(std::remove(lines.begin(), lines.end(), retry), lines.end());
    const std::string h = std::to_string(handle);
    // Fifteen lines: init, count, two connects, relay, upgrade, create, stream, one successful
    // get, two releases, error text, callback and two closes.
    ASSERT_EQ(15u, lines.size());
    EXPECT_EQ("tvlo_sdk_init -> 0", lines[0]);
    EXPECT_EQ("tvlo_get_board_count -> 3", lines[1]);
    EXPECT_EQ("tvlo_board_connect_ex board=0 video_std=0x100 -> 2", lines[2]);
    EXPECT_EQ("tvlo_board_connect_ex board=0 video_std=0x1 -> 0", lines[3]);
    EXPECT_EQ("tvlo_trigger_relay board=2 relay=3 on=1 -> 0", lines[4]);
    EXPECT_EQ(R"(tvlo_upgrade_firmware board=1 file_path="no \"such\" file" -> 8)", lines[5]);
    EXPECT_EQ("tvlo_create_chan_ex board=0 chan_num=4 params=set handle=set -> 0 handle=" + h,
              lines[6]);
    EXPECT_EQ("tvlo_stream_raw_video handle=" + h + " decimation=2 stream_param=25 on=1 -> 0",
              lines[7]);
    const std::string prefix =
        "tvlo_get_frame handle=" + h + " kind=0x13 stream_id=0 frame=set -> 0 frame=";
    // rfind(prefix, 0) equals 0 only if the line starts with prefix.
    ASSERT_EQ(0u, lines[8].rfind(prefix, 0)) << lines[8];
    // The frame id written by the successful get must reappear in the first release line.
    const std::string id = lines[8].substr(prefix.size());
    EXPECT_EQ("tvlo_release_frame frame=" + id + " -> 0", lines[9]);
    EXPECT_EQ("tvlo_release_frame frame=unknown -> 11", lines[10]);
    EXPECT_EQ("tvlo_get_error_text code=2 -> \"The board does not support this video standard\"",
              lines[11]);
    EXPECT_EQ("tvlo_set_sensor_callback callback=set -> null", lines[12]);
    EXPECT_EQ("tvlo_sdk_close -> 0", lines[13]);
    EXPECT_EQ("tvlo_sdk_close -> 0", lines[14]);
}

TEST_F(JournalTest, EachInitReadsTheVariableAgain)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    tvlo_sdk_close();
    const std::string second = m_dir.Path("second.log");
    setenv("TVLO_SIM_JOURNAL", second.c_str(), 1);
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    tvlo_sdk_close();
    // With the variable unset, the third init writes to neither file.
    unsetenv("TVLO_SIM_JOURNAL");
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    tvlo_sdk_close();
    // Each file holds only the init/close pair run while it was named.
    EXPECT_EQ((std::vector<std::string>{"tvlo_sdk_init -> 0", "tvlo_sdk_close -> 0"}),
              ReadLines(m_journal));
    EXPECT_EQ((std::vector<std::string>{"tvlo_sdk_init -> 0", "tvlo_sdk_close -> 0"}),
              ReadLines(second));
}

TEST_F(JournalTest, ScriptedExceptionsAreJournaled)
{
    setenv(
        "TVLO_SIM_SCENARIO",
        m_dir
            .Write("s.xml", R"(<Scenario><Board><Throw call="tvlo_stop_chan"/></Board></Scenario>)")
            .c_str(),
        1);
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    Connect(0, TVLO_VSTD_D1_PAL);
    const tvlo_chan_handle_t handle = CreateChannel(0, 0);
    // The scripted throw leaves the call as an exception, and the journal writes "exception" where
    // a result would go.
    EXPECT_ANY_THROW(tvlo_stop_chan(handle));
    EXPECT_EQ("tvlo_stop_chan handle=" + std::to_string(handle) + " -> exception",
              ReadLines(m_journal).back());
}

} // namespace
} // namespace sdktest
