// The mark-up text control: what a mark-up string shows, how it is
// formatted, where its links are, and the mouse over and on those links.
#include "uLinkEdit.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace dd {
namespace {

using TKind = TLinkEdit::TLinkKind;

// What a character is expected to look like: plain unless a setter says
// otherwise; colour, size and family default to the control's.
struct TStyle {
    // Each unset optional stands for the control's default. ExpectStyle substitutes FontColor,
    // kSize and kFamily for them.
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::optional<QColor> color = std::nullopt;
    std::optional<qreal> size = std::nullopt;
    std::optional<QString> family = std::nullopt;

    // Each setter returns *this so styles can be chained, as in Plain().Bold().Color(kRed).
    TStyle &Bold() { bold = true; return *this; }
    TStyle &Italic() { italic = true; return *this; }
    TStyle &Underline() { underline = true; return *this; }
    TStyle &StrikeOut() { strikeOut = true; return *this; }
    TStyle &Color(const QColor &value) { color = value; return *this; }
    TStyle &Size(qreal value) { size = value; return *this; }
    TStyle &Family(const QString &value) { family = value; return *this; }
};

TStyle Plain()
{
    return {};
}

// Start is included and End excluded. Both are document positions, where each break counts as one
// character.
struct TRange {
    int Start;
    int End;
    TStyle Style;
};

struct TCase {
    const char *Name;
    QString Markup;
    QString Shown;
    std::vector<TRange> Formatted; // every other character is plain
    // Compared as a whole with Links(), so the order, kinds and targets must all match.
    QVector<TLinkEdit::TLinkRange> Links;
    // One horizontal alignment per text block; cases without breaks use the single left-aligned
    // paragraph.
    std::vector<Qt::Alignment> Paragraphs = {Qt::AlignLeft};
};

// SetUp gives the control this font, and ExpectStyle expects this family and point size on every
// unformatted character.
const QString kFamily = QStringLiteral("DejaVu Sans");
constexpr qreal kSize = 11;
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);

QColor FontColor()
{
    // The default text colour is the system window-text colour, converted rather than fixed, so
    // expectations follow the platform palette.
    return ColorToQColor(clWindowText);
}

// The format of the character at document position `position`; nullopt for
// a paragraph end, which no fragment holds.
std::optional<QTextCharFormat> FormatAt(const QTextDocument &document, int position)
{
    // Fragments cover a block's characters but not its paragraph separator, so a separator
    // position falls through the loop to nullopt.
    const QTextBlock block = document.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat();
    }
    return std::nullopt;
}

void ExpectStyle(const QTextCharFormat &format, const TStyle &style, int position)
{
    SCOPED_TRACE(testing::Message() << "character " << position);
    // Bold is any weight at or above QFont::Bold, so heavier weights also count.
    EXPECT_EQ(format.fontWeight() >= QFont::Bold, style.bold);
    EXPECT_EQ(format.fontItalic(), style.italic);
    EXPECT_EQ(format.fontUnderline(), style.underline);
    EXPECT_EQ(format.fontStrikeOut(), style.strikeOut);
    const QColor color = style.color.value_or(FontColor());
    // Colours are compared by rgb() only, ignoring alpha. The message prints both names to show
    // which colour was found.
    EXPECT_EQ(format.foreground().color().rgb(), color.rgb())
        << "got " << format.foreground().color().name().toStdString() << ", want "
        << color.name().toStdString();
    EXPECT_DOUBLE_EQ(format.fontPointSize(), style.size.value_or(kSize));
    const QStringList families = format.fontFamilies().toStringList();
    // Only the first family is checked. value(0) gives an empty string when the format names no
    // family, which then fails against the expected family.
    EXPECT_EQ(families.value(0), style.family.value_or(kFamily));
}

class LinkEditTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Sets the defaults that ExpectStyle relies on: kFamily at int(kSize) = 11 points.
        edit.setFont(QFont(kFamily, int(kSize)));
        // At 480 pixels wide the short test lines stay on one visual line each, as CharacterCentre
        // requires.
        edit.resize(480, 240);
    }

    TLinkEdit edit;
};

