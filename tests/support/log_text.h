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

// A text from outside as the logs carry it: every CR and LF a blank.
std::string WithLineBreaksAsBlanks(std::string text);

#endif // TVLO_TESTS_LOG_TEXT_H
