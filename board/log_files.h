// log_files.h - the three plain-text logs in the user's Documents folder.
//
// An entry is CR LF, "[", the local date and time ("12/13/26 15:07:09"), "]:",
// a blank and the text; a continuation is a blank and the text, on the same
// line. A log is written only while its file exists: every write opens,
// appends and closes, and nothing re-creates a log that was deleted. Only a
// regular file of its own that is not read-only is a log: a symbolic link, a
// FIFO, a device or a second name of another file gets nothing.
#ifndef TVLO_LOG_FILES_H
#define TVLO_LOG_FILES_H

#include <wx/string.h>

#include "tvlo_sdk.h"

extern const wxString DEBUG_LOG_FILE_NAME;     // "tvloCC_debug.log"
extern const wxString SIGNALS_LOG_FILE_NAME;   // "tvloCC_signals.log"
extern const wxString SDK_DEBUG_LOG_FILE_NAME; // "tvloCC_SDK_debug.log"

// Creates the named log in the Documents folder, or truncates it to zero
// length, readable and writable by everyone (less the umask). Returns whether
// the file could be created; a file that is no log is left as it is.
bool CreateLog(const wxString& name);

// Writes text to the named log: a new timestamped entry when continueLine is
// false, else a blank and text appended to the current line. Failures are
// silent: a missing log, a folder in its place or a read-only file get nothing.
void WriteLog(const wxString& text, bool continueLine, const wxString& name);

// Writes callName, ": " and the library's text for code to the named log,
// as WriteLog does.
void LogSdkError(tvlo_err_t code, bool continueLine, const wxString& name,
                 const wxString& callName);

#endif // TVLO_LOG_FILES_H
