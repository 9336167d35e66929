// log_files.cpp - creating the three logs in the Documents folder and writing
// timestamped entries and their continuations to them.
#include "log_files.h"

#include <ctime>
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
// folder to put it in.
std::string LogPath(const wxString& name)
{
    const wxString folder = PlatformDocumentsDirectory();
    if (folder.empty())
        return std::string();
    return BytesFromText(folder + wxFileName::GetPathSeparator() + name);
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

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Appends bytes to the named log, if it exists and may be written.
void AppendToLog(const wxString& name, const std::string& bytes)
{
    const std::string path = LogPath(name);
    if (path.empty())
        return;
    // No O_CREAT: a log that is missing stays missing.
    const FileDescriptor file(OpenWritableLog(path, O_APPEND));
    if (file.IsOpen())
        WriteAll(file.Get(), bytes);
}

// The writes gathered by the outermost LogWriteBatch open on this thread;
// null while none is open.
thread_local std::vector<std::pair<wxString, std::string>>* t_pendingWrites = nullptr;

} // namespace

bool CreateLog(const wxString& name)
{
    const std::string path = LogPath(name);
    if (path.empty())
        return false;
    // Truncated only once it is known to be a log that may be written.
    const FileDescriptor file(OpenWritableLog(path, O_CREAT));
    return file.IsOpen() && ::ftruncate(file.Get(), 0) == 0;
}

void WriteLog(const wxString& text, bool continueLine, const wxString& name)
{
    std::string bytes = continueLine ? " " : "\r\n[" + Timestamp() + "]: ";
    const std::string body = BytesFromText(text);
    bytes.append(body, 0, body.find('\0')); // the text ends at its first NUL
    if (t_pendingWrites == nullptr) {
        AppendToLog(name, bytes);
        return;
    }
    for (auto& [log, pending] : *t_pendingWrites) {
        if (log == name) {
            pending += bytes;
            return;
        }
    }
    t_pendingWrites->emplace_back(name, std::move(bytes));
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
    for (const auto& [log, bytes] : m_writes)
        AppendToLog(log, bytes);
}
