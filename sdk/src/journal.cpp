/*
 * Writes the call journal. One shared Journal owns the file named by TVLO_SIM_JOURNAL. Each call
 * builds a JournalLine that gathers arguments and outputs as name=value text and hands the
 * finished line to WriteLine. JournalLine reads Active once, when it is built, so no text is
 * formatted while no file is open. The file is opened at the first use of Instance and again by
 * Reopen; WriteLine serialises writers with the mutex and flushes each line.
 */
#include "journal.h"

#include <cinttypes>
#include <cstdlib>

namespace tvlo {

std::string JournalQuote(const char* text)
{
    if (!text)
        return "null";
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // Quotes and backslashes get a backslash, control bytes and DEL become \xNN, and other
        // bytes pass unchanged, including those at 0x80 and above. For example, a"b followed by a
        // newline comes out as "a\"b\x0A".
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
        else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

namespace {

std::string DecText(int64_t value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%" PRId64, value);
    return buf;
}

std::string HexText(uint64_t value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%" PRIX64, value);
    return buf;
}

} // namespace

Journal& Journal::Instance()
{
    // Never destroyed: a callback may still journal a call while the
    // process exits. Every line is flushed, so nothing is lost.
    static Journal* journal = new Journal;
    return *journal;
}

Journal::Journal()
{
    // No lock is taken here, because no other thread can use the object before Instance returns
    // it.
    OpenFromEnvironment();
}

void Journal::Reopen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    OpenFromEnvironment();
}

void Journal::OpenFromEnvironment()
{
    const char* path = std::getenv("TVLO_SIM_JOURNAL");
    // An unset or empty variable leaves m_file null, so the journal is off. A file that cannot be
    // opened is reported on stderr and also leaves the journal off.
    if (path && *path) {
        m_file = std::fopen(path, "a");
        if (!m_file)
            std::fprintf(stderr, "tvlo_sdk: cannot open the journal file %s\n", path);
    }
    // Active reads this flag without the mutex. A line that was started while active but finished
    // after the file closed is dropped by the null check in WriteLine.
    m_active = m_file != nullptr;
}

void Journal::WriteLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file)
        return;
    std::fputs(line.c_str(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

JournalLine::JournalLine(const char* function)
    : m_active(Journal::Instance().Active())
{
    // When inactive, m_args stays empty and every appender below does nothing.
    if (m_active)
        m_args = function;
}

void JournalLine::Append(const char* name, const std::string& value, std::string& to)
{
    to += ' ';
    to += name;
    to += '=';
    to += value;
}

JournalLine& JournalLine::Dec(const char* name, int64_t value)
{
    if (m_active)
        Append(name, DecText(value), m_args);
    return *this;
}

JournalLine& JournalLine::Hex(const char* name, uint64_t value)
{
    if (m_active)
        Append(name, HexText(value), m_args);
    return *this;
}

JournalLine& JournalLine::Text(const char* name, const char* value)
{
    if (m_active)
        Append(name, JournalQuote(value), m_args);
    return *this;
}

JournalLine& JournalLine::Given(const char* name, bool present)
{
    return Word(name, present ? "set" : "null");
}

JournalLine& JournalLine::Word(const char* name, const char* word)
{
    if (m_active)
        Append(name, word, m_args);
    return *this;
}

JournalLine& JournalLine::OutDec(const char* name, int64_t value)
{
    if (m_active)
        Append(name, DecText(value), m_outputs);
    return *this;
}

JournalLine& JournalLine::OutHex(const char* name, uint64_t value)
{
    if (m_active)
        Append(name, HexText(value), m_outputs);
    return *this;
}

void JournalLine::Finish(const std::string& result)
{
    if (!m_active)
        return;
    // Every appended pair starts with a space, so a line reads for example tvlo_release_frame
    // frame=17 -> 0, and outputs follow the result in the same way.
    Journal::Instance().WriteLine(m_args + " -> " + result + m_outputs);
}

} // namespace tvlo
