// journal_lines.h - the simulated library's call journal, one call a line:
// "tvlo_stream_raw_video handle=3 decimation=1 stream_param=0x1 on=1 -> 0".
#ifndef TVLO_TESTS_JOURNAL_LINES_H
#define TVLO_TESTS_JOURNAL_LINES_H

#include <string>

// The call without its result: "tvlo_board_disconnect board=1".
std::string CallOf(const std::string& line);
// The function's name alone: "tvlo_board_disconnect".
std::string FunctionOf(const std::string& line);
// Whether the line records a call of this function.
bool IsCallOf(const std::string& line, const std::string& function);
// The value of "name=" in the line; empty when absent.
std::string JournalValue(const std::string& line, const std::string& name);
// The result of the call, the word after "-> "; empty when absent.
std::string JournalResult(const std::string& line);

#endif // TVLO_TESTS_JOURNAL_LINES_H
