// Notifications: the library's own thread calls the installed callbacks,
// and none after tvlo_sdk_close.
#include <atomic>
#include <mutex>

#include "scoped_environment.h"
#include "sdk_test_support.h"

namespace sdktest {
namespace {

// What the callbacks saw; plain functions cannot capture, so it is global.
struct Seen {
    // Guards every field except calls, which is atomic so that the close test can read it without
    // the lock.
    std::mutex mutex;
    // Thread id of each callback call, checked against the test's own thread.
    std::vector<std::thread::id> threads;
    std::vector<tvlo_signal_info_t> signals;
    // Counts signal calls that arrived with a null record.
    int nullSignals = 0;
    std::vector<std::pair<uint32_t, uint32_t>> alarms; // kind, board of the handle
    std::vector<uint32_t> sensorMaps;
    std::atomic<int> calls{0};
} g_seen;

// g_seen outlives each test, so SetUp clears it, under the lock.
void ResetSeen()
{
    std::lock_guard<std::mutex> lock(g_seen.mutex);
    g_seen.threads.clear();
    g_seen.signals.clear();
    g_seen.nullSignals = 0;
    g_seen.alarms.clear();
    g_seen.sensorMaps.clear();
    g_seen.calls = 0;
}

void OnSignal(uint32_t, const tvlo_signal_info_t* info)
{
    std::lock_guard<std::mutex> lock(g_seen.mutex);
    g_seen.threads.push_back(std::this_thread::get_id());
    if (info)
        g_seen.signals.push_back(*info);
    else
        ++g_seen.nullSignals;
    ++g_seen.calls;
}

void OnAlarm(tvlo_chan_handle_t handle, uint32_t kind, uint32_t)
{
    // The program's callbacks may call back into the library.
    const uint32_t board = tvlo_get_chan_board_index(handle);
    std::lock_guard<std::mutex> lock(g_seen.mutex);
    g_seen.threads.push_back(std::this_thread::get_id());
    g_seen.alarms.emplace_back(kind, board);
    ++g_seen.calls;
}

void OnSensors(uint32_t, uint32_t map)
{
    std::lock_guard<std::mutex> lock(g_seen.mutex);
    g_seen.threads.push_back(std::this_thread::get_id());
    g_seen.sensorMaps.push_back(map);
    ++g_seen.calls;
}

// Does nothing; it only gives the setter test a second, distinct callback.
void OtherSensors(uint32_t, uint32_t) {}

class CallbacksTest : public SdkTest {
protected:
    void SetUp() override
    {
        SdkTest::SetUp();
        ResetSeen();
    }
    void InstallAll()
    {
        tvlo_set_signals_callback(OnSignal);
        tvlo_set_video_alarm_callback(OnAlarm);
        tvlo_set_sensor_callback(OnSensors);
    }
    // Checks the predicate under g_seen.mutex on each poll by WaitFor, so the vectors are read
    // while no callback is appending.
    template <typename Pred>
    static bool SeenSoon(Pred pred)
    {
        return WaitFor([&] {
            std::lock_guard<std::mutex> lock(g_seen.mutex);
            return pred();
        });
    }
};

// Each setter returns what it replaces, null when nothing was installed, and setting null returns
// the last callback.
TEST_F(CallbacksTest, SettersReturnThePreviousCallback)
{
    EXPECT_EQ(nullptr, tvlo_set_sensor_callback(OnSensors));
    EXPECT_EQ(OnSensors, tvlo_set_sensor_callback(OtherSensors));
    EXPECT_EQ(OtherSensors, tvlo_set_sensor_callback(nullptr));
    EXPECT_EQ(nullptr, tvlo_set_video_alarm_callback(OnAlarm));
    EXPECT_EQ(OnAlarm, tvlo_set_video_alarm_callback(nullptr));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init()); // init does not forget them
    EXPECT_EQ(nullptr, tvlo_set_signals_callback(OnSignal));
    EXPECT_EQ(OnSignal, tvlo_set_signals_callback(nullptr));
}

TEST_F(CallbacksTest, ScriptedEventsArriveOnTheLibrarysThread)
{
    InstallAll();
    // Board 1 carries all the events: one signal with a record and one with record 0, sensors
    // repeating from 0.1, then video lost and detected again on channel 0.
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario>
  <Board/>
  <Board videoPresent="0x1">
    <Event at="0.05" kind="signal" type="1" value="7" data="3"/>
    <Event at="0.05" kind="signal" record="0"/>
    <Event at="0.1" every="0.05" kind="sensors" map="0x5"/>
    <Event at="0.3" kind="videoLost" channel="0"/>
    <Event at="0.35" kind="videoDetected" channel="0"/>
  </Board>
</Scenario>)"));
    ASSERT_EQ(TVLO_ERR_NONE, Connect(1, TVLO_VSTD_D1_PAL));
    CreateChannel(1, 0);
    // Waits for both alarms and one sensor map, then closes before checking, so g_seen is read
    // with no callback still adding to it.
    ASSERT_TRUE(SeenSoon([] { return g_seen.alarms.size() == 2 && !g_seen.sensorMaps.empty(); }));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_close());

    std::lock_guard<std::mutex> lock(g_seen.mutex);
    for (std::thread::id id : g_seen.threads)
        EXPECT_NE(std::this_thread::get_id(), id);
    ASSERT_EQ(1u, g_seen.signals.size());
    EXPECT_EQ(TVLO_SIGNAL_RUNTIME_ERROR, g_seen.signals[0].signal_type);
    EXPECT_EQ(7u, g_seen.signals[0].signal_value);
    EXPECT_EQ(3u, g_seen.signals[0].signal_data);
    EXPECT_EQ(1, g_seen.nullSignals);
    EXPECT_EQ(0x5u, g_seen.sensorMaps[0]);
    // Both alarms name board 1, which OnAlarm looked up from the channel handle.
    const std::vector<std::pair<uint32_t, uint32_t>> alarms = {{TVLO_VALARM_VIDEO_LOST, 1},
                                                               {TVLO_VALARM_VIDEO_DETECTED, 1}};
    EXPECT_EQ(alarms, g_seen.alarms);
}

