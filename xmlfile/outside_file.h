// outside_file.h - opening a file that comes from outside the program (a
// configuration, a scenario, a firmware file) for reading without hanging on
// it: a FIFO would hold a blocking open until a writer came, and a terminal
// would become the process's controlling terminal. What the file is (a
// regular file, a folder, a FIFO, a device) is known before a byte is read.
#ifndef TVLO_OUTSIDE_FILE_H
#define TVLO_OUTSIDE_FILE_H

#include <string>

#include <sys/stat.h>

// Opens path read-only, without blocking, and fills status from the open
// descriptor. Returns the descriptor, which the caller closes, or -1 when the
// file cannot be opened or looked at.
int OpenOutsideFile(const std::string& path, struct stat& status);

#endif // TVLO_OUTSIDE_FILE_H
