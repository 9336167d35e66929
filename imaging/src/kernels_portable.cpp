// kernels_portable.cpp - plain C++ kernels: the reference that every vector
// kernel matches, and what runs on processors without SSE4.1.
#include "fixed_point.h"
#include "kernels.h"

namespace imgkit {

void convertRowPairPortable(const uint8_t* y0, const uint8_t* y1, const uint8_t* u,
                            const uint8_t* v, uint8_t* rgb0, uint8_t* rgb1, int width)
{
    for (int x = 0; x < width; x += 2) {
        // One U and V sample serves pixels x and x + 1 of both rows, so its terms are computed
        // once per two columns and shared by rgb0 and rgb1.
        const ChromaTerms t = chromaTerms(u[x / 2], v[x / 2]);
        for (int dx = 0; dx < 2; ++dx) {
            const int i = x + dx;
            rgb0[3 * i + 0] = lumaPlusTerm(y0[i], t.r);
            rgb0[3 * i + 1] = lumaPlusTerm(y0[i], t.g);
            rgb0[3 * i + 2] = lumaPlusTerm(y0[i], t.b);
            rgb1[3 * i + 0] = lumaPlusTerm(y1[i], t.r);
            rgb1[3 * i + 1] = lumaPlusTerm(y1[i], t.g);
            rgb1[3 * i + 2] = lumaPlusTerm(y1[i], t.b);
        }
    }
}

void verticalPortable(const uint8_t* row0, const uint8_t* row1, int weightQ15, int16_t* values,
                      int elements)
{
    // The vector row loops also call this when a row holds fewer items than one step.
    for (int i = 0; i < elements; ++i)
        values[i] = static_cast<int16_t>(verticalBlend(row0[i], row1[i], weightQ15));
}

void horizontalPortable(const int16_t* values, const HorizontalTap* taps, uint8_t* dst, int width)
{
    for (int x = 0; x < width; ++x) {
        // The offset is three times the left source pixel's index, so v[c] and v[c + 3] are
        // channel c of that pixel and of its right neighbour.
        const int16_t* v = values + taps[x].offset;
        // Only the first packed weight pair is read, since fillTaps stores the same pair in every
        // slot.
        const int32_t weights = taps[x].weights[0];
        for (int c = 0; c < 3; ++c)
            dst[3 * x + c] = horizontalBlend(v[c], v[c + 3], weights);
    }
}

const Kernels PORTABLE_KERNELS = {"portable", convertRowPairPortable, verticalPortable,
                                  horizontalPortable};

} // namespace imgkit