TEST_F(CallbacksTest, NoCallbackRunsAfterClose)
{
    InstallAll();
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario><Board>
  <Event every="0.001" kind="sensors" map="0x1"/>
  <Event every="0.001" kind="signal" value="60"/>
</Board></Scenario>)"));
        // Waits for more than ten calls, closes, then sleeps 30 ms; an unchanged count shows no
        // callback ran after close returned. The count is reset for the next round.
        ASSERT_TRUE(WaitFor([] { return g_seen.calls > 10; }));
        ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_close());
        const int calls = g_seen.calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(calls, g_seen.calls);
        g_seen.calls = 0;
    }
}

// A sensor event with toggle flips its sensors at each firing, a signal with
// dataStep counts its data up, and TVLO_SIM_CALLBACK_COUNTS gets, at close,
// what was handed to the callbacks (nothing while none was installed).
TEST_F(CallbacksTest, TogglesCountingSignalsAndTheDeliveryCounts)
{
    const std::string counts = m_dir.Path("counts.txt");
    const ScopedEnvironment countsFile("TVLO_SIM_CALLBACK_COUNTS", counts.c_str());
    tvlo_set_signals_callback(OnSignal);
    tvlo_set_sensor_callback(OnSensors);
    // Board 1 starts with sensors 0x4, and toggle 0x3 flips bits 0 and 1, so successive maps are
    // 0x7, 0x4, 0x7. The counting signal's data runs 1, 3, 5 by dataStep 2, and the type 4 signal
    // with record 0 arrives as a null record.
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario><Board/><Board sensorStates="0x4">
  <Event at="0.01" every="0.01" kind="sensors" toggle="0x3"/>
  <Event at="0.015" every="0.01" kind="signal" type="1" value="7" data="1" dataStep="2"/>
  <Event at="0.015" every="0.01" kind="signal" type="4" record="0"/>
</Board></Scenario>)"));
    ASSERT_TRUE(
        SeenSoon([] { return g_seen.sensorMaps.size() >= 4 && g_seen.signals.size() >= 4; }));
    tvlo_set_sensor_callback(nullptr); // not counted from here on
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_close());

    std::lock_guard<std::mutex> lock(g_seen.mutex);
    for (size_t i = 0; i < g_seen.sensorMaps.size(); ++i)
        EXPECT_EQ(g_seen.sensorMaps[i], i % 2 == 0 ? 0x7u : 0x4u) << i;
    for (size_t i = 0; i < g_seen.signals.size(); ++i)
        EXPECT_EQ(g_seen.signals[i].signal_data, 1 + 2 * i) << i;
    // Expected lines in this order. Board 0 has no events, so every line names board 1, and the
    // null-record signal is counted as type none.
    const std::vector<std::string> expected = {
        "signal board=1 type=none count=" + std::to_string(g_seen.nullSignals),
        "signal board=1 type=1 count=" + std::to_string(g_seen.signals.size()),
        "sensors board=1 count=" + std::to_string(g_seen.sensorMaps.size())};
    EXPECT_EQ(ReadLines(counts), expected);
}

