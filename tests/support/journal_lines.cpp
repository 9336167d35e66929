/*
 * Picks fields out of one journal line by plain string search.
 */
#include "journal_lines.h"

std::string CallOf(const std::string& line)
{
    return line.substr(0, line.find(" ->"));
}

std::string FunctionOf(const std::string& line)
{
    return line.substr(0, line.find(' '));
}

bool IsCallOf(const std::string& line, const std::string& function)
{
    // The trailing space keeps "tvlo_board" from matching a "tvlo_board_disconnect" line.
    return line.compare(0, function.size() + 1, function + " ") == 0;
}

std::string JournalValue(const std::string& line, const std::string& name)
{
    // The leading space keeps "param" from matching inside "stream_param="; in the sample line
    // "on" gives "1", the value ending at the next space or line end.
    const std::string key = " " + name + "=";
    const size_t at = line.rfind(key);
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size();
    return line.substr(start, line.find(' ', start) - start);
}

std::string JournalResult(const std::string& line)
{
    const size_t at = line.find(" -> ");
    if (at == std::string::npos)
        return "";
    const size_t start = at + 4;
    return line.substr(start, line.find(' ', start) - start);
}
