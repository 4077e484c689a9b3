// Text formatting of the run-time library: numbers, Format and dates.
#pragma once

#include "uPasValue.h"

#include <string>

namespace dd::pascal {

// FloatToStr: general format, up to 15 significant digits ("3.14", "1E20").
std::string FloatToText(double value);
// Format('%d %s %.2f %x', [...]) with the argument list built by the
// compiler (pairs of type tag and value).  Throws TScriptError on a format
// that does not match its arguments.
std::string FormatText(const std::string &format, const TBox *args);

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

} // namespace dd::pascal
