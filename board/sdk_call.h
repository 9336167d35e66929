// sdk_call.h - a library call that throws must not take the program down: the
// exception stops at the board step and becomes the library's plain failure.
#ifndef TVLO_SDK_CALL_H
#define TVLO_SDK_CALL_H

#include <wx/string.h>

#include "debug_log.h"
#include "tvlo_sdk.h"

// Runs call (a callable returning tvlo_err_t); any exception it raises gives
// TVLO_ERR_FAILED, so the step reports a failure with a text.
template <typename Call>
tvlo_err_t SdkCall(Call call)
{
    try {
        return call();
    }
    catch (...) {
        return TVLO_ERR_FAILED;
    }
}

// SdkCall for a step whose failure joins the step's debug-log entry as
// callName, ": " and the library's text for the code.
template <typename Call>
tvlo_err_t LoggedSdkCall(const wxString& callName, Call call)
{
    const tvlo_err_t result = SdkCall(call);
    if (result != TVLO_ERR_NONE)
        LogAppendSdkError(result, callName);
    return result;
}

#endif // TVLO_SDK_CALL_H
