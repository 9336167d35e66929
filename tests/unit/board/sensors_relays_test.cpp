// Sensor maps at bring-up and the sensor and relay state bits.
#include "board_fixture.h"
#include "table_test.h"
#include "talvero_board.h"

namespace {

// Matches an argument by its value alone, whatever its name; the '=' before and the blank after
// keep "0xF" from matching inside "=0x1F " or "=0xFF ".
bool HasArgument(const std::string& line, const std::string& value)
{
    return line.find("=" + value + " ") != std::string::npos;
}

// Sensor 0 comes first, so the string reads in the reverse order of a hex mask: states 0x5 give
// "1010" followed by twelve zeros.
std::string SensorStates(const TalveroBoard& board)
{
    std::string states;
    for (int i = 0; i < 16; ++i)
        states += board.GetSensorState(i) ? '1' : '0';
    return states;
}

} // namespace

using SensorsTest = BoardTest;

TEST_F(SensorsTest, EmptyMapAMakesTheBoardWatchEverySensor)
{
    StartOneBoard(
        {{"sensors", "4"}, {"sensorMapA", "0"}, {"sensorMapB", "0x10"}, {"sensorStates", "0xFA"}});
    TalveroBoard board;
    ASSERT_EQ(board.Open(0).stage, OPEN_STAGE_OK);

    const std::vector<std::string> configs = JournalLines("tvlo_config_sensors");
    ASSERT_EQ(configs.size(), 1u);
    // The test asks only that both values appear somewhere on the line: 0xF has one bit for each
    // of the four sensors, and 0x1F equals 0xF with mapB's bit 0x10 added.
    EXPECT_TRUE(HasArgument(configs[0], "0xF")) << configs[0];
    EXPECT_TRUE(HasArgument(configs[0], "0x1F")) << configs[0];
    // States 0xFA end in the bits 1010, so of sensors 0 to 3 only 1 and 3 are set, which gives
    // "0101"; the higher bits of 0xFA lie beyond the four sensors and are dropped.
    EXPECT_EQ(JournalLines("tvlo_get_sensor_states").size(), 1u);
    // Only the board's four sensors take their states.
    EXPECT_EQ(SensorStates(board), "0101000000000000");
    // rfind picks the last entry, where the tvlo_get_sensors call is logged with the text of code
    // 0 even though it did not fail.
    const std::string log = DebugLog();
    EXPECT_EQ(log.substr(log.rfind("\r\n")),
              "\r\n[TS]: Talvero Board 0: tvlo_get_sensors: " + ErrorText(0));
}

// With a non-empty map A the bring-up neither configures nor reads the sensors, so states 0xF are
// never applied and tvlo_get_sensors never reaches the log.
TEST_F(SensorsTest, NonEmptyMapAEndsTheSensorRead)
{
    StartOneBoard({{"sensors", "4"}, {"sensorMapA", "0x5"}, {"sensorStates", "0xF"}});
    TalveroBoard board;
    ASSERT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    EXPECT_TRUE(JournalLines("tvlo_config_sensors").empty());
    EXPECT_TRUE(JournalLines("tvlo_get_sensor_states").empty());
    EXPECT_EQ(SensorStates(board), "0000000000000000");
    EXPECT_EQ(DebugLog().find("tvlo_get_sensors"), std::string::npos);
}

// With tvlo_get_sensors failing, the 0x5 map that ended the read in the test above does not end it
// here: tvlo_config_sensors is still called, both failures share one log entry in call order, and
// states 0x3 still set sensors 0 and 1.
TEST_F(SensorsTest, FailuresAreLoggedAndTheStatesAppliedAllTheSame)
{
    StartOneBoard({{"sensors", "2"}, {"sensorMapA", "0x5"}, {"sensorStates", "0x3"}},
                  "<Fail call=\"tvlo_get_sensors\" code=\"1\"/><Fail call=\"tvlo_config_sensors\" "
                  "code=\"12\"/>");
    TalveroBoard board;
    ASSERT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    const std::string log = DebugLog();
    EXPECT_EQ(log.substr(log.rfind("\r\n")),
              "\r\n[TS]: Talvero Board 0: tvlo_get_sensors: " + ErrorText(1) +
                  " Talvero Board 0: tvlo_config_sensors: " + ErrorText(12));
    EXPECT_EQ(SensorStates(board), "1100000000000000");
}

