// log_text.h - the program's logs as tests compare them. Each entry is
// "\r\n[mm/dd/yy hh:mm:ss]: text"; the timestamps differ from run to run.
#ifndef TVLO_TESTS_LOG_TEXT_H
#define TVLO_TESTS_LOG_TEXT_H

#include <string>
#include <vector>

// The log with every "[12/13/26 15:07:09]:" made "[TS]:"; anything else stays
// as it is.
std::string MaskTimestamps(const std::string& log);

// The log made of entries with these texts, as MaskTimestamps leaves it:
// "\r\n[TS]: first\r\n[TS]: second".
std::string MaskedLog(const std::vector<std::string>& entries);

// The texts of the log's entries, in order, without their timestamps. An
// entry without a timestamp fails the running test and is left out.
std::vector<std::string> LogEntries(const std::string& log);

// A text from outside as the logs carry it: every control character but the
// tab (C0, DEL, C1, also as a byte that is not valid UTF-8) and every line or
// paragraph separator a blank.
std::string WithControlsAsBlanks(const std::string& text);

// The lines of a UTF-8 text as an editor or a line reader that splits lines
// the Unicode way sees them: CR LF, CR, LF, VT, FF, the file, group and
// record separators, NEL, the line and the paragraph separator each end one.
std::vector<std::string> UnicodeLines(const std::string& text);

#endif // TVLO_TESTS_LOG_TEXT_H
