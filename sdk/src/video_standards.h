// Frame geometry and rates of the video standards the boards know.
#ifndef TVLO_SDK_VIDEO_STANDARDS_H
#define TVLO_SDK_VIDEO_STANDARDS_H

#include <cstdint>

namespace tvlo {

// Width and height of a raw frame for one standard bit and a size code
// (decimation 1, 2 or 4); 0 for an unknown standard or code.
uint32_t FrameWidth(uint32_t videoStd, uint32_t decimation);
uint32_t FrameHeight(uint32_t videoStd, uint32_t decimation);

// Frames per second of a standard bit; 0 for an unknown one.
uint32_t FrameRate(uint32_t videoStd);

// True for the size codes 1, 2 and 4.
bool IsSizeCode(uint32_t decimation);

// True when the value is exactly one known standard bit.
bool IsSingleStandard(uint32_t videoStd);

} // namespace tvlo

#endif
