#pragma once
// The normal back-end: preferences in the per-user settings hive, below a
// root key such as "Software\Vantrel\DoDidove".  Every write goes through to
// the hive at once.

#include "uPreferencesMan.h"

#include <memory>

namespace dd {

class THiveKey;
class TSettingsHive;

class TRegPreferencesMan final : public TPreferencesMan {
public:
    // Opens the root key `rootPath` of `hive` (the caller's, which must
    // outlive the back-end) or, when null, of the process's hive, which the
    // back-end then shares so that installing another one leaves it working.
    // Creates the root key when allowed.
    TRegPreferencesMan(const QString &rootPath, bool mayCreate, TSettingsHive *hive = nullptr);
    ~TRegPreferencesMan() override;

    bool GetValueNames(QStringList &names) override;
    bool GetKeyNames(QStringList &names) override;
    bool OpenKey(const QString &name, bool mayCreate) override;
    bool CloseKey() override;
    bool WriteString(const QString &name, const QString &value) override;
    bool ReadString(const QString &name, QString &value) override;
    bool DeleteValue(const QString &name) override;
    bool WriteBool(const QString &name, bool value) override;
    bool ReadBool(const QString &name, bool &value) override;
    bool WriteInteger(const QString &name, qint32 value) override;
    bool ReadInteger(const QString &name, qint32 &value) override;
    bool WriteFloat(const QString &name, double value) override;
    bool ReadFloat(const QString &name, double &value) override;

private:
    bool Open(const QString &relativePath, bool mayCreate);

    std::shared_ptr<TSettingsHive> m_shared; // the process's hive, when it is the one used
    TSettingsHive &m_hive;
    QString m_root;
    std::unique_ptr<THiveKey> m_key; // the current key; null until one opened
};

} // namespace dd
