/*
 * Reads and writes whole files as binary, splits them into lines and replaces text. Temporary
 * folders are made with mkdtemp and removed recursively when their owner goes.
 */
#include "test_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    // A file that cannot be opened yields no characters, so the result is empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ReadLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::istringstream text(ReadFile(path));
    // getline drops each LF but keeps any CR before it. A last line without an LF is still
    // returned.
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on after the replacement, so a to that contains from is not replaced again:
    // "a" replaced with "aa" in "aa" gives "aaaa".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TempFolder::TempFolder(const std::string& prefix)
{
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder " + pattern);
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    // A moved-from object has an empty path and removes nothing.
    if (m_path.empty())
        return;
    std::error_code ignored;
    // Errors are ignored, because a destructor must not throw.
    fs::remove_all(m_path, ignored);
}

TempFolder::TempFolder(TempFolder&& other) noexcept
    : m_path(std::move(other.m_path))
{
    other.m_path.clear();
}
