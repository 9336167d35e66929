// test_files.h - whole files as text, and temporary folders that clean up
// after themselves.
#ifndef TVLO_TESTS_TEST_FILES_H
#define TVLO_TESTS_TEST_FILES_H

#include <filesystem>
#include <string>
#include <vector>

// The bytes of a file as they are; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// The lines of a file, without their line ends.
std::vector<std::string> ReadLines(const std::filesystem::path& path);
// Replaces the file with this content; throws std::runtime_error when it
// cannot, so that a test does not go on with a file it never wrote.
void WriteFile(const std::filesystem::path& path, const std::string& content);

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// A new folder "<temporary folder>/<prefix>XXXXXX", removed with everything
// in it when the object goes. Throws std::runtime_error when it cannot be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(TempFolder&& other) noexcept;
    TempFolder& operator=(TempFolder&&) = delete;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path; // empty once moved from
};

#endif // TVLO_TESTS_TEST_FILES_H
