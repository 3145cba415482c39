#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

/**
    Sets and clears environment variables for one test, and puts every variable it touched
    back as it was (value or absence) when it goes, even when the test stops at a failed
    assertion.
*/
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_Saved)
            value.has_value() ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const std::string& name, const std::string& value)
    {
        Save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void Unset(const std::string& name)
    {
        Save(name);
        ::unsetenv(name.c_str());
    }

private:
    // Only the first change of a variable records what it was.
    void Save(const std::string& name)
    {
        if (m_Saved.count(name) != 0)
            return;
        const char* old = std::getenv(name.c_str());
        m_Saved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> m_Saved;
};
