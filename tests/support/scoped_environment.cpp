/*
 * Saves each variable's value, or its absence, before setting or unsetting it. The destructor puts
 * the saved states back.
 */
#include "scoped_environment.h"

#include <cstdlib>

ScopedEnvironment::ScopedEnvironment(const std::map<std::string, std::string>& variables)
{
    for (const auto& [name, value] : variables)
        Set(name, value.c_str());
}

ScopedEnvironment::ScopedEnvironment(const std::string& name, const char* value)
{
    Set(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Going newest first, a name set twice ends with the value it had before the first set.
    for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
        const auto& [name, value] = *saved;
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void ScopedEnvironment::Set(const std::string& name, const char* value)
{
    const char* old = std::getenv(name.c_str());
    m_saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    if (value != nullptr)
        setenv(name.c_str(), value, 1);
    else
        unsetenv(name.c_str());
}
