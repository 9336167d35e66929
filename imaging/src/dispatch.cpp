// dispatch.cpp - picks the kernel set for the processor at run time.
#include <atomic>

#include "imgkit.h"
#include "imgkit_testing.h"
#include "kernels.h"

namespace imgkit {
namespace {

// The kernel sets this processor runs, slowest (portable) first.
struct AvailableKernels {
    // Four slots: the portable set first, then SSE4.1, AVX2 and AVX-512 as detected, in that
    // order.
    const Kernels* sets[4];
    // Number of filled slots; at least 1, because detect starts with the portable set.
    int count;
};

AvailableKernels detect()
{
    AvailableKernels available{{&PORTABLE_KERNELS}, 1};
#ifdef IMGKIT_X86_KERNELS
    // __builtin_cpu_supports also checks that the operating system saves
    // the AVX and AVX-512 registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse4.1"))
        available.sets[available.count++] = &SSE41_KERNELS;
    if (__builtin_cpu_supports("avx2"))
        available.sets[available.count++] = &AVX2_KERNELS;
    // The AVX-512 set is listed only when all three feature checks pass.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        available.sets[available.count++] = &AVX512_KERNELS;
#endif
    return available;
}

const AvailableKernels& availableKernels()
{
    // Function-local static: detect runs only on the first call, and the language makes that
    // initialisation thread-safe.
    static const AvailableKernels available = detect();
    return available;
}

std::atomic<const Kernels*> forcedKernels{nullptr};

} // namespace

const Kernels& activeKernels()
{
    // A forced set wins over detection; the acquire load pairs with the release stores in
    // imgkit_force_kernel.
    if (const Kernels* forced = forcedKernels.load(std::memory_order_acquire))
        return *forced;
    const AvailableKernels& available = availableKernels();
    // Since count is at least 1, this is the last filled slot, the fastest set detected.
    return *available.sets[available.count - 1];
}

} // namespace imgkit

extern "C" {

int imgkit_init(void)
{
    // Runs detection now, so the first conversion or resize does not pay for it.
    imgkit::availableKernels();
    return IMGKIT_OK;
}

int imgkit_kernel_count(void)
{
    return imgkit::availableKernels().count;
}

const char* imgkit_kernel_name(int index)
{
    const imgkit::AvailableKernels& available = imgkit::availableKernels();
    return index >= 0 && index < available.count ? available.sets[index]->name : nullptr;
}

int imgkit_force_kernel(int index)
{
    const imgkit::AvailableKernels& available = imgkit::availableKernels();
    if (index == IMGKIT_KERNEL_AUTO) {
        imgkit::forcedKernels.store(nullptr, std::memory_order_release);
        return IMGKIT_OK;
    }
    if (index < 0 || index >= available.count)
        return IMGKIT_ERR_SIZE;
    imgkit::forcedKernels.store(available.sets[index], std::memory_order_release);
    return IMGKIT_OK;
}

} // extern "C"
