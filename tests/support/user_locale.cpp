/*
 * BuiltLocale runs localedef into its own temporary folder and records whether it worked.
 * ScopedLocale saves a category's locale name before it sets a new one, and sets the saved name
 * back on destruction.
 */
#include "user_locale.h"

#include <clocale>
#include <cstdlib>

BuiltLocale::BuiltLocale(const std::string& input, const std::string& charmap)
    : m_folder("tvlo-locale-"),
      m_name(input + "." + charmap)
{
    const std::string command = "localedef -i " + input + " -f " + charmap + " '" +
                                (Folder() / m_name).string() + "' >/dev/null 2>&1";
    // A nonzero status, a missing localedef included, leaves Built() false. Its output is
    // discarded.
    m_built = std::system(command.c_str()) == 0;
}

ScopedLocale::ScopedLocale(int category, const std::string& name)
    : m_category(category),
      m_previous(std::setlocale(category, nullptr)),
      m_set(std::setlocale(category, name.c_str()) != nullptr)
{}

ScopedLocale::~ScopedLocale()
{
    std::setlocale(m_category, m_previous.c_str());
}
