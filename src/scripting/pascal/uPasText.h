// Script strings: sequences of UTF-16 code units, as the dialect's Unicode
// strings are.  Length, Copy, Pos, indexing, Chr and Ord count and address
// code units, so a character outside the Basic Multilingual Plane takes two
// (a surrogate pair).
//
// The engine's source, its messages and the operating system's file names
// are UTF-8 bytes.  TextFromUtf8 and TextToUtf8 convert at that boundary,
// losslessly: a byte that is not part of valid UTF-8 (a file name written in
// another encoding) becomes the lone surrogate U+DC80 + (byte - 0x80), and
// TextToUtf8 turns each such surrogate back into its byte, so a name read
// from a folder opens the same file when given back.  Any other lone
// surrogate is written as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace dd::pascal {

using TText = std::u16string;

TText TextFromUtf8(std::string_view bytes);
std::string TextToUtf8(std::u16string_view text);

// Case mapping of every character (simple Unicode mappings), for
// AnsiUpperCase and AnsiLowerCase; a character whose mapping would need
// another number of code units stays as it is, so positions never move.
TText TextUpper(std::u16string_view text);
TText TextLower(std::u16string_view text);
// ASCII letters only, as UpperCase, LowerCase, CompareText and SameText do.
TText AsciiUpper(std::u16string_view text);
TText AsciiLower(std::u16string_view text);

} // namespace dd::pascal
