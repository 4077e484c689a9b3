/*
 * Fills inlay line templates: ComposeInlayLine scans a template once, copying plain characters and
 * replacing each recognised two-character placeholder either from the inputs or from the fallback
 * texts, some of which are chosen per line. FormatInlayDate turns a fractional day count into text
 * for %D and %R. Each per-line list is indexed by the line number clamped into range.
 */
#include "uInlayTemplates.h"

#include "uDVCodes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace dd {

QString FormatInlayDate(double days, const QString &format)
{
    // Day 0 of the fractional day count, so 1.5 is 31 December 1899 at 12:00.
    static const QDate epoch(1899, 12, 30);
    const double whole = std::floor(days);
    const qint64 msecs = std::llround((days - whole) * 86'400'000.0);
    // A fraction close enough to 1 rounds to 86,400,000 ms and is capped at 23:59:59.999, so the
    // time cannot wrap to midnight of the same date.
    const QDateTime dateTime(epoch.addDays(qint64(whole)), QTime(0, 0).addMSecs(int(std::min<qint64>(msecs, 86'399'999))));
    if (format.isEmpty())
        return DVDateText(dateTime);
    return QLocale::system().toString(dateTime, format);
}

QString ComposeInlayLine(const QString &templ, int line, const TInlayTemplates &t, const TInlayInputs &in)
{
    const auto at = [&](const std::array<QString, kTemplateLineCount> &list) -> const QString & {
        // A line outside 0..7 uses the nearest end of the list, so -1 uses entry 0 and 12 uses
        // entry 7.
        return list[std::size_t(std::clamp(line, 0, kTemplateLineCount - 1))];
    };
    const QFileInfo file(in.FileName);
    QString text;
    text.reserve(templ.size());
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        // A lone % at the end of the template is kept as text.
        if (c != u'%' || i + 1 >= templ.size()) {
            text += c;
            continue;
        }
        switch (templ.at(i + 1).toUpper().unicode()) {
        case u'D':
            text += in.DatePresent ? FormatInlayDate(in.Date + in.DateOffset, at(t.DateFormats)) : at(t.NoDates);
            break;
        case u'T':
            text += in.TimecodePresent ? in.Timecode : t.NoTimecode;
            break;
        case u'S':
            text += in.PositionPresent ? in.Position : t.NoPosition;
            break;
        case u'R':
            text += in.RecDatePresent ? FormatInlayDate(in.RecDate, at(t.RecDateFormats)) : at(t.NoRecDates);
            break;
        case u'N':
            text += in.NamePresent ? in.Name : t.NoName;
            break;
        case u'F':
            text += in.FilePresent ? file.completeBaseName() : t.NoFileName;
            break;
        case u'P':
            text += in.FilePresent ? file.path() + u'/' : t.NoFolder;
            break;
        case u'E':
            text += in.FilePresent ? (file.suffix().isEmpty() ? QString() : u'.' + file.suffix()) : t.NoExtension;
            break;
        // For an unknown letter, only the % is copied and the next character gets its own round,
        // so "%%D" gives "%" followed by the date.
        default:
            text += c;
            continue;
        }
        // Skips the placeholder letter just handled.
        ++i;
    }
    return text;
}

} // namespace dd
