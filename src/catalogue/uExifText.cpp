/*
 * Turns exiftool's default listing, given as lines, into the mark-up shown by the catalogue's text
 * control. GetTagValue finds a value by matching the start of each line, and MarkupLiteral makes
 * every description and value literal before it enters the mark-up. SummaryText builds a fixed
 * short list of tags. FullText builds every "description: value" line. Every entry begins with
 * "<br>", so the text opens with a line break.
 */
#include "uExifText.h"

namespace dd {

QString GetTagValue(const QString &tag, const QStringList &lines)
{
    const QString key = tag.trimmed().toLower();
    for (const QString &line : lines) {
        // This is a prefix test. For the tag "Duration", the line "Duration      : 0:01:02"
        // matches. Because the test only looks at the start, "Image Width" would also match a
        // longer description that begins the same way, so the first such line wins.
        if (line.left(key.size()).trimmed().toLower() != key)
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The split is at the first colon, so a value that contains colons stays whole. The line
        // above gives "0:01:02".
        return colon < 0 ? line.trimmed() : line.mid(colon + 1).trimmed();
    }
    return {};
}

QString MarkupLiteral(const QString &text)
{
    QString literal;
    literal.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('<'))
            literal += QStringLiteral("<<>");
        else if (c != QChar(0))
            literal += c;
    }
    return literal;
}

QString SummaryText(const QStringList &lines)
{
    static const char *const tags[] = {"File Size",        "Create Date",    "Duration",
                                       "Image Width",      "Image Height",   "Video Frame Rate",
                                       "Compressor ID",    "Audio Format",   "Audio Channels",
                                       "Audio Bits per Sample", "Audio Sample Rate"};
    QString text;
    // A tag the listing lacks still gets its row, with an empty value.
    for (const char *tag : tags) {
        const QString name = QString::fromLatin1(tag);
        text += QStringLiteral("<br>  ") + name + QStringLiteral(":   <color Navy>") + MarkupLiteral(GetTagValue(name, lines))
            + QStringLiteral("</color>");
    }
    QString encoder = GetTagValue(QStringLiteral("Encoder"), lines);
    // Only the encoder is shown as "---" when it is missing.
    if (encoder.isEmpty())
        encoder = QStringLiteral("     ---");
    text += QStringLiteral("<br>  Encoder:   <color Navy>") + MarkupLiteral(encoder) + QStringLiteral("</color>");
    return text;
}

QString FullText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        // The value is taken after the first colon, so a description never contains a colon. A
        // line without a colon is not a tag line and is skipped.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString description = line.left(colon).trimmed();
        // The test is case-blind on the description, so a line such as "ExifTool Version Number"
        // is skipped.
        if (description.toLower().contains(QLatin1String("exiftool")) || description == QLatin1String("File Name"))
            continue;
        text += QStringLiteral("<br>  ") + MarkupLiteral(description) + QStringLiteral(":   <color Blue>")
            + MarkupLiteral(line.mid(colon + 1).trimmed()) + QStringLiteral("</color>");
    }
    return text;
}

} // namespace dd
