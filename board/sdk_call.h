// sdk_call.h - the one guard around every call into the board library. A
// library call that throws must not take the program down: the exception
// stops at the guard and the call acts as its plain failure. The guard lets
// nothing out, so it may also run in a destructor.
//
// A call that returns a tvlo_err_t gives TVLO_ERR_FAILED, which the caller
// reports with the library's text as for any other failure. A call that
// returns a value gives the fallback named below, chosen so that the caller
// takes its ordinary path for a value that is of no use:
//   tvlo_get_error_text          SDK_NO_TEXT: null, an empty text
//   tvlo_get_board_count         SDK_NO_BOARD_COUNT: -TVLO_ERR_FAILED, a negative
//                                count, the library's own way to fail counting
//   tvlo_get_video_width/height  SDK_NO_FRAME_SIZE: 0, a size no frame has, so
//                                the channel's frames are released undrawn
//   tvlo_get_vstd_stream_param   SDK_NO_STREAM_PARAM: 0
//   tvlo_get_chan_board_index    SDK_NO_BOARD_INDEX: a number no board has, so
//                                the notification changes nothing
//   tvlo_get_chan_num            SDK_NO_CHANNEL: -1, a channel no board has
//   tvlo_set_*_callback          nullptr: no callback known to have been set
//                                before, so none is put back later
#ifndef TVLO_SDK_CALL_H
#define TVLO_SDK_CALL_H

#include <cstdint>
#include <type_traits>

#include "tvlo_sdk.h"

constexpr const char* SDK_NO_TEXT = nullptr;
constexpr int32_t SDK_NO_BOARD_COUNT = -static_cast<int32_t>(TVLO_ERR_FAILED);
constexpr uint32_t SDK_NO_FRAME_SIZE = 0;
constexpr uint32_t SDK_NO_STREAM_PARAM = 0;
constexpr uint32_t SDK_NO_BOARD_INDEX = UINT32_MAX;
constexpr int SDK_NO_CHANNEL = -1;

// Runs call (a callable that makes one library call) and returns what it
// returns, or fallback when it throws. The result has the wider of the two
// types, so a fallback outside the call's own range stays what it is.
template <typename Call, typename Fallback>
auto SdkCall(Call call, Fallback fallback) noexcept
    -> std::common_type_t<decltype(call()), Fallback>
{
    try {
        return call();
    }
    catch (...) {
        return fallback;
    }
}

// SdkCall for a call that returns a tvlo_err_t.
template <typename Call>
tvlo_err_t SdkCall(Call call) noexcept
{
    static_assert(std::is_same_v<decltype(call()), tvlo_err_t>,
                  "a call that returns a value names its fallback");
    return SdkCall(call, TVLO_ERR_FAILED);
}

#endif // TVLO_SDK_CALL_H
