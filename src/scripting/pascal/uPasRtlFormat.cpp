/*
 * Turns numbers, Format directives and date values into text for the Pascal run-time library.
 * FormatText walks a UTF-16 format, parses each '%' directive, takes the next tag/value pair from
 * the argument box, renders it with snprintf into an ASCII piece and pads it to the width; any
 * mismatch ends in RunError through BadFormat. Dates are doubles counting days from 1899-12-30
 * with the time of day as the fraction. DecodeDateTime and EncodeDateTime convert through day
 * counts from 1970, shifted by kDelta1899, and FormatDateTimeText decodes once and expands runs of
 * pattern letters.
 */
#include "uPasRtlFormat.h"

#include "uPasExprNodes.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace dd::pascal {

std::string FloatToText(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string text = buf;
    // Exponents are written without "+" and leading zeros: 1E20, 1.5E-5.
    size_t e = text.find('E');
    if (e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
            exponent.erase(0, 1);
        // At least one digit is kept, so "1E+00" would become "1E0" rather than "1E".
        while (exponent.size() > 1 && exponent[0] == '0')
            exponent.erase(0, 1);
        text = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    return text;
}

namespace {

[[noreturn]] void BadFormat(const std::string &format)
{
    RunError("Format '" + format + "' invalid or incompatible with argument");
}


} // namespace

std::string WithThousands(const std::string &digits)
{
    // digits: optional '-', integer part, optional fraction
    if (digits.empty())
        return digits;
    // Example "-1234567.5": start 1 and end 8; a comma follows a digit when 6 or 3 digits remain
    // to its right, giving "-1,234,567.5".
    size_t start = digits[0] == '-' ? 1 : 0;
    size_t dot = digits.find('.');
    size_t end = dot == std::string::npos ? digits.size() : dot;
    std::string out = digits.substr(0, start);
    for (size_t k = start; k < end; ++k) {
        out += digits[k];
        size_t left = end - k - 1;
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    return out + digits.substr(end);
}

// format -> { text | '%' [index ':'] ['-'] [width] ['.' precision] type }
TText FormatText(const TText &text, const TBox *args)
{
    // Directives are ASCII; a character outside it is copied as it stands.
    const std::u16string &format = text;
    auto BadFormat = [&](const TText &f) { pascal::BadFormat(TextToUtf8(f)); };
    auto widen = [](const std::string &ascii) { return TText(ascii.begin(), ascii.end()); };
    TText out;
    // The box holds a type tag and a value for each argument, so it has twice as many items as
    // there are arguments.
    size_t argCount = args ? args->items.size() / 2 : 0;
    size_t next = 0;
    for (size_t k = 0; k < format.size(); ++k) {
        char16_t c = format[k];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (++k >= format.size())
            BadFormat(format);
        if (format[k] == u'%') {
            out += u'%';
            continue;
        }
        // Reads decimal digits at k and leaves k on the first non-digit; a value above 4096 is
        // rejected at once, so width and precision cannot make a huge piece or overflow.
        auto number = [&](int &value) {
            bool any = false;
            value = 0;
            while (k < format.size() && format[k] >= '0' && format[k] <= '9') {
                value = value * 10 + (format[k] - '0');
                if (value > 4096)
                    BadFormat(format);
                ++k;
                any = true;
            }
            return any;
        };
        int index = 0, width = 0, precision = -1;
        bool left = false;
        size_t save = k;
        // An "index:" prefix moves the sequential cursor, so "%1:s %s" takes arguments 1 and then
        // 2. Without the colon, k is rewound, so the digits of "%10d" are read again as the width.
        if (number(index) && k < format.size() && format[k] == ':')
            next = size_t(index), ++k;
        else
            k = save;
        if (k < format.size() && format[k] == '-')
            left = true, ++k;
        number(width);
        if (k < format.size() && format[k] == '.') {
            ++k;
            number(precision);
        }
        if (k >= format.size() || next >= argCount)
            BadFormat(format);
        // OR-ing 0x20 makes ASCII letters lower case, so 'D' and 'd' act alike; a non-ASCII
        // character maps to '?', which reaches the default branch.
        char type = format[k] < 0x80 ? char(format[k] | 0x20) : '?';
        TConstTag tag = TConstTag(args->items[2 * next].i);
        const TValue &v = args->items[2 * next + 1];
        ++next;
        TText piece;
        char buf[512];
        switch (type) {
        case 'd': case 'u': case 'x': {
            if (tag != TConstTag::Integer)
                BadFormat(format);
            int64_t n = v.i;
            // 'u' reads only the low 32 bits, so -1 prints as 4294967295.
            if (type == 'u')
                n = int64_t(uint32_t(n));
            if (type == 'x')
                std::snprintf(buf, sizeof buf, "%llX", (unsigned long long)(n < 0 && n >= INT32_MIN ? uint32_t(n) : uint64_t(n)));
            else
                std::snprintf(buf, sizeof buf, "%llu", (unsigned long long)(n < 0 ? 0 - uint64_t(n) : uint64_t(n)));
            std::string digits = buf;
            // The precision zero-pads the magnitude before any sign is added: -5 with "%.3d" gives
            // "-005".
            if (precision > 0 && digits.size() < size_t(precision))
                digits.insert(0, size_t(precision) - digits.size(), '0');
            piece = widen((n < 0 && type == 'd' ? "-" : "") + digits);
            break;
        }
        case 'f': case 'e': case 'g': case 'n': case 'm': {
            double d;
            if (tag == TConstTag::Real)
                d = v.r;
            else if (tag == TConstTag::Integer && type != 'm')
                BadFormat(format);
            else
                BadFormat(format);
            if (type == 'g') {
                piece = widen(FloatToText(d));
                break;
            }
            if (type == 'e') {
                // The precision counts significant digits, so one fewer is asked for after the
                // point; the default 14 gives 15 digits.
                std::snprintf(buf, sizeof buf, "%.*E", precision < 0 ? 14 : std::max(precision - 1, 0), d);
                std::string number = buf;
                size_t e = number.find('E');
                if (e != std::string::npos) {
                    // e + 2 skips the 'E' and its sign; the exponent is padded to three digits, so
                    // "%.2e" of 1234.5 gives "1.2E+003".
                    std::string exponent = number.substr(e + 2);
                    while (exponent.size() < 3)
                        exponent.insert(0, "0");
                    number = number.substr(0, e + 2) + exponent;
                }
                piece = widen(number);
                break;
            }
            // Fixed, number and money formats default to two decimals; 'n' and 'm' also get
            // thousands separators.
            std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 2 : precision, d);
            piece = widen(type == 'n' || type == 'm' ? WithThousands(buf) : std::string(buf));
            break;
        }
        case 's':
            if (tag == TConstTag::String)
                piece = v.s;
            else if (tag == TConstTag::Char)
                piece = TText(1, char16_t(v.i));
            else
                BadFormat(format);
            // For strings the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            if (precision >= 0 && piece.size() > size_t(precision))
                piece.resize(size_t(precision));
            break;
        default:
            BadFormat(format);
        }
        // A piece wider than the width is never cut. A '-' flag pads on the right, and otherwise
        // the padding goes on the left.
        if (piece.size() < size_t(width)) {
            TText pad(size_t(width) - piece.size(), u' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
        CheckStringSize(out.size());
    }
    return out;
}

// ---------------------------------------------------------------- dates

namespace {

// Days from 1970-01-01 to the civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Counting years from March puts the leap day last in the year. Worked case: 1970-01-01
    // becomes year 1969, era 4, yoe 369, doy 306, doe 135080; 4*146097 + 135080 = 719468, so the
    // result is 0.
    y -= m <= 2;
    // The era is floored for negative years, so yoe always falls in 0..399; each 400-year era has
    // 146097 days.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    // As in DaysFromCivil, negative day counts are floored into their era so that doe stays in
    // 0..146096.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// This equals -25569, so adding it to a day count from 1899-12-30 gives the count from 1970.
const int64_t kDelta1899 = DaysFromCivil(1899, 12, 30); // days from 1970 to 1899-12-30 (negative)

const char *const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kMonthLong[] = {"January", "February", "March", "April", "May", "June", "July",
                                  "August", "September", "October", "November", "December"};
const char *const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kDayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

} // namespace

TDateParts DecodeDateTime(double value)
{
    // The bound keeps the day count, and so the year, well inside int range.
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        RunError("Invalid date");
    TDateParts p;
    double days = std::floor(value);
    // The fraction of a negative date counts forward from its day too.
    int64_t ms = int64_t(std::llround((value - days) * 86400000.0));
    int64_t day = int64_t(days);
    // Rounding can reach a full day (a fraction such as 0.9999999999), which becomes 00:00 on the
    // next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++day;
    }
    CivilFromDays(day + kDelta1899, p.year, p.month, p.day);
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.milli = int(ms % 1000);
    // Index 4 is Thursday in the Sunday-first tables. C++ % keeps the sign of a negative dividend,
    // so negative results are moved up by 7.
    int64_t wd = (day + kDelta1899 + 4) % 7; // 1970-01-01 was a Thursday
    p.weekDay = int(wd < 0 ? wd + 7 : wd);
    return p;
}

double EncodeDateTime(const TDateParts &p)
{
    double day = double(DaysFromCivil(p.year, p.month, p.day) - kDelta1899);
    double time = (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.milli) / 86400000.0;
    return day + time;
}

double NowDateTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    TDateParts p;
    p.year = local.tm_year + 1900;
    p.month = local.tm_mon + 1;
    p.day = local.tm_mday;
    p.hour = local.tm_hour;
    p.minute = local.tm_min;
    p.second = local.tm_sec;
    // Only whole milliseconds of the real-time clock are kept. The other fields are local time
    // from localtime_r.
    p.milli = int(ts.tv_nsec / 1000000);
    return EncodeDateTime(p);
}

std::string FormatDateTimeText(const std::string &format, double value)
{
    TDateParts p = DecodeDateTime(value);
    std::string out;
    auto two = [](int v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d", v);
        return std::string(buf);
    };
    bool lastWasHour = false;
    size_t k = 0;
    // Counts the length of a run of letter c at k, ignoring case, so "YyYy" is one run of 4.
    auto run = [&](char c) {
        size_t n = 0;
        while (k + n < format.size() && (format[k + n] | 0x20) == c)
            ++n;
        return n;
    };
    bool twelveHour = false;
    {
        std::string lower;
        for (char c : format)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        // Seeing "am/pm" anywhere in the format, in any case, turns every h field into a 12-hour
        // value, including fields that come before it.
        twelveHour = lower.find("am/pm") != std::string::npos;
    }
    while (k < format.size()) {
        char c = format[k];
        char lc = char(c | 0x20);
        if (c == '\'' || c == '"') {
            size_t end = format.find(c, k + 1);
            if (end == std::string::npos)
                end = format.size();
            out += format.substr(k + 1, end - k - 1);
            k = end + 1;
            continue;
        }
        if (lc == 'a' && format.size() - k >= 5 && (format.compare(k, 5, "am/pm") == 0 || format.compare(k, 5, "AM/PM") == 0)) {
            out += p.hour < 12 ? "AM" : "PM";
            // Only the all-lower form "am/pm" lower-cases the marker to "am" or "pm". Mixed case
            // such as "Am/Pm" is not recognized here and falls through to the letter runs.
            if (format[k] == 'a')
                out[out.size() - 2] = char(out[out.size() - 2] | 0x20), out.back() = char(out.back() | 0x20);
            k += 5;
            continue;
        }
        size_t n = (lc >= 'a' && lc <= 'z') ? run(lc) : 0;
        switch (n ? lc : '\0') {
        case 'y':
            // "y" and "yy" give the two-digit year; three or more y's give the full year.
            out += n <= 2 ? two(p.year % 100) : std::to_string(p.year);
            break;
        case 'm':
            // Right after an h run, m means minutes, and ':', ' ' or '.' between them keep that
            // state, so "hh:mm" shows minutes while "mm" alone shows the month.
            if (lastWasHour && n <= 2) {
                out += n == 2 ? two(p.minute) : std::to_string(p.minute);
            } else if (n >= 4) {
                out += kMonthLong[p.month - 1];
            } else if (n == 3) {
                out += kMonthShort[p.month - 1];
            } else {
                out += n == 2 ? two(p.month) : std::to_string(p.month);
            }
            break;
        case 'd':
            if (n >= 4)
                out += kDayLong[p.weekDay];
            else if (n == 3)
                out += kDayShort[p.weekDay];
            else
                out += n == 2 ? two(p.day) : std::to_string(p.day);
            break;
        case 'h': {
            int h = twelveHour ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
            out += n >= 2 ? two(h) : std::to_string(h);
            break;
        }
        case 'n': out += n >= 2 ? two(p.minute) : std::to_string(p.minute); break;
        case 's': out += n >= 2 ? two(p.second) : std::to_string(p.second); break;
        case 'z': {
            char buf[16];
            // "zzz" zero-pads to three digits; shorter runs print the plain number.
            std::snprintf(buf, sizeof buf, n >= 3 ? "%03d" : "%d", p.milli);
            out += buf;
            break;
        }
        case 'c':
            // The whole run of c's is consumed and gives one fixed date and time.
            out += FormatDateTimeText("yyyy-mm-dd hh:nn:ss", value);
            break;
        default:
            out += c;
            // A letter without a meaning, or any other character, is copied once, and the rest of
            // its run is handled by later passes.
            n = 1;
            break;
        }
        if (lc == 'h')
            lastWasHour = true;
        else if (lc != ':' && lc != ' ' && lc != '.')
            lastWasHour = false;
        k += n;
    }
    return out;
}

} // namespace dd::pascal
