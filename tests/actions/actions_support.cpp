/*
 * Implements the test helpers. MemoryPreferences keeps every value in one flat map keyed by
 * backslash-joined section paths. Current acts as the section cursor: OpenSection extends it and
 * CloseSection trims it, while Active, RefuseWrites and FaultyNames steer each read and write.
 * Points, rects and fonts are split into sub-keys or a string list so they round-trip through that
 * map. The script host accepts declarations only while Compile is raising the compile event, and
 * keys them by lower-cased name. RunLine parses one call line into typed arguments before
 * dispatching to the registered callable.
 */
#include "actions_support.h"

#include <QRegularExpression>
#include <stdexcept>

namespace dd::test {

// ---------------------------------------------------------------------------
// MemoryPreferences

QString MemoryPreferences::PathOf(const QString &name) const
{
    // Example: Current "mainform" and name "Volume" give "mainform\Volume"; with an empty Current
    // the bare name is the key.
    return Current.isEmpty() ? name : Current + QLatin1Char('\\') + name;
}

bool MemoryPreferences::OpenSection(const QString &name)
{
    if (!Active)
        return false;
    // Sections nest relative to the current one and need not exist; opening "Rect" inside
    // "mainform" gives "mainform\Rect".
    Current = PathOf(name);
    return true;
}

bool MemoryPreferences::CloseSection()
{
    if (!Active)
        return false;
    // Drops the last path segment; a one-level path becomes empty, and closing at the top level
    // leaves it empty but still returns true.
    const qsizetype cut = Current.lastIndexOf(QLatin1Char('\\'));
    Current = cut < 0 ? QString() : Current.left(cut);
    return true;
}

bool MemoryPreferences::GetKeyNames(QStringList &names)
{
    if (!Active)
        return false;
    // Collects child section names, not value names: only keys with another backslash after the
    // prefix count. Example: under "mainform", the keys "mainform\Volume" and "mainform\Rect\Left"
    // add just "Rect". The names are appended to the caller's list without clearing it, and
    // duplicates are skipped.
    const QString prefix = Current.isEmpty() ? QString() : Current + QLatin1Char('\\');
    for (auto it = Values.cbegin(); it != Values.cend(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const QStringList rest = it.key().mid(prefix.size()).split(QLatin1Char('\\'));
        if (rest.size() > 1 && !names.contains(rest.first()))
            names.append(rest.first());
    }
    return true;
}

bool MemoryPreferences::Put(const QString &name, const QVariant &value)
{
    // The fault check comes before the Active check, so a faulty name throws even in an inactive
    // store; it matches the bare name, not the full path.
    if (FaultyNames.contains(name))
        throw std::runtime_error("store fault while writing " + name.toStdString());
    if (!Active || RefuseWrites)
        return false;
    Values.insert(PathOf(name), value);
    return true;
}

QVariant MemoryPreferences::Get(const QString &name) const
{
    if (FaultyNames.contains(name))
        throw std::runtime_error("store fault while reading " + name.toStdString());
    // An invalid QVariant makes every Read* method return its default.
    if (!Active)
        return {};
    return Values.value(PathOf(name));
}

bool MemoryPreferences::ReadBool(const QString &name, bool defaultValue)
{
    const QVariant v = Get(name);
    return v.isValid() ? v.toBool() : defaultValue;
}

std::int32_t MemoryPreferences::ReadInteger(const QString &name, std::int32_t defaultValue)
{
    const QVariant v = Get(name);
    return v.isValid() ? v.toInt() : defaultValue;
}

QString MemoryPreferences::ReadString(const QString &name, const QString &defaultValue)
{
    const QVariant v = Get(name);
    return v.isValid() ? v.toString() : defaultValue;
}

double MemoryPreferences::ReadFloat(const QString &name, double defaultValue)
{
    const QVariant v = Get(name);
    return v.isValid() ? v.toDouble() : defaultValue;
}

TPoint MemoryPreferences::ReadPoint(const QString &name, const TPoint &defaultValue)
{
    const QVariant x = Get(name + QStringLiteral(".X"));
    const QVariant y = Get(name + QStringLiteral(".Y"));
    // Both halves must be present; if either key is missing, the whole default is returned.
    if (!x.isValid() || !y.isValid())
        return defaultValue;
    return TPoint{x.toInt(), y.toInt()};
}

TRect MemoryPreferences::ReadRect(const QString &name, const TRect &defaultValue)
{
    // A rect is a sub-section named after the value, holding four keys such as "Rect\Left".
    const QString sub = name + QLatin1Char('\\');
    const QVariant l = Get(sub + QStringLiteral("Left")), t = Get(sub + QStringLiteral("Top")),
                   r = Get(sub + QStringLiteral("Right")), b = Get(sub + QStringLiteral("Bottom"));
    if (!l.isValid() || !t.isValid() || !r.isValid() || !b.isValid())
        return defaultValue;
    return TRect{l.toInt(), t.toInt(), r.toInt(), b.toInt()};
}

QStringList MemoryPreferences::ReadStrings(const QString &name, const QStringList &defaultValue)
{
    const QVariant v = Get(name);
    return v.isValid() ? v.toStringList() : defaultValue;
}

TFont MemoryPreferences::ReadFont(const QString &name, const TFont &defaultValue)
{
    const QVariant v = Get(name);
    if (!v.isValid())
        return defaultValue;
    // A font is stored as a four-item list: name, size, color, and "1" or "0" for bold. Missing
    // items read as empty, which gives size 0, color 0 and not bold.
    const QStringList f = v.toStringList();
    TFont font;
    font.Name = f.value(0);
    font.Size = f.value(1).toInt();
    font.Color = f.value(2).toInt();
    font.Bold = f.value(3) == QLatin1String("1");
    return font;
}

bool MemoryPreferences::WriteBool(const QString &name, bool value)
{
    return Put(name, value);
}

bool MemoryPreferences::WriteInteger(const QString &name, std::int32_t value)
{
    return Put(name, value);
}

bool MemoryPreferences::WriteString(const QString &name, const QString &value)
{
    return Put(name, value);
}

bool MemoryPreferences::WriteFloat(const QString &name, double value)
{
    return Put(name, value);
}

bool MemoryPreferences::WritePoint(const QString &name, const TPoint &value)
{
    // The && short-circuits: if writing X fails, Y is never attempted, and if Y fails, X stays
    // written.
    return Put(name + QStringLiteral(".X"), value.X) && Put(name + QStringLiteral(".Y"), value.Y);
}

bool MemoryPreferences::WriteRect(const QString &name, const TRect &value)
{
    const QString sub = name + QLatin1Char('\\');
    // The same short-circuit applies here: the first refused or faulty part stops the remaining
    // writes.
    return Put(sub + QStringLiteral("Left"), value.Left) && Put(sub + QStringLiteral("Top"), value.Top)
        && Put(sub + QStringLiteral("Right"), value.Right) && Put(sub + QStringLiteral("Bottom"), value.Bottom);
}

bool MemoryPreferences::WriteStrings(const QString &name, const QStringList &value)
{
    return Put(name, value);
}

bool MemoryPreferences::WriteFont(const QString &name, const TFont &value)
{
    return Put(name, QStringList{value.Name, QString::number(value.Size), QString::number(value.Color),
                                 value.Bold ? QStringLiteral("1") : QStringLiteral("0")});
}

// ---------------------------------------------------------------------------
// StandInScriptHost

bool StandInScriptHost::AddProcedure(const QString &declaration, TScriptCallable callable)
{
    // Accepts "procedure Name(...);" or "function Name(...): type;" in any case and captures the
    // name; "procedure showmessage(z:string);" gives "showmessage".
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*(?:procedure|function)\s+([A-Za-z_][A-Za-z0-9_]*)\s*(\(.*\))?\s*(:\s*\w+\s*)?;\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Declarations are taken only while Compile is running its event; outside it, every call is
    // refused.
    if (!m_compiling)
        return false;
    const QRegularExpressionMatch match = shape.match(declaration);
    if (!match.hasMatch())
        return false;
    const QString name = match.captured(1).toLower();
    // Names are compared lower-cased, so the first declaration wins; a later duplicate is refused
    // and is not added to Declarations.
    if (m_procedures.contains(name))
        return false;
    m_procedures.insert(name, std::move(callable));
    Declarations.append(declaration);
    return true;
}

void StandInScriptHost::Compile()
{
    // Clearing before raising the event means each compilation rebuilds the set from the names
    // current at that moment.
    m_procedures.clear();
    Declarations.clear();
    m_compiling = true;
    RaiseCompileEvent();
    m_compiling = false;
}

QStringList StandInScriptHost::Names() const
{
    return m_procedures.keys();
}

bool StandInScriptHost::Has(const QString &name) const
{
    return m_procedures.contains(name.toLower());
}

TScriptValue StandInScriptHost::Call(const QString &name, const TScriptArgs &args)
{
    // The lookup ignores case because keys are stored lower-cased; an unknown name throws instead
    // of returning an empty value.
    const auto it = m_procedures.constFind(name.toLower());
    if (it == m_procedures.cend())
        throw std::runtime_error("Unknown identifier " + name.toStdString());
    return it.value()(args);
}

namespace {

// Reads one argument starting at `p`; leaves `p` after it.
TScriptValue readArgument(const QString &s, qsizetype &p)
{
    while (p < s.size() && s[p].isSpace())
        ++p;
    if (p >= s.size())
        throw std::runtime_error("argument expected");
    // Quoted text follows the doubled-quote rule: 'it''s' reads as it's, and a missing closing
    // quote throws.
    if (s[p] == QLatin1Char('\'')) {
        QString text;
        ++p;
        while (p < s.size()) {
            if (s[p] == QLatin1Char('\'')) {
                if (p + 1 < s.size() && s[p + 1] == QLatin1Char('\'')) {
                    text += QLatin1Char('\'');
                    p += 2;
                    continue;
                }
                ++p;
                return text;
            }
            text += s[p++];
        }
        throw std::runtime_error("unterminated text");
    }
    // Each list item must be text, because std::get<QString> throws for any other kind of item.
    // Without a closing ']', the next readArgument call hits the end of the string and throws.
    if (s[p] == QLatin1Char('[')) {
        QStringList items;
        ++p;
        for (;;) {
            while (p < s.size() && s[p].isSpace())
                ++p;
            if (p < s.size() && s[p] == QLatin1Char(']')) {
                ++p;
                return items;
            }
            const TScriptValue item = readArgument(s, p);
            items.append(std::get<QString>(item));
            while (p < s.size() && s[p].isSpace())
                ++p;
            if (p < s.size() && s[p] == QLatin1Char(','))
                ++p;
        }
    }
    const qsizetype start = p;
    // A bare token runs up to the next ',', ')' or ']', then is trimmed.
    while (p < s.size() && s[p] != QLatin1Char(',') && s[p] != QLatin1Char(')') && s[p] != QLatin1Char(']'))
        ++p;
    const QString token = s.mid(start, p - start).trimmed();
    if (token.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (token.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // "$1F" reads as 31. If the hex read fails, the token also fails the decimal and real reads,
    // so it ends in "bad argument".
    if (token.startsWith(QLatin1Char('$'))) {
        const qint64 v = token.mid(1).toLongLong(&ok, 16);
        if (ok)
            return std::int64_t(v);
    }
    // Integers are tried before reals, so "40" gives an int64 and "2.5" a double.
    const qint64 i = token.toLongLong(&ok);
    if (ok)
        return std::int64_t(i);
    const double d = token.toDouble(&ok);
    if (ok)
        return d;
    throw std::runtime_error("bad argument " + token.toStdString());
}

} // namespace

void StandInScriptHost::RunLine(const QString &line)
{
    const QString s = line.trimmed();
    if (!s.endsWith(QLatin1Char(';')))
        throw std::runtime_error("missing ;");
    const qsizetype open = s.indexOf(QLatin1Char('('));
    // Without '(', everything before ';' is the name; "  Stop;" calls Stop with no arguments.
    if (open < 0) {
        Call(s.chopped(1).trimmed());
        return;
    }
    TScriptArgs args;
    qsizetype p = open + 1;
    // Reads arguments one after another, skipping the commas between them, until the closing ')'.
    while (p < s.size() && s[p] != QLatin1Char(')')) {
        args.push_back(readArgument(s, p));
        while (p < s.size() && s[p].isSpace())
            ++p;
        if (p < s.size() && s[p] == QLatin1Char(','))
            ++p;
    }
    // The name is the text before '(', trimmed.
    Call(s.left(open).trimmed(), args);
}

} // namespace dd::test
