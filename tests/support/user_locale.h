// user_locale.h - locales as a user may have them: one built with localedef
// into a folder of its own, and a category of this process's locale set for
// a while.
#ifndef TVLO_TESTS_USER_LOCALE_H
#define TVLO_TESTS_USER_LOCALE_H

#include <filesystem>
#include <string>

#include "test_files.h"

// The locale "<input>.<charmap>" built by localedef from the C library's
// sources into a temporary folder, which LOCPATH names for a process that
// uses it; removed when the object goes. Where the sources are missing,
// Built() is false.
class BuiltLocale {
public:
    BuiltLocale(const std::string& input, const std::string& charmap);

    bool Built() const { return m_built; }
    const std::string& Name() const { return m_name; }
    // What LOCPATH is set to.
    const std::filesystem::path& Folder() const { return m_folder.Path(); }

private:
    TempFolder m_folder;
    std::string m_name;
    bool m_built;
};

// Sets one category of this process's locale (LC_CTYPE, LC_ALL, ...) for a
// while; when it goes, the category gets back what it had.
class ScopedLocale {
public:
    ScopedLocale(int category, const std::string& name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // Whether the locale could be set.
    bool Set() const { return m_set; }

private:
    int m_category;
    std::string m_previous;
    bool m_set;
};

#endif // TVLO_TESTS_USER_LOCALE_H
