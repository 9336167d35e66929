// Choosing a video standard, the standards a firmware name stands for, and
// the display names of standards and board models.
#include <gtest/gtest.h>

#include "talvero_board.h"

TEST(ChooseVideoStandard, PicksThePreferredMemberOfTheFirstPairInTheMask)
{
    struct Case {
        uint32_t mask;
        bool d1Allowed;
        bool ntscPreferred;
        uint32_t expected;
    };
    // Bits pair up as 0x3, 0xC, 0x30, 0xC0 and so on up to 0xC000. A pair counts when either of
    // its bits is set, and the preference then picks the member: in the standard-definition pairs
    // PAL is the lower bit, while in the high-definition pairs the 50 or 25 member is the higher
    // bit. So 0x4000 alone with PAL preferred gives 1080p50, bit 0x8000, which the mask lacks.
    const Case cases[] = {
        {0x00C3, true, false, TVLO_VSTD_D1_PAL},
        {0x00C3, true, true, TVLO_VSTD_D1_NTSC},
        {0x00C3, false, false, TVLO_VSTD_4CIF_PAL}, // D1 needs permission
        {0x0003, false, false, 0},                  // only D1, not allowed
        {0x0002, true, false, TVLO_VSTD_D1_PAL},    // the pair decides, not the bit
        {0x0100, false, false, TVLO_VSTD_1080P25},  // only 1080p30 supported
        {0x0100, false, true, TVLO_VSTD_1080P30},
        {0x0404, false, false, TVLO_VSTD_CIF_PAL}, // standard definition first
        {0x0030, false, true, TVLO_VSTD_2CIF_NTSC},
        {0x000C, false, true, TVLO_VSTD_CIF_NTSC},
        {0xFF00, false, false, TVLO_VSTD_1080P25},
        {0x0C00, false, true, TVLO_VSTD_720P60},
        {0x3000, false, false, TVLO_VSTD_1080I50},
        {0xC000, false, true, TVLO_VSTD_1080P60},
        {0x4000, false, false, TVLO_VSTD_1080P50},
        {0xFFFF0000, true, false, 0}, // bits above 0x8000 count for nothing
        {0, true, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TalveroBoard::ChooseVideoStandard(c.mask, c.d1Allowed, c.ntscPreferred),
                  c.expected)
            << std::hex << "mask 0x" << c.mask << " d1 " << c.d1Allowed << " ntsc "
            << c.ntscPreferred;
    }
}

TEST(StandardsFromFirmwareName, LooksForCaseSensitiveMarkersAnywhereInThePath)
{
    struct Case {
        const char* path;
        uint32_t expected;
    };
    // The default is 0x00C3, the D1 and 4CIF pairs. "modeB_" gives the CIF pair 0x000C and "hd_"
    // gives all high-definition bits 0xFF00. modeB_ wins even where hd_ comes earlier in the path,
    // and upper-case markers fall to the default.
    const Case cases[] = {
        {"/opt/fw/modeB_kva150.bin", 0x000C},    {"/opt/fw/hd_kvh500.bin", 0xFF00},
        {"/opt/hd_firmware/kvh500.bin", 0xFF00}, // a folder counts too
        {"/opt/hd_/modeB_x.bin", 0x000C},        // modeB_ wins
        {"/opt/fw/MODEB_x.bin", 0x00C3},         {"/opt/fw/HD_x.bin", 0x00C3},
        {"/opt/fw/kva150.bin", 0x00C3},          {"", 0x00C3},
    };
    for (const Case& c : cases) {
        // StandardsFromFirmwareName is a member function, unlike the static helpers tested here,
        // so each case gets its own board.
        TalveroBoard board;
        EXPECT_EQ(board.StandardsFromFirmwareName(c.path), c.expected) << c.path;
    }
}

TEST(VideoStandardName, NamesSingleKnownBitsOnly)
{
    struct Case {
        uint32_t bit;
        const char* expected;
    };
    // Only a single known bit gives a name: 0x0003 joins two bits, and 0x10000 lies above 0x8000.
    const Case cases[] = {
        {0x0001, "D1 PAL"},   {0x0002, "D1 NTSC"},   {0x0004, "CIF PAL"},  {0x0008, "CIF NTSC"},
        {0x0010, "2CIF PAL"}, {0x0020, "2CIF NTSC"}, {0x0040, "4CIF PAL"}, {0x0080, "4CIF NTSC"},
        {0x0100, "1080p30"},  {0x0200, "1080p25"},   {0x0400, "720p60"},   {0x0800, "720p50"},
        {0x1000, "1080i60"},  {0x2000, "1080i50"},   {0x4000, "1080p60"},  {0x8000, "1080p50"},
        {0, "Unknown"},       {0x0003, "Unknown"},   {0x10000, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TalveroBoard::VideoStandardName(c.bit), c.expected) << std::hex << c.bit;
}

TEST(ModelName, LooksUpTheTableOnceAndKeepsTheName)
{
    struct Case {
        uint32_t boardType;
        const char* expected;
    };
    const Case cases[] = {
        {0x18A20002, "KVA-150"}, {0x18A2000B, "KVH-500"}, {0x18A2000C, "KVA-150B"},
        {0x18A2000D, "Unknown"}, {0x18A2000F, "KVD-130"}, {0x18A20027, "KVD-220"},
        {0x58511974, "KVS-310"}, {0x585119E8, "KVS-320"}, {0, "Unknown"},
    };
    for (const Case& c : cases) {
        // Each case needs a new board because the first call's name is cached, "Unknown" included:
        // after type 0, asking for 0x18A20003 still gives "Unknown".
        TalveroBoard board;
        EXPECT_EQ(board.ModelName(c.boardType), c.expected) << std::hex << c.boardType;
        // The cached name stands, whatever type is asked for later.
        EXPECT_EQ(board.ModelName(0x18A20003), c.expected);
    }
}
