/*
 * Builds the test helpers declared in the header. TTemporaryHome points the XDG state, data and
 * config variables at subfolders of its own temporary directory. TRecordingStore is a preferences
 * store that keeps no values: each call appends one text entry to Calls. A read logs "read NAME"
 * and returns the caller's default, a write logs "write NAME" and reports success, and the section
 * calls log "open NAME" or "close". Names filters Calls by verb afterwards, so a test can check
 * the order in which settings were touched.
 */
#include "app_support.h"

namespace dd::test {

TTemporaryHome::TTemporaryHome()
{
    // Each variable gets a subfolder of m_dir. The folders are only named here; nothing in this
    // constructor creates them.
    m_env.Set("XDG_STATE_HOME", m_dir.filePath(QStringLiteral("state")).toStdString());
    m_env.Set("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toStdString());
    m_env.Set("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toStdString());
}

// The members are destroyed in reverse declaration order: m_hive first, then m_env, and m_dir
// last.
TTemporaryHome::~TTemporaryHome() = default;

bool TRecordingStore::OpenSection(const QString &name)
{
    Calls << QStringLiteral("open ") + name;
    return true;
}
bool TRecordingStore::CloseSection()
{
    Calls << QStringLiteral("close");
    return true;
}
// Reports success, leaves the list untouched and records nothing, so listing keys never appears in
// Calls or Names.
bool TRecordingStore::GetKeyNames(QStringList &)
{
    return true;
}

// DD_READ and DD_WRITE generate the overrides that take the value by const reference. The bool,
// integer and float ones take it by value, so they are written out by hand below.
#define DD_READ(Type, Method)                                                                                         \
    Type TRecordingStore::Method(const QString &name, const Type &defaultValue)                                        \
    {                                                                                                                  \
        Calls << QStringLiteral("read ") + name;                                                                       \
        return defaultValue;                                                                                           \
    }
#define DD_WRITE(Type, Method)                                                                                        \
    bool TRecordingStore::Method(const QString &name, const Type &)                                                    \
    {                                                                                                                  \
        Calls << QStringLiteral("write ") + name;                                                                      \
        return true;                                                                                                   \
    }

bool TRecordingStore::ReadBool(const QString &name, bool defaultValue)
{
    Calls << QStringLiteral("read ") + name;
    return defaultValue;
}
std::int32_t TRecordingStore::ReadInteger(const QString &name, std::int32_t defaultValue)
{
    Calls << QStringLiteral("read ") + name;
    return defaultValue;
}
double TRecordingStore::ReadFloat(const QString &name, double defaultValue)
{
    Calls << QStringLiteral("read ") + name;
    return defaultValue;
}
DD_READ(QString, ReadString)
DD_READ(TPoint, ReadPoint)
DD_READ(TRect, ReadRect)
DD_READ(QStringList, ReadStrings)
DD_READ(TFont, ReadFont)

bool TRecordingStore::WriteBool(const QString &name, bool)
{
    Calls << QStringLiteral("write ") + name;
    return true;
}
bool TRecordingStore::WriteInteger(const QString &name, std::int32_t)
{
    Calls << QStringLiteral("write ") + name;
    return true;
}
bool TRecordingStore::WriteFloat(const QString &name, double)
{
    Calls << QStringLiteral("write ") + name;
    return true;
}
DD_WRITE(QString, WriteString)
DD_WRITE(TPoint, WritePoint)
DD_WRITE(TRect, WriteRect)
DD_WRITE(QStringList, WriteStrings)
DD_WRITE(TFont, WriteFont)

QStringList TRecordingStore::Names(const QString &verb) const
{
    QStringList names;
    // The trailing space stops one verb from matching a longer verb that starts with it, and mid
    // strips the prefix: "read Width" gives "Width". A bare "close" has no space, so it never
    // matches.
    const QString prefix = verb + QLatin1Char(' ');
    for (const QString &call : Calls)
        if (call.startsWith(prefix))
            names << call.mid(prefix.size());
    return names;
}

} // namespace dd::test
