#pragma once
// Support for the main window's tests: a temporary home (state, data and
// config folders, a settings hive of its own), a scripted dialog service,
// and a store that records what is read and written.

#include "uPrefsInterface.h"
#include "uScriptedDialogService.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "support/scoped_env.h"
#include "support/scoped_hive.h"

namespace dd::test {

class TTemporaryHome {
public:
    TTemporaryHome();
    ~TTemporaryHome();
    QString Path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    TScopedEnv m_env;
    TScopedHive m_hive{m_dir.filePath(QStringLiteral("hive.db3"))};
};

// Records "open NAME", "close", "read NAME", "write NAME" in call order;
// reads answer the defaults.
class TRecordingStore final : public IPreferences {
public:
    QStringList Calls;

    bool OpenSection(const QString &name) override;
    bool CloseSection() override;
    bool GetKeyNames(QStringList &names) override;
    bool ReadBool(const QString &name, bool defaultValue) override;
    std::int32_t ReadInteger(const QString &name, std::int32_t defaultValue) override;
    QString ReadString(const QString &name, const QString &defaultValue) override;
    double ReadFloat(const QString &name, double defaultValue) override;
    TPoint ReadPoint(const QString &name, const TPoint &defaultValue) override;
    TRect ReadRect(const QString &name, const TRect &defaultValue) override;
    QStringList ReadStrings(const QString &name, const QStringList &defaultValue) override;
    TFont ReadFont(const QString &name, const TFont &defaultValue) override;
    bool WriteBool(const QString &name, bool value) override;
    bool WriteInteger(const QString &name, std::int32_t value) override;
    bool WriteString(const QString &name, const QString &value) override;
    bool WriteFloat(const QString &name, double value) override;
    bool WritePoint(const QString &name, const TPoint &value) override;
    bool WriteRect(const QString &name, const TRect &value) override;
    bool WriteStrings(const QString &name, const QStringList &value) override;
    bool WriteFont(const QString &name, const TFont &value) override;

    // The names read or written, in order, without the verb.
    QStringList Names(const QString &verb) const;
};

} // namespace dd::test
