// platform.h - what the program needs of the operating system: the user's
// character set, the Windows directory (where the configuration file lives),
// the user's Documents folder (where the logs live), ending the process with
// an exit code, and keeping it alive when a write crosses the file-size
// limit, and standard descriptors that a launcher left closed.
#ifndef TVLO_PLATFORM_H
#define TVLO_PLATFORM_H

#include <string>

#include <wx/string.h>

// Takes the character type (LC_CTYPE) from the user's locale, and nothing
// else of it, so that names from the environment (the home folder, the
// runtime folder) are read in the user's character set. Called first thing
// in main(), before anything reads the environment.
void PlatformUseUserCharacterType();

// The Windows directory: the bytes of $WINDIR when set and not empty (a name
// need not be valid UTF-8), else "/etc".
std::string PlatformWindowsDirectory();

// The user's Documents folder, as wxStandardPaths reports it (XDG on Linux).
wxString PlatformDocumentsDirectory();

// Ends the process at once with the given exit code; exit handlers and the
// destructors of static objects run. The parent sees the code modulo 256.
[[noreturn]] void PlatformExitProcess(int code);

// Makes a write that crosses the process's file-size limit (ulimit -f) fail
// with EFBIG instead of ending the process with SIGXFSZ, so the writer can
// undo it. Called at the start of main(); child processes inherit it.
void PlatformIgnoreFileSizeSignal();

// Opens /dev/null on each of standard input, output and error that is not
// open, so that no descriptor the program opens later (the X connection, a
// log) becomes one of them and takes what is written to standard error.
// Called at the start of main().
void PlatformOpenClosedStandardDescriptors();

#endif // TVLO_PLATFORM_H
