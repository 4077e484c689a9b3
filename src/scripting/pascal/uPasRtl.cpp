// The run-time library: standard routines of the dialect, declared by their
// heading text and bound to functions working on the argument slots.
#include "uPasCompiler.h"
#include "uPasExprNodes.h"
#include "uPasRtlFormat.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

namespace dd::pascal {

namespace {

using A = TValue *;
using R = TValue &;

template <typename S> S TrimLeftText(const S &s)
{
    // The cast to the unsigned character type keeps UTF-8 bytes of 0x80 and above, which are
    // negative as plain char, from being taken as control characters, so only code units up to the
    // space are trimmed; the same template serves std::string and TText.
    size_t k = 0;
    while (k < s.size() && static_cast<std::make_unsigned_t<typename S::value_type>>(s[k]) <= ' ')
        ++k;
    return s.substr(k);
}

template <typename S> S TrimRightText(const S &s)
{
    size_t k = s.size();
    while (k > 0 && static_cast<std::make_unsigned_t<typename S::value_type>>(s[k - 1]) <= ' ')
        --k;
    return s.substr(0, k);
}

// ASCII text (numbers, dates) as a script string.
TText TextOf(const std::string &ascii) { return TextFromUtf8(ascii); }
// A script string for the parsers of numbers and dates and for messages.
std::string Utf8Of(const TText &text) { return TextToUtf8(text); }

// Parses a whole integer text ("12", "-7", "$FF"); false when it is not one.
bool ParseInteger(const std::string &text, int64_t &value)
{
    std::string s = TrimRightText(TrimLeftText(text));
    if (s.empty())
        return false;
    size_t k = 0;
    bool negative = false;
    // The sign is optional and may precede a hex prefix, so "-$10" parses as -16 and "+" alone
    // fails at the empty-digits check below.
    if (s[k] == '-' || s[k] == '+')
        negative = s[k++] == '-';
    int base = 10;
    // Both "$FF" and "0xFF" select base 16 and give 255; a "0x" with nothing after it leaves k at
    // the end and is rejected.
    if (k < s.size() && s[k] == '$')
        base = 16, ++k;
    else if (k + 1 < s.size() && s[k] == '0' && (s[k + 1] == 'x' || s[k + 1] == 'X'))
        base = 16, k += 2;
    if (k >= s.size())
        return false;
    uint64_t v = 0;
    for (; k < s.size(); ++k) {
        char c = s[k];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
        else return false;
        // The overflow test runs before the multiply, so a too-long digit string returns false
        // instead of wrapping.
        if (v > (UINT64_MAX - uint64_t(d)) / uint64_t(base))
            return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    // A negative number may reach INT64_MAX + 1, so "-9223372036854775808" is accepted; the
    // negation is done in unsigned arithmetic and then converted.
    if (v > uint64_t(INT64_MAX) + (negative ? 1 : 0))
        return false;
    value = negative ? int64_t(0 - v) : int64_t(v);
    return true;
}

bool ParseReal(const std::string &text, double &value)
{
    std::string s = TrimRightText(TrimLeftText(text));
    if (s.empty())
        return false;
    // Only digits, point, signs and exponent letters are allowed, so texts that strtod would also
    // accept, such as "inf", "nan" or hex floats, are rejected here.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char *end = nullptr;
    errno = 0;
    value = std::strtod(s.c_str(), &end);
    // The whole trimmed text must be consumed ("1e" stops after "1" and fails), and an
    // out-of-range result reported through ERANGE also fails.
    return end == s.c_str() + s.size() && errno != ERANGE;
}

std::string NotInteger(const TText &s) { return "'" + Utf8Of(s) + "' is not a valid integer value"; }

void IntToStr(TExec &, A a, R r) { r.s = TextOf(std::to_string(a[0].i)); }
void StrToInt(TExec &, A a, R r)
{
    int64_t v;
    // StrToInt accepts only the 32-bit range, so "3000000000" raises the error, while StrToInt64
    // takes the full 64-bit range.
    if (!ParseInteger(Utf8Of(a[0].s), v) || v < INT32_MIN || v > INT32_MAX)
        RunError(NotInteger(a[0].s));
    r.i = v;
}
void StrToInt64(TExec &, A a, R r)
{
    int64_t v;
    if (!ParseInteger(Utf8Of(a[0].s), v))
        RunError(NotInteger(a[0].s));
    r.i = v;
}
void StrToIntDef(TExec &, A a, R r)
{
    int64_t v;
    // The default is returned both for unparsable text and for values outside the 32-bit range.
    r.i = ParseInteger(Utf8Of(a[0].s), v) && v >= INT32_MIN && v <= INT32_MAX ? v : a[1].i;
}
void FloatToStr(TExec &, A a, R r) { r.s = TextOf(FloatToText(a[0].r)); }
void StrToFloat(TExec &, A a, R r)
{
    if (!ParseReal(Utf8Of(a[0].s), r.r))
        RunError("'" + Utf8Of(a[0].s) + "' is not a valid floating point value");
}
void StrToFloatDef(TExec &, A a, R r)
{
    if (!ParseReal(Utf8Of(a[0].s), r.r))
        r.r = a[1].r;
}
void IntToHex(TExec &, A a, R r)
{
    char buf[32];
    // A negative value prints as its 64-bit two's complement, so -1 becomes sixteen F digits.
    std::snprintf(buf, sizeof buf, "%llX", (unsigned long long)a[0].i);
    std::string s = buf;
    // Digits only pads with leading zeros and never shortens: IntToHex(255, 4) gives "00FF" and
    // IntToHex(255, 1) gives "FF"; the padding is capped at 64.
    int64_t digits = std::min<int64_t>(a[1].i, 64);
    if (digits > 0 && s.size() < size_t(digits))
        s.insert(0, size_t(digits) - s.size(), '0');
    r.s = TextOf(s);
}

void Copy(TExec &, A a, R r)
{
    const TText &s = a[0].s;
    int64_t index = a[1].i, count = a[2].i;
    // Indexes are 1-based, and an index below 1 counts as 1; substr clips a count past the end, so
    // Copy('Hello', 2, 3) gives 'ell' and Copy('Hello', 4, 99) gives 'lo'.
    if (index < 1)
        index = 1;
    if (count <= 0 || size_t(index) > s.size()) {
        r.s.clear();
        return;
    }
    r.s = s.substr(size_t(index - 1), size_t(count));
}
void Delete(TExec &, A a, R)
{
    TText &s = a[0].ref->s;
    int64_t index = a[1].i, count = a[2].i;
    // An index outside the string or a count of zero or less leaves S unchanged; a count past the
    // end deletes up to the end.
    if (index < 1 || size_t(index) > s.size() || count <= 0)
        return;
    s.erase(size_t(index - 1), size_t(count));
}
void Insert(TExec &ex, A a, R)
{
    TText &s = a[1].ref->s;
    int64_t index = a[2].i;
    // The index is clamped to 1..Length(S)+1, so an index that is too large appends Source, and
    // the size check runs before the text grows.
    if (index < 1)
        index = 1;
    if (size_t(index) > s.size() + 1)
        index = int64_t(s.size()) + 1;
    CheckStringSize(ex, s.size() + a[0].s.size());
    s.insert(size_t(index - 1), a[0].s);
}
void Pos(TExec &, A a, R r)
{
    // An empty SubStr gives 0, not 1; otherwise the result is the 1-based position of the first
    // match, or 0 when there is none.
    if (a[0].s.empty()) {
        r.i = 0;
        return;
    }
    size_t k = a[1].s.find(a[0].s);
    r.i = k == TText::npos ? 0 : int64_t(k) + 1;
}
void UpperCase(TExec &, A a, R r) { r.s = AsciiUpper(a[0].s); }
void LowerCase(TExec &, A a, R r) { r.s = AsciiLower(a[0].s); }
void AnsiUpperCase(TExec &, A a, R r) { r.s = TextUpper(a[0].s); }
void AnsiLowerCase(TExec &, A a, R r) { r.s = TextLower(a[0].s); }
void Trim(TExec &, A a, R r) { r.s = TrimRightText(TrimLeftText(a[0].s)); }
void TrimLeft(TExec &, A a, R r) { r.s = TrimLeftText(a[0].s); }
void TrimRight(TExec &, A a, R r) { r.s = TrimRightText(a[0].s); }
void StringOfChar(TExec &ex, A a, R r)
{
    // A count of zero or less gives an empty string, and the size limit is checked before the
    // string is allocated.
    if (a[1].i <= 0) {
        r.s.clear();
        return;
    }
    CheckStringSize(ex, size_t(a[1].i));
    r.s.assign(size_t(a[1].i), char16_t(a[0].i));
}
void QuotedStr(TExec &, A a, R r)
{
    r.s = u"'";
    // Each embedded quote is doubled, so it's becomes 'it''s' with the outer quotes added.
    for (char16_t c : a[0].s) {
        r.s += c;
        if (c == u'\'')
            r.s += u'\'';
    }
    r.s += u'\'';
}
void CompareText(TExec &, A a, R r)
{
    // Only ASCII letters are folded, and the result is reduced to -1, 0 or 1 whatever compare
    // returns.
    int c = AsciiLower(a[0].s).compare(AsciiLower(a[1].s));
    r.i = c < 0 ? -1 : c > 0 ? 1 : 0;
}
void CompareStr(TExec &, A a, R r)
{
    int c = a[0].s.compare(a[1].s);
    r.i = c < 0 ? -1 : c > 0 ? 1 : 0;
}
void SameText(TExec &, A a, R r) { r.i = AsciiLower(a[0].s) == AsciiLower(a[1].s); }
// The array-of-const argument reaches FormatText as its box of items.
void Format(TExec &, A a, R r) { r.s = FormatText(a[0].s, a[1].box.get()); }

int64_t RealToInt(double v)
{
    // The bounds are plus and minus 2^63; the upper one is exclusive because 2^63 does not fit in
    // int64_t, and NaN and infinities fail too.
    if (!std::isfinite(v) || v >= 9.2233720368547758e18 || v < -9.2233720368547758e18)
        RunError("Invalid floating point operation");
    return int64_t(v);
}
// nearbyint uses the current rounding mode, which by default sends halves to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
void Round(TExec &, A a, R r) { r.i = RealToInt(std::nearbyint(a[0].r)); }
void Trunc(TExec &, A a, R r) { r.i = RealToInt(std::trunc(a[0].r)); }
void Int(TExec &, A a, R r) { r.r = std::trunc(a[0].r); }
// The fraction keeps the sign of the argument: Frac(-1.5) is -0.5.
void Frac(TExec &, A a, R r) { r.r = a[0].r - std::trunc(a[0].r); }
void Sqrt(TExec &, A a, R r)
{
    if (a[0].r < 0)
        RunError("Invalid floating point operation");
    r.r = std::sqrt(a[0].r);
}
void Sqr(TExec &, A a, R r) { r.r = a[0].r * a[0].r; }
void Sin(TExec &, A a, R r) { r.r = std::sin(a[0].r); }
void Cos(TExec &, A a, R r) { r.r = std::cos(a[0].r); }
void Exp(TExec &, A a, R r) { r.r = std::exp(a[0].r); }
void Ln(TExec &, A a, R r)
{
    if (a[0].r <= 0)
        RunError("Invalid floating point operation");
    r.r = std::log(a[0].r);
}
void Power(TExec &, A a, R r) { r.r = std::pow(a[0].r, a[1].r); }
void Pi(TExec &, A, R r) { r.r = M_PI; }
void Odd(TExec &, A a, R r) { r.i = (a[0].i & 1) != 0; }
// Reseeds the engine stored in TExec from std::random_device.
void Randomize(TExec &ex, A, R) { ex.random.seed(std::random_device{}()); }

void Now(TExec &, A, R r) { r.r = NowDateTime(); }
// Date and Time split the same clock reading into its whole days and its fraction of a day.
void Date(TExec &, A, R r) { r.r = std::floor(NowDateTime()); }
void Time(TExec &, A, R r)
{
    double now = NowDateTime();
    r.r = now - std::floor(now);
}
void FormatDateTime(TExec &, A a, R r) { r.s = TextOf(FormatDateTimeText(Utf8Of(a[0].s), a[1].r)); }
void DateToStr(TExec &, A a, R r) { r.s = TextOf(FormatDateTimeText("yyyy-mm-dd", a[0].r)); }
void TimeToStr(TExec &, A a, R r) { r.s = TextOf(FormatDateTimeText("hh:nn:ss", a[0].r)); }
void DateTimeToStr(TExec &, A a, R r) { r.s = TextOf(FormatDateTimeText("yyyy-mm-dd hh:nn:ss", a[0].r)); }
void EncodeDate(TExec &, A a, R r)
{
    TDateParts p;
    p.year = int(a[0].i);
    p.month = int(a[1].i);
    p.day = int(a[2].i);
    // February is listed with 29 days, and one is subtracted outside leap years, so 29 February is
    // accepted in 2000 but rejected in 1900.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0;
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > kDays[p.month - 1] - (p.month == 2 && !leap ? 1 : 0))
        RunError("Invalid argument to date encode");
    r.r = EncodeDateTime(p);
}
void EncodeTime(TExec &, A a, R r)
{
    if (a[0].i > 23 || a[1].i > 59 || a[2].i > 59 || a[3].i > 999)
        RunError("Invalid argument to time encode");
    // The result is a fraction of a day: 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    r.r = (a[0].i * 3600000.0 + a[1].i * 60000.0 + a[2].i * 1000.0 + a[3].i) / 86400000.0;
}
void DecodeDate(TExec &, A a, R)
{
    TDateParts p = DecodeDateTime(a[0].r);
    // The results are written through the references of the var parameters.
    a[1].ref->i = p.year;
    a[2].ref->i = p.month;
    a[3].ref->i = p.day;
}
void DecodeTime(TExec &, A a, R)
{
    TDateParts p = DecodeDateTime(a[0].r);
    a[1].ref->i = p.hour;
    a[2].ref->i = p.minute;
    a[3].ref->i = p.second;
    a[4].ref->i = p.milli;
}
// Adds one to the weekDay field that DecodeDateTime returns.
void DayOfWeek(TExec &, A a, R r) { r.i = DecodeDateTime(a[0].r).weekDay + 1; }

// --- files and paths ("/" is the delimiter)

bool StatMode(const std::string &path, mode_t type)
{
    struct stat info{};
    // An empty path is false without a system call; otherwise the file-type bits of stat must
    // equal the requested type exactly.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}
void FileExists(TExec &, A a, R r) { r.i = StatMode(Utf8Of(a[0].s), S_IFREG); }
void DirectoryExists(TExec &, A a, R r) { r.i = StatMode(Utf8Of(a[0].s), S_IFDIR); }
void ExtractFileDir(TExec &, A a, R r)
{
    const TText &s = a[0].s;
    // "/a/b" gives "/a", "/a" keeps the root "/", and a name with no slash gives an empty string.
    size_t slash = s.rfind(u'/');
    if (slash == TText::npos)
        r.s.clear();
    else
        r.s = s.substr(0, slash == 0 ? 1 : slash);
}
void IncludeTrailingPathDelimiter(TExec &, A a, R r)
{
    r.s = a[0].s;
    if (r.s.empty() || r.s.back() != u'/')
        r.s += u'/';
}

// --- more text routines

bool InSet(const TValue &set, int k) { return SetHas(set.s, k); }
void StringReplace(TExec &ex, A a, R r)
{
    const TText &s = a[0].s, &from = a[1].s, &to = a[2].s;
    // Bits 0 and 1 of the set follow the declaration order of TReplaceFlag in DeclareRtl:
    // rfReplaceAll, then rfIgnoreCase.
    const bool all = InSet(a[3], 0), ignoreCase = InSet(a[3], 1);
    // An empty pattern returns S unchanged, since find with an empty needle would match at every
    // position and never advance.
    if (from.empty()) {
        r.s = s;
        return;
    }
    // Lower-casing keeps every character's length, so positions stay the same.
    const TText haystack = ignoreCase ? TextLower(s) : s, needle = ignoreCase ? TextLower(from) : from;
    TText out;
    size_t at = 0;
    for (;;) {
        size_t found = haystack.find(needle, at);
        if (found == TText::npos)
            break;
        // The matches are found in the folded copy, but the text between them is copied from the
        // original S, so unmatched text keeps its case; for example "aXa" with "a" replaced by
        // "bb" in all places gives "bbXbb".
        out.append(s, at, found - at);
        out += to;
        CheckStringSize(ex, out.size());
        // The search continues after the whole match, so replacements are never searched again.
        at = found + from.size();
        if (!all)
            break;
    }
    out.append(s, at, TText::npos);
    r.s = std::move(out);
}
void BoolToStr(TExec &, A a, R r)
{
    const bool b = a[0].i != 0;
    // With UseBoolStrs the result is "True" or "False", otherwise "-1" or "0".
    r.s = a[1].i ? (b ? u"True" : u"False") : (b ? u"-1" : u"0");
}
void StrToBool(TExec &, A a, R r)
{
    const std::string s = Lower(TrimRightText(TrimLeftText(Utf8Of(a[0].s))));
    int64_t n;
    double d;
    // The accepted texts are checked in this order: "true" and "false" in any case, then an
    // integer or real, where any non-zero number is True, so "2" and "0.5" both give True.
    if (s == "true")
        r.i = 1;
    else if (s == "false")
        r.i = 0;
    else if (ParseInteger(s, n))
        r.i = n != 0;
    else if (ParseReal(s, d))
        r.i = d != 0;
    else
        RunError("'" + Utf8Of(a[0].s) + "' is not a valid boolean value");
}
void FormatFloat(TExec &, A a, R r) { r.s = TextOf(FormatFloatText(Utf8Of(a[0].s), a[1].r)); }
void FloatToStrF(TExec &, A a, R r) { r.s = TextOf(FloatToTextF(a[0].r, int(a[1].i), int(a[2].i), int(a[3].i))); }

// --- dates

void StrToDateTimeAs(A a, R r, bool date, bool time, const char *what)
{
    // One helper serves StrToDate, StrToTime and StrToDateTime; the flags choose which parts
    // TextToDateTime must read.
    if (!TextToDateTime(Utf8Of(a[0].s), date, time, r.r))
        RunError("'" + Utf8Of(a[0].s) + "' is not a valid " + what);
}
void StrToDate(TExec &, A a, R r) { StrToDateTimeAs(a, r, true, false, "date"); }
void StrToTime(TExec &, A a, R r) { StrToDateTimeAs(a, r, false, true, "time"); }
void StrToDateTime(TExec &, A a, R r) { StrToDateTimeAs(a, r, true, true, "date and time"); }
void IsLeapYear(TExec &, A a, R r) { r.i = IsLeap(int(a[0].i)); }

// Ends the run as a success; finally blocks still run, except blocks do not
// catch it.
void Halt(TExec &, A, R) { throw TScriptHalt(); }

// Kept in one table so that each heading sits next to the code it runs.
const struct {
    // The declaration is a Pascal heading that the compiler parses, and the function reads its
    // parameters from the argument slots in the order the heading lists them.
    const char *declaration;
    TNativeFunction function;
} kRoutines[] = {
    {"function IntToStr(Value: Int64): string;", IntToStr},
    {"function StrToInt(const S: string): Integer;", StrToInt},
    {"function StrToInt64(const S: string): Int64;", StrToInt64},
    {"function StrToIntDef(const S: string; Default: Integer): Integer;", StrToIntDef},
    {"function FloatToStr(Value: Extended): string;", FloatToStr},
    {"function StrToFloat(const S: string): Extended;", StrToFloat},
    {"function StrToFloatDef(const S: string; Default: Extended): Extended;", StrToFloatDef},
    {"function IntToHex(Value: Int64; Digits: Integer): string;", IntToHex},
    {"function Copy(const S: string; Index, Count: Integer): string;", Copy},
    {"procedure Delete(var S: string; Index, Count: Integer);", Delete},
    {"procedure Insert(const Source: string; var S: string; Index: Integer);", Insert},
    {"function Pos(const SubStr, S: string): Integer;", Pos},
    {"function UpperCase(const S: string): string;", UpperCase},
    {"function LowerCase(const S: string): string;", LowerCase},
    {"function AnsiUpperCase(const S: string): string;", AnsiUpperCase},
    {"function AnsiLowerCase(const S: string): string;", AnsiLowerCase},
    {"function Trim(const S: string): string;", Trim},
    {"function TrimLeft(const S: string): string;", TrimLeft},
    {"function TrimRight(const S: string): string;", TrimRight},
    {"function StringOfChar(Ch: Char; Count: Integer): string;", StringOfChar},
    {"function QuotedStr(const S: string): string;", QuotedStr},
    {"function CompareText(const S1, S2: string): Integer;", CompareText},
    {"function CompareStr(const S1, S2: string): Integer;", CompareStr},
    {"function SameText(const S1, S2: string): Boolean;", SameText},
    {"function Format(const Fmt: string; const Args: array of const): string;", Format},
    {"function Round(X: Extended): Int64;", Round},
    {"function Trunc(X: Extended): Int64;", Trunc},
    {"function Int(X: Extended): Extended;", Int},
    {"function Frac(X: Extended): Extended;", Frac},
    {"function Sqrt(X: Extended): Extended;", Sqrt},
    {"function Sqr(X: Extended): Extended;", Sqr},
    {"function Sin(X: Extended): Extended;", Sin},
    {"function Cos(X: Extended): Extended;", Cos},
    {"function Exp(X: Extended): Extended;", Exp},
    {"function Ln(X: Extended): Extended;", Ln},
    {"function Power(Base, Exponent: Extended): Extended;", Power},
    {"function Pi: Extended;", Pi},
    {"function Odd(X: Int64): Boolean;", Odd},
    {"procedure Randomize;", Randomize},
    {"function Now: TDateTime;", Now},
    {"function Date: TDateTime;", Date},
    {"function Time: TDateTime;", Time},
    {"function FormatDateTime(const Format: string; DateTime: TDateTime): string;", FormatDateTime},
    {"function DateToStr(D: TDateTime): string;", DateToStr},
    {"function TimeToStr(T: TDateTime): string;", TimeToStr},
    {"function DateTimeToStr(DateTime: TDateTime): string;", DateTimeToStr},
    {"function EncodeDate(Year, Month, Day: Word): TDateTime;", EncodeDate},
    {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime;", EncodeTime},
    {"procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word);", DecodeDate},
    {"procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word);", DecodeTime},
    {"function DayOfWeek(const DateTime: TDateTime): Integer;", DayOfWeek},
    {"function FileExists(const FileName: string): Boolean;", FileExists},
    {"function DirectoryExists(const Directory: string): Boolean;", DirectoryExists},
    {"function ExtractFileDir(const FileName: string): string;", ExtractFileDir},
    {"function IncludeTrailingPathDelimiter(const S: string): string;", IncludeTrailingPathDelimiter},
    {"function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string;", StringReplace},
    {"function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string;", BoolToStr},
    {"function StrToBool(const S: string): Boolean;", StrToBool},
    {"function FormatFloat(const Format: string; Value: Extended): string;", FormatFloat},
    {"function FloatToStrF(Value: Extended; Format: TFloatFormat; Precision, Digits: Integer): string;", FloatToStrF},
    {"function StrToDate(const S: string): TDateTime;", StrToDate},
    {"function StrToTime(const S: string): TDateTime;", StrToTime},
    {"function StrToDateTime(const S: string): TDateTime;", StrToDateTime},
    {"function IsLeapYear(Year: Word): Boolean;", IsLeapYear},
    {"procedure Halt(ExitCode: Integer = 0);", Halt},
};

} // namespace

void DeclareRtl(TCompiler &compiler)
{
    // The three types are added before the routines, because headings such as StringReplace and
    // FloatToStrF name them.
    compiler.AddType("TReplaceFlag", "(rfReplaceAll, rfIgnoreCase)");
    compiler.AddType("TReplaceFlags", "set of TReplaceFlag");
    compiler.AddType("TFloatFormat", "(ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency)");
    for (const auto &routine : kRoutines) {
        // Each routine is registered with a null host function and its native function, and the
        // result of AddFunction is not used.
        [[maybe_unused]] bool added = compiler.AddFunction(routine.declaration, nullptr, routine.function);
    }
}

} // namespace dd::pascal
