// kernels_sse41.cpp - SSE4.1 kernels: 16 pixels per step in the conversion,
// 8 values per step in the vertical and 4 pixels in the horizontal resize
// pass. Built with -msse4.1; see kernels.h before adding helpers.
#include <smmintrin.h>
#include <string.h>

#include "fixed_point.h"
#include "kernels.h"
#include "vector_steps.h"

namespace imgkit {
namespace {

struct ChromaVectors {
    __m128i r, g, b; // Q6 terms of 8 chroma samples
};

ChromaVectors chromaVectors(const uint8_t* u, const uint8_t* v)
{
    const __m128i offset = _mm_set1_epi16(128);
    const __m128i rounding = _mm_set1_epi16(CHROMA_ROUNDING);
    const __m128i u64 = _mm_slli_epi16(
        _mm_sub_epi16(_mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u))),
                      offset),
        6);
    const __m128i v64 = _mm_slli_epi16(
        _mm_sub_epi16(_mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v))),
                      offset),
        6);
    ChromaVectors t;
    t.r =
        _mm_add_epi16(_mm_add_epi16(v64, _mm_mulhrs_epi16(v64, _mm_set1_epi16(RFROM_V))), rounding);
    t.g = _mm_add_epi16(_mm_add_epi16(_mm_mulhrs_epi16(u64, _mm_set1_epi16(GFROM_U)),
                                      _mm_mulhrs_epi16(v64, _mm_set1_epi16(GFROM_V))),
                        rounding);
    t.b = _mm_add_epi16(
        _mm_add_epi16(_mm_add_epi16(u64, u64), _mm_mulhrs_epi16(u64, _mm_set1_epi16(BFROM_U))),
        rounding);
    return t;
}

// 16 bytes of one channel: (Y x 64 + term) >> 6 with the terms of pixels
// 0-7 in termLow and 8-15 in termHigh, saturated to 0..255.
__m128i channel(__m128i yLow, __m128i yHigh, __m128i termLow, __m128i termHigh)
{
    return _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(yLow, termLow), LUMA_SHIFT),
                            _mm_srai_epi16(_mm_adds_epi16(yHigh, termHigh), LUMA_SHIFT));
}

__m128i mask(int block, int channel)
{
    return _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(INTERLEAVE_MASKS.bytes[block][channel]));
}

void storeInterleaved(uint8_t* dst, __m128i r, __m128i g, __m128i b)
{
    for (int block = 0; block < 3; ++block) {
        const __m128i out = _mm_or_si128(
            _mm_or_si128(_mm_shuffle_epi8(r, mask(block, 0)), _mm_shuffle_epi8(g, mask(block, 1))),
            _mm_shuffle_epi8(b, mask(block, 2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * block), out);
    }
}

struct ConvertStep {
    static constexpr int PIXELS = 16;

    // Each chroma term serves two neighbouring pixels: low holds the terms
    // of pixels 0-7, high those of pixels 8-15.
    struct Terms {
        ChromaVectors low, high;
    };

    static Terms chroma(const uint8_t* u, const uint8_t* v)
    {
        const ChromaVectors t = chromaVectors(u, v);
        return {{_mm_unpacklo_epi16(t.r, t.r), _mm_unpacklo_epi16(t.g, t.g),
                 _mm_unpacklo_epi16(t.b, t.b)},
                {_mm_unpackhi_epi16(t.r, t.r), _mm_unpackhi_epi16(t.g, t.g),
                 _mm_unpackhi_epi16(t.b, t.b)}};
    }

    static void row(const uint8_t* y, uint8_t* rgb, const Terms& terms)
    {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
        const __m128i yLow = _mm_slli_epi16(_mm_cvtepu8_epi16(luma), LUMA_SHIFT);
        const __m128i yHigh =
            _mm_slli_epi16(_mm_unpackhi_epi8(luma, _mm_setzero_si128()), LUMA_SHIFT);
        storeInterleaved(rgb, channel(yLow, yHigh, terms.low.r, terms.high.r),
                         channel(yLow, yHigh, terms.low.g, terms.high.g),
                         channel(yLow, yHigh, terms.low.b, terms.high.b));
    }
};

// Q7 blend of 8 bytes of row0 and row1.
__m128i blend8(const uint8_t* row0, const uint8_t* row1, __m128i weight)
{
    const __m128i a = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0)));
    const __m128i b = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1)));
    return _mm_add_epi16(_mm_slli_epi16(a, 7),
                         _mm_mulhrs_epi16(_mm_slli_epi16(_mm_sub_epi16(b, a), 7), weight));
}

struct VerticalStep {
    static constexpr int VALUES = 8;

    static __m128i weight(int weightQ15) { return _mm_set1_epi16(static_cast<int16_t>(weightQ15)); }

    static void blend(const uint8_t* row0, const uint8_t* row1, __m128i weight, int16_t* values)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values), blend8(row0, row1, weight));
    }
};

// R, G, B (and one value not used) of one destination pixel, in Q0.
__m128i blendPixel(const int16_t* values, const HorizontalTap& tap)
{
    const __m128i p =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + tap.offset)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(PAIR_ORDER)));
    const __m128i sum =
        _mm_madd_epi16(p, _mm_load_si128(reinterpret_cast<const __m128i*>(tap.weights)));
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (BLEND_SHIFT - 1))), BLEND_SHIFT);
}

struct HorizontalStep {
    static constexpr int PIXELS = 4;

    static void blend(const int16_t* values, const HorizontalTap* taps, uint8_t* dst)
    {
        // Drops every fourth byte: 4 pixels of R, G, B, unused -> 12 bytes.
        const __m128i compact =
            _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m128i p01 =
            _mm_packs_epi32(blendPixel(values, taps[0]), blendPixel(values, taps[1]));
        const __m128i p23 =
            _mm_packs_epi32(blendPixel(values, taps[2]), blendPixel(values, taps[3]));
        const __m128i bytes = _mm_shuffle_epi8(_mm_packus_epi16(p01, p23), compact);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), bytes);
        const int32_t last = _mm_extract_epi32(bytes, 2);
        memcpy(dst + 8, &last, 4);
    }
};

} // namespace

const Kernels SSE41_KERNELS = {"sse4.1", convertRowPairInSteps<ConvertStep>,
                               verticalInSteps<VerticalStep>, horizontalInSteps<HorizontalStep>};

} // namespace imgkit
