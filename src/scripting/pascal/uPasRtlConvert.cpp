// Text conversions of the run-time library beyond Format: FormatFloat's
// pictures, FloatToStrF, and reading dates and times back from the texts
// DateToStr, TimeToStr and DateTimeToStr write.
#include "uPasRtlFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace dd::pascal {

namespace {

// One section of a FormatFloat picture, analysed.
struct TPicture {
    // Quoted text and characters outside the digit run go to the prefix before the first
    // placeholder and to the suffix after the number ends.
    std::string prefix, suffix;   // literal text around the number
    int intMin = 0;               // '0's before the point
    bool anyIntDigit = false;     // some '0' or '#' before the point
    // fracMin is the position of the last '0' after the point, so "0.#0" needs two decimals and
    // "0.0#" needs one of at most two.
    int fracMin = 0, fracMax = 0; // '0's and all placeholders after it
    bool thousands = false;
    bool exponent = false;
    char exponentSign = '+';      // '+': always, '-': only when negative
    int exponentDigits = 0;
    char exponentLetter = 'E';
};

TPicture Analyse(const std::string &section)
{
    TPicture p;
    bool inNumber = false, afterPoint = false, done = false;
    for (size_t k = 0; k < section.size(); ++k) {
        char c = section[k];
        // A quoted literal is copied without its quotes, and an unterminated quote takes the rest
        // of the section.
        if (c == '"' || c == '\'') {
            size_t end = section.find(c, k + 1);
            std::string literal = section.substr(k + 1, end == std::string::npos ? std::string::npos : end - k - 1);
            (inNumber || done ? p.suffix : p.prefix) += literal;
            if (end == std::string::npos)
                break;
            k = end;
            continue;
        }
        if (!done && (c == '0' || c == '#')) {
            inNumber = true;
            if (afterPoint) {
                ++p.fracMax;
                if (c == '0')
                    p.fracMin = p.fracMax;
            } else {
                p.anyIntDigit = true;
                if (c == '0')
                    ++p.intMin;
            }
            continue;
        }
        // Only the first point starts the fraction; a later one is literal text, or ends the
        // number when it comes after digits.
        if (!done && c == '.' && !afterPoint) {
            inNumber = afterPoint = true;
            continue;
        }
        if (!done && c == ',') {
            p.thousands = true;
            continue;
        }
        // An E counts as an exponent only after a placeholder and when it is followed by a sign;
        // the '0's after the sign set the minimum exponent width, and k is moved back one so that
        // the loop's increment lands on the next character.
        if (!done && inNumber && (c == 'E' || c == 'e') && k + 1 < section.size() &&
            (section[k + 1] == '+' || section[k + 1] == '-')) {
            p.exponent = true;
            p.exponentLetter = c;
            p.exponentSign = section[k + 1];
            k += 2;
            while (k < section.size() && section[k] == '0') {
                ++p.exponentDigits;
                ++k;
            }
            --k;
            done = true;
            continue;
        }
        // Any other character met after the digits ends the number, so later placeholders are kept
        // as literal suffix text.
        if (inNumber)
            done = true;
        (done ? p.suffix : p.prefix) += c;
    }
    return p;
}

std::string Picture(const TPicture &p, double value)
{
    int exponent = 0;
    if (p.exponent && value != 0) {
        // The exponent is chosen so that the mantissa has `digits` integer digits; with
        // "0.00E+00", 12345 gives exponent 4 and mantissa 1.2345, and a picture with no integer
        // placeholder gives a mantissa in [0.1, 1).
        int digits = std::max(p.intMin, p.anyIntDigit ? 1 : 0);
        exponent = int(std::floor(std::log10(value))) - (digits > 0 ? digits - 1 : -1);
        value /= std::pow(10.0, exponent);
        // Rounding may carry into one more digit.
        char probe[64];
        std::snprintf(probe, sizeof probe, "%.*f", p.fracMax, value);
        // If the mantissa would print as 10 or more, such as 9.996 at two decimals giving "10.00",
        // it is divided by 10 and the exponent raised, so the result reads "1.00E+01".
        if (std::strtod(probe, nullptr) >= std::pow(10.0, std::max(digits, 1))) {
            value /= 10;
            ++exponent;
        }
    }
    // Halves round away from zero (2.25 with one decimal gives 2.3).
    const double scale = std::pow(10.0, p.fracMax);
    // Above 1e15 the scaled value has no fractional part left to round, so it is passed to
    // snprintf unchanged.
    if (std::fabs(value) * scale < 1e15)
        value = std::round(value * scale) / scale;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", p.fracMax, value);
    std::string text = buf;
    std::string whole = text.substr(0, text.find('.'));
    std::string frac = text.find('.') == std::string::npos ? std::string() : text.substr(text.find('.') + 1);
    // Trailing zeros are cut down to fracMin, so "0.##" prints 1.5 as "1.5" and 2.0 as "2".
    while (frac.size() > size_t(p.fracMin) && frac.back() == '0')
        frac.pop_back();
    // A lone zero is dropped when the picture requires no integer digit, so "#.##" prints 0.5 as
    // ".5".
    if (whole == "0" && p.intMin == 0)
        whole.clear();
    while (whole.size() < size_t(p.intMin))
        whole.insert(0, "0");
    if (p.thousands)
        whole = WithThousands(whole);
    std::string out = p.prefix + whole;
    if (!frac.empty())
        out += "." + frac;
    if (p.exponent) {
        std::string digits = std::to_string(std::abs(exponent));
        while (digits.size() < size_t(p.exponentDigits))
            digits.insert(0, "0");
        out += p.exponentLetter;
        if (exponent < 0)
            out += '-';
        else if (p.exponentSign == '+')
            out += '+';
        out += digits;
    }
    return out + p.suffix;
}

} // namespace

