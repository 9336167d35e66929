// vector_steps.h - the row loops of the vector kernel sets, written once.
//
// A vector kernel works in steps of a fixed number of pixels or values. A
// row shorter than one step goes to the portable kernel; a longer row is
// covered by whole steps, the last one moved back to end with the row so
// that it overlaps the step before it rather than leave columns to the
// portable code (the overlapped items are computed again, to the same
// values).
//
// Each kernel set instantiates these templates with step types of its own,
// inside its own file and so with that file's instruction-set flags. The
// unnamed namespace gives each file its own copy (see kernels.h). Each row
// loop is flattened: the steps and their constants must be inlined into it,
// not called once per step.
#ifndef IMGKIT_VECTOR_STEPS_H
#define IMGKIT_VECTOR_STEPS_H

#include <stdint.h>

#include "kernels.h"

namespace imgkit {
namespace {

// Calls step(at) for the start of every step of STEP items over `count`
// items (at least STEP), the last step ending at `count`.
template <int STEP, class Step>
void forEachStep(int count, const Step& step)
{
    for (int i = 0; i < count; i += STEP)
        step(i < count - STEP ? i : count - STEP);
}

// Step: PIXELS, chroma(u, v) giving the terms of PIXELS pixels from PIXELS
// / 2 chroma samples, and row(y, rgb, terms) converting PIXELS pixels of
// one row with them.
template <class Step>
[[gnu::flatten]] void convertRowPairInSteps(const uint8_t* y0, const uint8_t* y1, const uint8_t* u,
                                            const uint8_t* v, uint8_t* rgb0, uint8_t* rgb1,
                                            int width)
{
    if (width < Step::PIXELS)
        return convertRowPairPortable(y0, y1, u, v, rgb0, rgb1, width);
    forEachStep<Step::PIXELS>(width, [&](int at) {
        const auto terms = Step::chroma(u + at / 2, v + at / 2);
        Step::row(y0 + at, rgb0 + 3 * at, terms);
        Step::row(y1 + at, rgb1 + 3 * at, terms);
    });
}

// Step: VALUES, weight(weightQ15) giving the weight as the step takes it,
// and blend(row0, row1, weight, values) blending VALUES bytes.
template <class Step>
[[gnu::flatten]] void verticalInSteps(const uint8_t* row0, const uint8_t* row1, int weightQ15,
                                      int16_t* values, int elements)
{
    if (elements < Step::VALUES)
        return verticalPortable(row0, row1, weightQ15, values, elements);
    const auto weight = Step::weight(weightQ15);
    forEachStep<Step::VALUES>(
        elements, [&](int at) { Step::blend(row0 + at, row1 + at, weight, values + at); });
}

// Step: PIXELS, and blend(values, taps, dst) making PIXELS destination
// pixels from their taps.
template <class Step>
[[gnu::flatten]] void horizontalInSteps(const int16_t* values, const HorizontalTap* taps,
                                        uint8_t* dst, int width)
{
    if (width < Step::PIXELS)
        return horizontalPortable(values, taps, dst, width);
    forEachStep<Step::PIXELS>(width, [&](int at) { Step::blend(values, taps + at, dst + 3 * at); });
}

} // namespace
} // namespace imgkit

#endif
