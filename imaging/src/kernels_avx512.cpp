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

void convertRow(const uint8_t* y, uint8_t* rgb, const ChromaVectors& low, const ChromaVectors& high)
{
    const __m512i luma = load64(y);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i yLow = _mm512_slli_epi16(_mm512_unpacklo_epi8(luma, zero), LUMA_SHIFT);
    const __m512i yHigh = _mm512_slli_epi16(_mm512_unpackhi_epi8(luma, zero), LUMA_SHIFT);
    storeInterleaved(rgb, channel(yLow, yHigh, low.r, high.r), channel(yLow, yHigh, low.g, high.g),
                     channel(yLow, yHigh, low.b, high.b));
}

void convertRowPair(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                    uint8_t* rgb0, uint8_t* rgb1, int width)
{
    constexpr int STEP = 64;
    if (width < STEP)
        return convertRowPairPortable(y0, y1, u, v, rgb0, rgb1, width);
    // The last step overlaps the one before it rather than leave columns
    // to the portable code.
    for (int x = 0; x < width; x += STEP) {
        const int at = x < width - STEP ? x : width - STEP;
        const ChromaVectors t = chromaVectors(u + at / 2, v + at / 2);
        const ChromaVectors low = {_mm512_unpacklo_epi16(t.r, t.r), _mm512_unpacklo_epi16(t.g, t.g),
                                   _mm512_unpacklo_epi16(t.b, t.b)};
        const ChromaVectors high = {_mm512_unpackhi_epi16(t.r, t.r),
                                    _mm512_unpackhi_epi16(t.g, t.g),
                                    _mm512_unpackhi_epi16(t.b, t.b)};
        convertRow(y0 + at, rgb0 + 3 * at, low, high);
        convertRow(y1 + at, rgb1 + 3 * at, low, high);
    }
}

__m512i blend32(const uint8_t* row0, const uint8_t* row1, __m512i weight)
{
    const __m512i a = widen32(row0);
    const __m512i b = widen32(row1);
    return _mm512_add_epi16(
        _mm512_slli_epi16(a, 7),
        _mm512_mulhrs_epi16(_mm512_slli_epi16(_mm512_sub_epi16(b, a), 7), weight));
}

void vertical(const uint8_t* row0, const uint8_t* row1, int weightQ15, int16_t* values,
              int elements)
{
    constexpr int STEP = 32;
    if (elements < STEP)
        return verticalPortable(row0, row1, weightQ15, values, elements);
    const __m512i weight = _mm512_set1_epi16(static_cast<int16_t>(weightQ15));
    for (int i = 0; i < elements; i += STEP) {
        const int at = i < elements - STEP ? i : elements - STEP;
        _mm512_storeu_si512(values + at, blend32(row0 + at, row1 + at, weight));
    }
}

} // namespace

const Kernels AVX512_KERNELS = {"avx512", convertRowPair, vertical, horizontalAvx2};

} // namespace imgkit
