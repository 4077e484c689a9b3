#pragma once
// Environment variables set for one scope: the guard puts back each variable
// it changed (its value, or its absence) when it goes, on every exit path,
// a failing ASSERT included.  Free of Qt, so any test executable may use it.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace dd::test {

class TScopedEnv {
public:
    TScopedEnv() = default;
    TScopedEnv(const char *name, const std::string &value) { Set(name, value); }
    ~TScopedEnv()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    TScopedEnv(const TScopedEnv &) = delete;
    TScopedEnv &operator=(const TScopedEnv &) = delete;

    void Set(const char *name, const std::string &value)
    {
        Save(name);
        ::setenv(name, value.c_str(), 1);
    }
    void Unset(const char *name)
    {
        Save(name);
        ::unsetenv(name);
    }

private:
    // Only the first change of a variable records what to put back.
    void Save(const char *name)
    {
        if (m_saved.count(name) != 0)
            return;
        const char *value = std::getenv(name);
        m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace dd::test
