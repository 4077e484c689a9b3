/*
 * Maps the back-end interface onto keys of a settings hive. The current key is a single open
 * THiveKey handle at m_root plus the relative path, and both OpenKey and CloseKey reopen it by its
 * full path through Open. Every value call forwards to that handle and returns false while no
 * handle is open.
 */
#include "uRegPreferencesMan.h"

#include "uSettingsHive.h"

namespace dd {

// m_shared is declared before m_hive, so it is already set when m_hive binds to it. Opening child
// "" of the empty path makes the root the current key.
TRegPreferencesMan::TRegPreferencesMan(const QString &rootPath, bool mayCreate, TSettingsHive *hive)
    : m_shared(hive ? nullptr : SharedSettingsHive()), m_hive(hive ? *hive : *m_shared), m_root(rootPath)
{
    OpenKey(QString(), mayCreate);
}

TRegPreferencesMan::~TRegPreferencesMan()
{
    CloseKey();
}

bool TRegPreferencesMan::Open(const QString &relativePath, bool mayCreate)
{
    const QString full = m_root + QLatin1Char('\\') + relativePath;
    // An existing key is tried first, and one is created only when allowed. On failure, m_key and
    // m_path keep the previous key.
    std::unique_ptr<THiveKey> key = m_hive.OpenKey(full, false);
    if (!key && mayCreate)
        key = m_hive.OpenKey(full, true);
    if (!key)
        return false;
    m_key = std::move(key);
    m_path = relativePath;
    return true;
}

bool TRegPreferencesMan::OpenKey(const QString &name, bool mayCreate)
{
    return Open(ChildPath(name), mayCreate);
}

bool TRegPreferencesMan::CloseKey()
{
    // The parent is reopened without being created. At the root, ParentPath gives "", so the root
    // is reopened.
    return Open(ParentPath(), false);
}

bool TRegPreferencesMan::GetValueNames(QStringList &names)
{
    if (!m_key)
        return false;
    // The names are appended after whatever the caller's list already holds.
    names.append(m_key->ValueNames());
    return true;
}

bool TRegPreferencesMan::GetKeyNames(QStringList &names)
{
    if (!m_key)
        return false;
    names.append(m_key->SubKeyNames());
    return true;
}

bool TRegPreferencesMan::WriteString(const QString &name, const QString &value)
{
    return m_key && m_key->WriteString(name, value);
}

bool TRegPreferencesMan::ReadString(const QString &name, QString &value)
{
    return m_key && m_key->ReadString(name, value);
}

bool TRegPreferencesMan::DeleteValue(const QString &name)
{
    return m_key && m_key->DeleteValue(name);
}

bool TRegPreferencesMan::WriteBool(const QString &name, bool value)
{
    return m_key && m_key->WriteBool(name, value);
}

bool TRegPreferencesMan::ReadBool(const QString &name, bool &value)
{
    return m_key && m_key->ReadBool(name, value);
}

bool TRegPreferencesMan::WriteInteger(const QString &name, qint32 value)
{
    return m_key && m_key->WriteInteger(name, value);
}

bool TRegPreferencesMan::ReadInteger(const QString &name, qint32 &value)
{
    return m_key && m_key->ReadInteger(name, value);
}

bool TRegPreferencesMan::WriteFloat(const QString &name, double value)
{
    return m_key && m_key->WriteFloat(name, value);
}

bool TRegPreferencesMan::ReadFloat(const QString &name, double &value)
{
    return m_key && m_key->ReadFloat(name, value);
}

} // namespace dd
