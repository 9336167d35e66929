// log_entries.h - the program's debug log as the end-to-end tests expect it,
// timestamps masked as ProgramRun::Log gives it.
#ifndef TVLO_TESTS_E2E_LOG_ENTRIES_H
#define TVLO_TESTS_E2E_LOG_ENTRIES_H

#include <string>

#include "log_text.h"

// An entry with this text: "\r\n[TS]: text".
inline std::string Entry(const std::string& text)
{
    return MaskedLog({text});
}

// What board 0, a KVA-150 in slot 3, writes when its firmware load fails
// with the library's text, and the start of board 1's bring-up after it.
inline std::string FirmwareFailure(const std::string& libraryText)
{
    return Entry(libraryText + ":\nUnable to load firmware to DVR board: KVA-150\n"
                               "Board 0, PCI Slot: 3\nPlease check whether romable file is in "
                               "correct path before attempting to run again.") +
           Entry("Board 1: Querying board info...");
}

// What board 0, a KVA-150 in slot 3 named boardName, writes when its
// connection fails with the library's text, and the start of board 1's
// bring-up after it.
inline std::string ConnectionFailure(const std::string& libraryText, const std::string& boardName)
{
    return Entry(libraryText + ":\nUnable to connect to DVR board: " + boardName +
                 "\nBoard 0, PCI Slot: 3\nPlease check connections and drivers before "
                 "attempting to run again.") +
           Entry("Board 1: Querying board info...");
}

inline bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

inline bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

#endif // TVLO_TESTS_E2E_LOG_ENTRIES_H
