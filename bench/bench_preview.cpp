// bench_preview - one whole preview pass of the main window on the simulated
// 16-input board (D1 frames in 16 slots) and 32-input board (half- and
// quarter-size frames in 32 slots), a new frame on every slot, next to its
// parts measured on the same frames and slots in the same run: the library's
// frame calls, the kit's conversion and resize, the bitmap and the drawing.
// Needs a display (scripts/bench starts Xvfb when there is none). Ends with
// two lines per board: "ratio pass/kit <inputs> inputs <x>", the pass's real
// time over the kit's conversion and resize of the same frames at the same
// pace, and the same over the kit's work run back to back.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "board_window_fixture.h"
#include "gui_bench_session.h"
#include "gui_test.h"
#include "imgkit.h"
#include "talvero_board.h"
#include "tvlo_sim.h"

using Access = MainframeTestAccess;

namespace {

struct KitFree {
    void operator()(uint8_t* p) const { imgkit_free(p); }
};
using KitBuffer = std::unique_ptr<uint8_t, KitFree>;

KitBuffer KitAlloc(size_t bytes)
{
    return KitBuffer(static_cast<uint8_t*>(imgkit_malloc(std::max<size_t>(bytes, 1))));
}

// One visible slot with a channel, a frame of that channel and the kit's
// buffers for it.
struct SlotWork {
    wxPanel* panel;
    wxRect rect;
    tvlo_chan_handle_t handle;
    int width, height;
    std::vector<uint8_t> y, u, v;
    KitBuffer rgb, scratch, picture;
};

// The main window discovered on a machine of one board, previews started
// and the preview timer stopped so that the benchmark runs the passes.
class PreviewWorld {
public:
    explicit PreviewWorld(int inputs)
    {
        const std::string present = inputs == 32 ? "0xFFFFFFFF" : "0xFFFF";
        PrepareSimulatedMachine(ScenarioBoard(
            "videoInputs=\"" + std::to_string(inputs) + "\" videoPresent=\"" + present + "\"" +
            (inputs == 32 ? R"( deviceId="0x0250" type="0x18A20020")" : "")));
        m_frame = Access::CreateWithDiscovery();
        m_frame->Show(true);
        gui_test::PumpUntil([this] { return Access::m_previewsRunning(*m_frame); }, 10000);
        Access::m_previewTimer(*m_frame).Stop();
        gui_test::PumpEventsFor(300); // the window settles and paints once
        CaptureSlots();
    }

    ~PreviewWorld()
    {
        m_frame->ExitSequence();
        Access::Destroy(m_frame);
    }

    Mainframe& Frame() { return *m_frame; }
    std::vector<SlotWork>& Slots() { return m_slots; }

    // Sleeps until every streaming input has a frame newer than the last one
    // taken (the library makes 25 a second).
    static void WaitForNewFrames() { std::this_thread::sleep_for(std::chrono::milliseconds(41)); }

private:
    void CaptureSlots()
    {
        TalveroBoard& board = *Access::m_boards(*m_frame).at(0);
        WaitForNewFrames();
        for (int slot = 0; slot < PREVIEW_SLOT_COUNT; ++slot) {
            const int channel = m_frame->GetPanelChannel(slot);
            if (!m_frame->IsPanelShown(slot) || channel < 0)
                continue;
            SlotWork work;
            work.panel = Access::m_videoPanels(*m_frame)[slot].drawingPanel;
            work.rect = m_frame->DisplayRect(slot);
            work.handle = board.GetChannels()[channel].GetHandle();
            tvlo_frame_t* frame = nullptr;
            uint8_t *y, *u, *v;
            uint64_t width, height, stride;
            if (tvlo_get_frame(work.handle, TVLO_FRAME_RAW_VIDEO, 0, &frame) != TVLO_ERR_NONE ||
                tvlo_get_yuv_planes(frame, &y, &u, &v, &width, &height, &stride) != TVLO_ERR_NONE) {
                std::fprintf(stderr, "bench_preview: no frame for slot %d\n", slot);
                std::exit(1);
            }
            work.width = int(width);
            work.height = int(height);
            const size_t luma = size_t(width) * height;
            work.y.assign(y, y + luma);
            work.u.assign(u, u + luma / 4);
            work.v.assign(v, v + luma / 4);
            tvlo_release_frame(frame);
            work.rgb = KitAlloc(luma * 3);
            int scratchBytes = 0;
            imgkit_resize_buffer_size(work.width, work.height, work.rect.width, work.rect.height,
                                      &scratchBytes);
            work.scratch = KitAlloc(size_t(scratchBytes));
            work.picture = KitAlloc(size_t(work.rect.width) * work.rect.height * 3);
            m_slots.push_back(std::move(work));
        }
    }

