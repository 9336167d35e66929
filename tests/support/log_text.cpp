#include "log_text.h"

#include <regex>

#include <gtest/gtest.h>

namespace {

const char* const TIMESTAMP = R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]:)";
const char* const ENTRY_START = "\r\n";

} // namespace

std::string MaskTimestamps(const std::string& log)
{
    static const std::regex timestamp(TIMESTAMP);
    return std::regex_replace(log, timestamp, "[TS]:");
}

std::vector<std::string> LogEntries(const std::string& log)
{
    static const std::regex stamp(std::string(TIMESTAMP) + " ");
    const std::string separator = ENTRY_START;
    std::vector<std::string> entries;
    size_t at = 0;
    while ((at = log.find(separator, at)) != std::string::npos) {
        const size_t start = at + separator.size();
        at = log.find(separator, start);
        const std::string entry = log.substr(start, at == std::string::npos ? at : at - start);
        std::smatch found;
        if (!std::regex_search(entry, found, stamp, std::regex_constants::match_continuous)) {
            ADD_FAILURE() << "log entry without a timestamp: " << entry;
            continue;
        }
        entries.push_back(found.suffix());
    }
    return entries;
}
