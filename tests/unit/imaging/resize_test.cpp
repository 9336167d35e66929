// Resize: the portable kernels against a double-precision bilinear resize
// with pixel centres aligned and edges clamped, every other kernel set
// against the portable one byte for byte, and the refused arguments.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "kernel_fixture.h"

namespace {

// Fill byte for destination pictures. A byte that still holds it after a call was never written;
// matchesBilinear checks this for row padding, and the argument test counts it over the whole
// destination.
constexpr uint8_t UNTOUCHED = 0xA5;

// Packed three-byte pixels with rows stride bytes apart; the padding bytes after the 3 * width
// used bytes of each row lie outside the picture.
struct Picture {
    int width, height, stride;
    std::vector<uint8_t> bytes;

    // For example w = 4, padding 5, h = 3 gives stride 17 and 51 bytes, all set to fill.
    Picture(int w, int h, int padding, uint8_t fill)
        : width(w),
          height(h),
          stride(3 * w + padding),
          bytes(size_t(stride) * h, fill)
    {}
    uint8_t at(int x, int y, int c) const { return bytes[size_t(y) * stride + 3 * x + c]; }
};

struct Tap {
    int first, second;
    double weight; // of the second
};

Tap tap(int dst, int srcSize, int dstSize)
{
    // Maps destination pixel centres onto source coordinates. For dst 0 going from 4 to 2 pixels,
    // s = 0.5 * 4 / 2 - 0.5 = 0.5, so the taps are 0 and 1 with weight 0.5. Going from 1 to 5
    // pixels, s = 0.1 - 0.5 = -0.4.
    const double s = (dst + 0.5) * srcSize / dstSize - 0.5;
    const int first = int(std::floor(s));
    // Clamping keeps both taps in 0 to srcSize - 1. In the -0.4 case first is -1, both taps become
    // 0, and the weight 0.6 blends a pixel with itself, which repeats the edge; the weight comes
    // from the unclamped floor, so it lies in [0, 1).
    auto clamp = [&](int i) { return std::min(srcSize - 1, std::max(0, i)); };
    return {clamp(first), clamp(first + 1), s - first};
}

// Interpolates along x on the two source rows picked by the y taps, then blends those rows along
// y; the result is left unrounded.
double bilinear(const Picture& src, int x, int y, int c, int dstWidth, int dstHeight)
{
    const Tap tx = tap(x, src.width, dstWidth), ty = tap(y, src.height, dstHeight);
    auto row = [&](int sy) {
        return (1 - tx.weight) * src.at(tx.first, sy, c) + tx.weight * src.at(tx.second, sy, c);
    };
    return (1 - ty.weight) * row(ty.first) + ty.weight * row(ty.second);
}

// Within 1 of the bilinear value; the destination's row padding untouched.
::testing::AssertionResult matchesBilinear(const Picture& src, const Picture& dst)
{
    // Every byte of every row is checked, padding included. Inside the picture, byte i is channel
    // i % 3 of pixel i / 3 and may differ from the double by up to 1. Padding must still equal
    // UNTOUCHED exactly. Only the first mismatch is reported.
    for (int y = 0; y < dst.height; ++y)
        for (int i = 0; i < dst.stride; ++i) {
            const uint8_t out = dst.bytes[size_t(y) * dst.stride + i];
            const bool inPicture = i < 3 * dst.width;
            const double expected =
                inPicture ? bilinear(src, i / 3, y, i % 3, dst.width, dst.height) : UNTOUCHED;
            if (std::fabs(out - expected) > (inPicture ? 1.0 : 0.0))
                return ::testing::AssertionFailure() << "byte " << i << " of row " << y << " is "
                                                     << int(out) << ", expected " << expected;
        }
    return ::testing::AssertionSuccess();
}

// A failing size query is returned as is and no resize is attempted; otherwise the scratch buffer
// is allocated from the reported byte count.
int resize(const Picture& src, Picture& dst)
{
    int bytes = 0;
    const int status =
        imgkit_resize_buffer_size(src.width, src.height, dst.width, dst.height, &bytes);
    if (status != IMGKIT_OK)
        return status;
    std::vector<uint8_t> scratch(static_cast<size_t>(bytes)); // exactly the size asked for
    return imgkit_resize_linear_rgb(src.bytes.data(), src.width, src.height, src.stride,
                                    dst.bytes.data(), dst.width, dst.height, dst.stride,
                                    scratch.data());
}

struct ResizeCase {
    int srcWidth, srcHeight, dstWidth, dstHeight;
};

// Covers up- and downscaling by whole and uneven factors, a 1 x 1 source and destination,
// single-row sources, and sizes up to 1920 x 1080.
const ResizeCase BILINEAR_CASES[] = {
    {1, 1, 1, 1},         {1, 1, 5, 3},
    {3, 2, 1, 1},         {2, 2, 7, 5},
    {5, 3, 2, 2},         {17, 13, 64, 48},
    {9, 40, 250, 7},      {250, 1, 33, 2},
    {720, 576, 240, 180}, {720, 576, 120, 90},
    {352, 288, 240, 180}, {352, 288, 703, 577},
    {1920, 1080, 7, 5},   {1920, 1080, 1919, 1081},
};

// A random picture, its row padding too, which no kernel may read.
Picture randomSource(int width, int height, unsigned seed)
{
    // Five padding bytes make the stride 3 * width + 5, never a multiple of three, and randomBytes
    // then overwrites the zero fill, padding included.
    Picture src(width, height, 5, 0);
    src.bytes = randomBytes(src.bytes.size(), seed);
    return src;
}

struct Resized {
    int status;
    Picture dst;
};

// The destination's row padding must stay untouched.
Resized resized(const Picture& src, int dstWidth, int dstHeight)
{
    // Seven padding bytes of UNTOUCHED per destination row; the status 0 is replaced by what
    // resize returns.
    Resized r{0, Picture(dstWidth, dstHeight, 7, UNTOUCHED)};
    r.status = resize(src, r.dst);
    return r;
}

::testing::Message describe(const ResizeCase& c)
{
    return ::testing::Message() << c.srcWidth << " x " << c.srcHeight << " to " << c.dstWidth
                                << " x " << c.dstHeight;
}

class ResizePortableTest : public PortableKernel {};

TEST_F(ResizePortableTest, RandomPicturesMatchBilinear)
{
    // Incremented before each use, so the first case gets seed 16 and each case gets its own
    // picture.
    unsigned seed = 11;
    for (const ResizeCase& c : BILINEAR_CASES) {
        SCOPED_TRACE(describe(c));
        const Picture src = randomSource(c.srcWidth, c.srcHeight, seed += 5);
        const Resized r = resized(src, c.dstWidth, c.dstHeight);
        EXPECT_EQ(r.status, IMGKIT_OK);
        EXPECT_TRUE(matchesBilinear(src, r.dst));
    }
}

class ResizeVectorTest : public EachVectorKernel {
protected:
    void ExpectPortableBytes(const ResizeCase& c, unsigned seed)
    {
        SCOPED_TRACE(describe(c));
        const Picture src = randomSource(c.srcWidth, c.srcHeight, seed);
        const Resized portable =
            WithPortableKernels([&] { return resized(src, c.dstWidth, c.dstHeight); });
        const Resized r = resized(src, c.dstWidth, c.dstHeight);
        EXPECT_EQ(r.status, portable.status);
        EXPECT_TRUE(sameBytes(portable.dst.bytes, r.dst.bytes, size_t(r.dst.stride)));
    }
};

// Each width of the table to its mirror in the table (the widest to the
// narrowest and back) and to the next one, over every pair of heights of
// the table; then the cases of the bilinear test.
TEST_P(ResizeVectorTest, GivesThePortableBytes)
{
    // With four widths, i = 0 resizes widths[0] to widths[3] and to widths[1], while i = 3 wraps
    // both choices to widths[0]. Each pair runs over all source and destination heights, with a
    // new seed per case.
    constexpr int WIDTHS = int(std::size(COMPARED_WIDTHS));
    unsigned seed = 200;
    for (int i = 0; i < WIDTHS; ++i)
        for (int dstWidth : {COMPARED_WIDTHS[WIDTHS - 1 - i], COMPARED_WIDTHS[(i + 1) % WIDTHS]})
            for (int srcHeight : COMPARED_HEIGHTS)
                for (int dstHeight : COMPARED_HEIGHTS)
                    ExpectPortableBytes({COMPARED_WIDTHS[i], srcHeight, dstWidth, dstHeight},
                                        seed += 5);
    // The seed carries on from the loop, so no case reuses an earlier seed.
    for (const ResizeCase& c : BILINEAR_CASES)
        ExpectPortableBytes(c, seed += 5);
}

INSTANTIATE_FOR_EACH_VECTOR_KERNEL(ResizeVectorTest);

// Zero and negative sizes, and 65536 as a source width or destination height, each get a negative
// status. Because bytes keeps -1, a refused query leaves its output alone; a null output pointer
// is refused too.
TEST(ResizeArguments, BadSizesGetNoBufferSize)
{
    struct Case {
        int srcWidth, srcHeight, dstWidth, dstHeight;
    };
    const Case cases[] = {{0, 4, 4, 4},  {4, -1, 4, 4},    {4, 4, 0, 4},
                          {4, 4, 4, -3}, {65536, 4, 4, 4}, {4, 4, 4, 65536}};
    for (const Case& c : cases) {
        int bytes = -1;
        EXPECT_LT(
            imgkit_resize_buffer_size(c.srcWidth, c.srcHeight, c.dstWidth, c.dstHeight, &bytes), 0);
        EXPECT_EQ(bytes, -1);
    }
    EXPECT_LT(imgkit_resize_buffer_size(4, 4, 4, 4, nullptr), 0);
}

TEST(ResizeArguments, BadArgumentsAreRefusedAndTouchNothing)
{
    // A 4 x 4 source with stride 12 and a 2 x 2 destination with stride 6, so the destination is
    // 12 bytes, all UNTOUCHED.
    Picture src(4, 4, 0, 1);
    Picture dst(2, 2, 0, UNTOUCHED);
    int bytes = 0;
    ASSERT_EQ(imgkit_resize_buffer_size(4, 4, 2, 2, &bytes), IMGKIT_OK);
    std::vector<uint8_t> scratch(static_cast<size_t>(bytes));
    uint8_t* d = dst.bytes.data();
    const uint8_t* s = src.bytes.data();
    struct Case {
        const char* what;
        const uint8_t* src;
        int srcWidth, srcHeight, srcStride;
        uint8_t* dst;
        int dstWidth, dstHeight, dstStride;
        uint8_t* scratch;
    };
    // Each case changes one argument of the valid call (4 x 4 stride 12 to 2 x 2 stride 6). The
    // exception is the too-wide destination, which also gets a stride of 3 x its width so that
    // only the width is out of range.
    const Case cases[] = {
        {"null source", nullptr, 4, 4, 12, d, 2, 2, 6, scratch.data()},
        {"null destination", s, 4, 4, 12, nullptr, 2, 2, 6, scratch.data()},
        {"null scratch", s, 4, 4, 12, d, 2, 2, 6, nullptr},
        {"zero source width", s, 0, 4, 12, d, 2, 2, 6, scratch.data()},
        {"negative source height", s, 4, -4, 12, d, 2, 2, 6, scratch.data()},
        {"zero destination width", s, 4, 4, 12, d, 0, 2, 6, scratch.data()},
        {"zero destination height", s, 4, 4, 12, d, 2, 0, 6, scratch.data()},
        {"source stride below 3 x width", s, 4, 4, 11, d, 2, 2, 6, scratch.data()},
        {"destination stride below 3 x width", s, 4, 4, 12, d, 2, 2, 5, scratch.data()},
        {"destination too wide", s, 4, 4, 12, d, 65536, 2, 3 * 65536, scratch.data()},
    };
    for (const Case& c : cases) {
        EXPECT_LT(imgkit_resize_linear_rgb(c.src, c.srcWidth, c.srcHeight, c.srcStride, c.dst,
                                           c.dstWidth, c.dstHeight, c.dstStride, c.scratch),
                  0)
            << c.what;
        // All 12 destination bytes must still hold UNTOUCHED after each refused call, so a call
        // that writes before refusing fails here.
        EXPECT_EQ(std::count(dst.bytes.begin(), dst.bytes.end(), UNTOUCHED), 12) << c.what;
    }
}

} // namespace
