#include "platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <wx/stdpaths.h>

std::string PlatformWindowsDirectory()
{
    const char* dir = std::getenv("WINDIR");
    if (dir != nullptr && *dir != '\0')
        return dir;
    return "/etc";
}

wxString PlatformDocumentsDirectory()
{
    return wxStandardPaths::Get().GetDocumentsDir();
}

void PlatformExitProcess(int code)
{
    std::exit(code);
}

void PlatformIgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void PlatformOpenClosedStandardDescriptors()
{
    for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // open() takes the lowest free descriptor: this one, as the lower
        // ones are open by now.
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", O_RDWR);
    }
}
