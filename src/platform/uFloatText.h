#pragma once
// Floating-point numbers as the program writes them in preference files,
// macro lines and command-line usage: general format with up to 15
// significant digits, an upper-case exponent without "+" or leading zeros
// ("1.5", "1E20", "2.5E-6") and the user's decimal separator.

#include <QString>

namespace dd {

QString FloatToText(double value);
// The number in `text` (the user's decimal separator or "."); false when the
// text is no number.
bool TextToFloat(const QString &text, double &value);

} // namespace dd
