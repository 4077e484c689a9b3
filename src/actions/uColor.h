#pragma once
// Colours as the program stores and scripts them: a signed 32-bit value laid
// out $00BBGGRR; a negative value names a system colour by its index in the
// low byte ($FF000000 + index) and follows the current style's palette.

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace dd {

using TColor = std::int32_t;

// System colour indexes (the low byte of a negative TColor).
enum : TColor {
    clScrollBar = TColor(0xFF000000u),
    clBackground = TColor(0xFF000001u),
    clActiveCaption = TColor(0xFF000002u),
    clInactiveCaption = TColor(0xFF000003u),
    clMenu = TColor(0xFF000004u),
    clWindow = TColor(0xFF000005u),
    clWindowFrame = TColor(0xFF000006u),
    clMenuText = TColor(0xFF000007u),
    clWindowText = TColor(0xFF000008u),
    clCaptionText = TColor(0xFF000009u),
    clActiveBorder = TColor(0xFF00000Au),
    clInactiveBorder = TColor(0xFF00000Bu),
    clAppWorkSpace = TColor(0xFF00000Cu),
    clHighlight = TColor(0xFF00000Du),
    clHighlightText = TColor(0xFF00000Eu),
    clBtnFace = TColor(0xFF00000Fu),
    clBtnShadow = TColor(0xFF000010u),
    clGrayText = TColor(0xFF000011u),
    clBtnText = TColor(0xFF000012u),
    clInactiveCaptionText = TColor(0xFF000013u),
    clBtnHighlight = TColor(0xFF000014u),
    cl3DDkShadow = TColor(0xFF000015u),
    cl3DLight = TColor(0xFF000016u),
    clInfoText = TColor(0xFF000017u),
    clInfoBk = TColor(0xFF000018u),
    clHotLight = TColor(0xFF00001Au),
    clGradientActiveCaption = TColor(0xFF00001Bu),
    clGradientInactiveCaption = TColor(0xFF00001Cu),
    clMenuHighlight = TColor(0xFF00001Du),
    clMenuBar = TColor(0xFF00001Eu),
};

// Fixed colours.
enum : TColor {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    clMoneyGreen = 0xC0DCC0,
    clSkyBlue = 0xF0CAA6,
    clCream = 0xF0FBFF,
    clMedGray = 0xA4A0A0,
    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
};

struct TColorName {
    const char *Name;
    TColor Value;
};

// Every colour name a user may write ("clRed", "clBtnFace", ...), in the
// order the script language declares them.
const QList<TColorName> &ColorNames();

// The colour named `name` (case-insensitive); false when no colour has it.
bool IdentToColor(const QString &name, TColor &color);
// The name of `color`, or an empty text when it has none.
QString ColorToIdent(TColor color);

// The colour as painted now: fixed colours from their $00BBGGRR bytes, system
// colours from the matching role of the application palette.  clNone is
// transparent.
QColor ColorToQColor(TColor color);
// The TColor of a painted colour (alpha ignored).
TColor QColorToColor(const QColor &color);

// "$" + the 32-bit value in upper-case hexadecimal, at least six digits
// (clBtnFace gives "$FF00000F").
QString ColorToHexText(TColor color);

} // namespace dd
