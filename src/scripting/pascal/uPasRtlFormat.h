// Text formatting of the run-time library: numbers, Format and dates.
#pragma once

#include "uPasValue.h"

#include <string>

namespace dd::pascal {

// FloatToStr: general format, up to 15 significant digits ("3.14", "1E20").
std::string FloatToText(double value);
// "1234567.5" -> "1,234,567.5" (an optional "-" first).
std::string WithThousands(const std::string &digits);
// FormatFloat: a picture of '0' and '#' digits, '.', ',', "E+00" and quoted
// text, in up to three sections (positive;negative;zero).
std::string FormatFloatText(const std::string &format, double value);
// FloatToStrF with format 0 general, 1 exponent, 2 fixed, 3 number, 4
// currency (as number).
std::string FloatToTextF(double value, int format, int precision, int digits);
// Format('%d %s %.2f %x', [...]) with the argument list built by the
// compiler (pairs of type tag and value).  Throws TScriptError on a format
// that does not match its arguments.
TText FormatText(const TText &format, const TBox *args);

// Dates are days since 30 December 1899, the time of day as the fraction.
struct TDateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, milli = 0, weekDay = 0;
};
TDateParts DecodeDateTime(double value);
double EncodeDateTime(const TDateParts &parts);
double NowDateTime();
// FormatDateTime: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s zzz am/pm
// 'literal' "literal"; everything else is copied.
std::string FormatDateTimeText(const std::string &format, double value);
bool IsLeap(int year);
// Reads "yyyy-mm-dd" (or with "/"), "hh:nn[:ss[.zzz]]", or both separated
// by a blank or "T" (a date alone is midnight), as DateToStr, TimeToStr and
// DateTimeToStr write them; false when the text is not one.
bool TextToDateTime(const std::string &text, bool date, bool time, double &value);

} // namespace dd::pascal
