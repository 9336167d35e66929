// kernel_fixture.h - runs a test once for every kernel set this processor
// runs, with that set forced.
#ifndef IMGKIT_KERNEL_FIXTURE_H
#define IMGKIT_KERNEL_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "imgkit.h"
#include "imgkit_testing.h"

class EachKernel : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_EQ(imgkit_force_kernel(GetParam()), IMGKIT_OK); }
    void TearDown() override { imgkit_force_kernel(IMGKIT_KERNEL_AUTO); }
};

inline std::string kernelTestName(const ::testing::TestParamInfo<int>& info)
{
    std::string name = imgkit_kernel_name(info.param);
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

#define INSTANTIATE_FOR_EACH_KERNEL(suite)                                                         \
    INSTANTIATE_TEST_SUITE_P(Kernels, suite, ::testing::Range(0, imgkit_kernel_count()),           \
                             kernelTestName)

inline std::vector<uint8_t> randomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(byte(random));
    return bytes;
}

#endif
