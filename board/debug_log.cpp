// debug_log.cpp - the log line of a library call that failed: the call's name
// and the library's own text for the code.
#include "debug_log.h"

#include "outside_text.h"
#include "sdk_text.h"

void LogSdkError(tvlo_err_t code, bool continueLine, const wxString& name, const wxString& callName)
{
    WriteLog(callName + ": " + OutsideTextForLog(SdkErrorText(code)), continueLine, name);
}
