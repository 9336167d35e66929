/*
 * Opens a path read-only without blocking, then takes its status from that same descriptor.
 */
#include "outside_file.h"

#include <fcntl.h>
#include <unistd.h>

int OpenOutsideFile(const std::string& path, struct stat& status)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Status comes from the open descriptor, so it describes the file actually opened.
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
