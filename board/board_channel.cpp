// board_channel.cpp - the record of one video input: its standard, its raw
// size code and the frame size the library gives for the two.
#include "talvero_board.h"

#include "sdk_call.h"

void BoardChannel::Init(uint32_t videoStd, uint32_t decimationCode)
{
    video_std = videoStd;
    decimation = decimationCode;
    RefreshSize();
}

void BoardChannel::SetCode(uint32_t decimationCode)
{
    decimation = decimationCode;
    RefreshSize();
}

void BoardChannel::RefreshSize()
{
    width = SdkCall([&] { return tvlo_get_video_width(video_std, decimation); }, SDK_NO_FRAME_SIZE);
    height =
        SdkCall([&] { return tvlo_get_video_height(video_std, decimation, 1); }, SDK_NO_FRAME_SIZE);
}
