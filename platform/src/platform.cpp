#include "platform.h"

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
