// locale_report.cpp - preloaded into the program (LD_PRELOAD) by the locale
// tests, since nothing the program shows tells its locale: as the process
// ends, writes what each category of the locale is then into the file that
// TVLO_LOCALE_REPORT names, a line "LC_CTYPE=C.UTF-8" for each.
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

__attribute__((destructor)) void ReportLocale()
{
    const char* path = std::getenv("TVLO_LOCALE_REPORT");
    if (path == nullptr)
        return;
    const struct {
        const char* name;
        int category;
    } categories[] = {{"LC_CTYPE", LC_CTYPE},
                      {"LC_NUMERIC", LC_NUMERIC},
                      {"LC_TIME", LC_TIME},
                      {"LC_MESSAGES", LC_MESSAGES},
                      {"LC_COLLATE", LC_COLLATE}};
    std::string report;
    for (const auto& each : categories)
        report += std::string(each.name) + "=" + std::setlocale(each.category, nullptr) + "\n";
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A write that fails shows in the test as a report that is short.
    [[maybe_unused]] const ssize_t written = write(fd, report.data(), report.size());
    close(fd);
}

} // namespace
