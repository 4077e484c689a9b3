/*
 * Expands the specifiers of a format string with one 32-bit integer in a single left-to-right
 * scan. Plain characters are copied, "%%" gives one percent sign, and every other "%" is parsed as
 * an optional index and colon, a left flag, a width, a precision and a type letter. The digits are
 * then padded and appended. A specifier that would need a second argument, a star, an unknown type
 * or an over-long number makes the whole result nullopt.
 */
#include "uOneIntegerFormat.h"

namespace dd {

namespace {

// Reads a decimal number at `i`; -1 when there is none.
int ReadNumber(const QString &text, qsizetype &i)
{
    int number = -1;
    // Only ASCII 0 to 9 are taken: QChar::isDigit also accepts digits of other scripts, which
    // subtracting '0' would not turn into their values.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        const int digit = text.at(i).unicode() - '0';
        // The cap is checked before a digit is added, so numbers up to 1000009 still pass and no
        // longer number can overflow int.
        if (number > 100000)
            return -2; // absurd widths are refused, not honoured
        // number starts at -1, so the first digit replaces it instead of being added to it.
        number = (number < 0 ? 0 : number * 10) + digit;
        ++i;
    }
    return number;
}

} // namespace

std::optional<QString> FormatOneInteger(const QString &format, std::int32_t value)
{
    QString result;
    int nextArgument = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            result.append(c);
            continue;
        }
        ++i;
        if (i >= format.size())
            return std::nullopt;
        if (format.at(i) == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        int argument = nextArgument;
        const qsizetype mark = i;
        // A leading number is first taken as an index; without a colon after it, the scan rewinds
        // to mark and reads it again as the width, e.g. "%5d" gives width 5.
        const int first = ReadNumber(format, i);
        if (first == -2)
            return std::nullopt;
        if (first >= 0 && i < format.size() && format.at(i) == QLatin1Char(':')) {
            argument = first;
            ++i;
        } else {
            i = mark;
        }
        const bool left = i < format.size() && format.at(i) == QLatin1Char('-');
        if (left)
            ++i;
        const int width = ReadNumber(format, i);
        int precision = -1;
        if (i < format.size() && format.at(i) == QLatin1Char('.')) {
            ++i;
            precision = ReadNumber(format, i);
            if (precision < 0)
                return std::nullopt;
        }
        // Only index 0 is accepted; after the first specifier nextArgument is 1, so a second "%d"
        // fails while a repeated "%0:d" still passes.
        if (width == -2 || i >= format.size() || argument != 0)
            return std::nullopt; // "*", a missing type or a second argument
        nextArgument = argument + 1;

        QString digits;
        bool negative = false;
        // toLower lets D, U and X work like their lower-case letters.
        switch (format.at(i).toLower().unicode()) {
        case 'd':
            negative = value < 0;
            // Widening to 64 bits lets -2147483648 be negated to 2147483648 without overflow.
            digits = QString::number(negative ? -std::int64_t(value) : std::int64_t(value));
            break;
        case 'u':
            // u and x reinterpret the bits, so -1 gives 4294967295 or FFFFFFFF.
            digits = QString::number(std::uint32_t(value));
            break;
        case 'x':
            digits = QString::number(std::uint32_t(value), 16).toUpper();
            break;
        default:
            return std::nullopt;
        }
        // Precision pads the digits before the sign is added, and width counts the sign: -5 with
        // "%5.3d" gives " -005".
        if (precision > digits.size())
            digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
        if (negative)
            digits.prepend(QLatin1Char('-'));
        if (width > digits.size()) {
            const QString blanks(width - digits.size(), QLatin1Char(' '));
            digits = left ? digits + blanks : blanks + digits;
        }
        result.append(digits);
    }
    return result;
}

} // namespace dd
