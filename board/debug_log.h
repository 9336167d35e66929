// debug_log.h - the ways a board step writes to the debug log: open a new
// entry, append its outcome, or write the library's error for a call as a new
// entry or appended to the step's entry.
#ifndef TVLO_DEBUG_LOG_H
#define TVLO_DEBUG_LOG_H

#include <wx/string.h>

#include "log_files.h"
#include "tvlo_sdk.h"

// Writes callName, ": " and the library's text for code to the named log,
// as WriteLog does.
void LogSdkError(tvlo_err_t code, bool continueLine, const wxString& name,
                 const wxString& callName);

inline void LogNewEntry(const wxString& text)
{
    WriteLog(text, false, DEBUG_LOG_FILE_NAME);
}

inline void LogAppend(const wxString& text)
{
    WriteLog(text, true, DEBUG_LOG_FILE_NAME);
}

// Opens an entry with callName, ": " and the library's text for code.
inline void LogNewSdkError(tvlo_err_t code, const wxString& callName)
{
    LogSdkError(code, false, DEBUG_LOG_FILE_NAME, callName);
}

// Appends callName, ": " and the library's text for code.
inline void LogAppendSdkError(tvlo_err_t code, const wxString& callName)
{
    LogSdkError(code, true, DEBUG_LOG_FILE_NAME, callName);
}

#endif // TVLO_DEBUG_LOG_H