// A setter called while the callback it replaces runs returns only once that
// call has returned: after it, the old callback is never running.
TEST_F(CallbacksTest, ASetterWaitsForTheCallbackItReplaces)
{
    // Statics, because only a lambda without captures can be installed as a plain callback.
    static std::atomic<bool> inside{false};
    static std::atomic<int> slowCalls{0};
    tvlo_set_sensor_callback([](uint32_t, uint32_t) {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++slowCalls;
        inside = false;
    });
    ASSERT_EQ(TVLO_ERR_NONE, InitWithScenario(R"(<Scenario><Board>
  <Event every="0.001" kind="sensors" toggle="0x1"/>
</Board></Scenario>)"));
    // Waits until the slow callback is inside its 50 ms sleep, then replaces it. inside being
    // false at once shows the setter waited for that call to end; an unchanged count 20 ms later
    // shows no further call.
    ASSERT_TRUE(WaitFor([] { return inside.load(); }));
    tvlo_set_sensor_callback(nullptr);
    EXPECT_FALSE(inside);
    const int calls = slowCalls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, slowCalls);
}

TEST_F(CallbacksTest, DefaultBoardsSendTemperaturesOnceEnabled)
{
    InstallAll();
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    // Only board 1 gets the temperature signal; its value must lie from 60 to 90, and exactly one
    // signal must have arrived by close.
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_enable_temperature_signal(1, 5, 1));
    ASSERT_TRUE(SeenSoon([] { return !g_seen.signals.empty(); }));
    tvlo_sdk_close();
    std::lock_guard<std::mutex> lock(g_seen.mutex);
    EXPECT_EQ(TVLO_SIGNAL_TEMPERATURE, g_seen.signals[0].signal_type);
    EXPECT_GE(g_seen.signals[0].signal_value, 60u);
    EXPECT_LE(g_seen.signals[0].signal_value, 90u);
    EXPECT_EQ(1u, g_seen.signals.size()) << "only board 1 had its signal enabled";
}

TEST_F(CallbacksTest, CallsFromManyThreadsKeepTheJournalWhole)
{
    const std::string journal = m_dir.Path("journal.log");
    // Set with setenv rather than ScopedEnvironment, so the variable stays set after this test.
    setenv("TVLO_SIM_JOURNAL", journal.c_str(), 1);
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    std::vector<std::thread> threads;
    // Four threads each switch their own relay on board 2 200 times. The last i, 199, is odd, so
    // each relay ends on 1, and relays 0 to 3 give 0xF.
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                tvlo_trigger_relay(2, t, i % 2);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0xF, tvlo_sim_relay_states(2)) << "each thread ended with its relay on";
    tvlo_sdk_close();
    const std::vector<std::string> lines = ReadLines(journal);
    // 800 relay calls plus two more lines; every line but the first and the last must start as a
    // relay entry.
    ASSERT_EQ(802u, lines.size());
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        EXPECT_EQ(0u, lines[i].rfind("tvlo_trigger_relay board=2 relay=", 0)) << lines[i];
}

} // namespace
} // namespace sdktest