std::string FormatFloatText(const std::string &format, double value)
{
    if (!std::isfinite(value))
        return FloatToText(value);
    if (format.empty())
        return FloatToText(value);
    // Up to three sections: positive;negative;zero.
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';' && sections.size() < 3) {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    const TPicture positive = Analyse(sections[0]);
    // The value is measured as the positive section would show it, with 15 decimals in exponent
    // form, so the zero section and the minus sign depend on the shown value rather than the exact
    // one.
    auto rounded = [](const TPicture &p, double v) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", p.exponent ? 15 : p.fracMax, std::fabs(v));
        return std::strtod(buf, nullptr);
    };
    // With "0.0;-0.0;zero", 0.04 rounds to 0.0 and gives "zero".
    if (sections.size() >= 3 && !sections[2].empty() && rounded(positive, value) == 0)
        return Picture(Analyse(sections[2]), 0);
    // The negative section receives the magnitude and supplies its own sign text.
    if (value < 0 && sections.size() >= 2 && !sections[1].empty())
        return Picture(Analyse(sections[1]), -value);
    std::string text = Picture(positive, std::fabs(value));
    // The minus sign is added only when the shown value is non-zero, so -0.04 with "0.0" gives
    // "0.0" rather than "-0.0".
    if (value < 0 && rounded(positive, value) != 0)
        text.insert(0, "-");
    return text;
}

std::string FloatToTextF(double value, int format, int precision, int digits)
{
    if (!std::isfinite(value))
        return FloatToText(value);
    // Precision is clamped to 1..18 and Digits to 0..18.
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    char buf[400];
    switch (format) {
    case 1: { // ffExponent: d.dddE+dd, the exponent with at least `digits` digits
        std::snprintf(buf, sizeof buf, "%.*E", precision - 1, value);
        std::string text = buf;
        size_t e = text.find('E');
        // Skips the E and its sign, removes leading zeros, then pads to at most four digits;
        // 1234.5 with precision 5 and Digits 2 gives "1.2345E+03".
        std::string exponent = text.substr(e + 2);
        while (exponent.size() > 1 && exponent[0] == '0')
            exponent.erase(0, 1);
        while (exponent.size() < size_t(std::min(digits, 4)))
            exponent.insert(0, "0");
        return text.substr(0, e + 2) + exponent;
    }
    case 2: // ffFixed
    case 3: // ffNumber
    case 4: { // ffCurrency
        // A value with more integer digits than Precision is written in the general format
        // instead.
        if (std::fabs(value) >= std::pow(10.0, precision))
            return FloatToTextF(value, 0, precision, digits);
        std::snprintf(buf, sizeof buf, "%.*f", digits, value);
        std::string text = buf;
        if (format == 2)
            return text;
        // The sign is taken off before thousands separators are added to the integer part, and put
        // back afterwards.
        bool negative = text[0] == '-';
        if (negative)
            text.erase(0, 1);
        size_t point = text.find('.');
        std::string whole = WithThousands(text.substr(0, point));
        text = (negative ? "-" : "") + whole + (point == std::string::npos ? std::string() : text.substr(point));
        return text;
    }
    default: { // ffGeneral: the shortest of fixed and exponent forms
        std::snprintf(buf, sizeof buf, "%.*G", precision, value);
        std::string text = buf;
        size_t e = text.find('E');
        if (e == std::string::npos)
            return text;
        // The exponent is rewritten with an explicit sign and no leading zeros, so 1e-5 gives
        // "1E-5".
        std::string exponent = text.substr(e + 1);
        bool negative = exponent[0] == '-';
        exponent.erase(0, 1);
        while (exponent.size() > 1 && exponent[0] == '0')
            exponent.erase(0, 1);
        return text.substr(0, e) + "E" + (negative ? "-" : "+") + exponent;
    }
    }
}

