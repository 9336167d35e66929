// scoped_environment.h - environment variables changed for a while.
#ifndef TVLO_TESTS_SCOPED_ENVIRONMENT_H
#define TVLO_TESTS_SCOPED_ENVIRONMENT_H

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets variables of this process; when it goes, each of them gets back the
// value it had before, or is unset again if it had none.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::string>& variables);
    // One variable; a null value unsets it for the while.
    ScopedEnvironment(const std::string& name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const std::string& name, const char* value);

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

#endif // TVLO_TESTS_SCOPED_ENVIRONMENT_H
