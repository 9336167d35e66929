#include "platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>

#include <wx/stdpaths.h>

void PlatformUseUserCharacterType()
{
    // A process starts in the C locale, whose character set is ASCII alone,
    // and wxWidgets keeps GTK from setting another. wxWidgets reads HOME and
    // XDG_RUNTIME_DIR through the C library's conversion of the character
    // type: in the C locale a folder named "café" fails it and is dropped.
    // Numbers, dates and messages keep the C locale's form, and the logs
    // their bytes.
    std::setlocale(LC_CTYPE, "");
}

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
