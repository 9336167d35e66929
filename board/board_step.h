// board_step.h - the logged library call of a board step, and the shape every
// logged step of a board's bring-up shares: open its debug-log entry, make its
// library call, stop at a failure (which joins the entry), and otherwise
// append what the step read.
#ifndef TVLO_BOARD_STEP_H
#define TVLO_BOARD_STEP_H

#include <wx/string.h>

#include "debug_log.h"
#include "sdk_call.h"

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

// Writes entry as a new debug-log entry and makes call through the guard. A
// failure is appended as callName, ": " and the library's text, and returned.
// On success read takes in the call's results and returns the text appended
// to the entry (the status word, and whatever the step shows after it).
template <typename Call, typename Read>
tvlo_err_t RunBoardStep(const wxString& entry, const wxString& callName, Call call, Read read)
{
    LogNewEntry(entry);
    const tvlo_err_t result = LoggedSdkCall(callName, call);
    if (result != TVLO_ERR_NONE)
        return result;
    LogAppend(read());
    return TVLO_ERR_NONE;
}

#endif // TVLO_BOARD_STEP_H
