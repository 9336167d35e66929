// The machine's own activity: timed steps on the event thread that change
// the boards and notify the program through its callbacks.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "machine.h"

namespace tvlo {
namespace {

// duration_cast truncates toward zero, so a fraction of a second below the clock's unit is dropped
// rather than rounded.
EventThread::Clock::duration After(double seconds)
{
    return std::chrono::duration_cast<EventThread::Clock::duration>(
        std::chrono::duration<double>(seconds));
}

} // namespace

// Each timer's callable holds its counter through a shared_ptr, so every copy of the callable
// advances one shared count and each step or event sees firings numbered 0, 1, 2 and so on.
std::vector<EventThread::Timer> Machine::BuildTimers()
{
    std::vector<EventThread::Timer> timers;
    auto every = [&](double first, double period,
                     void (Machine::*step)(uint32_t, uint64_t, Notifications&), uint32_t board) {
        auto tick = std::make_shared<uint64_t>(0);
        timers.push_back({After(first), After(period),
                          [this, step, board, tick] { RunTimed(step, board, (*tick)++); }});
    };
    for (uint32_t board = 0; board < m_boards.size(); ++board) {
        // Staggered a little per board so that boards do not speak at once.
        const double offset = 0.25 * board;
        every(1.0 + offset, 3.0, &Machine::TemperatureStep, board);
        if (m_lively) {
            every(5.0 + offset, 5.0, &Machine::SensorStep, board);
            every(7.0 + offset, 7.0, &Machine::VideoToggleStep, board);
            every(0.5 + offset, 0.5, &Machine::DetectionReportStep, board);
        }
        // The event is captured by value, so the timer keeps its own copy of the script entry.
        for (const ScenarioEvent& event : m_boards[board].setup.events) {
            auto firing = std::make_shared<uint32_t>(0);
            timers.push_back({After(event.at), After(event.every), [this, board, event, firing] {
                                  RunScenarioEvent(board, event, (*firing)++);
                              }});
        }
    }
    return timers;
}

// The step changes board state under m_mutex and only collects notifications; they are delivered
// after the lock is released, so a callback can call back into the machine without blocking on the
// lock.
void Machine::RunTimed(void (Machine::*step)(uint32_t, uint64_t, Notifications&), uint32_t board,
                       uint64_t tick)
{
    Notifications out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (this->*step)(board, tick, out);
    }
    Deliver(out);
}

void Machine::TemperatureStep(uint32_t board, uint64_t tick, Notifications& out)
{
    BoardState& b = m_boards[board];
    const BoardProfile& p = b.setup.profile;
    // Nothing is sent until EnableTemperatureSignal has set temperatureOn, nor for a scenario
    // board whose profile has no coreTemp.
    if (!b.temperatureOn || !p.coreTemp)
        return;
    Notification n{Notification::Signal};
    n.board = board;
    n.info.signal_type = TVLO_SIGNAL_TEMPERATURE;
    n.info.signal_value = *p.coreTemp;
    n.info.signal_data = p.coreTempDecimals;
    n.info.board_temp = p.boardTemp;
    n.info.fan_status = p.fanStatus;
    // Worked through for tick 2: value is coreTemp + 6, data is 4, board_temp is boardTemp + 2,
    // and fan_status is FANS[2]. At tick 7 the value is replaced by 86 + 1 = 87.
    if (m_lively) {
        // Wander a few degrees, run hot now and then, and let each fan stop
        // for a while, so that every display state shows up.
        n.info.signal_value += uint32_t(tick * 3 % 8);
        if (tick % 8 == 7)
            n.info.signal_value = 86 + uint32_t(tick % 3);
        n.info.signal_data = uint32_t(tick * 7 % 10);
        n.info.board_temp = uint8_t(p.boardTemp + tick % 3);
        static const uint32_t FANS[4] = {0x00010001, 0x00000001, 0x00010001, 0x00010000};
        n.info.fan_status = FANS[tick % 4];
    }
    out.push_back(n);
}

void Machine::SensorStep(uint32_t board, uint64_t tick, Notifications& out)
{
    BoardState& b = m_boards[board];
    // The clamp to 32 keeps the shift below the width of the 32-bit state word. With 8 sensors,
    // tick 0 flips bit 0 and tick 9 flips bit 1.
    const int32_t sensors = std::min(b.setup.profile.sensors, 32);
    if (!b.connected || sensors <= 0)
        return;
    b.sensorStates ^= 1u << (tick % uint32_t(sensors));
    Notification n{Notification::Sensors};
    n.board = board;
    n.value = b.sensorStates;
    out.push_back(n);
}

// The highest input that has video at start loses it and regains it in turn,
// once it has a channel.
void Machine::VideoToggleStep(uint32_t board, uint64_t, Notifications& out)
{
    BoardState& b = m_boards[board];
    // The mask used is the profile's starting one, not the current one, so the same input keeps
    // being chosen while it is off.
    const uint64_t atStart = b.setup.profile.videoPresent;
    if (atStart == 0)
        return;
    // The loop stops because atStart is not 0; for 0xFFF it stops at input 11.
    uint32_t input = 63;
    while (!((atStart >> input) & 1))
        --input;
    const bool hasChannel =
        std::any_of(m_channels.begin(), m_channels.end(), [&](const auto& entry) {
            return entry.second.board == board && entry.second.input == input;
        });
    if (hasChannel)
        SetVideo(board, input, !HasVideo(b, input), out);
}

