// bench_imgkit - the image kit's colour conversion and resize side by side
// with libyuv's I420ToRAW (R, G, B byte order) and RGBScale (bilinear) and
// with the kit's portable kernels, plus one preview pass's image work.
// Ends with one line per operation: "ratio <operation> ours/libyuv <x>",
// the ratio of the real times per iteration (below 1: ours is faster).
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <libyuv/scale_rgb.h> // not included by libyuv.h in this version

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imgkit.h"
#include "imgkit_testing.h"

namespace {

struct FreeImgkit {
    void operator()(uint8_t* p) const { imgkit_free(p); }
};
using Buffer = std::unique_ptr<uint8_t[], FreeImgkit>;

Buffer randomBuffer(size_t bytes, unsigned seed)
{
    Buffer buffer(static_cast<uint8_t*>(imgkit_malloc(bytes)));
    std::mt19937 random(seed);
    std::generate(buffer.get(), buffer.get() + bytes,
                  [&] { return static_cast<uint8_t>(random()); });
    return buffer;
}

// A planar YUV 4:2:0 frame and the RGB picture it converts into.
struct Frame {
    int width, height;
    Buffer y, u, v, rgb;

    Frame(int w, int h, unsigned seed)
        : width(w),
          height(h),
          y(randomBuffer(size_t(w) * h, seed)),
          u(randomBuffer(size_t(w / 2) * (h / 2), seed + 1)),
          v(randomBuffer(size_t(w / 2) * (h / 2), seed + 2)),
          rgb(randomBuffer(size_t(3) * w * h, seed + 3))
    {}
    int64_t yuvBytes() const { return int64_t(width) * height * 3 / 2; }
};

// A destination picture with the kit's scratch buffer for one source size.
struct Slot {
    int width, height;
    Buffer rgb, scratch;

