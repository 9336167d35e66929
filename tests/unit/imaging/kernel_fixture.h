// kernel_fixture.h - runs a test with the portable kernels forced, or once
// for every vector kernel set this processor runs, next to the portable set.
//
// The portable set is checked against the equations; every other set must
// give exactly its bytes, so the choice of kernels never changes a picture.
#ifndef IMGKIT_KERNEL_FIXTURE_H
#define IMGKIT_KERNEL_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "imgkit.h"
#include "imgkit_testing.h"

constexpr int PORTABLE_KERNEL_INDEX = 0;

// Picture sides of the comparisons with the portable set: widths on both
// sides of each vector step (16, 32 and 64 pixels; 8, 16 and 32 values of
// the resize's rows), a row of two (one pair of rows sharing their chroma)
// and odd sides, up to a whole D1 picture.
constexpr int COMPARED_WIDTHS[] = {1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 129, 720};
constexpr int COMPARED_HEIGHTS[] = {1, 2, 3, 576};

class PortableKernel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(imgkit_force_kernel(PORTABLE_KERNEL_INDEX), IMGKIT_OK); }
    void TearDown() override { imgkit_force_kernel(IMGKIT_KERNEL_AUTO); }
};

class EachVectorKernel : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_EQ(imgkit_force_kernel(GetParam()), IMGKIT_OK); }
    void TearDown() override { imgkit_force_kernel(IMGKIT_KERNEL_AUTO); }

    // Runs the operation with the portable kernels, then forces this test's
    // set again.
    template <class Operation>
    auto WithPortableKernels(Operation operation)
    {
        imgkit_force_kernel(PORTABLE_KERNEL_INDEX);
        auto result = operation();
        imgkit_force_kernel(GetParam());
        return result;
    }
};

inline std::string kernelTestName(const ::testing::TestParamInfo<int>& info)
{
    std::string name = imgkit_kernel_name(info.param);
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Processors without vector kernels instantiate nothing.
#define INSTANTIATE_FOR_EACH_VECTOR_KERNEL(suite)                                                  \
    GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(suite);                                          \
    INSTANTIATE_TEST_SUITE_P(Kernels, suite,                                                       \
                             ::testing::Range(PORTABLE_KERNEL_INDEX + 1, imgkit_kernel_count()),   \
                             kernelTestName)

// The same bytes; else where the first difference lies, in rows of
// `rowBytes`.
inline ::testing::AssertionResult sameBytes(const std::vector<uint8_t>& portable,
                                            const std::vector<uint8_t>& actual, size_t rowBytes)
{
    if (portable.size() != actual.size())
        return ::testing::AssertionFailure()
               << actual.size() << " bytes, portable " << portable.size();
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != portable[i])
            return ::testing::AssertionFailure()
                   << "byte " << i % rowBytes << " of row " << i / rowBytes << " is "
                   << int(actual[i]) << ", the portable kernels give " << int(portable[i]);
    return ::testing::AssertionSuccess();
}

inline std::vector<uint8_t> randomBytes(size_t count, unsigned seed)
{
    // Eight bytes from each number: the comparisons take many pictures.
    std::mt19937_64 random(seed);
    std::vector<uint8_t> bytes(count);
    uint64_t number = 0;
    for (size_t i = 0; i < count; ++i, number >>= 8) {
        if (i % 8 == 0)
            number = random();
        bytes[i] = static_cast<uint8_t>(number);
    }
    return bytes;
}

#endif
