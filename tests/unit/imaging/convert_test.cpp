// Colour conversion: the portable kernels against a double-precision
// evaluation of the equations, every other kernel set against the portable
// one byte for byte, the status codes and what odd sizes leave alone.
#include <algorithm>
#include <cmath>

#include "kernel_fixture.h"

namespace {

// The fill byte of every destination, so pixels that a conversion skips, or that a refused call
// leaves, show as this value.
constexpr uint8_t UNTOUCHED = 0xA5;

// One 4:2:0 picture: a luma byte per pixel, and one U and one V byte per 2 × 2 block, (w / 2) × (h
// / 2) of each. A 3 × 5 picture has 15 luma bytes and 2 bytes of each chroma.
struct Planes {
    int width, height;
    std::vector<uint8_t> y, u, v;

    // A picture narrower or lower than 2 has no chroma; its planes still
    // get an address, as a null plane is refused.
    Planes(int w, int h)
        : width(w),
          height(h),
          y(size_t(w) * h),
          u(std::max<size_t>(1, size_t(w / 2) * (h / 2))),
          v(u.size())
    {}
    // The three planes use neighbouring seeds so that they differ; callers step the seed by 3 so
    // that no two pictures share one.
    static Planes random(int w, int h, unsigned seed)
    {
        Planes p(w, h);
        p.y = randomBytes(p.y.size(), seed);
        p.u = randomBytes(p.u.size(), seed + 1);
        p.v = randomBytes(p.v.size(), seed + 2);
        return p;
    }
    // The row stride is width / 2, rounded down; matchesEquations calls these only inside the even
    // part, where x / 2 stays below the stride.
    uint8_t chromaU(int x, int row) const { return u[size_t(row / 2) * (width / 2) + x / 2]; }
    uint8_t chromaV(int x, int row) const { return v[size_t(row / 2) * (width / 2) + x / 2]; }
};

struct Converted {
    int status;
    std::vector<uint8_t> rgb;
};

Converted convert(const Planes& p)
{
    // Three bytes per pixel, all UNTOUCHED until the conversion writes them.
    Converted c{0, std::vector<uint8_t>(size_t(3) * p.width * p.height, UNTOUCHED)};
    c.status =
        imgkit_yuv420_to_rgb(p.y.data(), p.u.data(), p.v.data(), c.rgb.data(), p.width, p.height);
    return c;
}

double limited(double value)
{
    return std::min(255.0, std::max(0.0, value));
}

// Every pixel of the even part within 1 of the equations; the odd last
// column and row untouched.
::testing::AssertionResult matchesEquations(const Planes& p, const std::vector<uint8_t>& rgb)
{
    for (int row = 0; row < p.height; ++row)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* out = &rgb[(size_t(row) * p.width + x) * 3];
            // The even part: for width 97, columns 0 to 95 are converted and column 96 must keep
            // 0xA5.
            const bool converted = x < (p.width & ~1) && row < (p.height & ~1);
            double expected[3] = {UNTOUCHED, UNTOUCHED, UNTOUCHED};
            if (converted) {
                const double luma = p.y[size_t(row) * p.width + x];
                // U and V are centred on 128. Y 100, U 128, V 200 gives v = 72, so red is 100 +
                // 1.140 × 72 = 182.08, green is 100 − 0.581 × 72 = 58.17 and blue is 100.
                const double u = p.chromaU(x, row) - 128.0, v = p.chromaV(x, row) - 128.0;
                expected[0] = limited(luma + 1.140 * v);
                expected[1] = limited(luma - 0.394 * u - 0.581 * v);
                expected[2] = limited(luma + 2.032 * u);
            }
            // Converted bytes may be 1 off the equations for rounding; skipped bytes must match
            // exactly.
            for (int c = 0; c < 3; ++c)
                if (std::fabs(out[c] - expected[c]) > (converted ? 1.0 : 0.0))
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << row << ") channel " << c << " is "
                           << int(out[c]) << ", expected " << expected[c]
                           << (converted ? "" : " (left untouched)");
        }
    return ::testing::AssertionSuccess();
}

// Widths around the vector steps (16, 32, 64 pixels) and odd sizes.
const struct {
    int width, height;
} EQUATION_SIZES[] = {{1, 1},     {2, 2},     {3, 5},     {16, 2},     {34, 6},
                      {66, 4},    {97, 3},    {130, 66},  {127, 129},  {190, 2},
                      {352, 288}, {720, 576}, {721, 577}, {1920, 1080}};

// Every U, V pair, each with luma 0, 255 and two others: covers the limiting
// at both ends of every channel.
Planes everyChromaPair()
{
    // A 512 × 512 picture has a 256 × 256 chroma plane, one block for each U, V pair.
    Planes planes(512, 512);
    const std::vector<uint8_t> noise = randomBytes(planes.y.size(), 7);
    for (int row = 0; row < 512; ++row)
        for (int x = 0; x < 512; ++x) {
            const size_t i = size_t(row) * 512 + x;
            // Row parity times 2 plus column parity picks a block's corner: top left gets luma 0,
            // top right 255, bottom left (x + row) cut to a byte, and bottom right noise.
            const int corner = (row % 2) * 2 + x % 2;
            const uint8_t lumaOfCorner[4] = {0, 255, uint8_t(x + row), noise[i]};
            planes.y[i] = lumaOfCorner[corner];
        }
    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 256; ++i) {
            // Block (i, j) gets U = i and V = j.
            planes.u[size_t(j) * 256 + i] = uint8_t(i);
            planes.v[size_t(j) * 256 + i] = uint8_t(j);
        }
    return planes;
}