    Mainframe* m_frame = nullptr;
    std::vector<SlotWork> m_slots;
};

// One board's window at a time: the library runs one machine.
std::unique_ptr<PreviewWorld> g_world;
int g_worldInputs = 0;

PreviewWorld& World(int inputs)
{
    if (g_worldInputs != inputs) {
        g_world.reset();
        g_world = std::make_unique<PreviewWorld>(inputs);
        g_worldInputs = inputs;
    }
    return *g_world;
}

void Convert(SlotWork& s)
{
    imgkit_yuv420_to_rgb(s.y.data(), s.u.data(), s.v.data(), s.rgb.get(), s.width, s.height);
}

void Resize(SlotWork& s)
{
    imgkit_resize_linear_rgb(s.rgb.get(), s.width, s.height, s.width * 3, s.picture.get(),
                             s.rect.width, s.rect.height, s.rect.width * 3, s.scratch.get());
}

// Every benchmark but one runs at the pass's pace: one iteration per frame
// period, the wait not timed, so that all parts meet the caches as the pass
// does after the GUI thread has slept.
void WaitUntimed(benchmark::State& state)
{
    state.PauseTiming();
    PreviewWorld::WaitForNewFrames();
    state.ResumeTiming();
}

void SetSlotCounter(benchmark::State& state, size_t slots)
{
    state.counters["slots"] = double(slots);
}

// The whole pass, as the preview timer runs it.
void BM_Pass(benchmark::State& state, int inputs)
{
    PreviewWorld& world = World(inputs);
    wxTimer& timer = Access::m_previewTimer(world.Frame());
    const int64_t obtainedBefore = tvlo_sim_frames_obtained();
    for (auto _ : state) {
        timer.Stop();
        WaitUntimed(state);
        wxTimerEvent tick(timer);
        world.Frame().OnPreviewTimer(tick);
    }
    timer.Stop();
    SetSlotCounter(state, world.Slots().size());
    state.counters["frames"] = benchmark::Counter(
        double(tvlo_sim_frames_obtained() - obtainedBefore), benchmark::Counter::kAvgIterations);
}

// The pass's library calls: frame, planes, release for every slot.
void BM_Library(benchmark::State& state, int inputs)
{
    PreviewWorld& world = World(inputs);
    for (auto _ : state) {
        WaitUntimed(state);
        for (SlotWork& s : world.Slots()) {
            tvlo_frame_t* frame = nullptr;
            uint8_t *y, *u, *v;
            uint64_t width, height, stride;
            if (tvlo_get_frame(s.handle, TVLO_FRAME_RAW_VIDEO, 0, &frame) == TVLO_ERR_NONE) {
                tvlo_get_yuv_planes(frame, &y, &u, &v, &width, &height, &stride);
                tvlo_release_frame(frame);
            }
        }
    }
    SetSlotCounter(state, world.Slots().size());
}

// The kit's work on the same frames: the measure the pass is held to; paced
// like the pass, or back to back (caches warm) for comparison.
void BM_Kit(benchmark::State& state, int inputs, bool paced)
{
    PreviewWorld& world = World(inputs);
    for (auto _ : state) {
        if (paced)
            WaitUntimed(state);
        for (SlotWork& s : world.Slots()) {
            Convert(s);
            Resize(s);
        }
    }
    SetSlotCounter(state, world.Slots().size());
}

void BM_Convert(benchmark::State& state, int inputs)
{
    PreviewWorld& world = World(inputs);
    for (auto _ : state) {
        WaitUntimed(state);
        for (SlotWork& s : world.Slots())
            Convert(s);
    }
    SetSlotCounter(state, world.Slots().size());
}

void BM_Resize(benchmark::State& state, int inputs)
{
    PreviewWorld& world = World(inputs);
    for (SlotWork& s : world.Slots())
        Convert(s);
    for (auto _ : state) {
        WaitUntimed(state);
        for (SlotWork& s : world.Slots())
            Resize(s);
    }
    SetSlotCounter(state, world.Slots().size());
}

// Bitmaps made from pictures of the display rectangles' sizes.
void BM_Bitmap(benchmark::State& state, int inputs)
{
    PreviewWorld& world = World(inputs);
    std::vector<wxImage> images;
    for (SlotWork& s : world.Slots())
        images.emplace_back(s.rect.GetSize(), false);
    for (auto _ : state) {
        WaitUntimed(state);
        for (const wxImage& image : images)
            benchmark::DoNotOptimize(wxBitmap(image));
    }
    SetSlotCounter(state, world.Slots().size());
}

// New bitmaps drawn into the slots with client device contexts.
void BM_Draw(benchmark::State& state, int inputs)
{
    PreviewWorld& world = World(inputs);
    std::vector<wxImage> images;
    for (SlotWork& s : world.Slots())
        images.emplace_back(s.rect.GetSize(), false);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<wxBitmap> bitmaps(images.begin(), images.end());
        PreviewWorld::WaitForNewFrames();
        state.ResumeTiming();
        for (size_t i = 0; i < bitmaps.size(); ++i) {
            const SlotWork& s = world.Slots()[i];
            wxClientDC dc(s.panel);
            dc.DrawBitmap(bitmaps[i], s.rect.x, s.rect.y, false);
        }
    }
    SetSlotCounter(state, world.Slots().size());
}

