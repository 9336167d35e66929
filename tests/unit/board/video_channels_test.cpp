// Creating, streaming and stopping a board's channels, and disconnecting it.
#include "board_fixture.h"
#include "log_files.h"
#include "message_bus.h"
#include "table_test.h"
#include "talvero_board.h"

namespace {

class ChannelsTest : public BoardTest {
protected:
    // Brings the fixture's board up with these attributes and faults, then
    // forgets the bring-up's log and journal so that a test sees its own calls.
    void OpenBoard(const std::map<std::string, std::string>& attributes,
                   const std::string& faults = "")
    {
        StartOneBoard(attributes, faults);
        ASSERT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
        WriteFile(DebugLogPath(), "");
        WriteFile(JournalPath(), "");
    }

    // Counts the channels from 0 to GetNumVideoInputs() - 1 that hold a handle, reading one
    // channel record per reported input.
    size_t HandlesHeld()
    {
        size_t held = 0;
        for (int32_t i = 0; i < board.GetNumVideoInputs(); ++i)
            held += board.GetChannels()[i].HasHandle() ? 1 : 0;
        return held;
    }

    // Each test's own board, opened by OpenBoard or by the test itself after StartOneBoard.
    TalveroBoard board;
};

} // namespace

TEST_F(ChannelsTest, EachChannelIsCreatedWithItsDetectionLogged)
{
    // Subscribing before the bring-up and clearing after Collect drops the bring-up's progress
    // messages, so only those from CreateVideoChannels are left.
    BusRecorder progress;
    progress.SubscribeTo(TOPIC_PROGRESS);
    OpenBoard({{"videoInputs", "2"}, {"videoPresent", "0x1"}});
    progress.Collect();
    progress.messages.clear();

    EXPECT_EQ(board.CreateVideoChannels(), TVLO_ERR_NONE);
    EXPECT_TRUE(board.AreChannelsCreated());
    EXPECT_EQ(HandlesHeld(), 2u);
    // With videoPresent 0x1 only channel 0 has its bit set, and only its detection result differs:
    // 3, against 0 for channel 1.
    EXPECT_EQ(DebugLog(), "\r\n[TS]: Board 0: Create Video Input Channel 0..."
                          "\r\n[TS]: Chan 0 video detection result: 3\n"
                          "\r\n[TS]: \n Success"
                          "\r\n[TS]: Board 0: Create Video Input Channel 1..."
                          "\r\n[TS]: Chan 1 video detection result: 0\n"
                          "\r\n[TS]: \n Success");
    EXPECT_EQ(progress.ProgressLines(),
              (std::vector<std::string>{"0:Board 0: Creating Video Channels...", "1:Done"}));
}

TEST_F(ChannelsTest, DetectionRegisterUnitWrapsEverySixteenChannels)
{
    OpenBoard({{"videoInputs", "32"}});
    board.CreateVideoChannels();
    // One register read is journalled per channel, in channel order, so reads[c] belongs to
    // channel c.
    const std::vector<std::string> reads = JournalLines("tvlo_read_register");
    ASSERT_EQ(reads.size(), 32u);
    struct Case {
        size_t channel;
        const char* unit;
        const char* address;
    };
    // The cases fit unit = (channel % 16) / 4 and address = 0x0E + 0x10 × (channel % 4). Channel
    // 19 gives unit 3 / 4 = 0 and address 0x0E + 0x30 = 0x3E; channel 31 differs from it only in
    // its unit, 15 / 4 = 3.
    const Case cases[] = {
        {0, "0", "0xE"}, {5, "1", "0x1E"}, {14, "3", "0x2E"}, {19, "0", "0x3E"}, {31, "3", "0x3E"}};
    for (const Case& c : cases) {
        const std::string& line = reads[c.channel];
        // The blank after the address keeps a longer value, such as 0xE0, from matching.
        EXPECT_NE(line.find(std::string(" unit=") + c.unit + " address=" + c.address + " "),
                  std::string::npos)
            << line;
    }
}