TEST_F(LinkEditTest, RendersShownTextFormatsLinksAndAlignment)
{
    const TStyle bold = Plain().Bold();
    const TStyle navyLink = Plain().Underline().Color(kNavy);
    // Positions count shown characters with each break as one. In the third-line case "one", a
    // break, "two" and a break take positions 0 to 7, so " ALT+BackSpace" (14 characters) spans 8
    // to 22. In "<<b>x", the "<" inside the tag is shown at 0 and the bold x sits at 1.
    const std::vector<TCase> cases = {
        {"bold word then plain", "<B>bold</B> plain", "bold plain", {{0, 4, bold}}, {}},
        {"lone > is shown", "a > b", "a > b", {}, {}},
        {"<< closed at once shows one <", "x<<>y", "x<y", {}, {}},
        {"< inside a tag is shown, the tag goes on", "<<b>x", "<x", {{1, 2, bold}}, {}},
        {"colour names ignore case", "<color navy>a</color><COLOR NAVY>b<Color Navy>c", "abc",
         {{0, 1, Plain().Color(kNavy)}, {1, 3, Plain().Color(kNavy)}}, {}},
        {"bold and colour together", "<b><color red>x", "x", {{0, 1, Plain().Bold().Color(kRed)}}, {}},
        {"unknown colour changes nothing", "<color red>a<color nope>b<color>c", "abc",
         {{0, 3, Plain().Color(kRed)}}, {}},
        {"closing colour returns to the font colour", "<color lime>a</color>b", "ab",
         {{0, 1, Plain().Color(QColor(0, 255, 0))}}, {}},
        {"all four styles on and off", "<i>i</i><u>u</u><s>s</s><b >b</B>", "iusb",
         {{0, 1, Plain().Italic()}, {1, 2, Plain().Underline()}, {2, 3, Plain().StrikeOut()}, {3, 4, bold}},
         {}},
        {"sizes, any case, and back", "<Size 16>a<SIZE 14>b</size>c", "abc",
         {{0, 1, Plain().Size(16)}, {1, 2, Plain().Size(14)}}, {}},
        {"size that is not a number gives 0", "<size abc>x", "x", {{0, 1, Plain().Size(0)}}, {}},
        {"font name in upper case, then back", "<font Liberation Mono>m</font>s", "ms",
         {{0, 1, Plain().Family(QStringLiteral("LIBERATION MONO"))}}, {}},
        {"unknown tags vanish; BR must stand alone", "<foo>a<brx>b<Bold>c", "abc", {}, {}},
        {"a tag text starting with a blank does nothing", "< b>x", "x", {}, {}},
        {"NUL ends the mark-up", QString::fromUtf16(u"ab\0<b>cd", 8), "ab", {}, {}},
        {"unclosed tag swallows the rest", "plain<b>bold<i never closed", "plainbold", {{5, 9, bold}}, {}},
        {"URL target keeps its case, link in navy underlined",
         "see <url http://Example.org/A>site</url> after", "see site after", {{4, 8, navyLink}},
         {{4, 8, TKind::Url, "http://Example.org/A"}}},
        {"mail link", "<MAIL Me@Example.org>write</MAIL>", "write", {{0, 5, navyLink}},
         {{0, 5, TKind::Mail, "Me@Example.org"}}},
        {"link without target is styled and listed with no target", "<link>text</link>", "text",
         {{0, 4, navyLink}}, {{0, 4, TKind::Custom, ""}}},
        {"link restores the colour and style it interrupted", "<b><color red><url u>L</url>after", "Lafter",
         {{0, 1, Plain().Bold().Underline().Color(kNavy)}, {1, 6, Plain().Bold().Color(kRed)}},
         {{0, 1, TKind::Url, "u"}}},
        {"closing tag of another kind ends no link", "<url a>x</link>y", "xy", {{0, 1, navyLink}}, {}},
        {"breaks count once; link on the third line",
         "one<br>two<br><Link retour> ALT+BackSpace</Link>", "one\r\ntwo\r\n ALT+BackSpace",
         {{8, 22, navyLink}}, {{8, 22, TKind::Custom, "retour"}},
         {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft}},
        {"a break aligns the line it ends, not the next", "Title<br center>body<br RIGHT>x<br left>last",
         "Title\r\nbody\r\nx\r\nlast", {}, {},
         {Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft}},
        {"< shown inside a tag counts before a link", "<<b>x<url t>L</url>", "<xL",
         {{1, 2, bold}, {2, 3, Plain().Bold().Underline().Color(kNavy)}}, {{2, 3, TKind::Url, "t"}}},
    };

    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        edit.SetRichText(c.Markup);
        // RichText hands back the mark-up exactly as set, including unknown tags and text after a
        // NUL.
        EXPECT_EQ(edit.RichText(), c.Markup);
        // ShownText writes breaks as \r\n while the document's plain text uses \n, hence the
        // replace before comparing.
        EXPECT_EQ(edit.ShownText(), c.Shown);
        EXPECT_EQ(edit.Links(), c.Links);

        const QTextDocument &document = *edit.document();
        QString expectedPlain = c.Shown;
        expectedPlain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // ASSERT leaves the whole test at the first mismatch, since the per-position style checks
        // below would be meaningless on different text.
        ASSERT_EQ(document.toPlainText(), expectedPlain);
        // characterCount includes the document's final paragraph separator, so the loop stops one
        // short of it.
        for (int position = 0; position < document.characterCount() - 1; ++position) {
            const auto format = FormatAt(document, position);
            // Paragraph separators carry no fragment and are skipped.
            if (!format)
                continue;
            TStyle style;
            // A later range wins over an earlier one for the same position. Positions in no range
            // keep the plain default.
            for (const TRange &range : c.Formatted)
                if (position >= range.Start && position < range.End)
                    style = range.Style;
            ExpectStyle(*format, style, position);
        }

        std::vector<Qt::Alignment> paragraphs;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            paragraphs.push_back(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
        EXPECT_EQ(paragraphs, c.Paragraphs);
    }
}

