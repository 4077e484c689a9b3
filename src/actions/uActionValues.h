#pragma once
// The value types of typed actions that are not plain numbers or texts: a
// point, a rectangle given by its four edges, and a font with every attribute
// the preferences keep.

#include "uColor.h"

#include <QFont>
#include <QString>
#include <cstdint>

namespace dd {

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPoint &, const TPoint &) = default;
};

// Edges, not a size: Right and Bottom are coordinates (unlike QRect's).
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    friend bool operator==(const TRect &, const TRect &) = default;
};

enum TFontPitch : std::int32_t { fpDefault = 0, fpVariable = 1, fpFixed = 2 };

// A font as the program keeps it.  A default-constructed TFont carries the
// toolkit's defaults (DEFAULT_FONT_NAME, DEFAULT_FONT_SIZE, clWindowText).
inline constexpr const char *DEFAULT_FONT_NAME = "Sans Serif";
inline constexpr std::int32_t DEFAULT_FONT_SIZE = 9;
inline constexpr std::int32_t DEFAULT_FONT_CHARSET = 1;
inline constexpr std::int32_t DEFAULT_FONT_PIXELS_PER_INCH = 96;

struct TFont {
    std::int32_t Charset = DEFAULT_FONT_CHARSET;
    TColor Color = clWindowText;
    QString Name = QString::fromLatin1(DEFAULT_FONT_NAME);
    TFontPitch Pitch = fpDefault;
    std::int32_t PixelsPerInch = DEFAULT_FONT_PIXELS_PER_INCH;
    std::int32_t Size = DEFAULT_FONT_SIZE; // points
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
    bool Underline = false;
    friend bool operator==(const TFont &, const TFont &) = default;

    // The Qt font with this family, point size and styles (colour is not
    // part of a QFont: paint with ColorToQColor(Color)).
    QFont ToQFont() const;
};

} // namespace dd