namespace {

bool ReadNumber(const std::string &s, size_t &k, int maxDigits, int &value)
{
    size_t start = k;
    value = 0;
    // At most maxDigits digits are read; the result is true only when at least one digit was read.
    while (k < s.size() && k - start < size_t(maxDigits) && s[k] >= '0' && s[k] <= '9')
        value = value * 10 + (s[k++] - '0');
    return k > start;
}

bool ReadDate(const std::string &s, size_t &k, TDateParts &p)
{
    if (!ReadNumber(s, k, 4, p.year) || k >= s.size() || (s[k] != '-' && s[k] != '/'))
        return false;
    char separator = s[k++];
    // The month and the day must be separated by the same character used after the year, so "/"
    // and "-" cannot be mixed.
    if (!ReadNumber(s, k, 2, p.month) || k >= s.size() || s[k++] != separator || !ReadNumber(s, k, 2, p.day))
        return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February 29 is accepted only in leap years.
    return p.year >= 1 && p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= kDays[p.month - 1] &&
           !(p.month == 2 && p.day == 29 && !IsLeap(p.year));
}

bool ReadTime(const std::string &s, size_t &k, TDateParts &p)
{
    // Hours and minutes are required, seconds are optional, and a fraction of one to three digits
    // is scaled to milliseconds, so ".5" gives 500.
    if (!ReadNumber(s, k, 2, p.hour) || k >= s.size() || s[k++] != ':' || !ReadNumber(s, k, 2, p.minute))
        return false;
    if (k < s.size() && s[k] == ':') {
        ++k;
        if (!ReadNumber(s, k, 2, p.second))
            return false;
        if (k < s.size() && s[k] == '.') {
            ++k;
            size_t start = k;
            if (!ReadNumber(s, k, 3, p.milli))
                return false;
            for (size_t n = k - start; n < 3; ++n)
                p.milli *= 10;
        }
    }
    return p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

std::string Trimmed(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The whole trimmed text must be used up; a date may be followed by a time after a space or a 'T',
// and a time alone is returned as a fraction of a day, so "12:30" gives 45000000 / 86400000, about
// 0.5208.
bool TextToDateTime(const std::string &text, bool date, bool time, double &value)
{
    const std::string s = Trimmed(text);
    TDateParts p;
    size_t k = 0;
    bool ok = true;
    if (date)
        ok = ReadDate(s, k, p);
    if (ok && time) {
        TDateParts t;
        // When a date and time are both allowed, a date with nothing after it is read as midnight.
        if (date && k == s.size()) {
            t.hour = 0; // a date alone is midnight
        } else {
            if (date) {
                if (k >= s.size() || (s[k] != ' ' && s[k] != 'T'))
                    return false;
                ++k;
            }
            ok = ReadTime(s, k, t);
        }
        p.hour = t.hour;
        p.minute = t.minute;
        p.second = t.second;
        p.milli = t.milli;
    }
    if (!ok || k != s.size())
        return false;
    if (!date) {
        value = (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.milli) / 86400000.0;
        return true;
    }
    value = EncodeDateTime(p);
    return true;
}

} // namespace dd::pascal