TEST_F(LinkEditTest, SystemColoursComeFromThePalette)
{
    // System colour names are matched without regard to case and resolve through ColorToQColor of
    // the matching cl constant.
    edit.SetRichText(QStringLiteral("<color btnface>a<color APPWORKSPACE>b"));
    ExpectStyle(*FormatAt(*edit.document(), 0), Plain().Color(ColorToQColor(clBtnFace)), 0);
    ExpectStyle(*FormatAt(*edit.document(), 1), Plain().Color(ColorToQColor(clAppWorkSpace)), 1);
}

TEST_F(LinkEditTest, LinkColoursFontColourAndAlignmentProperties)
{
    EXPECT_EQ(edit.UrlColor(), clNavy);
    EXPECT_EQ(edit.MailColor(), clNavy);
    EXPECT_EQ(edit.LinkColor(), clNavy);
    edit.SetUrlColor(clRed);
    edit.SetMailColor(clGreen);
    edit.SetLinkColor(clBtnFace);
    edit.SetFontColor(clMaroon);
    edit.SetAlignment(Qt::AlignRight);
    // Positions: a = 0, b = 1, the break = 2, c = 3, d = 4, e = 5. After </color>, e falls back to
    // the font colour set here (maroon) rather than window text.
    edit.SetRichText(QStringLiteral("<url u>a</url><mail m>b</mail><br><link l>c</link><color red>d</color>e"
                                    "<br left>f"));
    const QTextDocument &document = *edit.document();
    const QColor maroon(128, 0, 0);
    ExpectStyle(*FormatAt(document, 0), Plain().Underline().Color(kRed), 0);
    ExpectStyle(*FormatAt(document, 1), Plain().Underline().Color(QColor(0, 128, 0)), 1);
    ExpectStyle(*FormatAt(document, 3), Plain().Underline().Color(ColorToQColor(clBtnFace)), 3);
    ExpectStyle(*FormatAt(document, 4), Plain().Color(kRed), 4);
    ExpectStyle(*FormatAt(document, 5), Plain().Color(maroon), 5);
    // A plain break gives the control's alignment; the last line keeps it.
    EXPECT_EQ(document.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The <br left> ends the second line, so that block is left-aligned. The last block, ended by
    // no break, takes the control's right alignment.
    EXPECT_EQ(document.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(document.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(LinkEditTest, RunningFormatIsKeptAfterRenderingAndResetForTheNext)
{
    // The trailing "<i" never gets a closing ">", yet its effect still reaches the running format
    // left after rendering.
    edit.SetRichText(QStringLiteral("plain<b><color red>x<i"));
    const QTextCharFormat kept = edit.currentCharFormat();
    EXPECT_GE(kept.fontWeight(), QFont::Bold);
    EXPECT_TRUE(kept.fontItalic()) << "the tag left open at the end is applied too";
    EXPECT_EQ(kept.foreground().color(), kRed);

    // Text inserted afterwards gets that format.
    edit.insertPlainText(QStringLiteral("?"));
    // The cursor is left at the start after rendering, so "?" lands first but carries the bold,
    // italic and red format left open at the end.
    ASSERT_EQ(edit.document()->toPlainText(), QStringLiteral("?plainx"));
    ExpectStyle(*FormatAt(*edit.document(), 0), Plain().Bold().Italic().Color(kRed), 0);

    // A new text does not inherit what the previous one left open.
    edit.SetRichText(QStringLiteral("y"));
    // SetRichText resets the running format first, so "y" is plain although the previous text
    // ended bold, italic and red.
    ExpectStyle(*FormatAt(*edit.document(), 0), Plain(), 0);
}

TEST_F(LinkEditTest, LinkAtFindsTheFirstClosingLinkHoldingThePosition)
{
    // The second closing tag of the same kind extends the link to it.
    edit.SetRichText(QStringLiteral("<url a>x</url>y</url>z<mail m>w</mail>"));
    // Shown text is x = 0, y = 1, z = 2, w = 3. The URL link runs to the second </url>, covering 0
    // and 1. Position 4 is past the end and -1 before the start, and both give None.
    EXPECT_EQ(edit.LinkAt(0).Target, QStringLiteral("a"));
    EXPECT_EQ(edit.LinkAt(1).Target, QStringLiteral("a"));
    EXPECT_EQ(edit.LinkAt(2).Kind, TKind::None);
    EXPECT_EQ(edit.LinkAt(3).Kind, TKind::Mail);
    EXPECT_EQ(edit.LinkAt(4).Kind, TKind::None);
    EXPECT_EQ(edit.LinkAt(-1).Kind, TKind::None);
}

// The middle of the character at document position `position`, in viewport
// coordinates (the character and the next one are on the same line).
QPoint CharacterCentre(const TLinkEdit &edit, int position)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    // The cursor rectangles at the character and at the next one give both left edges. Their
    // midpoint is the character's horizontal centre, and the first rectangle gives its vertical
    // centre.
    const QRect left = edit.cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QRect right = edit.cursorRect(cursor);
    return QPoint((left.left() + right.left()) / 2, left.center().y());
}

class LinkEditMouseTest : public LinkEditTest {
protected:
    void SetUp() override
    {
        LinkEditTest::SetUp();
        // Each handler records its kind and target in one vector, so both the routing and the
        // order of clicks are checked by a single comparison.
        edit.OnUrlClick = [this](const QString &link) { clicks.push_back("url " + link); };
        edit.OnMailClick = [this](const QString &link) { clicks.push_back("mail " + link); };
        edit.OnCustomLinkClick = [this](const QString &link) { clicks.push_back("link " + link); };
        edit.show();
        // Mouse delivery and cursorRect geometry are used only once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }

    void ClickAt(int position, Qt::MouseButton button = Qt::LeftButton)
    {
        // Mouse events go to the viewport, in whose coordinates cursorRect is given.
        QTest::mouseClick(edit.viewport(), button, {}, CharacterCentre(edit, position));
    }

    void MoveTo(int position)
    {
        QTest::mouseMove(edit.viewport(), CharacterCentre(edit, position));
    }

    std::vector<QString> clicks;
};

TEST_F(LinkEditMouseTest, ClickOnACustomLinkOnTheThirdLineReportsItsTarget)
{
    // Positions: "one" and a break 0 to 3, "two" and a break 4 to 7, the link 8 to 21, and the
    // blank before "end" at 22.
    edit.SetRichText(QStringLiteral("one<br>two<br><Link retour> ALT+BackSpace</Link> end"));
    ASSERT_EQ(edit.LinkAt(8).Target, QStringLiteral("retour"));
    // Checks that PositionAt maps a character's centre back to its position before clicks rely on
    // that mapping.
    EXPECT_EQ(edit.PositionAt(CharacterCentre(edit, 12)), 12);

    ClickAt(12);
    ClickAt(21, Qt::RightButton); // last character of the link, any button
    ClickAt(22);                  // the blank after the closing tag
    ClickAt(1);                   // first line
    // 9 - 4 = 5 is the "w" of "two", in the same column as position 9 on the link's line. Of all
    // five clicks, only the first two land on the link.
    ClickAt(9 - 4);               // second line, same column as the link
    EXPECT_EQ(clicks, (std::vector<QString>{"link retour", "link retour"}));
}

TEST_F(LinkEditMouseTest, ClickReachesTheEventOfTheLinkKindWithTheTargetAsWritten)
{
    // Positions: "web" 0 to 2, blank 3, "mail" 4 to 7, blank 8, "none" 9 to 12. Targets are
    // reported with their case as written.
    edit.SetRichText(QStringLiteral("<url HTTP://Ex.org/Path>web</url> <mail Ann@Ex.org>mail</mail> "
                                    "<link>none</link>"));
    ClickAt(1);
    ClickAt(3); // the blank after the URL
    ClickAt(5);
    ClickAt(10); // a link without target is never reported
    EXPECT_EQ(clicks, (std::vector<QString>{"url HTTP://Ex.org/Path", "mail Ann@Ex.org"}));
}

TEST_F(LinkEditMouseTest, HoverAsksForTheHintAndShowsTheHandCursor)
{
    std::vector<QString> asked;
    edit.OnUrlHint = [&](const QString &link, QString &hint) {
        asked.push_back(link);
        hint = QStringLiteral("Open ") + link;
    };
    // Positions: "site" 5 to 8, "mail" 10 to 13, "none" 15 to 18.
    edit.SetRichText(QStringLiteral("text <url Site>site</url> <mail m>mail</mail> <link>none</link>"));
    // Captured before any hover, so "back to default" is measured against the viewport's own
    // starting shape.
    const Qt::CursorShape defaultShape = edit.viewport()->cursor().shape();

    MoveTo(6);
    EXPECT_EQ(asked, std::vector<QString>{"Site"});
    EXPECT_EQ(edit.toolTip(), QStringLiteral("Open Site"));
    EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::PointingHandCursor);

    MoveTo(1);
    EXPECT_EQ(edit.viewport()->cursor().shape(), defaultShape);

    // A mail link without a hint event: the cursor stays as it is.
    MoveTo(11);
    EXPECT_EQ(edit.viewport()->cursor().shape(), defaultShape);
    // The count is still 1, so the mail hover did not call the URL hint handler.
    EXPECT_EQ(asked.size(), 1u);

    // With the internal cursor: the hand over every link with a target, the
    // arrow elsewhere, and still nothing for a link without target.
    edit.SetUseInternalCursor(true);
    MoveTo(1);
    EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::ArrowCursor);
    MoveTo(11);
    EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::PointingHandCursor);
    MoveTo(16);
    EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::ArrowCursor);
    // Even with a custom hint handler set, a link without target neither calls it nor gets the
    // hand.
    edit.OnCustomLinkHint = [&](const QString &link, QString &) { asked.push_back(link); };
    MoveTo(16);
    EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(asked.size(), 1u);
}

} // namespace
} // namespace dd
