/*
 * Splits the program's mark-up into text runs and tags in one left-to-right scan, handing each to
 * the caller's callbacks. It also classifies a tag's name and argument into link kinds, break
 * alignments and point sizes. ReadMarkup keeps only whether it is inside a tag, the tag text
 * gathered so far and where the current text run began. ParseMarkupTag turns the gathered text
 * into a TMarkupTag whose helpers compare its upper-cased fields against fixed words.
 */
#include "uMarkupReader.h"

namespace dd {

namespace {

constexpr QChar kTagStart = QLatin1Char('<');
constexpr QChar kTagEnd = QLatin1Char('>');
constexpr QChar kEndOfText = QChar(0);

} // namespace

TMarkupLink TMarkupTag::OpensLink() const
{
    if (Name == QLatin1String("URL"))
        return TMarkupLink::Url;
    if (Name == QLatin1String("MAIL"))
        return TMarkupLink::Mail;
    if (Name == QLatin1String("LINK"))
        return TMarkupLink::Custom;
    return TMarkupLink::None;
}

TMarkupLink TMarkupTag::ClosesLink() const
{
    if (Name == QLatin1String("/URL"))
        return TMarkupLink::Url;
    if (Name == QLatin1String("/MAIL"))
        return TMarkupLink::Mail;
    if (Name == QLatin1String("/LINK"))
        return TMarkupLink::Custom;
    return TMarkupLink::None;
}

TMarkupBreakAlignment TMarkupTag::BreakAlignment() const
{
    if (UpperArgument == QLatin1String("LEFT"))
        return TMarkupBreakAlignment::Left;
    if (UpperArgument == QLatin1String("RIGHT"))
        return TMarkupBreakAlignment::Right;
    if (UpperArgument == QLatin1String("CENTER"))
        return TMarkupBreakAlignment::Center;
    return TMarkupBreakAlignment::Default;
}

int TMarkupTag::PointSize() const
{
    bool isNumber = false;
    const int size = UpperArgument.toInt(&isNumber);
    // Any argument that is not an integer, an empty one included, gives 0; a negative number such
    // as "-3" is returned as it is.
    return isNumber ? size : 0;
}

TMarkupTag ParseMarkupTag(const QString &tagText)
{
    TMarkupTag tag;
    const qsizetype blank = tagText.indexOf(QLatin1Char(' '));
    // Only the first blank splits: "COLOR dark red" gives the name "COLOR" and the argument "dark
    // red". A tag with no blank has an empty argument.
    tag.Name = (blank < 0 ? tagText : tagText.left(blank)).trimmed().toUpper();
    tag.Argument = blank < 0 ? QString() : tagText.mid(blank + 1).trimmed();
    tag.UpperArgument = tag.Argument.toUpper();
    const QString upper = tagText.toUpper();
    // Checked on the whole upper-cased tag text, untrimmed: "br" and "BR left" are breaks, while
    // "BRX" is not.
    tag.IsBreak = upper == QLatin1String("BR") || upper.startsWith(QLatin1String("BR "));
    return tag;
}

void ReadMarkup(QStringView markup, const std::function<void(QStringView text)> &onText,
                const std::function<void(const TMarkupTag &tag, bool closed)> &onTag)
{
    bool inTag = false;
    QString tagText;
    qsizetype runStart = 0;
    qsizetype i = 0;
    for (; i < markup.size(); ++i) {
        const QChar c = markup[i];
        if (c == kEndOfText)
            break;
        if (!inTag) {
            if (c == kTagStart) {
                // An empty run, as between two tags in a row, is not reported.
                if (i > runStart)
                    onText(markup.mid(runStart, i - runStart));
                inTag = true;
                tagText.clear();
            }
            continue;
        }
        if (c == kTagStart) {
            // Each "<" inside a tag is reported at once as a one-character run, ahead of the tag
            // itself. So "<<>" yields the text "<" and then an empty tag.
            onText(markup.mid(i, 1)); // shown as it is; the tag goes on
        } else if (c == kTagEnd) {
            inTag = false;
            // Text resumes after the ">"; runStart is read again only outside a tag.
            runStart = i + 1;
            onTag(ParseMarkupTag(tagText), true);
        } else {
            tagText.append(c);
        }
    }
    // i stops at a NUL or at the end, so text after a NUL is never reported. A tag still open
    // there goes out with closed false.
    if (inTag)
        onTag(ParseMarkupTag(tagText), false);
    else if (i > runStart)
        onText(markup.mid(runStart, i - runStart));
}

} // namespace dd
