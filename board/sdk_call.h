// sdk_call.h - a library call that throws must not take the program down: the
// exception stops at the board step and becomes the library's plain failure.
#ifndef TVLO_SDK_CALL_H
#define TVLO_SDK_CALL_H

#include "tvlo_sdk.h"

// Runs call (a callable returning tvlo_err_t); any exception it raises gives
// TVLO_ERR_FAILED, so the step reports a failure with a text.
template <typename Call>
tvlo_err_t SdkCall(Call call)
{
    try {
        return call();
    } catch (...) {
        return TVLO_ERR_FAILED;
    }
}

#endif // TVLO_SDK_CALL_H
