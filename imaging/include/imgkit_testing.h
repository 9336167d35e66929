/*
 * imgkit_testing.h - lets the tests and the benchmarks run each kernel set
 * of the image kit in turn. The program itself never calls these.
 */
#ifndef IMGKIT_TESTING_H
#define IMGKIT_TESTING_H

#ifdef __cplusplus
extern "C" {
#endif

#define IMGKIT_KERNEL_AUTO (-1)

/* Number of kernel sets this processor runs; index 0 is the portable set,
 * the last index the one imgkit_init picks. */
int imgkit_kernel_count(void);

/* Name of kernel set `index` ("portable", "sse4.1", "avx2", "avx512"), or
 * NULL when this processor does not run that many. */
const char* imgkit_kernel_name(int index);

/* Makes every later operation use kernel set `index`; IMGKIT_KERNEL_AUTO
 * returns to the automatic choice. 0, or IMGKIT_ERR_SIZE for an index this
 * processor does not run. Not meant to be called while operations run. */
int imgkit_force_kernel(int index);

#ifdef __cplusplus
}
#endif

#endif /* IMGKIT_TESTING_H */
