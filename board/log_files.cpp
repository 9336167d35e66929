// log_files.cpp - creating the three logs in the Documents folder and writing
// timestamped entries and their continuations to them.
#include "log_files.h"

#include <cerrno>
#include <ctime>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "platform.h"
#include "sdk_text.h"

const wxString DEBUG_LOG_FILE_NAME = "tvloCC_debug.log";
const wxString SIGNALS_LOG_FILE_NAME = "tvloCC_signals.log";
const wxString SDK_DEBUG_LOG_FILE_NAME = "tvloCC_SDK_debug.log";

namespace {

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The log's path, built anew on every call; empty when there is no Documents
// folder to put it in. Written in the character set of file names that
// wxWidgets takes from the user's locale (UTF-8 for the C locale), the one
// in which the home folder's name was read.
std::string LogPath(const wxString& name)
{
    const wxString folder = PlatformDocumentsDirectory();
    if (folder.empty())
        return std::string();
    const wxString path = folder + wxFileName::GetPathSeparator() + name;
    // The buffer points into the text's own cache of its conversion: the
    // text must outlive it.
    const wxScopedCharBuffer bytes = path.fn_str();
    return std::string(bytes.data(), bytes.length());
}

// The local date and time as the classic locale's "%c" reads on the original
// platform: 12/13/26 15:07:09.
std::string Timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return std::string(text, length);
}

// Opens the log at path for writing, with the extra open flags, when it is a
// regular file of its own that is not read-only; else returns -1. A symbolic
// link, a FIFO, a device or a file with a second name would carry the entries
// into another file, and opening a FIFO would wait for a reader. The write
// bits are checked here because root passes the system's permission check.
int OpenWritableLog(const std::string& path, int flags)
{
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0666);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
        (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes as much of bytes as the file takes and returns how much that was; a
// write cut short by a signal goes on. Less than size when the file takes no
// more (file-size limit, full disk, I/O error).
size_t WriteAsMuch(int fd, const char* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
    return done;
}

// Per log, whether the last entry written to it was undone: its
// continuations are dropped with it rather than joined to the entry before.
// Touched on the GUI thread only, as every log write is.
std::map<wxString, bool>& UndoneLastEntry()
{
    static std::map<wxString, bool> undone;
    return undone;
}

// Writes count pieces from first on in one write and returns how many of them
// the file took whole; end grows by their size.
size_t WritePieces(int fd, const std::vector<std::string>& pieces, size_t first, size_t count,
                   off_t& end)
{
    std::string joined;
    const std::string* bytes = &pieces[first];
    if (count > 1) {
        for (size_t i = first; i < first + count; ++i)
            joined += pieces[i];
        bytes = &joined;
    }
    const size_t written = WriteAsMuch(fd, bytes->data(), bytes->size());
    size_t taken = 0;
    size_t takenBytes = 0;
    while (taken < count && takenBytes + pieces[first + taken].size() <= written) {
        takenBytes += pieces[first + taken].size();
        ++taken;
    }
    end += static_cast<off_t>(takenBytes);
    return taken;
}

// Cuts the file back to size, again when a signal cut the call short;
// returns whether it did.
bool Truncate(int fd, off_t size)
{
    int result;
    while ((result = ::ftruncate(fd, size)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Appends the pieces to the log open on fd. A piece is a new entry with its
// continuations, or (the first one only) a continuation of the entry the file
// ends with. Usually one write takes them all. A piece the file does not take
// whole is undone, so the file always ends with a whole entry; the pieces
// after it are then tried one by one, as space may come back.
void AppendPieces(int fd, const wxString& name, const std::vector<std::string>& pieces)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return;
    off_t end = status.st_size;
    bool& undone = UndoneLastEntry()[name];
    size_t next = undone && pieces.front().front() == ' ' ? 1 : 0;
    size_t count = pieces.size() - next;
    while (next < pieces.size()) {
        const size_t taken = WritePieces(fd, pieces, next, count, end);
        next += taken;
        undone = taken < count;
        if (undone) {
            if (!Truncate(fd, end)) {
                // The cut-off bytes stay; later undos must start after them.
                if (::fstat(fd, &status) != 0)
                    return;
                end = status.st_size;
            }
            ++next;
        }
        count = 1;
    }
}

// Appends the pieces to the named log, if it exists and may be written.
void AppendToLog(const wxString& name, const std::vector<std::string>& pieces)
{
    const std::string path = LogPath(name);
    if (path.empty())
        return;
    // No O_CREAT: a log that is missing stays missing.
    const FileDescriptor file(OpenWritableLog(path, O_APPEND));
    if (file.IsOpen())
        AppendPieces(file.Get(), name, pieces);
}

// The writes gathered by the outermost LogWriteBatch open on this thread;
// null while none is open.
thread_local LogWriteBatch::PendingWrites* t_pendingWrites = nullptr;

void AppendAll(const LogWriteBatch::PendingWrites& writes)
{
    for (const auto& [log, pieces] : writes)
        AppendToLog(log, pieces);
}

} // namespace

bool CreateLog(const wxString& name)
{
    const std::string path = LogPath(name);
    if (path.empty())
        return false;
    // Truncated only once it is known to be a log that may be written.
    const FileDescriptor file(OpenWritableLog(path, O_CREAT));
    if (!file.IsOpen() || ::ftruncate(file.Get(), 0) != 0)
        return false;
    UndoneLastEntry()[name] = false; // an empty file has no entry to continue
    return true;
}

void WriteLog(const wxString& text, bool continueLine, const wxString& name)
{
    std::string bytes = continueLine ? " " : "\r\n[" + Timestamp() + "]: ";
    const std::string body = BytesFromText(text);
    bytes.append(body, 0, body.find('\0')); // the text ends at its first NUL
    if (t_pendingWrites == nullptr) {
        AppendToLog(name, {bytes});
        return;
    }
    for (auto& [log, pieces] : *t_pendingWrites) {
        if (log == name) {
            if (continueLine)
                pieces.back() += bytes;
            else
                pieces.push_back(std::move(bytes));
            return;
        }
    }
    t_pendingWrites->emplace_back(name, std::vector<std::string>{std::move(bytes)});
}

LogWriteBatch::LogWriteBatch()
    : m_outermost(t_pendingWrites == nullptr)
{
    if (m_outermost)
        t_pendingWrites = &m_writes;
}

LogWriteBatch::~LogWriteBatch()
{
    if (!m_outermost)
        return;
    t_pendingWrites = nullptr;
    AppendAll(m_writes);
}

void WriteWaitingLogEntries()
{
    if (t_pendingWrites == nullptr)
        return;
    LogWriteBatch::PendingWrites waiting;
    waiting.swap(*t_pendingWrites);
    AppendAll(waiting);
}
