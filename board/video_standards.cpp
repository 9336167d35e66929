// video_standards.cpp - choosing a board's video standard from what it
// supports, the standards' display names, and the board types' model names.
#include "talvero_board.h"

#include <wx/intl.h>

namespace {

// A pair of standards of one picture size, one per TV system.
struct StandardPair {
    uint32_t pal;
    uint32_t ntsc;
};

// The order of preference: standard definition, largest picture first, then
// high definition. D1 (the first pair) needs the board's permission.
const StandardPair PREFERRED_PAIRS[] = {
    {TVLO_VSTD_D1_PAL, TVLO_VSTD_D1_NTSC},     {TVLO_VSTD_4CIF_PAL, TVLO_VSTD_4CIF_NTSC},
    {TVLO_VSTD_2CIF_PAL, TVLO_VSTD_2CIF_NTSC}, {TVLO_VSTD_CIF_PAL, TVLO_VSTD_CIF_NTSC},
    {TVLO_VSTD_1080P25, TVLO_VSTD_1080P30},    {TVLO_VSTD_720P50, TVLO_VSTD_720P60},
    {TVLO_VSTD_1080I50, TVLO_VSTD_1080I60},    {TVLO_VSTD_1080P50, TVLO_VSTD_1080P60},
};

struct StandardName {
    uint32_t bit;
    const char* name;
};

const StandardName STANDARD_NAMES[] = {
    {TVLO_VSTD_D1_PAL, "D1 PAL"},     {TVLO_VSTD_D1_NTSC, "D1 NTSC"},
    {TVLO_VSTD_CIF_PAL, "CIF PAL"},   {TVLO_VSTD_CIF_NTSC, "CIF NTSC"},
    {TVLO_VSTD_2CIF_PAL, "2CIF PAL"}, {TVLO_VSTD_2CIF_NTSC, "2CIF NTSC"},
    {TVLO_VSTD_4CIF_PAL, "4CIF PAL"}, {TVLO_VSTD_4CIF_NTSC, "4CIF NTSC"},
    {TVLO_VSTD_1080P30, "1080p30"},   {TVLO_VSTD_1080P25, "1080p25"},
    {TVLO_VSTD_720P60, "720p60"},     {TVLO_VSTD_720P50, "720p50"},
    {TVLO_VSTD_1080I60, "1080i60"},   {TVLO_VSTD_1080I50, "1080i50"},
    {TVLO_VSTD_1080P60, "1080p60"},   {TVLO_VSTD_1080P50, "1080p50"},
};

struct BoardModel {
    uint32_t boardType;
    const char* name;
};

const BoardModel BOARD_MODELS[] = {
    {0x18A20002, "KVA-150"},  {0x18A20003, "KVA-140"},  {0x18A20004, "KVA-130"},
    {0x18A20005, "KVA-120"},  {0x18A20006, "KVA-110"},  {0x18A20007, "KVA-110B"},
    {0x18A20008, "KVP-210"},  {0x18A20009, "KVP-220"},  {0x18A2000A, "KVA-150C"},
    {0x18A2000B, "KVH-500"},  {0x18A2000C, "KVA-150B"}, {0x18A2000F, "KVD-130"},
    {0x18A20010, "KVH-140"},  {0x18A20011, "KVH-130"},  {0x18A20014, "KVA-150E"},
    {0x18A20020, "KVA-250"},  {0x18A20021, "KVD-210"},  {0x18A20022, "KVM-250"},
    {0x18A20023, "KVA-240"},  {0x18A20024, "KVH-230"},  {0x18A20025, "KVA-260"},
    {0x18A20026, "KVA-250X"}, {0x18A20027, "KVD-220"},  {0x58511974, "KVS-310"},
    {0x585119E8, "KVS-320"},
};

} // namespace

uint32_t TalveroBoard::ChooseVideoStandard(uint32_t mask, bool d1Allowed, bool ntscPreferred)
{
    for (const StandardPair& pair : PREFERRED_PAIRS) {
        if (pair.pal == TVLO_VSTD_D1_PAL && !d1Allowed)
            continue;
        // The pair decides even when only its other member is supported.
        if ((mask & (pair.pal | pair.ntsc)) != 0)
            return ntscPreferred ? pair.ntsc : pair.pal;
    }
    return 0;
}

wxString TalveroBoard::VideoStandardName(uint32_t bit)
{
    for (const StandardName& standard : STANDARD_NAMES) {
        if (standard.bit == bit)
            return standard.name;
    }
    return _("Unknown");
}

uint32_t TalveroBoard::StandardsFromFirmwareName(const wxString& fileName)
{
    if (fileName.Contains("modeB_"))
        m_supportedStandards = TVLO_VSTD_CIF_PAL | TVLO_VSTD_CIF_NTSC;
    else if (fileName.Contains("hd_"))
        m_supportedStandards = 0xFF00;
    else
        m_supportedStandards =
            TVLO_VSTD_D1_PAL | TVLO_VSTD_D1_NTSC | TVLO_VSTD_4CIF_PAL | TVLO_VSTD_4CIF_NTSC;
    return m_supportedStandards;
}

wxString TalveroBoard::ModelName(uint32_t boardType)
{
    // Once the cache holds a name (the configured one wins), the type is not
    // looked at again.
    if (m_modelNameCache.empty()) {
        const char* name = "Unknown";
        for (const BoardModel& model : BOARD_MODELS) {
            if (model.boardType == boardType)
                name = model.name;
        }
        m_modelNameCache = wxGetTranslation(name);
    }
    return m_modelNameCache;
}
