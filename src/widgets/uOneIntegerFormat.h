#pragma once
// Formats a text the way the program's format strings are written
// ("%d", "%5d", "%-4d", "%.3d", "%x", "%u", "%0:d", "%%") with exactly one
// integer argument.  A format that does not fit one integer (a float or
// string specifier, a second argument, "*", a dangling "%") gives no text
// instead of an error, so a caller that draws can fall back on the format
// as it stands.

#include <QString>

#include <cstdint>
#include <optional>

namespace dd {

// `format` with its specifiers replaced by `value`: decimal for d, the
// 32-bit unsigned value for u, upper-case hexadecimal of the 32-bit value
// for x; a precision gives the least number of digits, a width pads with
// blanks (on the right with "-").  nullopt when the format does not accept
// one integer.
std::optional<QString> FormatOneInteger(const QString &format, std::int32_t value);

} // namespace dd
