#pragma once
// Helpers shared by the action tests: an in-memory preferences store with
// fault injection, and a stand-in script host that keeps declarations by name
// and can replay simple call lines such as macro lines.

#include "uPrefsInterface.h"
#include "uScriptHostInterface.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <ostream>

// Readable QString values in test failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (const QString &s : l)
        *os << " \"" << s.toStdString() << '"';
    *os << " }";
}
QT_END_NAMESPACE

namespace dd::test {

class MemoryPreferences : public IPreferences {
public:
    // false: behaves as "no store" (reads give defaults, writes fail).
    bool Active = true;
    // Writes report false (the store refuses them).
    bool RefuseWrites = false;
    // Reading or writing one of these names throws.
    QSet<QString> FaultyNames;

    // Values by full path ("mainform\\Volume", "mainform\\Rect\\Left").
    QMap<QString, QVariant> Values;
    QString Current; // the current section path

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

    QString PathOf(const QString &name) const;

private:
    bool Put(const QString &name, const QVariant &value);
    QVariant Get(const QString &name) const;
};

class StandInScriptHost : public IScriptHost {
public:
    bool AddProcedure(const QString &declaration, TScriptCallable callable) override;

    // Forgets the declarations and raises the compile event, as compiling a
    // script does.
    void Compile();
    // Declarations in the order they were accepted.
    QStringList Declarations;
    // Accepted names, lower-cased (the language ignores case).
    QStringList Names() const;
    bool Has(const QString &name) const;

    // Calls a declared procedure.
    TScriptValue Call(const QString &name, const TScriptArgs &args = {});
    // Runs one call line: "    Name;" or "    Name(arg, ...);" with integer,
    // $hex, real, True/False, 'text' and ['a', 'b'] arguments.
    void RunLine(const QString &line);

private:
    bool m_compiling = false;
    QMap<QString, TScriptCallable> m_procedures;
};

} // namespace dd::test