class ConvertPortableTest : public PortableKernel {};

TEST_F(ConvertPortableTest, RandomPicturesMatchTheEquations)
{
    unsigned seed = 1;
    for (const auto& s : EQUATION_SIZES) {
        SCOPED_TRACE(::testing::Message() << s.width << " x " << s.height);
        const Planes planes = Planes::random(s.width, s.height, seed += 3);
        const Converted c = convert(planes);
        // An odd side is converted for its even part and reported with IMGKIT_WARN_ODD_SIZE
        // instead of IMGKIT_OK.
        const bool odd = s.width % 2 != 0 || s.height % 2 != 0;
        EXPECT_EQ(c.status, odd ? IMGKIT_WARN_ODD_SIZE : IMGKIT_OK);
        EXPECT_TRUE(matchesEquations(planes, c.rgb));
    }
}

TEST_F(ConvertPortableTest, EveryChromaPairMatchesTheEquations)
{
    const Planes planes = everyChromaPair();
    const Converted c = convert(planes);
    EXPECT_EQ(c.status, IMGKIT_OK);
    EXPECT_TRUE(matchesEquations(planes, c.rgb));
}

TEST_F(ConvertPortableTest, GreyGivesTheLumaExactly)
{
    // U and V of 128 zero every chroma term, so all three channels must equal the luma. The two
    // rows run from 0 to 255 and back, covering every luma value.
    Planes planes(256, 2);
    for (int x = 0; x < 256; ++x) {
        planes.y[x] = uint8_t(x);
        planes.y[256 + x] = uint8_t(255 - x);
    }
    std::fill(planes.u.begin(), planes.u.end(), 128);
    std::fill(planes.v.begin(), planes.v.end(), 128);
    const Converted c = convert(planes);
    ASSERT_EQ(c.status, IMGKIT_OK);
    for (size_t i = 0; i < planes.y.size(); ++i)
        for (int channel = 0; channel < 3; ++channel)
            ASSERT_EQ(c.rgb[3 * i + channel], planes.y[i])
                << "pixel " << i << " channel " << channel;
}

class ConvertVectorTest : public EachVectorKernel {
protected:
    void ExpectPortableBytes(const Planes& planes)
    {
        // The portable bytes come first, and WithPortableKernels forces this test's set again
        // before the second call; rows of 3 × width bytes locate the first difference.
        const Converted portable = WithPortableKernels([&] { return convert(planes); });
        const Converted c = convert(planes);
        EXPECT_EQ(c.status, portable.status);
        EXPECT_TRUE(sameBytes(portable.rgb, c.rgb, 3 * size_t(planes.width)));
    }
};

// Random pictures of every size of the table and of the equations' test,
// and every chroma pair at the limits.
TEST_P(ConvertVectorTest, GivesThePortableBytes)
{
    unsigned seed = 100;
    for (int width : COMPARED_WIDTHS)
        for (int height : COMPARED_HEIGHTS) {
            SCOPED_TRACE(::testing::Message() << width << " x " << height);
            ExpectPortableBytes(Planes::random(width, height, seed += 3));
        }
    for (const auto& s : EQUATION_SIZES) {
        SCOPED_TRACE(::testing::Message() << s.width << " x " << s.height);
        ExpectPortableBytes(Planes::random(s.width, s.height, seed += 3));
    }
    SCOPED_TRACE("every chroma pair");
    ExpectPortableBytes(everyChromaPair());
}

INSTANTIATE_FOR_EACH_VECTOR_KERNEL(ConvertVectorTest);

TEST(ConvertArguments, BadArgumentsAreRefusedAndTouchNothing)
{
    // A valid 4 × 4 picture, so each case fails only on the one argument it spoils.
    const Planes p = Planes::random(4, 4, 3);
    std::vector<uint8_t> rgb(48, UNTOUCHED);
    struct Case {
        const char* what;
        const uint8_t *y, *u, *v;
        uint8_t* rgb;
        int width, height;
    };
    const Case cases[] = {
        {"null luma", nullptr, p.u.data(), p.v.data(), rgb.data(), 4, 4},
        {"null U", p.y.data(), nullptr, p.v.data(), rgb.data(), 4, 4},
        {"null V", p.y.data(), p.u.data(), nullptr, rgb.data(), 4, 4},
        {"null destination", p.y.data(), p.u.data(), p.v.data(), nullptr, 4, 4},
        {"zero width", p.y.data(), p.u.data(), p.v.data(), rgb.data(), 0, 4},
        {"negative width", p.y.data(), p.u.data(), p.v.data(), rgb.data(), -4, 4},
        {"zero height", p.y.data(), p.u.data(), p.v.data(), rgb.data(), 4, 0},
        {"negative height", p.y.data(), p.u.data(), p.v.data(), rgb.data(), 4, -1},
    };
    for (const Case& c : cases) {
        EXPECT_LT(imgkit_yuv420_to_rgb(c.y, c.u, c.v, c.rgb, c.width, c.height), 0) << c.what;
        // All 48 bytes (4 × 4 × 3) must stay 0xA5; the buffer is shared, so every case also checks
        // that no earlier case wrote to it.
        EXPECT_EQ(std::count(rgb.begin(), rgb.end(), UNTOUCHED), 48) << c.what;
    }
}

} // namespace