TEST_F(SensorsTest, BoardWithoutSensorsNeverReadsThem)
{
    StartOneBoard({{"sensors", "0"}, {"sensorMapA", "0"}});
    TalveroBoard board;
    ASSERT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    EXPECT_TRUE(JournalLines("tvlo_get_sensors").empty());
    // With no sensors the state map has no bit to apply, even with all 32 bits set.
    board.ApplySensorStateMap(0xFFFFFFFF);
    EXPECT_EQ(SensorStates(board), "0000000000000000");
}

// The counts and the 32-bit maps stay whole; only the state bits hold 16.
struct ManySensors {
    const char* name;
    const char* sensors;
    const char* configuredMap;
};

using ManySensorsTest = TableTest<SensorsTest, ManySensors>;

// Twenty sensors configure twenty bits, 0xFFFFF, and forty fill all 32 bits of the map. States
// 0xFFFFF set every one of the 16 state bits, and the relay count of 40 is kept as given.
TEST_P(ManySensorsTest, CountsAndMapsStayWholeWhileTheStateBitsHoldSixteen)
{
    const ManySensors& c = GetParam();
    StartOneBoard({{"sensors", c.sensors},
                   {"relays", "40"},
                   {"sensorMapA", "0"},
                   {"sensorStates", "0xFFFFF"}});
    TalveroBoard board;
    ASSERT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    EXPECT_EQ(board.GetNumSensors(), std::stoi(c.sensors));
    EXPECT_EQ(board.GetNumRelays(), 40);
    const std::vector<std::string> configs = JournalLines("tvlo_config_sensors");
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_TRUE(HasArgument(configs[0], c.configuredMap)) << configs[0];
    EXPECT_EQ(SensorStates(board), "1111111111111111");
}

INSTANTIATE_TEST_SUITE_P(Counts, ManySensorsTest,
                         testing::Values(ManySensors{"Twenty", "20", "0xFFFFF"},
                                         ManySensors{"FortyFillTheWholeMap", "40", "0xFFFFFFFF"}),
                         CaseName());

// Sensor 9 lies outside the eight sensors but inside the 16 state bits, so SetSensorState keeps it
// and neither map touches it. 0xFFFF sets sensors 0 to 7, and 0x81 then sets sensors 0 and 7 and
// clears 1 to 6.
TEST_F(SensorsTest, StateMapTouchesOnlyTheBoardsSensors)
{
    StartOneBoard({{"sensors", "8"}});
    TalveroBoard board;
    ASSERT_EQ(board.Open(0).stage, OPEN_STAGE_OK);
    board.SetSensorState(9, true);
    board.ApplySensorStateMap(0xFFFF);
    EXPECT_EQ(SensorStates(board), "1111111101000000");
    board.ApplySensorStateMap(0x81);
    EXPECT_EQ(SensorStates(board), "1000000101000000");
}

// No Open is needed here. Indices 0 to 15 hold a bit, while 16 and -1 are ignored when set and
// read back as false; setting and then clearing sensor 3 leaves it false.
TEST(SensorAndRelayStates, HoldSixteenBitsAndIgnoreOtherIndices)
{
    TalveroBoard board;
    board.SetRelayState(0, true);
    board.SetRelayState(15, true);
    board.SetRelayState(16, true);
    board.SetRelayState(-1, true);
    board.SetSensorState(3, true);
    board.SetSensorState(3, false);
    EXPECT_TRUE(board.GetRelayState(0));
    EXPECT_TRUE(board.GetRelayState(15));
    EXPECT_FALSE(board.GetRelayState(1));
    EXPECT_FALSE(board.GetRelayState(16));
    EXPECT_FALSE(board.GetRelayState(-1));
    EXPECT_FALSE(board.GetSensorState(3));
}
