// resize.cpp - bilinear resize of packed R, G, B with pixel centres aligned.
//
// Destination pixel (x, y) samples the source at ((x + 0.5) w / W - 0.5,
// (y + 0.5) h / H - 0.5); positions outside the picture take the edge pixel.
// Each destination row first blends its two source rows over the whole
// source width (vertical pass), then picks and blends pairs of columns
// (horizontal pass). The scratch buffer holds the column table and the
// blended row, so a call allocates nothing.
#include <stddef.h>

#include "fixed_point.h"
#include "imgkit.h"
#include "kernels.h"

namespace imgkit {
namespace {

// Larger sides would overflow the Q16 source positions.
constexpr int MAX_SIDE = 65535;
constexpr size_t ALIGNMENT = 64;

size_t alignUp(size_t n)
{
    return (n + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
}

struct ScratchLayout {
    size_t tapsBytes; // one HorizontalTap per destination column
    size_t rowBytes;  // the blended row: one int16 per source value, and padding
    size_t total;     // both, and room to align the caller's buffer
};

ScratchLayout scratchLayout(int srcWidth, int dstWidth)
{
    ScratchLayout layout;
    layout.tapsBytes = alignUp(sizeof(HorizontalTap) * static_cast<size_t>(dstWidth));
    layout.rowBytes =
        alignUp(sizeof(int16_t) * (3 * static_cast<size_t>(srcWidth) + BLENDED_ROW_PADDING));
    layout.total = ALIGNMENT - 1 + layout.tapsBytes + layout.rowBytes;
    return layout;
}

bool validSide(int side)
{
    return side >= 1 && side <= MAX_SIDE;
}

// A source position: the first of the two source pixels and the distance
// to it in Q16 (0 when the position lies on or beyond an edge).
struct SourcePosition {
    int index;
    int fractionQ16;
};

SourcePosition sourcePosition(int dstIndex, int srcSize, int dstSize)
{
    const int64_t q16 =
        (2 * int64_t{dstIndex} + 1) * srcSize * 65536 / (2 * int64_t{dstSize}) - 32768;
    if (q16 < 0)
        return {0, 0};
    const int index = static_cast<int>(q16 >> 16);
    if (index >= srcSize - 1)
        return {srcSize - 1, 0};
    return {index, static_cast<int>(q16 & 0xFFFF)};
}

void fillTaps(HorizontalTap* taps, int srcWidth, int dstWidth)
{
    for (int x = 0; x < dstWidth; ++x) {
        const SourcePosition s = sourcePosition(x, srcWidth, dstWidth);
        const int right = (s.fractionQ16 + 2) >> 2; // Q16 -> Q14, rounded
        taps[x].offset = 3 * s.index;
        for (int32_t& w : taps[x].weights)
            w = packPair(HORIZONTAL_ONE - right, right);
    }
}

} // namespace
} // namespace imgkit

extern "C" {

int imgkit_resize_buffer_size(int srcWidth, int srcHeight, int dstWidth, int dstHeight, int* bytes)
{
    using namespace imgkit;
    if (bytes == nullptr)
        return IMGKIT_ERR_NULL;
    if (!validSide(srcWidth) || !validSide(srcHeight) || !validSide(dstWidth) ||
        !validSide(dstHeight))
        return IMGKIT_ERR_SIZE;
    *bytes = static_cast<int>(scratchLayout(srcWidth, dstWidth).total);
    return IMGKIT_OK;
}

int imgkit_resize_linear_rgb(const uint8_t* src, int srcWidth, int srcHeight, int srcStride,
                             uint8_t* dst, int dstWidth, int dstHeight, int dstStride,
                             uint8_t* scratch)
{
    using namespace imgkit;
    if (src == nullptr || dst == nullptr || scratch == nullptr)
        return IMGKIT_ERR_NULL;
    if (!validSide(srcWidth) || !validSide(srcHeight) || !validSide(dstWidth) ||
        !validSide(dstHeight) || srcStride < 3 * srcWidth || dstStride < 3 * dstWidth)
        return IMGKIT_ERR_SIZE;

    const ScratchLayout layout = scratchLayout(srcWidth, dstWidth);
    uint8_t* base =
        scratch + (ALIGNMENT - reinterpret_cast<uintptr_t>(scratch) % ALIGNMENT) % ALIGNMENT;
    HorizontalTap* taps = reinterpret_cast<HorizontalTap*>(base);
    int16_t* blended = reinterpret_cast<int16_t*>(base + layout.tapsBytes);
    const int elements = 3 * srcWidth;
    for (int i = 0; i < BLENDED_ROW_PADDING; ++i)
        blended[elements + i] = 0;
    fillTaps(taps, srcWidth, dstWidth);

    const Kernels& kernels = activeKernels();
    for (int y = 0; y < dstHeight; ++y) {
        const SourcePosition s = sourcePosition(y, srcHeight, dstHeight);
        const uint8_t* row0 = src + s.index * ptrdiff_t{srcStride};
        const uint8_t* row1 = s.fractionQ16 == 0 ? row0 : row0 + srcStride;
        kernels.vertical(row0, row1, s.fractionQ16 >> 1, blended, elements);
        kernels.horizontal(blended, taps, dst + y * ptrdiff_t{dstStride}, dstWidth);
    }
    return IMGKIT_OK;
}

} // extern "C"
