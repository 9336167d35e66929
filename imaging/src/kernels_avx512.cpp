// kernels_avx512.cpp - AVX-512 kernels (F, BW and VBMI): 64 pixels per step
// in the conversion and 32 values per step in the vertical resize pass; the
// horizontal pass is the AVX2 one. Built with -mavx512f -mavx512bw
// -mavx512vbmi; see kernels.h before adding helpers.
//
// As in the AVX2 kernels, unpacking and packing per 128-bit quarter keeps
// pixels and chroma terms matched. The byte permutes of VBMI then build
// packed R, G, B from the three channel registers directly.
#include <immintrin.h>

#include "fixed_point.h"
#include "kernels.h"
#include "vector_steps.h"

namespace imgkit {
namespace {

// Output block k (64 bytes) of 64 pixels' packed R, G, B: byte j is channel
// (64k + j) % 3 of pixel (64k + j) / 3. redGreen picks R (index p) or G
// (64 + p) from the two-register permute; blue picks B for the bytes in
// blueBytes.
struct VbmiInterleave {
    uint8_t redGreen[3][64];
    uint8_t blue[3][64];
    uint64_t blueBytes[3];
};

constexpr VbmiInterleave makeVbmiInterleave()
{
    VbmiInterleave t{};
    for (int block = 0; block < 3; ++block)
        for (int j = 0; j < 64; ++j) {
            const int g = 64 * block + j, pixel = g / 3, channel = g % 3;
            t.redGreen[block][j] = static_cast<uint8_t>(channel == 1 ? 64 + pixel : pixel);
            t.blue[block][j] = static_cast<uint8_t>(pixel);
            if (channel == 2)
                t.blueBytes[block] |= uint64_t{1} << j;
        }
    return t;
}

constexpr VbmiInterleave VBMI_INTERLEAVE = makeVbmiInterleave();

struct ChromaVectors {
    __m512i r, g, b;
};

__m512i widen32(const uint8_t* p)
{
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

ChromaVectors chromaVectors(const uint8_t* u, const uint8_t* v)
{
    const __m512i offset = _mm512_set1_epi16(128);
    const __m512i rounding = _mm512_set1_epi16(CHROMA_ROUNDING);
    const __m512i u64 = _mm512_slli_epi16(_mm512_sub_epi16(widen32(u), offset), 6);
    const __m512i v64 = _mm512_slli_epi16(_mm512_sub_epi16(widen32(v), offset), 6);
    ChromaVectors t;
    t.r = _mm512_add_epi16(
        _mm512_add_epi16(v64, _mm512_mulhrs_epi16(v64, _mm512_set1_epi16(RFROM_V))), rounding);
    t.g = _mm512_add_epi16(_mm512_add_epi16(_mm512_mulhrs_epi16(u64, _mm512_set1_epi16(GFROM_U)),
                                            _mm512_mulhrs_epi16(v64, _mm512_set1_epi16(GFROM_V))),
                           rounding);
    t.b = _mm512_add_epi16(_mm512_add_epi16(_mm512_add_epi16(u64, u64),
                                            _mm512_mulhrs_epi16(u64, _mm512_set1_epi16(BFROM_U))),
                           rounding);
    return t;
}

__m512i channel(__m512i yLow, __m512i yHigh, __m512i termLow, __m512i termHigh)
{
    return _mm512_packus_epi16(_mm512_srai_epi16(_mm512_adds_epi16(yLow, termLow), LUMA_SHIFT),
                               _mm512_srai_epi16(_mm512_adds_epi16(yHigh, termHigh), LUMA_SHIFT));
}

__m512i load64(const uint8_t* p)
{
    return _mm512_loadu_si512(p);
}

void storeInterleaved(uint8_t* dst, __m512i r, __m512i g, __m512i b)
{
    for (int k = 0; k < 3; ++k) {
        const __m512i redGreen =
            _mm512_permutex2var_epi8(r, load64(VBMI_INTERLEAVE.redGreen[k]), g);
        const __m512i out = _mm512_mask_permutexvar_epi8(redGreen, VBMI_INTERLEAVE.blueBytes[k],
                                                         load64(VBMI_INTERLEAVE.blue[k]), b);
        _mm512_storeu_si512(dst + 64 * k, out);
    }
}

struct ConvertStep {
    static constexpr int PIXELS = 64;

    // Each chroma term serves two neighbouring pixels: per quarter, low
    // holds the terms of its first 8 pixels, high those of its last 8.
    struct Terms {
        ChromaVectors low, high;
    };

    static Terms chroma(const uint8_t* u, const uint8_t* v)
    {
        const ChromaVectors t = chromaVectors(u, v);
        return {{_mm512_unpacklo_epi16(t.r, t.r), _mm512_unpacklo_epi16(t.g, t.g),
                 _mm512_unpacklo_epi16(t.b, t.b)},
                {_mm512_unpackhi_epi16(t.r, t.r), _mm512_unpackhi_epi16(t.g, t.g),
                 _mm512_unpackhi_epi16(t.b, t.b)}};
    }

    static void row(const uint8_t* y, uint8_t* rgb, const Terms& terms)
    {
        const __m512i luma = load64(y);
        const __m512i zero = _mm512_setzero_si512();
        const __m512i yLow = _mm512_slli_epi16(_mm512_unpacklo_epi8(luma, zero), LUMA_SHIFT);
        const __m512i yHigh = _mm512_slli_epi16(_mm512_unpackhi_epi8(luma, zero), LUMA_SHIFT);
        storeInterleaved(rgb, channel(yLow, yHigh, terms.low.r, terms.high.r),
                         channel(yLow, yHigh, terms.low.g, terms.high.g),
                         channel(yLow, yHigh, terms.low.b, terms.high.b));
    }
};

__m512i blend32(const uint8_t* row0, const uint8_t* row1, __m512i weight)
{
    const __m512i a = widen32(row0);
    const __m512i b = widen32(row1);
    return _mm512_add_epi16(
        _mm512_slli_epi16(a, 7),
        _mm512_mulhrs_epi16(_mm512_slli_epi16(_mm512_sub_epi16(b, a), 7), weight));
}

struct VerticalStep {
    static constexpr int VALUES = 32;

    static __m512i weight(int weightQ15)
    {
        return _mm512_set1_epi16(static_cast<int16_t>(weightQ15));
    }

    static void blend(const uint8_t* row0, const uint8_t* row1, __m512i weight, int16_t* values)
    {
        _mm512_storeu_si512(values, blend32(row0, row1, weight));
    }
};

} // namespace

const Kernels AVX512_KERNELS = {"avx512", convertRowPairInSteps<ConvertStep>,
                                verticalInSteps<VerticalStep>, horizontalAvx2};

} // namespace imgkit