// A new channel on an input with video reports that video once, as a board
// does when its decoder first locks on to the signal.
void Machine::DetectionReportStep(uint32_t board, uint64_t, Notifications& out)
{
    // Each channel on the board is marked as checked even when its input has no video, so a
    // channel gets at most one check; if its input lacks video then, this report never comes
    // later.
    const BoardState& b = m_boards[board];
    for (auto& [handle, channel] : m_channels) {
        if (channel.board != board || channel.detectionReported)
            continue;
        channel.detectionReported = true;
        if (!HasVideo(b, channel.input))
            continue;
        Notification n{Notification::VideoAlarm};
        n.board = board;
        n.handle = handle;
        n.alarmKind = TVLO_VALARM_VIDEO_DETECTED;
        n.value = channel.input;
        out.push_back(n);
    }
}

// Every channel on the input hears of the change.
void Machine::SetVideo(uint32_t board, uint32_t input, bool present, Notifications& out)
{
    // videoPresent has 64 bits, so higher inputs have no bit to shift to.
    if (input >= 64)
        return;
    BoardState& b = m_boards[board];
    if (present)
        b.videoPresent |= uint64_t(1) << input;
    else
        b.videoPresent &= ~(uint64_t(1) << input);
    // A notification goes to every channel on the input even when the bit was already in that
    // state.
    for (const auto& [handle, channel] : m_channels) {
        if (channel.board != board || channel.input != input)
            continue;
        Notification n{Notification::VideoAlarm};
        n.board = board;
        n.handle = handle;
        n.alarmKind = present ? TVLO_VALARM_VIDEO_DETECTED : TVLO_VALARM_VIDEO_LOST;
        n.value = input;
        out.push_back(n);
    }
}

void Machine::RunScenarioEvent(uint32_t board, const ScenarioEvent& event, uint32_t firing)
{
    Notifications out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        BoardState& b = m_boards[board];
        switch (event.kind) {
        case EventKind::Signal: {
            Notification n{Notification::Signal};
            n.board = board;
            n.info = event.signal;
            // For example, with data 10 and dataStep 5, the third firing (firing 2) sends 20.
            n.info.signal_data += firing * event.dataStep;
            n.withRecord = event.withRecord;
            out.push_back(n);
            break;
        }
        case EventKind::VideoLost:
        case EventKind::VideoDetected:
            SetVideo(board, event.channel, event.kind == EventKind::VideoDetected, out);
            break;
        case EventKind::Sensors: {
            // The loader requires exactly one of map and toggle, and refuses a toggle of 0, so a
            // non-zero toggle here means XOR and a zero toggle means the map replaces the states.
            // Unlike SensorStep, this ignores whether the board is connected.
            b.sensorStates =
                event.sensorToggle != 0 ? b.sensorStates ^ event.sensorToggle : event.sensorMap;
            Notification n{Notification::Sensors};
            n.board = board;
            n.value = b.sensorStates;
            out.push_back(n);
            break;
        }
        }
    }
    Deliver(out);
}

void Machine::Deliver(const Notifications& notifications)
{
    for (const Notification& n : notifications) {
        // The delivery mutex is taken per notification, and the callback is loaded under it. A
        // setter that swaps in a new callback mid-batch therefore waits for the current call to
        // finish, and the next notification uses the new callback.
        const std::lock_guard<std::mutex> delivering(g_deliveryMutex);
        bool handed = false;
        int64_t detail = -1;
        switch (n.kind) {
        case Notification::Signal:
            if (auto callback = g_signalsCallback.load()) {
                callback(n.board, n.withRecord ? &n.info : nullptr);
                handed = true;
                detail = n.withRecord ? int64_t(n.info.signal_type) : -1;
            }
            break;
        case Notification::VideoAlarm:
            if (auto callback = g_videoAlarmCallback.load()) {
                callback(n.handle, n.alarmKind, n.value);
                handed = true;
                detail = n.alarmKind;
            }
            break;
        case Notification::Sensors:
            if (auto callback = g_sensorCallback.load()) {
                callback(n.board, n.value);
                handed = true;
            }
            break;
        }
        // Only notifications that reached a callback are counted. Detail stays -1 for sensors and
        // for a signal without a record.
        if (handed)
            ++m_delivered[std::make_tuple(n.kind, n.board, detail)];
    }
}

void Machine::WriteCallbackCounts()
{
    const char* path = std::getenv("TVLO_SIM_CALLBACK_COUNTS");
    // The flag is set before fopen, so a file that cannot be opened is not tried again.
    if (m_countsWritten || path == nullptr || *path == '\0')
        return;
    m_countsWritten = true;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr)
        return;
    // Both tables are indexed by Notification::Kind in its declared order: Signal, VideoAlarm,
    // Sensors. Sensors has no detail name, so its lines carry only board and count, as in "sensors
    // board=1 count=4".
    static const char* const KIND_NAMES[] = {"signal", "video_alarm", "sensors"};
    static const char* const DETAIL_NAMES[] = {"type", "kind", nullptr};
    for (const auto& [key, count] : m_delivered) {
        const auto& [kind, board, detail] = key;
        std::fprintf(file, "%s board=%u", KIND_NAMES[kind], board);
        if (DETAIL_NAMES[kind] != nullptr) {
            if (detail < 0)
                std::fprintf(file, " %s=none", DETAIL_NAMES[kind]);
            else
                std::fprintf(file, " %s=%lld", DETAIL_NAMES[kind], static_cast<long long>(detail));
        }
        std::fprintf(file, " count=%llu\n", static_cast<unsigned long long>(count));
    }
    std::fclose(file);
}

} // namespace tvlo