    Slot(int w, int h, int srcWidth, int srcHeight)
        : width(w),
          height(h),
          rgb(randomBuffer(size_t(3) * w * h, 9))
    {
        int bytes = 0;
        imgkit_resize_buffer_size(srcWidth, srcHeight, w, h, &bytes);
        scratch.reset(static_cast<uint8_t*>(imgkit_malloc(size_t(bytes))));
    }
};

enum class Impl { Ours, Scalar, Libyuv };

const char* implName(Impl impl)
{
    return impl == Impl::Ours ? "ours" : impl == Impl::Scalar ? "scalar" : "libyuv";
}

// Forces the portable kernels for the scalar runs, the automatic choice else.
void selectKernels(Impl impl)
{
    imgkit_force_kernel(impl == Impl::Scalar ? 0 : IMGKIT_KERNEL_AUTO);
}

void convert(Impl impl, Frame& f)
{
    if (impl == Impl::Libyuv)
        libyuv::I420ToRAW(f.y.get(), f.width, f.u.get(), f.width / 2, f.v.get(), f.width / 2,
                          f.rgb.get(), 3 * f.width, f.width, f.height);
    else
        imgkit_yuv420_to_rgb(f.y.get(), f.u.get(), f.v.get(), f.rgb.get(), f.width, f.height);
}

void resize(Impl impl, const Frame& f, Slot& s)
{
    if (impl == Impl::Libyuv)
        libyuv::RGBScale(f.rgb.get(), 3 * f.width, f.width, f.height, s.rgb.get(), 3 * s.width,
                         s.width, s.height, libyuv::kFilterBilinear);
    else
        imgkit_resize_linear_rgb(f.rgb.get(), f.width, f.height, 3 * f.width, s.rgb.get(), s.width,
                                 s.height, 3 * s.width, s.scratch.get());
}

// Bytes processed: the source picture (YUV for conversion, RGB for resize).
void benchConvert(benchmark::State& state, Impl impl, int width, int height)
{
    selectKernels(impl);
    Frame frame(width, height, 1);
    for (auto _ : state) {
        convert(impl, frame);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frame.yuvBytes());
}

void benchResize(benchmark::State& state, Impl impl, int srcWidth, int srcHeight, int dstWidth,
                 int dstHeight)
{
    selectKernels(impl);
    Frame frame(srcWidth, srcHeight, 2);
    Slot slot(dstWidth, dstHeight, srcWidth, srcHeight);
    for (auto _ : state) {
        resize(impl, frame, slot);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(3) * srcWidth * srcHeight);
}

// One preview pass's image work: 16 different D1 frames, each converted and
// resized into its own 240 x 180 slot. The buffers exist beforehand, so
// only the image work is measured.
void benchPreviewPass(benchmark::State& state, Impl impl)
{
    constexpr int SLOTS = 16;
    selectKernels(impl);
    std::vector<Frame> frames;
    std::vector<Slot> slots;
    for (int i = 0; i < SLOTS; ++i) {
        frames.emplace_back(720, 576, 100 + 4 * i);
        slots.emplace_back(240, 180, 720, 576);
    }
    for (auto _ : state) {
        for (int i = 0; i < SLOTS; ++i) {
            convert(impl, frames[i]);
            resize(impl, frames[i], slots[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SLOTS * frames[0].yuvBytes());
}

void registerBenchmarks()
{
    const Impl impls[] = {Impl::Ours, Impl::Libyuv, Impl::Scalar};
    struct Size {
        int width, height;
    };
    for (const Size s : {Size{720, 576}, Size{1920, 1080}, Size{352, 288}})
        for (Impl impl : impls) {
            const std::string name = "convert_" + std::to_string(s.width) + "x" +
                                     std::to_string(s.height) + "/" + implName(impl);
            benchmark::RegisterBenchmark(name.c_str(), benchConvert, impl, s.width, s.height)
                ->Unit(benchmark::kMicrosecond);
        }
    struct Resize {
        Size from, to;
    };
    for (const Resize r : {Resize{{720, 576}, {240, 180}}, Resize{{720, 576}, {120, 90}},
                           Resize{{352, 288}, {240, 180}}})
        for (Impl impl : impls) {
            const std::string name = "resize_" + std::to_string(r.from.width) + "x" +
                                     std::to_string(r.from.height) + "_to_" +
                                     std::to_string(r.to.width) + "x" +
                                     std::to_string(r.to.height) + "/" + implName(impl);
            benchmark::RegisterBenchmark(name.c_str(), benchResize, impl, r.from.width,
                                         r.from.height, r.to.width, r.to.height)
                ->Unit(benchmark::kMicrosecond);
        }
    for (Impl impl : {Impl::Ours, Impl::Libyuv}) {
        const std::string name = std::string("preview_pass_16xD1_to_240x180/") + implName(impl);
        benchmark::RegisterBenchmark(name.c_str(), benchPreviewPass, impl)
            ->Unit(benchmark::kMicrosecond);
    }
}

// The console output, plus the real time of every benchmark (its fastest
// repetition, or its median when only aggregates are reported), from
// which the ratios are printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that saved output stays plain text.
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Single runs, or only the medians when just aggregates are reported.
            const bool usable = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
            if (!usable || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const double time = run.GetAdjustedRealTime();
            const auto known = bestTime_.find(name);
            if (known == bestTime_.end() || time < known->second)
                bestTime_[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        for (const auto& [name, time] : bestTime_) {
            const std::string suffix = "/ours";
            if (name.size() <= suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string operation = name.substr(0, name.size() - suffix.size());
            const auto libyuv = bestTime_.find(operation + "/libyuv");
            if (libyuv != bestTime_.end() && libyuv->second > 0)
                std::printf("ratio %s ours/libyuv %.3f\n", operation.c_str(),
                            time / libyuv->second);
        }
    }

private:
    std::map<std::string, double> bestTime_;
};

} // namespace

int main(int argc, char** argv)
{
    imgkit_init();
    std::printf("image kit kernels: %s\n", imgkit_kernel_name(imgkit_kernel_count() - 1));
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
