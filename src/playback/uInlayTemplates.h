#pragma once
// Inlay lines composed from templates.  A line template holds text with
// placeholders, replaced wherever they stand and in either letter case:
//   %D  the DV recording date (plus the date offset), in the line's date
//       format, or the line's no-date text
//   %T  the DV time code, or the no-time-code text
//   %S  the last position text, or the no-position text
//   %R  a second date, in the line's recording-date format, or the line's
//       no-recording-date text
//   %N  a name, or the no-name text
//   %F, %P, %E  a file's name without extension, its folder (ending with
//       "/"), its extension (with its dot), or the three no-file texts
// A date format is a Qt date-time format of the system locale; an empty one
// gives the DV date text (the locale's short date, " - ", its long time).
// Placeholders are replaced in one pass: a replacing text that itself holds
// "%T" stays as it is.  An empty template hides its line.
//
// Pure functions; any thread.

#include <QString>

#include <array>

namespace dd {

inline constexpr int kTemplateLineCount = 8;

// The 42 templates (8 x 5 per line, 2 shared), and the fallbacks of %N, %F,
// %P and %E.
struct TInlayTemplates {
    std::array<QString, kTemplateLineCount> Lines;
    std::array<QString, kTemplateLineCount> DateFormats;
    std::array<QString, kTemplateLineCount> NoDates;
    QString NoTimecode;
    QString NoPosition;
    std::array<QString, kTemplateLineCount> RecDateFormats;
    std::array<QString, kTemplateLineCount> NoRecDates;
    QString NoName;
    QString NoFileName;
    QString NoFolder;
    QString NoExtension;
    bool operator==(const TInlayTemplates &) const = default;
};

// What the placeholders are replaced by.  Dates are days since 30 December
// 1899 with the time of day as the fraction, local time.
struct TInlayInputs {
    bool DatePresent = false;
    double Date = 0;
    double DateOffset = 0;
    bool TimecodePresent = false;
    QString Timecode;
    bool PositionPresent = false;
    QString Position;
    bool RecDatePresent = false;
    double RecDate = 0;
    bool NamePresent = false;
    QString Name;
    bool FilePresent = false;
    QString FileName; // a path
    bool operator==(const TInlayInputs &) const = default;
};

// The text of line `line` from `templ`.
QString ComposeInlayLine(const QString &templ, int line, const TInlayTemplates &templates,
                         const TInlayInputs &inputs);

// A date of the catalogue's kind in a format as above.
QString FormatInlayDate(double days, const QString &format);

} // namespace dd
