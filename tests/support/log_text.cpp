#include "log_text.h"

#include <cctype>

#include <gtest/gtest.h>

namespace {

// The shape of an entry's timestamp; 'd' stands for a digit.
const std::string TIMESTAMP_SHAPE = "[dd/dd/dd dd:dd:dd]:";
const std::string ENTRY_START = "\r\n";

bool TimestampAt(const std::string& text, size_t at)
{
    if (at + TIMESTAMP_SHAPE.size() > text.size())
        return false;
    for (size_t k = 0; k < TIMESTAMP_SHAPE.size(); ++k) {
        const char c = text[at + k];
        const bool fits = TIMESTAMP_SHAPE[k] == 'd'
                              ? std::isdigit(static_cast<unsigned char>(c)) != 0
                              : c == TIMESTAMP_SHAPE[k];
        if (!fits)
            return false;
    }
    return true;
}

} // namespace

std::string MaskTimestamps(const std::string& log)
{
    std::string masked;
    size_t at = 0;
    while (at < log.size()) {
        if (TimestampAt(log, at)) {
            masked += "[TS]:";
            at += TIMESTAMP_SHAPE.size();
        }
        else {
            masked += log[at++];
        }
    }
    return masked;
}

std::string MaskedLog(const std::vector<std::string>& entries)
{
    std::string log;
    for (const std::string& entry : entries)
        log += ENTRY_START + "[TS]: " + entry;
    return log;
}

std::vector<std::string> LogEntries(const std::string& log)
{
    std::vector<std::string> entries;
    size_t at = 0;
    while ((at = log.find(ENTRY_START, at)) != std::string::npos) {
        const size_t start = at + ENTRY_START.size();
        at = log.find(ENTRY_START, start);
        const std::string entry = log.substr(start, at == std::string::npos ? at : at - start);
        if (!TimestampAt(entry, 0) || entry.compare(TIMESTAMP_SHAPE.size(), 1, " ") != 0) {
            ADD_FAILURE() << "log entry without a timestamp: " << entry;
            continue;
        }
        entries.push_back(entry.substr(TIMESTAMP_SHAPE.size() + 1));
    }
    return entries;
}

std::string WithLineBreaksAsBlanks(std::string text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}
