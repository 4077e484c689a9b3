/*
 * Converts a TFont into a QFont. Colour, charset and pixels per inch are not carried over.
 */
#include "uActionValues.h"

namespace dd {

QFont TFont::ToQFont() const
{
    QFont font(Name);
    // A size of zero or less keeps QFont's default point size.
    if (Size > 0)
        font.setPointSize(Size);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    if (Pitch == fpFixed)
        font.setFixedPitch(true);
    return font;
}

} // namespace dd
