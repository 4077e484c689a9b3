#pragma once
// The process's settings hive replaced for one scope: the guard installs a
// hive (or none, so that the default one opens at the next use) and puts the
// previous one back when it goes, on every exit path, a failing ASSERT
// included.  A test's hive never outlives its test in the process.

#include "uSettingsHive.h"

#include <QString>
#include <cstddef>
#include <memory>

namespace dd::test {

class TScopedHive {
public:
    // A hive in the file `path`.
    explicit TScopedHive(const QString &path)
        : m_previous(InstallSettingsHive(std::make_shared<TSettingsHive>(path)))
    {
    }
    // No hive: the next use opens the one at the default path.
    explicit TScopedHive(std::nullptr_t) : m_previous(InstallSettingsHive(nullptr)) {}
    ~TScopedHive() { InstallSettingsHive(std::move(m_previous)); }
    TScopedHive(const TScopedHive &) = delete;
    TScopedHive &operator=(const TScopedHive &) = delete;

private:
    std::shared_ptr<TSettingsHive> m_previous;
};

} // namespace dd::test