void RegisterBenchmarks()
{
    for (int inputs : {16, 32}) {
        const std::string board = "/" + std::to_string(inputs) + "inputs";
        const auto add = [&](const std::string& name, auto function, auto... arguments) {
            return benchmark::RegisterBenchmark((name + board).c_str(), function, inputs,
                                                arguments...)
                ->Iterations(60)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        };
        add("pass", BM_Pass);
        add("kit", BM_Kit, true);
        add("library", BM_Library);
        add("convert", BM_Convert);
        add("resize", BM_Resize);
        add("bitmap", BM_Bitmap);
        add("draw", BM_Draw);
        add("kit_back_to_back", BM_Kit, false)->Iterations(500);
    }
}

// Console table as usual; keeps the pass and kit times for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool usable = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
            if (usable && !run.error_occurred)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        for (int inputs : {16, 32}) {
            const std::string board = "/" + std::to_string(inputs) + "inputs";
            const auto pass = m_times.find("pass" + board);
            const auto kit = m_times.find("kit" + board);
            const auto warm = m_times.find("kit_back_to_back" + board);
            if (pass == m_times.end() || kit == m_times.end() || warm == m_times.end())
                continue;
            std::printf("ratio pass/kit %d inputs %.3f\n", inputs, pass->second / kit->second);
            std::printf("ratio pass/kit_back_to_back %d inputs %.3f\n", inputs,
                        pass->second / warm->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    const GuiBenchSession session(argc, argv, "bench_preview");
    if (!session.Started())
        return 1;
    RegisterBenchmarks();
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_world.reset(); // closes the last board's window and the library
    reporter.PrintRatios();
    return 0;
}
