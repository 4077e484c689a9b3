/*
 * Converts TColor values to and from names, Qt colours and hex text. IdentToColor and ColorToIdent
 * both scan the single ColorNames table in order, so the first matching entry wins. ColorToQColor
 * handles clNone and clDefault first. It then resolves negative values through the application
 * palette, and reads other values with red in the low byte, green next and blue above that.
 * QColorToColor and ColorToHexText use the same byte layout.
 */
#include "uColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace dd {

const QList<TColorName> &ColorNames()
{
    // A function-local static, built once on the first call and then shared by all lookups.
    static const QList<TColorName> names = {
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clOlive", clOlive},
        {"clNavy", clNavy},
        {"clPurple", clPurple},
        {"clTeal", clTeal},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clYellow", clYellow},
        {"clBlue", clBlue},
        {"clFuchsia", clFuchsia},
        {"clAqua", clAqua},
        {"clWhite", clWhite},
        {"clMoneyGreen", clMoneyGreen},
        {"clSkyBlue", clSkyBlue},
        {"clCream", clCream},
        {"clMedGray", clMedGray},
        {"clActiveBorder", clActiveBorder},
        {"clActiveCaption", clActiveCaption},
        {"clAppWorkSpace", clAppWorkSpace},
        {"clBackground", clBackground},
        {"clBtnFace", clBtnFace},
        {"clBtnHighlight", clBtnHighlight},
        {"clBtnShadow", clBtnShadow},
        {"clBtnText", clBtnText},
        {"clCaptionText", clCaptionText},
        {"clDefault", clDefault},
        {"clGradientActiveCaption", clGradientActiveCaption},
        {"clGradientInactiveCaption", clGradientInactiveCaption},
        {"clGrayText", clGrayText},
        {"clHighlight", clHighlight},
        {"clHighlightText", clHighlightText},
        {"clHotLight", clHotLight},
        {"clInactiveBorder", clInactiveBorder},
        {"clInactiveCaption", clInactiveCaption},
        {"clInactiveCaptionText", clInactiveCaptionText},
        {"clInfoBk", clInfoBk},
        {"clInfoText", clInfoText},
        {"clMenu", clMenu},
        {"clMenuBar", clMenuBar},
        {"clMenuHighlight", clMenuHighlight},
        {"clMenuText", clMenuText},
        {"clNone", clNone},
        {"clScrollBar", clScrollBar},
        {"cl3DDkShadow", cl3DDkShadow},
        {"cl3DLight", cl3DLight},
        {"clWindow", clWindow},
        {"clWindowFrame", clWindowFrame},
        {"clWindowText", clWindowText},
        // Aliases: the reverse lookup finds the names above first.
        {"clLtGray", clSilver},
        {"clDkGray", clGray},
    };
    return names;
}

bool IdentToColor(const QString &name, TColor &color)
{
    for (const TColorName &entry : ColorNames()) {
        // Matching ignores letter case, so "CLRED" matches "clRed". Surrounding blanks are not
        // trimmed here.
        if (name.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0) {
            color = entry.Value;
            return true;
        }
    }
    return false;
}

QString ColorToIdent(TColor color)
{
    // Returns the first entry with that value, so clSilver and clLtGray both give "clSilver".
    for (const TColorName &entry : ColorNames())
        if (entry.Value == color)
            return QString::fromLatin1(entry.Name);
    // A colour that has no name gives an empty string.
    return {};
}

namespace {

// The palette role that stands for a system colour index on this desktop.
QColor systemColor(int index)
{
    // The palette is read again on each call, so the result follows palette changes.
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 0: // scroll bar
    case 12: // application work space
    case 15: // button face
    case 30: // menu bar
    case 4: // menu
        return palette.color(QPalette::Button);
    case 1: // desktop background
        return palette.color(QPalette::Dark);
    case 2: // active caption
    case 27:
    case 13: // highlight
    case 29: // menu highlight
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 3: // inactive caption
    case 28:
        return palette.color(QPalette::Inactive, QPalette::Highlight);
    case 5: // window background
        return palette.color(QPalette::Base);
    case 6: // window frame
    case 21: // 3-D dark shadow
        return palette.color(QPalette::Shadow);
    case 7: // menu text
    case 8: // window text
        return palette.color(QPalette::Text);
    case 9: // caption text
    case 14: // highlight text
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 19: // inactive caption text
        return palette.color(QPalette::Inactive, QPalette::HighlightedText);
    case 10: // active border
    case 11: // inactive border
        return palette.color(QPalette::Window);
    case 16: // button shadow
        return palette.color(QPalette::Mid);
    case 17: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return palette.color(QPalette::ButtonText);
    case 20: // button highlight
        return palette.color(QPalette::Light);
    case 22: // 3-D light
        return palette.color(QPalette::Midlight);
    case 23: // tool tip text
        return palette.color(QPalette::ToolTipText);
    case 24: // tool tip background
        return palette.color(QPalette::ToolTipBase);
    case 26: // hot-tracked item
        return palette.color(QPalette::Link);
    // Indices without a case of their own, such as 25 or anything above 30, fall back to the
    // window colour.
    default:
        return palette.color(QPalette::Window);
    }
}

} // namespace

QColor ColorToQColor(TColor color)
{
    // These two values are checked before the negative-value rule below, so they get their own
    // results.
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color == clDefault)
        return systemColor(5);
    // The index is the low byte: -16777201 ($FF00000F) gives index 15, the button colour.
    if (color < 0)
        return systemColor(color & 0xFF);
    const auto value = static_cast<std::uint32_t>(color);
    // For example, $FF8040 gives red $40, green $80 and blue $FF.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

TColor QColorToColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // Alpha is dropped, and a palette-derived colour comes back as its RGB value, not as a
    // negative system colour.
    return TColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

QString ColorToHexText(TColor color)
{
    // Pads to at least six hex digits: 255 gives "$0000FF", and negative values show all eight
    // digits, as in "$FF00000F".
    return QLatin1Char('$')
        + QString::number(static_cast<std::uint32_t>(color), 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

} // namespace dd
