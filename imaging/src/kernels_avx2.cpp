// kernels_avx2.cpp - AVX2 kernels: 32 pixels per step in the conversion,
// 16 values per step in the vertical and 8 pixels in the horizontal resize
// pass. Built with -mavx2; see kernels.h before adding helpers.
//
// Most AVX2 byte and word operations work within each 128-bit half. The
// conversion lets that work for it: unpacking the luma per half and the
// chroma terms per half pairs pixels 0-7 and 16-23 with chroma 0-3 and 8-11,
// and packing per half puts the pixels back in order.
#include <immintrin.h>

#include "fixed_point.h"
#include "kernels.h"
#include "vector_steps.h"

namespace imgkit {
namespace {

struct ChromaVectors {
    __m256i r, g, b;
};

__m256i widen16(const uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

ChromaVectors chromaVectors(const uint8_t* u, const uint8_t* v)
{
    const __m256i offset = _mm256_set1_epi16(128);
    const __m256i rounding = _mm256_set1_epi16(CHROMA_ROUNDING);
    const __m256i u64 = _mm256_slli_epi16(_mm256_sub_epi16(widen16(u), offset), 6);
    const __m256i v64 = _mm256_slli_epi16(_mm256_sub_epi16(widen16(v), offset), 6);
    ChromaVectors t;
    t.r = _mm256_add_epi16(
        _mm256_add_epi16(v64, _mm256_mulhrs_epi16(v64, _mm256_set1_epi16(RFROM_V))), rounding);
    t.g = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(u64, _mm256_set1_epi16(GFROM_U)),
                                            _mm256_mulhrs_epi16(v64, _mm256_set1_epi16(GFROM_V))),
                           rounding);
    t.b = _mm256_add_epi16(_mm256_add_epi16(_mm256_add_epi16(u64, u64),
                                            _mm256_mulhrs_epi16(u64, _mm256_set1_epi16(BFROM_U))),
                           rounding);
    return t;
}

__m256i channel(__m256i yLow, __m256i yHigh, __m256i termLow, __m256i termHigh)
{
    return _mm256_packus_epi16(_mm256_srai_epi16(_mm256_adds_epi16(yLow, termLow), LUMA_SHIFT),
                               _mm256_srai_epi16(_mm256_adds_epi16(yHigh, termHigh), LUMA_SHIFT));
}

__m256i mask(int block, int channel)
{
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(INTERLEAVE_MASKS.bytes[block][channel])));
}

// Each half interleaves its own 16 pixels into three 16-byte blocks; the
// six blocks are then stored in pixel order.
void storeInterleaved(uint8_t* dst, __m256i r, __m256i g, __m256i b)
{
    __m256i block[3];
    for (int k = 0; k < 3; ++k)
        block[k] = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(r, mask(k, 0)), _mm256_shuffle_epi8(g, mask(k, 1))),
            _mm256_shuffle_epi8(b, mask(k, 2)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                        _mm256_permute2x128_si256(block[0], block[1], 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32),
                        _mm256_permute2x128_si256(block[2], block[0], 0x30));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 64),
                        _mm256_permute2x128_si256(block[1], block[2], 0x31));
}

struct ConvertStep {
    static constexpr int PIXELS = 32;

    // Each chroma term serves two neighbouring pixels: per half, low holds
    // the terms of pixels 0-7 (16-23), high those of pixels 8-15 (24-31).
    struct Terms {
        ChromaVectors low, high;
    };

    static Terms chroma(const uint8_t* u, const uint8_t* v)
    {
        const ChromaVectors t = chromaVectors(u, v);
        return {{_mm256_unpacklo_epi16(t.r, t.r), _mm256_unpacklo_epi16(t.g, t.g),
                 _mm256_unpacklo_epi16(t.b, t.b)},
                {_mm256_unpackhi_epi16(t.r, t.r), _mm256_unpackhi_epi16(t.g, t.g),
                 _mm256_unpackhi_epi16(t.b, t.b)}};
    }

    static void row(const uint8_t* y, uint8_t* rgb, const Terms& terms)
    {
        const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
        const __m256i zero = _mm256_setzero_si256();
        const __m256i yLow = _mm256_slli_epi16(_mm256_unpacklo_epi8(luma, zero), LUMA_SHIFT);
        const __m256i yHigh = _mm256_slli_epi16(_mm256_unpackhi_epi8(luma, zero), LUMA_SHIFT);
        storeInterleaved(rgb, channel(yLow, yHigh, terms.low.r, terms.high.r),
                         channel(yLow, yHigh, terms.low.g, terms.high.g),
                         channel(yLow, yHigh, terms.low.b, terms.high.b));
    }
};

__m256i blend16(const uint8_t* row0, const uint8_t* row1, __m256i weight)
{
    const __m256i a = widen16(row0);
    const __m256i b = widen16(row1);
    return _mm256_add_epi16(
        _mm256_slli_epi16(a, 7),
        _mm256_mulhrs_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 7), weight));
}

struct VerticalStep {
    static constexpr int VALUES = 16;

    static __m256i weight(int weightQ15)
    {
        return _mm256_set1_epi16(static_cast<int16_t>(weightQ15));
    }

    static void blend(const uint8_t* row0, const uint8_t* row1, __m256i weight, int16_t* values)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values), blend16(row0, row1, weight));
    }
};

// R, G, B and an unused value of pixel `a` in the low half and of pixel `b`
// in the high half.
__m256i blendTwoPixels(const int16_t* values, const HorizontalTap& a, const HorizontalTap& b,
                       __m256i pairOrder)
{
    const __m256i p = _mm256_shuffle_epi8(
        _mm256_inserti128_si256(
            _mm256_castsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + a.offset))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + b.offset)), 1),
        pairOrder);
    const __m256i weights = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(a.weights))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(b.weights)), 1);
    const __m256i sum = _mm256_madd_epi16(p, weights);
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(1 << (BLEND_SHIFT - 1))),
                             BLEND_SHIFT);
}

struct HorizontalStep {
    static constexpr int PIXELS = 8;

    static void blend(const int16_t* values, const HorizontalTap* taps, uint8_t* dst)
    {
        // Per half: drop every fourth byte (4 pixels -> 12 bytes), then
        // gather the two halves' 12 bytes into the low 24 bytes.
        const __m256i compact = _mm256_broadcastsi128_si256(
            _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
        const __m256i joinHalves = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
        const __m256i pairOrder = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(PAIR_ORDER)));
        // Packing works per half, so pixel k and k + 4 share a register.
        const __m256i p04 = blendTwoPixels(values, taps[0], taps[4], pairOrder);
        const __m256i p15 = blendTwoPixels(values, taps[1], taps[5], pairOrder);
        const __m256i p26 = blendTwoPixels(values, taps[2], taps[6], pairOrder);
        const __m256i p37 = blendTwoPixels(values, taps[3], taps[7], pairOrder);
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(p04, p15), _mm256_packs_epi32(p26, p37));
        const __m256i packed =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(bytes, compact), joinHalves);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 16), _mm256_extracti128_si256(packed, 1));
    }
};

} // namespace

void horizontalAvx2(const int16_t* values, const HorizontalTap* taps, uint8_t* dst, int width)
{
    horizontalInSteps<HorizontalStep>(values, taps, dst, width);
}

const Kernels AVX2_KERNELS = {"avx2", convertRowPairInSteps<ConvertStep>,
                              verticalInSteps<VerticalStep>, horizontalAvx2};

} // namespace imgkit
