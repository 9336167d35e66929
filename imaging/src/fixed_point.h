// fixed_point.h - the integer arithmetic shared by every kernel set.
//
// Colour conversion: the luma is taken in Q6 (Y x 64); each chroma term is
// computed once per 2 x 2 block from U' x 64 and V' x 64 with Q15 fractions
// of the equations' coefficients, rounded like the vector "multiply high with
// rounding" instruction, plus 32 so that the final shift rounds. The result
// of a channel is (Y x 64 + term) >> 6, limited to 0..255. The error against
// the exact equations stays below 0.52.
//
// Resize: the vertical pass blends two source rows into Q7 values,
// p0 x 128 + round((p1 - p0) x 128 x wy), wy in Q15; the horizontal pass
// blends two of those with Q14 weights into Q21 and rounds to a byte. Source
// positions are computed in Q16. The error stays below 0.52 as well.
//
// Everything here is in an unnamed namespace so that each file, whatever
// its instruction-set flags, gets its own copy (see kernels.h).
#ifndef IMGKIT_FIXED_POINT_H
#define IMGKIT_FIXED_POINT_H

#include <stdint.h>

namespace imgkit {
namespace {

// Q15 parts of the coefficients: 1.140 = 1 + 0.140, 2.032 = 2 + 0.032.
constexpr int16_t RFROM_V = 4588;   // 0.140
constexpr int16_t GFROM_U = -12911; // -0.394
constexpr int16_t GFROM_V = -19038; // -0.581
constexpr int16_t BFROM_U = 1049;   // 0.032
constexpr int LUMA_SHIFT = 6;
constexpr int CHROMA_ROUNDING = 1 << (LUMA_SHIFT - 1);

constexpr int HORIZONTAL_ONE = 1 << 14; // weight 1.0 of the horizontal pass
constexpr int BLEND_SHIFT = 7 + 14;     // Q7 values x Q14 weights

// (a x b) / 2^15 rounded to nearest, halves up: what pmulhrsw computes.
inline int mulhrs(int a, int b)
{
    return (a * b + (1 << 14)) >> 15;
}

inline uint8_t clampToByte(int value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

struct ChromaTerms {
    int r, g, b;
};

inline ChromaTerms chromaTerms(int u, int v)
{
    const int u64 = (u - 128) * 64;
    const int v64 = (v - 128) * 64;
    return {v64 + mulhrs(v64, RFROM_V) + CHROMA_ROUNDING,
            mulhrs(u64, GFROM_U) + mulhrs(v64, GFROM_V) + CHROMA_ROUNDING,
            2 * u64 + mulhrs(u64, BFROM_U) + CHROMA_ROUNDING};
}

inline uint8_t lumaPlusTerm(int y, int term)
{
    return clampToByte((y * 64 + term) >> LUMA_SHIFT);
}

inline int verticalBlend(int p0, int p1, int weightQ15)
{
    return p0 * 128 + mulhrs((p1 - p0) * 128, weightQ15);
}

inline uint8_t horizontalBlend(int v0, int v1, int32_t weights)
{
    const int w0 = static_cast<int16_t>(weights & 0xFFFF), w1 = static_cast<int16_t>(weights >> 16);
    return static_cast<uint8_t>((v0 * w0 + v1 * w1 + (1 << (BLEND_SHIFT - 1))) >> BLEND_SHIFT);
}

// Byte shuffle that turns 8 Q7 values of a blended row, starting at a
// pixel, into the pairs (R, R'), (G, G'), (B, B') of that pixel and the next.
constexpr uint8_t PAIR_ORDER[16] = {0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, 12, 13, 14, 15};

inline int32_t packPair(int low, int high)
{
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | static_cast<uint16_t>(low));
}

// Byte shuffles that interleave 16 R, 16 G and 16 B bytes into 48 bytes of
// packed R, G, B: output block k (16 bytes) takes byte j from channel
// (16k + j) % 3, pixel (16k + j) / 3; 0x80 marks bytes of other channels.
struct InterleaveMasks {
    uint8_t bytes[3][3][16]; // [output block][channel][byte]
};

constexpr InterleaveMasks makeInterleaveMasks()
{
    InterleaveMasks m{};
    for (int block = 0; block < 3; ++block)
        for (int channel = 0; channel < 3; ++channel)
            for (int j = 0; j < 16; ++j) {
                const int g = 16 * block + j;
                m.bytes[block][channel][j] = static_cast<uint8_t>(g % 3 == channel ? g / 3 : 0x80);
            }
    return m;
}

constexpr InterleaveMasks INTERLEAVE_MASKS = makeInterleaveMasks();

} // namespace
} // namespace imgkit

#endif
