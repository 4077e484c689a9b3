#include "uPositionText.h"

#include <limits>

namespace dd {

namespace {

constexpr std::int64_t kUnitsPerSecond = 10'000'000;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b)
{
    return a > kMax - b ? kMax : a + b;
}

std::int64_t SaturatingMul(std::int64_t a, std::int64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return a > kMax / b ? kMax : a * b;
}

// The characters at 1-based positions first .. first + count - 1 that exist
// in `text`.
QString Field(const QString &text, qsizetype first, qsizetype count)
{
    qsizetype from = first;
    qsizetype last = first + count - 1;
    if (from < 1)
        from = 1;
    if (last > text.size())
        last = text.size();
    return last < from ? QString() : text.mid(from - 1, last - from + 1);
}

// A field's value: leading blanks, then digits only; anything else is 0.
// Saturates at the largest 64-bit value.
std::int64_t FieldValue(const QString &field)
{
    qsizetype i = 0;
    while (i < field.size() && field.at(i) == QLatin1Char(' '))
        ++i;
    if (i == field.size())
        return 0;
    std::int64_t value = 0;
    for (; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = SaturatingAdd(SaturatingMul(value, 10), c.unicode() - '0');
    }
    return value;
}

} // namespace

QString FormatPosition(std::int64_t frameDuration, std::int64_t position)
{
    const std::int64_t f = frameDuration > 0 ? frameDuration : 10'000;
    if (position < 0)
        position = 0;
    std::int64_t s = position / kUnitsPerSecond;
    std::int64_t r = position % kUnitsPerSecond;
    if (kUnitsPerSecond - r < f / 2) {
        r = 0;
        ++s;
    }
    std::int64_t ff = r / f;
    const std::int64_t rest = r % f;
    // Round half to even, in integers (rest * 2 cannot overflow: rest < f and
    // f fits with room, r < 10^7).
    if (rest * 2 > f || (rest * 2 == f && ff % 2 != 0))
        ++ff;
    // The frame rounded to can itself start within half a frame of the next
    // second (frame rates a little over a whole number, frames longer than a
    // third of a second): its text would read back as a position shown as
    // that second, so the next second is shown at once.
    if (ff > 0 && kUnitsPerSecond - ff * f < f / 2) {
        ff = 0;
        ++s;
    }
    const std::int64_t sec = s % 60;
    const std::int64_t m = s / 60;
    return QString::asprintf("%lld:%.2lld:%.2lld:%.2lld", static_cast<long long>(m / 60), static_cast<long long>(m % 60),
                             static_cast<long long>(sec), static_cast<long long>(ff));
}

std::int64_t ParsePosition(const QString &text, std::int64_t frameDuration)
{
    const qsizetype l = text.size();
    const std::int64_t hours = FieldValue(Field(text, 1, l - 9));
    const std::int64_t minutes = FieldValue(Field(text, l - 7, 2));
    const std::int64_t seconds = FieldValue(Field(text, l - 4, 2));
    const std::int64_t frames = FieldValue(Field(text, l - 1, 2));
    std::int64_t total = SaturatingAdd(SaturatingAdd(SaturatingMul(hours, 3600), minutes * 60), seconds);
    total = SaturatingMul(total, kUnitsPerSecond);
    return SaturatingAdd(total, SaturatingMul(frames, frameDuration > 0 ? frameDuration : 0));
}

} // namespace dd
