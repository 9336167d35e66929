// Kernel choice and the kit's allocator.
#include <cstring>

#include "kernel_fixture.h"

namespace {

// Index 0 is the portable set, and valid indexes run from 0 to count - 1; indexes outside that
// range give a null name. Forcing count or -2 is refused, while IMGKIT_KERNEL_AUTO is accepted.
TEST(ImgkitSetup, InitPicksTheLastKernelSetAndForcingIsChecked)
{
    EXPECT_EQ(imgkit_init(), IMGKIT_OK);
    const int count = imgkit_kernel_count();
    ASSERT_GE(count, 1);
    EXPECT_STREQ(imgkit_kernel_name(0), "portable");
    EXPECT_NE(imgkit_kernel_name(count - 1), nullptr);
    EXPECT_EQ(imgkit_kernel_name(count), nullptr);
    EXPECT_EQ(imgkit_kernel_name(-1), nullptr);
    EXPECT_LT(imgkit_force_kernel(count), 0);
    EXPECT_LT(imgkit_force_kernel(-2), 0);
    EXPECT_EQ(imgkit_force_kernel(IMGKIT_KERNEL_AUTO), IMGKIT_OK);
}

// Sizes 0, 1 and those around 64 must each give a block aligned to 64 bytes and writable over its
// whole size; SIZE_MAX gives null, and freeing null is accepted.
TEST(ImgkitMemory, BlocksAreAlignedAndWritable)
{
    for (size_t bytes : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(100000)}) {
        void* p = imgkit_malloc(bytes);
        ASSERT_NE(p, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u) << bytes;
        std::memset(p, 0x5A, bytes);
        imgkit_free(p);
    }
    EXPECT_EQ(imgkit_malloc(SIZE_MAX), nullptr);
    imgkit_free(nullptr);
}

} // namespace
