/*
 * Turns the program's log and outside texts into forms a test can compare. A timestamp is found by
 * its shape, digit for digit, so masking and entry splitting agree on what counts as one.
 * MaskTimestamps and MaskedLog give the two sides of a byte-for-byte log comparison. LogEntries
 * splits a log at CR LF, so an outside text must first go through WithControlsAsBlanks, which
 * walks it one UTF-8 sequence or stray byte at a time; UnicodeLines splits at every Unicode line
 * end.
 */
#include "log_text.h"

#include <algorithm>
#include <cctype>

#include <glib.h>
#include <gtest/gtest.h>

namespace {

// The shape of an entry's timestamp; 'd' stands for a digit.
const std::string TIMESTAMP_SHAPE = "[dd/dd/dd dd:dd:dd]:";
// Each entry starts with CR LF, so text before the first CR LF is not part of any entry.
const std::string ENTRY_START = "\r\n";
// What ends a line for a reader that splits lines the Unicode way, CR LF
// first, and the first bytes of them.
const std::vector<std::string> LINE_ENDS = {"\r\n", "\r",   "\n",     "\v",     "\f",    "\x1C",
                                            "\x1D", "\x1E", "\u0085", "\u2028", "\u2029"};
const char* const LINE_END_STARTS = "\r\n\v\f\x1C\x1D\x1E\xC2\xE2";

// True when the 20 characters from at fit TIMESTAMP_SHAPE, a digit for each 'd' and the same
// character elsewhere; false when fewer than 20 are left.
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

// The length of the valid UTF-8 sequence at text[at], as GLib checks it; 0
// for a byte that is not valid UTF-8 there.
size_t Utf8SequenceAt(const std::string& text, size_t at)
{
    // Needs at < text.size(). An ASCII byte is a sequence of one, without asking GLib.
    const unsigned char lead = text[at];
    if (lead < 0x80)
        return 1;
    const gunichar code =
        g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
    // GLib gives -1 for an invalid sequence and -2 for one cut off by the end of the text; both
    // count as a stray byte.
    if (code == static_cast<gunichar>(-1) || code == static_cast<gunichar>(-2))
        return 0;
    return static_cast<size_t>(g_utf8_skip[lead]);
}

// Whether the logs write the character (a valid UTF-8 sequence, or a byte
// that is not valid UTF-8) as a blank.
bool LoggedAsBlank(const std::string& character)
{
    const unsigned char first = character[0];
    // A single byte is blank when it is a C0 control but the tab, DEL, or a stray 0x80 to 0x9F; a
    // stray 0xFF is kept.
    if (character.size() == 1)
        return (first < 0x20 && first != '\t') || (first >= 0x7F && first <= 0x9F);
    return (first == 0xC2 && static_cast<unsigned char>(character[1]) <= 0x9F) ||
           character == "\u2028" || character == "\u2029";
}

} // namespace

std::string MaskTimestamps(const std::string& log)
{
    std::string masked;
    size_t at = 0;
    // Scans byte by byte, so a timestamp anywhere is masked, not only one after CR LF.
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
    // An entry runs from just after one CR LF to the next CR LF or the end of the log, so a CR LF
    // inside an entry's text splits it in two.
    while ((at = log.find(ENTRY_START, at)) != std::string::npos) {
        const size_t start = at + ENTRY_START.size();
        at = log.find(ENTRY_START, start);
        const std::string entry = log.substr(start, at == std::string::npos ? at : at - start);
        // TimestampAt has already made sure the entry holds 20 characters, so the compare reads
        // the character after them, which must be a blank.
        if (!TimestampAt(entry, 0) || entry.compare(TIMESTAMP_SHAPE.size(), 1, " ") != 0) {
            ADD_FAILURE() << "log entry without a timestamp: " << entry;
            continue;
        }
        entries.push_back(entry.substr(TIMESTAMP_SHAPE.size() + 1));
    }
    return entries;
}

std::string WithControlsAsBlanks(const std::string& text)
{
    std::string logged;
    for (size_t at = 0; at < text.size();) {
        // A stray byte gives 0 from Utf8SequenceAt and is taken alone, so the walk always moves
        // on.
        const std::string character =
            text.substr(at, std::max<size_t>(Utf8SequenceAt(text, at), 1));
        logged += LoggedAsBlank(character) ? " " : character;
        at += character.size();
    }
    return logged;
}

std::vector<std::string> UnicodeLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    size_t at = 0;
    // Each possible lead byte is tried against LINE_ENDS in order, CR LF before CR, so "a\r\nb"
    // gives two lines, not three.
    while ((at = text.find_first_of(LINE_END_STARTS, at)) != std::string::npos) {
        const auto end =
            std::find_if(LINE_ENDS.begin(), LINE_ENDS.end(), [&](const std::string& end) {
                return text.compare(at, end.size(), end) == 0;
            });
        // A lead byte that starts none of the ends, for example inside another two- or three-byte
        // character, is stepped over.
        if (end == LINE_ENDS.end()) {
            ++at;
            continue;
        }
        lines.push_back(text.substr(start, at - start));
        at += end->size();
        start = at;
    }
    // What follows the last end is always a line: "a\n" gives "a" and an empty line, and an empty
    // text gives one empty line.
    lines.push_back(text.substr(start));
    return lines;
}
