// platform.h - what the program needs of the operating system: the Windows
// directory (where the configuration file lives), the user's Documents folder
// (where the logs live) and ending the process with an exit code.
#ifndef TVLO_PLATFORM_H
#define TVLO_PLATFORM_H

#include <string>

#include <wx/string.h>

// The Windows directory: the bytes of $WINDIR when set and not empty (a name
// need not be valid UTF-8), else "/etc".
std::string PlatformWindowsDirectory();

// The user's Documents folder, as wxStandardPaths reports it (XDG on Linux).
wxString PlatformDocumentsDirectory();

// Ends the process at once with the given exit code; exit handlers and the
// destructors of static objects run. The parent sees the code modulo 256.
[[noreturn]] void PlatformExitProcess(int code);

#endif // TVLO_PLATFORM_H
