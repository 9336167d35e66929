#include "xml_file.h"

#include <cstdio>
#include <memory>

#include <unistd.h>

#include "outside_file.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// TinyXML steps over a whole UTF-8 sequence at once, so a text that ends in
// the lead byte of one makes it read up to three bytes past the terminating
// NUL; this many NULs keep those reads inside the text.
constexpr size_t NUL_PADDING = 4;

// Reads the file whole: CANNOT_OPEN when it cannot be read, TOO_LARGE when it
// holds more than MAX_XML_FILE_BYTES (it may have grown since its size was
// looked at), else LOADED.
XmlFileResult ReadAll(std::FILE* file, std::string& bytes)
{
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (bytes.size() + count > MAX_XML_FILE_BYTES)
            return XmlFileResult::TOO_LARGE;
        bytes.append(buffer, count);
    }
    return std::ferror(file) ? XmlFileResult::CANNOT_OPEN : XmlFileResult::LOADED;
}

// The text as TinyXML's own LoadFile hands it to the parser: CR LF and a lone
// CR become LF.
std::string WithUnixLineEnds(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size() + NUL_PADDING);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            text += bytes[i];
        else {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        }
    }
    return text;
}

} // namespace

size_t CountXmlStartTags(const std::string& text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && (i + 1 == text.size() || text[i + 1] != '/'))
            ++count;
    }
    return count;
}

XmlFileResult LoadXmlFile(const std::string& path, TiXmlDocument& document, TiXmlEncoding encoding)
{
    struct stat status;
    const int fd = OpenOutsideFile(path, status);
    if (fd < 0)
        return XmlFileResult::CANNOT_OPEN;
    const File file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return XmlFileResult::CANNOT_OPEN;
    }
    if (!S_ISREG(status.st_mode))
        return XmlFileResult::NOT_REGULAR_FILE;
    if (static_cast<unsigned long long>(status.st_size) > MAX_XML_FILE_BYTES)
        return XmlFileResult::TOO_LARGE;

    std::string bytes;
    const XmlFileResult read = ReadAll(file.get(), bytes);
    if (read != XmlFileResult::LOADED)
        return read;
    if (CountXmlStartTags(bytes) > MAX_XML_START_TAGS)
        return XmlFileResult::TOO_MANY_TAGS;

    std::string text = WithUnixLineEnds(bytes);
    text.append(NUL_PADDING, '\0');
    document.Parse(text.c_str(), nullptr, encoding);
    return document.Error() ? XmlFileResult::NOT_XML : XmlFileResult::LOADED;
}
