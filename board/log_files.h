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

#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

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
// A write the file does not take whole (a full disk, a file-size limit) is
// undone, so the log ends with its last whole entry; the continuations of an
// undone entry are dropped, and the next entry is tried again.
void WriteLog(const wxString& text, bool continueLine, const wxString& name);

// While an object of this class lives, the log writes of its thread are
// gathered in order, each entry stamped when it is written, and go out when
// the object goes: one file access per log for a whole burst of entries (a
// batch of board notifications) instead of one per entry. Each log still
// gets only whole entries. A batch opened inside another joins it.
class LogWriteBatch {
public:
    LogWriteBatch();
    ~LogWriteBatch();
    LogWriteBatch(const LogWriteBatch&) = delete;
    LogWriteBatch& operator=(const LogWriteBatch&) = delete;

    // Per log, in the order the logs were first written: its name and its
    // pieces, each a new entry with its continuations (the first may also be
    // a continuation of the entry the file ends with).
    using PendingWrites = std::vector<std::pair<wxString, std::vector<std::string>>>;

private:
    bool m_outermost;
    PendingWrites m_writes;
};

// Writes out at once the entries waiting in the batch open on this thread,
// which stays open and empty; does nothing when none is open. For a path
// that ends the process from inside a batch (a lost display).
void WriteWaitingLogEntries();

#endif // TVLO_LOG_FILES_H
