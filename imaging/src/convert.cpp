// convert.cpp - planar YUV 4:2:0 to packed R, G, B: checks the arguments and
// hands each pair of rows (which share one chroma row) to the kernels.
#include <stddef.h>

#include "imgkit.h"
#include "kernels.h"

extern "C" int imgkit_yuv420_to_rgb(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                    uint8_t* rgb, int width, int height)
{
    if (y == nullptr || u == nullptr || v == nullptr || rgb == nullptr)
        return IMGKIT_ERR_NULL;
    if (width <= 0 || height <= 0)
        return IMGKIT_ERR_SIZE;

    const imgkit::Kernels& kernels = imgkit::activeKernels();
    // An odd last column or row has no chroma of its own: it is left as it is.
    const int evenWidth = width & ~1, evenHeight = height & ~1;
    const ptrdiff_t lumaStride = width, chromaStride = width / 2, rgbStride = 3 * ptrdiff_t{width};
    for (int row = 0; row < evenHeight; row += 2) {
        const uint8_t* luma = y + row * lumaStride;
        uint8_t* out = rgb + row * rgbStride;
        const ptrdiff_t chromaRow = (row / 2) * chromaStride;
        kernels.convertRowPair(luma, luma + lumaStride, u + chromaRow, v + chromaRow, out,
                               out + rgbStride, evenWidth);
    }
    return evenWidth == width && evenHeight == height ? IMGKIT_OK : IMGKIT_WARN_ODD_SIZE;
}
