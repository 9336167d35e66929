/*
 * imgkit.h - the image kit: planar YUV 4:2:0 to packed RGB and bilinear
 * resize of packed RGB, with kernels chosen for the processor at run time.
 *
 * Status codes: 0 success; IMGKIT_WARN_ODD_SIZE (35) when an odd width or
 * height left the last column or row unconverted; negative on bad arguments.
 */
#ifndef IMGKIT_H
#define IMGKIT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IMGKIT_OK 0
#define IMGKIT_WARN_ODD_SIZE 35
#define IMGKIT_ERR_NULL (-8)
#define IMGKIT_ERR_SIZE (-6)

/* Picks, once, the fastest kernels this processor runs. Returns 0. */
int imgkit_init(void);

/* Y (stride width), U and V (stride width / 2) to R, G, B bytes (stride
 * 3 * width), full range: R = Y + 1.140 V', G = Y - 0.394 U' - 0.581 V',
 * B = Y + 2.032 U' with U' = U - 128, V' = V - 128, limited to 0..255. */
int imgkit_yuv420_to_rgb(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* rgb,
                         int width, int height);

/* Size in bytes of the scratch buffer that imgkit_resize_linear_rgb needs.
 * Every side of either picture must be 1 to 65535 (else IMGKIT_ERR_SIZE). */
int imgkit_resize_buffer_size(int srcWidth, int srcHeight, int dstWidth, int dstHeight, int* bytes);

/* Bilinear resize of a whole 3-channel picture onto the whole destination,
 * pixel centres aligned, edges clamped. Sides as above; each stride at least
 * 3 x its width (else IMGKIT_ERR_SIZE). The scratch buffer needs no
 * particular alignment. */
int imgkit_resize_linear_rgb(const uint8_t* src, int srcWidth, int srcHeight, int srcStride,
                             uint8_t* dst, int dstWidth, int dstHeight, int dstStride,
                             uint8_t* scratch);

/* Aligned allocation for pictures and scratch buffers. */
void* imgkit_malloc(size_t bytes);
void imgkit_free(void* p);

#ifdef __cplusplus
}
#endif

#endif /* IMGKIT_H */
