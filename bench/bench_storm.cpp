// bench_storm - how many board notifications a second the main window keeps
// up with. The real main window runs on three simulated boards (the first,
// shown, previews 16 inputs with video), its event loop runs, and a thread
// calls the program's SDK callbacks at a set rate, as the board library's
// thread does: runtime-error signals, temperature signals (two messages
// each), video alarms (lost and detected in turn), sensor maps, or all kinds
// mixed over the three boards. A rate is kept up with when the messages
// waiting for the window stay below a tenth of a second's worth (plus one
// batch) after a run of RUN_SECONDS, that is, when no backlog grows.
//
// Each benchmark searches the highest such rate, up to MAX_RATE, and reports
// it as kept_up_per_s, with the GUI thread's CPU share at that rate
// (gui_cpu_share, 1 = one whole core). The mixed benchmark also reports the
// share at 20 000 notifications a second (gui_cpu_share_20k). Needs a
// display (scripts/bench starts Xvfb when there is none); the figures mean
// most on an otherwise idle machine.
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "board_window_fixture.h"
#include "gui_bench_session.h"
#include "gui_test.h"
#include "message_bus.h"
#include "sdk_callbacks.h"
#include "talvero_board.h"

using Access = MainframeTestAccess;

namespace {

constexpr double RUN_SECONDS = 1.5;
constexpr double START_RATE = 5000;
constexpr double MAX_RATE = 1280000;
constexpr int BISECTION_STEPS = 4;

// The GUI thread's CPU time in seconds.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The main window on three boards, previews running.
class StormWorld {
public:
    StormWorld()
    {
        PrepareSimulatedMachine(
            ScenarioBoard(R"(videoPresent="0xFFFF")") +
            R"(<Board slot="5" deviceId="0x0310" type="0x58511974" videoInputs="4" sensors="4"/>)"
            R"(<Board slot="7" deviceId="0x0250" type="0x18A20020" videoInputs="32")"
            R"( sensors="16" relays="16"/>)");
        m_frame = Access::CreateWithDiscovery();
        m_frame->Show(true);
        gui_test::PumpUntil([this] { return Access::m_previewsRunning(*m_frame); }, 10000);
        m_channelHandle = Access::m_boards(*m_frame).at(0)->GetChannels()[1].GetHandle();
    }

    ~StormWorld()
    {
        m_frame->ExitSequence();
        Access::Destroy(m_frame);
        gui_test::PumpEvents();
    }

    Mainframe& Frame() { return *m_frame; }
    tvlo_chan_handle_t ChannelHandle() const { return m_channelHandle; }

private:
    Mainframe* m_frame = nullptr;
    tvlo_chan_handle_t m_channelHandle = 0;
};

std::unique_ptr<StormWorld> g_world;

// One notification of a kind; n counts the notifications of the run.
using Notify = std::function<void(uint64_t n)>;

tvlo_signal_info_t Signal(uint8_t type, uint32_t value, uint32_t data)
{
    tvlo_signal_info_t info{};
    info.signal_type = type;
    info.signal_value = value;
    info.signal_data = data;
    info.board_temp = 40;
    info.fan_status = 0x00010001;
    return info;
}

void RuntimeError(uint64_t n)
{
    const tvlo_signal_info_t info = Signal(TVLO_SIGNAL_RUNTIME_ERROR, 7, uint32_t(n));
    OnSdkSignal(uint32_t(n % 3), &info);
}

void Temperature(uint64_t n)
{
    const tvlo_signal_info_t info = Signal(TVLO_SIGNAL_TEMPERATURE, 60 + n % 30, uint32_t(n % 10));
    OnSdkSignal(uint32_t(n % 3), &info);
}

void VideoAlarm(uint64_t n)
{
    OnSdkVideoAlarm(g_world->ChannelHandle(),
                    n % 2 == 0 ? TVLO_VALARM_VIDEO_LOST : TVLO_VALARM_VIDEO_DETECTED, 0);
}

void Sensors(uint64_t n)
{
    OnSdkSensors(uint32_t(n % 3), n % 2 == 0 ? 0xFFFFu : 0u);
}

void Mixed(uint64_t n)
{
    static const Notify KINDS[] = {RuntimeError, Temperature, VideoAlarm, Sensors};
    KINDS[n % 4](n / 4);
}

struct RunResult {
    bool keptUp;
    double cpuShare;
};

// Calls notify at rate a second from a thread of its own, a millisecond's
// worth at a time, while the window's event loop runs for RUN_SECONDS.
RunResult RunAt(const Notify& notify, double rate)
{
    Mainframe& frame = g_world->Frame();
    MessageBus::Get().DeliverWaiting(&frame); // start without a backlog
    std::atomic<bool> stop{false};
    std::thread library([&] {
        uint64_t n = 0;
        double due = 0;
        auto tick = std::chrono::steady_clock::now();
        while (!stop) {
            due += rate / 1000;
            for (; double(n) < due; ++n)
                notify(n);
            tick += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(tick);
        }
    });

    wxGUIEventLoop loop;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    end.StartOnce(int(RUN_SECONDS * 1000));
    const double cpuBefore = ThreadCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    loop.Run();
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const size_t backlog = MessageBus::Get().WaitingCount(&frame);
    stop = true;
    library.join();
    return {double(backlog) <= rate * 0.1 + double(MessageBus::BATCH_LIMIT), cpu / wall};
}

// The highest rate kept up with: doubling from START_RATE, then bisecting.
void Storm(benchmark::State& state, const Notify& notify, bool share20k)
{
    if (!g_world)
        g_world = std::make_unique<StormWorld>();
    for (auto _ : state) {
        double good = 0, bad = 0;
        RunResult atGood{false, 0};
        for (double rate = START_RATE; rate <= MAX_RATE; rate *= 2) {
            const RunResult result = RunAt(notify, rate);
            if (!result.keptUp) {
                bad = rate;
                break;
            }
            good = rate;
            atGood = result;
        }
        for (int step = 0; bad > 0 && good > 0 && step < BISECTION_STEPS; ++step) {
            const double rate = (good + bad) / 2;
            const RunResult result = RunAt(notify, rate);
            if (result.keptUp) {
                good = rate;
                atGood = result;
            }
            else {
                bad = rate;
            }
        }
        state.counters["kept_up_per_s"] = good;
        state.counters["gui_cpu_share"] = atGood.cpuShare;
        if (share20k)
            state.counters["gui_cpu_share_20k"] = RunAt(notify, 20000).cpuShare;
    }
}

void RegisterBenchmarks()
{
    const struct {
        const char* name;
        Notify notify;
    } KINDS[] = {{"runtime_error_signal", RuntimeError},
                 {"temperature_signal", Temperature},
                 {"video_alarm", VideoAlarm},
                 {"sensor_map", Sensors},
                 {"mixed", Mixed}};
    for (const auto& kind : KINDS) {
        const Notify notify = kind.notify;
        const bool mixed = std::string(kind.name) == "mixed";
        benchmark::RegisterBenchmark(
            (std::string("storm/") + kind.name).c_str(),
            [notify, mixed](benchmark::State& state) { Storm(state, notify, mixed); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const GuiBenchSession session(argc, argv, "bench_storm");
    if (!session.Started())
        return 1;
    RegisterBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    g_world.reset(); // closes the window and the library
    return 0;
}
