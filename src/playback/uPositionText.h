#pragma once
// The position text "h:mm:ss:ff" of the navigation: positions in 100-ns units
// turned into text with a frame duration, and text read back.  Pure
// functions without state; any thread.

#include <QString>
#include <cstdint>

namespace dd {

// "h:mm:ss:ff": hours unpadded, minutes, seconds and frames at least two
// digits.  A frame duration of 0 or less counts as one millisecond (10,000).
// A position within half a frame of the next second shows that second with
// frame 00; the frame field is the remainder divided by the frame duration,
// rounded to the nearest integer with halves to the even neighbour, and a
// frame so rounded that starts within half a frame of the next second shows
// as that second too (so every text reads back to a position shown alike).  With a
// frame duration of 1 the frame field counts 100-ns units (up to seven
// digits).  A negative position formats as 0.
QString FormatPosition(std::int64_t frameDuration, std::int64_t position);

// Reads a position text from its right end, whatever the separators: with L
// the length, hours are the first L - 9 characters, minutes the two at L - 7,
// seconds the two at L - 4, frames the two at L - 1 (counted from 1).  A
// field that reaches before the text keeps the characters that exist; a
// field that is not a plain number (digits, leading blanks allowed) counts
// as 0.  The result is (h * 3600 + m * 60 + s) * 10,000,000 + ff * frame
// duration, saturated at the largest 64-bit value instead of overflowing.
std::int64_t ParsePosition(const QString &text, std::int64_t frameDuration);

} // namespace dd
