// kernels.h - the interface every processor-specific kernel set implements.
//
// The drivers (convert.cpp, resize.cpp) check the arguments and walk the
// picture; a kernel set only does the inner loops. Every kernel set computes
// exactly the same integers as the portable one (fixed_point.h), so the
// choice of kernels never changes a picture.
//
// The SSE4.1, AVX2 and AVX-512 sets live in files compiled with their own
// instruction-set flags. Those files must not instantiate templates or
// inline functions that other files also use: the linker keeps one copy of
// such code, and a copy built for AVX2 would then run on every processor.
#ifndef IMGKIT_KERNELS_H
#define IMGKIT_KERNELS_H

#include <stdint.h>

namespace imgkit {

// One destination pixel of the horizontal resize pass: the two weights
// (Q14, summing to 16384) packed as low and high half, four times so that
// vector kernels load them ready for R, G, B; and the index of the first of
// its two source pixels' values (3 x the left source column).
struct alignas(32) HorizontalTap {
    int32_t weights[4];
    int32_t offset;
};

// Values a horizontal kernel may read past the last pixel of a blended row
// (they are zero and get weight 0).
constexpr int BLENDED_ROW_PADDING = 8;

struct Kernels {
    const char* name;

    // Converts two luma rows sharing one chroma row; width is even.
    void (*convertRowPair)(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                           uint8_t* rgb0, uint8_t* rgb1, int width);

    // Blends two source rows of `elements` bytes (3 x width) with the
    // vertical weight (Q15) into Q7 values.
    void (*vertical)(const uint8_t* row0, const uint8_t* row1, int weightQ15, int16_t* values,
                     int elements);

    // Produces one destination row of `width` pixels from a blended row
    // (followed by BLENDED_ROW_PADDING zeros).
    void (*horizontal)(const int16_t* values, const HorizontalTap* taps, uint8_t* dst, int width);
};

// The portable kernels; the vector kernels also use them for rows shorter
// than one vector step (vector_steps.h).
void convertRowPairPortable(const uint8_t* y0, const uint8_t* y1, const uint8_t* u,
                            const uint8_t* v, uint8_t* rgb0, uint8_t* rgb1, int width);
void verticalPortable(const uint8_t* row0, const uint8_t* row1, int weightQ15, int16_t* values,
                      int elements);
void horizontalPortable(const int16_t* values, const HorizontalTap* taps, uint8_t* dst, int width);

// The AVX2 horizontal pass, which the AVX-512 set shares.
void horizontalAvx2(const int16_t* values, const HorizontalTap* taps, uint8_t* dst, int width);

extern const Kernels PORTABLE_KERNELS;
extern const Kernels SSE41_KERNELS;
extern const Kernels AVX2_KERNELS;
extern const Kernels AVX512_KERNELS;

// The kernel set in use: the forced one, else the fastest this processor
// runs (chosen on first use).
const Kernels& activeKernels();

} // namespace imgkit

#endif