TEST_F(ChannelsTest, RefusedChannelsKeepNoHandleAndTheLastRefusalIsReturned)
{
    // Each fault fires once, in order: channel 0 is refused with 9, channel 1 with 7, and channels
    // 2 and 3 succeed. The call returns 7, the last refusal, yet still marks the channels as
    // created, and a refused channel logs no detection lines.
    OpenBoard({{"videoInputs", "4"}, {"videoPresent", "0xF"}},
              "<Fail call=\"tvlo_create_chan_ex\" code=\"9\" times=\"1\"/>"
              "<Fail call=\"tvlo_create_chan_ex\" code=\"7\" times=\"1\"/>");
    EXPECT_EQ(board.CreateVideoChannels(), 7u);
    EXPECT_TRUE(board.AreChannelsCreated());
    const BoardChannel* channels = board.GetChannels();
    EXPECT_FALSE(channels[0].HasHandle());
    EXPECT_FALSE(channels[1].HasHandle());
    EXPECT_TRUE(channels[2].HasHandle());
    EXPECT_TRUE(channels[3].HasHandle());
    EXPECT_EQ(
        DebugLog(),
        "\r\n[TS]: Board 0: Create Video Input Channel 0... tvlo_create_chan_ex: " + ErrorText(9) +
            "\r\n[TS]: Board 0: Create Video Input Channel 1... tvlo_create_chan_ex: " +
            ErrorText(7) +
            "\r\n[TS]: Board 0: Create Video Input Channel 2..."
            "\r\n[TS]: Chan 2 video detection result: 3\n"
            "\r\n[TS]: \n Success"
            "\r\n[TS]: Board 0: Create Video Input Channel 3..."
            "\r\n[TS]: Chan 3 video detection result: 3\n"
            "\r\n[TS]: \n Success");

    // Streaming a channel that was never created reaches no library call.
    WriteFile(JournalPath(), "");
    WriteFile(DebugLogPath(), "");
    // Channel 0 kept no handle, so the call returns TVLO_ERR_INVALID_HANDLE without reaching the
    // library; only channel 2's call is journalled, and both outcomes are logged.
    EXPECT_EQ(board.StreamRawVideo(0, true), TVLO_ERR_INVALID_HANDLE);
    EXPECT_EQ(board.StreamRawVideo(2, true), TVLO_ERR_NONE);
    EXPECT_EQ(JournalLines("tvlo_stream_raw_video").size(), 1u);
    EXPECT_EQ(DebugLog(),
              "\r\n[TS]: Board 0 - Channel 0: Stream Raw Video... tvlo_stream_raw_video: " +
                  ErrorText(TVLO_ERR_INVALID_HANDLE) +
                  "\r\n[TS]: Board 0 - Channel 2: Stream Raw Video... Success");

    // Stopping skips them too.
    EXPECT_EQ(board.StopAllChannels(), TVLO_ERR_NONE);
    // Two stop calls are made, one for each channel that holds a handle.
    EXPECT_EQ(JournalLines("tvlo_stop_chan").size(), 2u);
}

TEST_F(ChannelsTest, FailingRegisterReadStillStoresTheHandle)
{
    // The failing register read costs only the detection line: the channel keeps its handle, the
    // line is left out, and the call still returns TVLO_ERR_NONE.
    OpenBoard({{"videoInputs", "1"}}, "<Fail call=\"tvlo_read_register\" code=\"1\"/>");
    EXPECT_EQ(board.CreateVideoChannels(), TVLO_ERR_NONE);
    EXPECT_EQ(HandlesHeld(), 1u);
    EXPECT_EQ(DebugLog(), "\r\n[TS]: Board 0: Create Video Input Channel 0... Success");
}

TEST_F(ChannelsTest, BoardWithoutInputsCreatesNothing)
{
    // With no inputs there are no records. The call logs nothing, yet it still posts both progress
    // messages and marks the channels as created, and stopping returns TVLO_ERR_NONE.
    OpenBoard({{"videoInputs", "0"}});
    BusRecorder progress;
    progress.SubscribeTo(TOPIC_PROGRESS);
    EXPECT_EQ(board.GetChannels(), nullptr);
    EXPECT_EQ(board.CreateVideoChannels(), TVLO_ERR_NONE);
    EXPECT_TRUE(board.AreChannelsCreated());
    EXPECT_EQ(DebugLog(), "");
    EXPECT_EQ(progress.ProgressLines(),
              (std::vector<std::string>{"0:Board 0: Creating Video Channels...", "1:Done"}));
    EXPECT_EQ(board.StopAllChannels(), TVLO_ERR_NONE);
}

// The count stays as reported; the records stop where an 8-bit channel
// number can no longer address them.
struct ReportedInputs {
    const char* name;
    const char* reported;
    // The number of channel records expected after Open: the reported count capped at 256, one for
    // each 8-bit channel number from 0 to 255, and 0 for a negative count.
    int32_t records;
};

using ReportedInputsTest = TableTest<ChannelsTest, ReportedInputs>;

// The reported count and its text are kept as given, even -3, while tvlo_create_chan_ex is called
// once per record: 300 reported inputs give 256 calls, and -3 gives no calls and a null channel
// array.
TEST_P(ReportedInputsTest, CountsAreKeptAndRecordsAreBoundedByTheChannelNumber)
{
    const ReportedInputs& c = GetParam();
    StartOneBoard({{"videoInputs", c.reported}});
    ASSERT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    EXPECT_EQ(board.GetNumVideoInputs(), std::stoi(c.reported));
    EXPECT_EQ(board.GetVideoInputsText(), c.reported);
    EXPECT_EQ(board.GetNumChannelRecords(), c.records);
    EXPECT_EQ(board.GetChannels() == nullptr, c.records == 0);
    EXPECT_EQ(board.CreateVideoChannels(), TVLO_ERR_NONE);
    EXPECT_EQ(JournalLines("tvlo_create_chan_ex").size(), size_t(c.records));
}

INSTANTIATE_TEST_SUITE_P(Counts, ReportedInputsTest,
                         testing::Values(ReportedInputs{"MoreThanTheSlots", "40", 40},
                                         ReportedInputs{"MoreThanAChannelNumberHolds", "300", 256},
                                         ReportedInputs{"Negative", "-3", 0}),
                         CaseName());

