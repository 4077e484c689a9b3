/*
 * Parses command-line text into action values and writes values as script literals that read back
 * unchanged. TextToIntegerDef and TextToBoolean both build on TextToInteger, and
 * SplitDelimitedText is a separate character scanner. The two literal writers, ScriptStringLiteral
 * and ScriptRealLiteral, produce the text that macro lines embed. None of the functions keep state
 * between calls, and none of them throw on bad text.
 */
#include "uActionText.h"

#include <charconv>
#include <cmath>

namespace dd {

bool TextToInteger(const QString &text, std::int32_t &value)
{
    QString t = text.trimmed();
    bool negative = false;
    // Only one leading sign is removed, so in "--5" the remaining "-" fails the character check
    // below.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    int base = 10;
    // The base prefix must follow the sign: "-$10" parses, but "$-10" fails.
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty())
        return false;
    for (QChar c : t) { // toULongLong would accept blanks and signs inside
        // The code-unit limit rejects digits from other scripts, which isDigit alone would accept.
        const bool digit = c.isDigit() && c.unicode() < 128;
        const bool hexLetter = base == 16 && ((c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                                              || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
        if (!digit && !hexLetter)
            return false;
    }
    bool ok = false;
    // The call can still fail here, for example on more digits than 64 bits can hold.
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return false;
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFull)
            return false;
        const auto bits = static_cast<std::uint32_t>(magnitude);
        // Negation wraps in 32 unsigned bits, so "-$1" and "$FFFFFFFF" both give -1.
        value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    // The decimal range is asymmetric: "-2147483648" is accepted, but "2147483648" is rejected.
    if (negative ? magnitude > 2147483648ull : magnitude > 2147483647ull)
        return false;
    // Negating in long long avoids overflow when the magnitude is 2147483648.
    value = negative ? static_cast<std::int32_t>(-static_cast<long long>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

std::int32_t TextToIntegerDef(const QString &text, std::int32_t fallback)
{
    std::int32_t value = fallback;
    // On failure the fallback is returned, whatever `value` holds.
    return TextToInteger(text, value) ? value : fallback;
}

bool TextToBoolean(const QString &text)
{
    // Lowercasing does not affect the integer path, since hex letters are accepted in either case:
    // "0X1F" is true and "yes" is false.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("vrai") || t == QLatin1String("t")
        || t == QLatin1String("v"))
        return true;
    std::int32_t value = 0;
    return TextToInteger(t, value) && value != 0;
}

QStringList SplitDelimitedText(const QString &input)
{
    // A NUL character ends the text, as it ends the command line.
    const qsizetype nul = input.indexOf(QChar(0));
    // Everything from the first NUL onwards is dropped before scanning.
    const QString text = nul >= 0 ? input.left(nul) : input;
    const QChar quote = QLatin1Char('"');
    const QChar delimiter = QLatin1Char(',');
    // Blanks are code units 1 to 32, so tabs and line breaks separate items just as spaces do.
    auto isBlank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; };

    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && isBlank(text[p]))
        ++p;
    while (p < n) {
        QString item;
        // In a quoted item, a doubled quote adds one quote. An unclosed quote runs to the end. In
        // '"a"b' the b right after the closing quote starts a new item.
        if (text[p] == quote) {
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            // An unquoted item ends at a blank or comma. Quotes inside it are kept as they are.
            while (p < n && !isBlank(text[p]) && text[p] != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        items.append(item);
        while (p < n && isBlank(text[p]))
            ++p;
        // One comma and the blanks after it are consumed, so "a,,b" gives a, an empty item and b,
        // and "a ,b" gives a and b.
        if (p < n && text[p] == delimiter) {
            // Only a comma that is the very last character adds an empty item. "a, " ends after
            // "a".
            if (p + 1 == n)
                items.append(QString());
            do
                ++p;
            while (p < n && isBlank(text[p]));
        }
    }
    return items;
}

QString ScriptStringLiteral(const QString &text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    bool quoted = false;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A control character, DEL included, first closes any open quoted run. For example, a tab
        // followed by x gives #9'x'.
        if (unit < 0x20 || unit == 0x7F) {
            if (quoted)
                literal += QLatin1Char('\'');
            quoted = false;
            literal += QLatin1Char('#') + QString::number(unit);
            continue;
        }
        if (!quoted)
            literal += QLatin1Char('\'');
        quoted = true;
        literal += c;
        // An apostrophe inside the text is doubled within the quoted run.
        if (c == QLatin1Char('\''))
            literal += c;
    }
    if (quoted)
        literal += QLatin1Char('\'');
    return literal.isEmpty() ? QStringLiteral("''") : literal;
}

QString ScriptRealLiteral(double value)
{
    // NaN and infinities have no script literal, so they are written as 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    char buffer[64];
    // std::to_chars gives the shortest text that reads back as the value, and it does not depend
    // on the locale.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return QStringLiteral("0");
    QString text = QString::fromLatin1(buffer, end - buffer).toUpper();
    // Exponents without "+" and leading zeros: 1E20, 2.5E-6.
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    if (e >= 0) {
        // For example, 1e-07 from to_chars becomes "1E-7", because toUpper raised the e and the
        // sign and leading zeros are stripped.
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        if (negative || exponent.startsWith(QLatin1Char('+')))
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = text.left(e + 1) + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return text;
}

} // namespace dd
