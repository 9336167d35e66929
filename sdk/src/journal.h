// The call journal: when TVLO_SIM_JOURNAL names a file, every library call
// appends one line to it, in call order, from any thread:
//
//   <function> <name>=<value> <name>=<value> ... -> <result>[ <name>=<value>...]
//
// Arguments come in the order of the function's parameters. Board, relay,
// channel numbers, handles, frame ids and counts are decimal; standards,
// masks, maps, kinds, register addresses and PCI ids are 0x hex; texts are in
// double quotes with \" \\ and \xNN escapes; pointers (records, outputs,
// callbacks) read `set` or `null`. The result is the decimal error code
// (or the returned value); outputs worth seeing follow it, for example
//
//   tvlo_board_connect_ex board=0 video_std=0x1 -> 0
//   tvlo_get_frame handle=3 kind=0x13 stream_id=0 frame=set -> 0 frame=17
//   tvlo_release_frame frame=17 -> 0
//
// A frame pointer that is no frame of the library reads frame=unknown. A call
// that throws a scripted exception ends in "-> exception". Calls made before
// the first tvlo_sdk_init go to the file the variable names at that moment;
// each tvlo_sdk_init reads the variable again, and calls after
// tvlo_sdk_close still go to the file that init opened.
#ifndef TVLO_SDK_JOURNAL_H
#define TVLO_SDK_JOURNAL_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace tvlo {

class Journal {
public:
    static Journal& Instance();

    // Closes the current file and opens the one TVLO_SIM_JOURNAL names now.
    void Reopen();
    bool Active() const { return m_active.load(std::memory_order_relaxed); }
    void WriteLine(const std::string& line);

private:
    Journal();
    void OpenFromEnvironment();

    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    std::atomic<bool> m_active{false};
};

// A text as the journal shows it: quoted and escaped, or null.
std::string JournalQuote(const char* text);

// Builds one journal line; costs nothing when no journal is kept.
class JournalLine {
public:
    explicit JournalLine(const char* function);

    JournalLine& Dec(const char* name, int64_t value);
    JournalLine& Hex(const char* name, uint64_t value);
    JournalLine& Text(const char* name, const char* value);
    JournalLine& Given(const char* name, bool present);    // set / null
    JournalLine& Word(const char* name, const char* word); // as it stands

    bool Active() const { return m_active; }
    // Writes the line with this result; outputs may be added before with Out*.
    void Finish(const std::string& result);
    JournalLine& OutDec(const char* name, int64_t value);
    JournalLine& OutHex(const char* name, uint64_t value);

private:
    void Append(const char* name, const std::string& value, std::string& to);

    bool m_active;
    std::string m_args;
    std::string m_outputs;
};

} // namespace tvlo

#endif
