/*
 * Looks up the frame size and rate of a video standard bit in a fixed table of full-size frames.
 * Every query goes through Find, a linear search by exact value, and width and height are then
 * divided by the size code.
 */
#include "video_standards.h"

#include "tvlo_sdk.h"

namespace tvlo {
namespace {

struct StandardGeometry {
    uint32_t bit;
    uint32_t width;
    uint32_t height;
    uint32_t rate;
};

// Full-size frames (size code 1). The 50 Hz systems give 25 frames a second,
// the 60 Hz systems 30; progressive HD runs at its own rate.
const StandardGeometry STANDARDS[] = {
    {TVLO_VSTD_D1_PAL, 720, 576, 25},    {TVLO_VSTD_D1_NTSC, 720, 480, 30},
    {TVLO_VSTD_CIF_PAL, 352, 288, 25},   {TVLO_VSTD_CIF_NTSC, 352, 240, 30},
    {TVLO_VSTD_2CIF_PAL, 704, 288, 25},  {TVLO_VSTD_2CIF_NTSC, 704, 240, 30},
    {TVLO_VSTD_4CIF_PAL, 704, 576, 25},  {TVLO_VSTD_4CIF_NTSC, 704, 480, 30},
    {TVLO_VSTD_1080P30, 1920, 1080, 30}, {TVLO_VSTD_1080P25, 1920, 1080, 25},
    {TVLO_VSTD_720P60, 1280, 720, 60},   {TVLO_VSTD_720P50, 1280, 720, 50},
    {TVLO_VSTD_1080I60, 1920, 1080, 30}, {TVLO_VSTD_1080I50, 1920, 1080, 25},
    {TVLO_VSTD_1080P60, 1920, 1080, 60}, {TVLO_VSTD_1080P50, 1920, 1080, 50},
};

// Exact equality, so a value with several standard bits set matches no entry and gives nullptr,
// which IsSingleStandard relies on.
const StandardGeometry* Find(uint32_t videoStd)
{
    for (const StandardGeometry& s : STANDARDS)
        if (s.bit == videoStd)
            return &s;
    return nullptr;
}

} // namespace

bool IsSizeCode(uint32_t decimation)
{
    return decimation == 1 || decimation == 2 || decimation == 4;
}

uint32_t FrameWidth(uint32_t videoStd, uint32_t decimation)
{
    const StandardGeometry* s = Find(videoStd);
    // D1 PAL at size code 2 gives 360 wide; CIF NTSC at code 4 gives 88 by 60. Any other code,
    // such as 3, gives 0.
    return s && IsSizeCode(decimation) ? s->width / decimation : 0;
}

uint32_t FrameHeight(uint32_t videoStd, uint32_t decimation)
{
    const StandardGeometry* s = Find(videoStd);
    return s && IsSizeCode(decimation) ? s->height / decimation : 0;
}

uint32_t FrameRate(uint32_t videoStd)
{
    const StandardGeometry* s = Find(videoStd);
    // Interlaced 1080I60 reports 30 here, the table's frame rate.
    return s ? s->rate : 0;
}

bool IsSingleStandard(uint32_t videoStd)
{
    return Find(videoStd) != nullptr;
}

} // namespace tvlo
