/*
 * Looks up the mark-up's fixed colour names in a static table and returns the matching RGB colour.
 */
#include "uMarkupColors.h"

namespace dd {

bool MarkupFixedColor(const QString &upperName, QColor &color)
{
    struct TNamedColor {
        const char *Name;
        int Red, Green, Blue;
    };
    // The table is searched in order with an exact, case-sensitive comparison, so callers must
    // upper-case the name first: "red" finds nothing. Some names share one colour, as LTGRAY and
    // SILVER do, and so do DKGRAY and GRAY.
    static constexpr TNamedColor kColors[] = {
        {"RED", 255, 0, 0},        {"LIME", 0, 255, 0},         {"GREEN", 0, 128, 0},
        {"MAROON", 128, 0, 0},     {"YELLOW", 255, 255, 0},     {"NAVY", 0, 0, 128},
        {"BLUE", 0, 0, 255},       {"LTGRAY", 192, 192, 192},   {"BLACK", 0, 0, 0},
        {"MEDGRAY", 160, 160, 164}, {"WHITE", 255, 255, 255},   {"SILVER", 192, 192, 192},
        {"AQUA", 0, 255, 255},     {"TEAL", 0, 128, 128},       {"DKGRAY", 128, 128, 128},
        {"MONEYGREEN", 192, 220, 192}, {"OLIVE", 128, 128, 0},  {"CREAM", 255, 251, 240},
        {"PURPLE", 128, 0, 128},   {"SKYBLUE", 166, 202, 240},  {"FUCHSIA", 255, 0, 255},
        {"GRAY", 128, 128, 128},
    };
    for (const TNamedColor &entry : kColors) {
        if (upperName == QLatin1String(entry.Name)) {
            color = QColor(entry.Red, entry.Green, entry.Blue);
            return true;
        }
    }
    // Names outside the table, the palette names included, leave color unchanged.
    return false;
}

} // namespace dd
