// kernels_portable.cpp - plain C++ kernels: the reference that every vector
// kernel matches, and what runs on processors without SSE4.1.
#include "fixed_point.h"
#include "kernels.h"

namespace imgkit {

void convertRowPairPortable(const uint8_t* y0, const uint8_t* y1, const uint8_t* u,
                            const uint8_t* v, uint8_t* rgb0, uint8_t* rgb1, int width) {
    for (int x = 0; x < width; x += 2) {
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

void verticalPairsPortable(const uint8_t* row0, const uint8_t* row1, int weightQ15,
                           int32_t* pairs, int first, int elements) {
    for (int i = first; i < elements; ++i) {
        const int low = verticalBlend(row0[i], row1[i], weightQ15);
        const int high = i + 3 < elements ? verticalBlend(row0[i + 3], row1[i + 3], weightQ15) : 0;
        pairs[i] = packPair(low, high);
    }
}

void horizontalPortable(const int32_t* pairs, const HorizontalTap* taps, uint8_t* dst,
                        int first, int width) {
    for (int x = first; x < width; ++x) {
        const int32_t* p = pairs + taps[x].offset;
        const int32_t weights = taps[x].weights[0];
        dst[3 * x + 0] = horizontalBlend(p[0], weights);
        dst[3 * x + 1] = horizontalBlend(p[1], weights);
        dst[3 * x + 2] = horizontalBlend(p[2], weights);
    }
}

namespace {

void verticalPairsAll(const uint8_t* row0, const uint8_t* row1, int weightQ15, int32_t* pairs,
                      int elements) {
    verticalPairsPortable(row0, row1, weightQ15, pairs, 0, elements);
}

void horizontalAll(const int32_t* pairs, const HorizontalTap* taps, uint8_t* dst, int width) {
    horizontalPortable(pairs, taps, dst, 0, width);
}

}  // namespace

const Kernels kPortableKernels = {"portable", convertRowPairPortable, verticalPairsAll,
                                  horizontalAll};

}  // namespace imgkit
