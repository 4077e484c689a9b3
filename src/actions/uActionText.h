#pragma once
// Reading action values from command-line texts.  None of these fail loudly:
// they report whether the text held what was asked.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace dd {

// An integer with optional sign, in decimal or in hexadecimal after "$" or
// "0x" (surrounding blanks allowed).  Hexadecimal takes all 32 bits, so
// "$FF00000F" is -16777201; decimal must fit a signed 32-bit integer.
bool TextToInteger(const QString &text, std::int32_t &value);
// The integer in `text`, or `fallback` when there is none.
std::int32_t TextToIntegerDef(const QString &text, std::int32_t fallback);

// True for "true", "vrai", "t", "v" (after trimming, any case) or an integer
// other than 0; false for anything else.
bool TextToBoolean(const QString &text);

// Splits delimited text: items are separated by commas or by blanks; an item
// that starts with a double quote runs to the next lone double quote and may
// hold both ("" inside stands for one quote).  A comma at the very end adds an
// empty item.
QStringList SplitDelimitedText(const QString &text);

// `text` as a script string literal that reads back as the same text: quotes
// doubled inside single quotes, and line breaks, tabs and other control
// characters written as #n between the quoted runs ("l'été" gives
// 'l''été', "a\nb" gives 'a'#10'b', the empty text '').
QString ScriptStringLiteral(const QString &text);
// `value` as a script real literal: always "." as the decimal separator,
// whatever the locale, and the shortest digits that read back as `value`.
QString ScriptRealLiteral(double value);

} // namespace dd