TEST_F(ChannelsTest, StreamingPassesTheChannelsSizeCodeAndSwitch)
{
    OpenBoard({{"videoInputs", "2"}});
    board.CreateVideoChannels();
    // The code set here reaches the library as decimation=2.
    board.GetChannels()[1].SetCode(2);
    WriteFile(JournalPath(), "");
    WriteFile(DebugLogPath(), "");

    EXPECT_EQ(board.StreamRawVideo(1, true), TVLO_ERR_NONE);
    EXPECT_EQ(board.StreamRawVideo(1, false), TVLO_ERR_NONE);
    const std::vector<std::string> streams = JournalLines("tvlo_stream_raw_video");
    ASSERT_EQ(streams.size(), 2u);
    // Only the low byte of the stream parameter is passed; the test expects the byte of D1 PAL for
    // this channel.
    const std::string param = std::to_string(tvlo_get_vstd_stream_param(TVLO_VSTD_D1_PAL) & 0xFF);
    EXPECT_NE(streams[0].find(" decimation=2 stream_param=" + param + " "), std::string::npos)
        << streams[0];
    EXPECT_NE(streams[0].find(" on=1 "), std::string::npos) << streams[0];
    EXPECT_NE(streams[1].find(" on=0 "), std::string::npos) << streams[1];
    // On and off write the same entry.
    EXPECT_EQ(DebugLog(), "\r\n[TS]: Board 0 - Channel 1: Stream Raw Video... Success"
                          "\r\n[TS]: Board 0 - Channel 1: Stream Raw Video... Success");

    // An index outside the board's channels is refused and logged.
    for (const int32_t index : {-1, 2}) {
        // Index -1 and index 2, one past the two inputs, are refused with TVLO_ERR_INVALID_PARAM
        // and logged with the index as given. No library call follows, so the journal still holds
        // only the two calls above.
        WriteFile(DebugLogPath(), "");
        EXPECT_EQ(board.StreamRawVideo(index, true), TVLO_ERR_INVALID_PARAM);
        EXPECT_EQ(DebugLog(), "\r\n[TS]: Board 0 - Channel " + std::to_string(index) +
                                  ": Stream Raw Video... tvlo_stream_raw_video: " +
                                  ErrorText(TVLO_ERR_INVALID_PARAM));
    }
    EXPECT_EQ(JournalLines("tvlo_stream_raw_video").size(), 2u);
}

TEST_F(ChannelsTest, StopEndsAtTheFirstFailure)
{
    // The single fault makes the first stop fail with 7. StopAllChannels returns that code after
    // one library call, and the failure is not written to the log.
    OpenBoard({{"videoInputs", "3"}}, "<Fail call=\"tvlo_stop_chan\" code=\"7\" times=\"1\"/>");
    board.CreateVideoChannels();
    EXPECT_EQ(board.StopAllChannels(), 7u);
    EXPECT_EQ(JournalLines("tvlo_stop_chan").size(), 1u);
    EXPECT_EQ(DebugLog().find("tvlo_stop_chan"), std::string::npos);
}

struct DisconnectOutcome {
    const char* name;
    // The fault description handed to the fixture; it is empty when the library succeeds.
    const char* fault;
    // What Disconnect should return; a thrown exception is expected to come back as
    // TVLO_ERR_FAILED.
    tvlo_err_t expected;
};

using DisconnectTest = TableTest<ChannelsTest, DisconnectOutcome>;

TEST_P(DisconnectTest, ReleasesTheChannelsWhateverTheLibrarySays)
{
    const DisconnectOutcome& c = GetParam();
    OpenBoard({{"videoInputs", "2"}}, c.fault);
    // The test writes the announcement itself, and a failure's text is then appended to that same
    // entry instead of starting a new one.
    WriteLog("Disconnecting from board 0 - process may take a minute, please wait...", false,
             DEBUG_LOG_FILE_NAME);

    // The channel array is released whatever the outcome, while the reported input count of 2
    // stays.
    EXPECT_EQ(board.Disconnect(), c.expected);
    EXPECT_EQ(board.GetChannels(), nullptr);
    EXPECT_EQ(board.GetNumVideoInputs(), 2);
    std::string expectedLog =
        "\r\n[TS]: Disconnecting from board 0 - process may take a minute, please wait...";
    if (c.expected != TVLO_ERR_NONE)
        expectedLog += " tvlo_board_disconnect: " + ErrorText(c.expected);
    EXPECT_EQ(DebugLog(), expectedLog);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, DisconnectTest,
    testing::Values(
        DisconnectOutcome{"Success", "", TVLO_ERR_NONE},
        DisconnectOutcome{"Failure", "<Fail call=\"tvlo_board_disconnect\" code=\"7\"/>", 7},
        DisconnectOutcome{"Exception", "<Throw call=\"tvlo_board_disconnect\"/>", TVLO_ERR_FAILED}),
    CaseName());
