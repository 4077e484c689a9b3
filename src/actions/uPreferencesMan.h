#pragma once
// Preference store back-ends: the abstract TPreferencesMan with one current key
// named by a path relative to the store's root (parts joined by "\"), and the
// back-end that stores nothing.

#include <QString>
#include <QStringList>

namespace dd {

// How preferences are kept between runs (ordinal values are stored and
// declared in scripts: do not reorder).
enum TSavePreferences { spRegistre = 0, spPortable = 1, spNone = 2 };

class TPreferencesMan {
public:
    virtual ~TPreferencesMan() = default;

    // Appends the names of the current key's values / direct subkeys.
    virtual bool GetValueNames(QStringList &names) = 0;
    virtual bool GetKeyNames(QStringList &names) = 0;
    // Makes the subkey `name` of the current key current, creating it when
    // allowed; false (current key unchanged) when it can't be had.
    virtual bool OpenKey(const QString &name, bool mayCreate) = 0;
    // Makes the parent of the current key current.
    virtual bool CloseKey() = 0;

    virtual bool WriteString(const QString &name, const QString &value) = 0;
    // Reads leave `value` untouched when they fail, so a caller that preloads
    // its default keeps it.
    virtual bool ReadString(const QString &name, QString &value) = 0;
    virtual bool DeleteValue(const QString &name) = 0;
    virtual bool WriteBool(const QString &name, bool value) = 0;
    virtual bool ReadBool(const QString &name, bool &value) = 0;
    virtual bool WriteInteger(const QString &name, qint32 value) = 0;
    virtual bool ReadInteger(const QString &name, qint32 &value) = 0;
    virtual bool WriteFloat(const QString &name, double value) = 0;
    virtual bool ReadFloat(const QString &name, double &value) = 0;

    // The relative path of the current key ("" for the root).
    const QString &CurrentPath() const { return m_path; }

protected:
    // The path OpenKey(name) moves to from the current one.
    QString ChildPath(const QString &name) const;
    // The path CloseKey moves to.
    QString ParentPath() const;

    QString m_path;
};

class TNonePreferencesMan final : public TPreferencesMan {
public:
    bool GetValueNames(QStringList &) override { return false; }
    bool GetKeyNames(QStringList &) override { return false; }
    bool OpenKey(const QString &, bool) override { return false; }
    bool CloseKey() override { return false; }
    bool WriteString(const QString &, const QString &) override { return false; }
    bool ReadString(const QString &, QString &) override { return false; }
    bool DeleteValue(const QString &) override { return false; }
    bool WriteBool(const QString &, bool) override { return false; }
    bool ReadBool(const QString &, bool &) override { return false; }
    bool WriteInteger(const QString &, qint32) override { return false; }
    bool ReadInteger(const QString &, qint32 &) override { return false; }
    bool WriteFloat(const QString &, double) override { return false; }
    bool ReadFloat(const QString &, double &) override { return false; }
};

} // namespace dd
