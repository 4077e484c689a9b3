/*
 * Renders a small tag mark-up into a read-only text edit and makes the links in it react to the
 * mouse. Render walks the mark-up once through ReadMarkup. That walk builds the shown text, the
 * formatted segments, the per-line alignments and the link ranges, all in shown-text positions.
 * Render then sets the plain text, maps those positions to document positions, and applies the
 * formats and block alignments in one edit block. Mouse moves and releases hit-test the pointer
 * into a document position, look it up in the stored link ranges, and call the hint or click
 * callback for that link kind. ToolTip events are swallowed unless the last mouse move showed a
 * link hint.
 */
#include "uLinkEdit.h"

#include "uMarkupColors.h"
#include "uMarkupReader.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace dd {

namespace {

// Point sizes beyond this make the layout allocate glyphs of absurd size; a
// mistyped "<size 99999>" is clamped rather than allowed to stall the view.
constexpr int kMaxPointSize = 1638;

// Maps the reader's link kinds one to one. None, and any value the switch does not list, give
// None, which Render reads as "not a link tag".
TLinkEdit::TLinkKind LinkKindOf(TMarkupLink link)
{
    switch (link) {
    case TMarkupLink::Url:
        return TLinkEdit::TLinkKind::Url;
    case TMarkupLink::Mail:
        return TLinkEdit::TLinkKind::Mail;
    case TMarkupLink::Custom:
        return TLinkEdit::TLinkKind::Custom;
    case TMarkupLink::None:
        break;
    }
    return TLinkEdit::TLinkKind::None;
}

// The colour and style a link tag puts aside and its closing tag restores.
// The three link kinds share one, so links do not nest.
struct TRememberedStyle {
    QBrush Foreground;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    static TRememberedStyle Of(const QTextCharFormat &format)
    {
        // Bold means a weight of at least QFont::Bold, so a heavier weight is restored as plain
        // Bold.
        return {format.foreground(), format.fontWeight() >= QFont::Bold, format.fontItalic(),
                format.fontUnderline(), format.fontStrikeOut()};
    }
    void RestoreTo(QTextCharFormat &format) const
    {
        format.setForeground(Foreground);
        format.setFontWeight(Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(Italic);
        format.setFontUnderline(Underline);
        format.setFontStrikeOut(StrikeOut);
    }
};

// The result of walking the mark-up once: what the document shows and what
// is to be formatted, in shown-text positions (a break's CR LF counts two).
struct TRendering {
    QString Shown;
    struct TSegment {
        int Start;
        int End;
        QTextCharFormat Format;
    };
    QVector<TSegment> Segments;
    struct TBreakAlignment {
        int LineEnd; // position of the break's carriage return
        Qt::Alignment Alignment;
    };
    QVector<TBreakAlignment> Alignments;
    struct TShownLink {
        int Start;
        int End;
        TLinkEdit::TLinkKind Kind;
        QString Target;
    };
    QVector<TShownLink> Links;
    // The format in force at the current point of the walk; once the walk is over, it holds the
    // format the tags left at the end.
    QTextCharFormat Running;
};

// Document position of every shown-text position: the document takes a
// carriage return followed by a line feed as one paragraph end.
QVector<int> ShownToDocument(const QString &shown)
{
    // Holds one entry per shown position plus one for the end, so a segment's End can be looked
    // up. For example, the shown text "a", CR, LF, "b" maps positions 0 to 4 onto 0, 1, 1, 2, 3.
    QVector<int> map(shown.size() + 1);
    int document = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        map[i] = document;
        // A lone CR or LF counts as one position, like any other character.
        if (shown[i] == QLatin1Char('\r') && i + 1 < shown.size() && shown[i + 1] == QLatin1Char('\n')) {
            map[++i] = document;
        }
        ++document;
    }
    map[shown.size()] = document;
    return map;
}

} // namespace

TLinkEdit::TLinkEdit(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    // Tracking lets moves with no button pressed reach mouseMoveEvent. The viewport cursor at this
    // point is kept to return to when the pointer leaves a link.
    viewport()->setMouseTracking(true);
    m_defaultCursor = viewport()->cursor();
}

TLinkEdit::~TLinkEdit() = default;

void TLinkEdit::SetRichText(const QString &markup)
{
    m_richText = markup;
    Render();
}

QTextCharFormat TLinkEdit::DefaultTextFormat() const
{
    QTextCharFormat format;
    const QFont controlFont = font();
    // Falls back to the single family when families() is empty, so the format always names at
    // least the control's family.
    format.setFontFamilies(controlFont.families().isEmpty() ? QStringList{controlFont.family()}
                                                            : controlFont.families());
    // A font set in pixels has no point size (pointSizeF is -1). The size is then left unset, and
    // /SIZE clears it instead of restoring it.
    if (controlFont.pointSizeF() > 0)
        format.setFontPointSize(controlFont.pointSizeF());
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    format.setForeground(ColorToQColor(m_fontColor));
    return format;
}

bool TLinkEdit::ColorByName(const QString &upperName, QColor &color) const
{
    // Fixed names are tried first, so a fixed colour of the same name would win over the two
    // palette colours.
    if (MarkupFixedColor(upperName, color))
        return true;
    // These two follow the desktop's palette at the time of rendering.
    if (upperName == QLatin1String("BTNFACE")) {
        color = ColorToQColor(clBtnFace);
        return true;
    }
    if (upperName == QLatin1String("APPWORKSPACE")) {
        color = ColorToQColor(clAppWorkSpace);
        return true;
    }
    // An unknown name leaves the COLOR tag without effect, and the current colour stays.
    return false;
}

void TLinkEdit::Render()
{
    // The control's font and font colour at this moment are the base that the closing tags return
    // to.
    const QTextCharFormat initial = DefaultTextFormat();
    TRendering rendering;
    rendering.Running = initial;
    // Starting from the initial style means a closing link tag without an opening one restores the
    // defaults.
    TRememberedStyle remembered = TRememberedStyle::Of(initial);
    // These describe the one open link; a new opening tag overwrites them.
    TLinkKind linkKind = TLinkKind::None;
    int linkStart = 0;
    QString linkTarget;

    // Applies a tag to the running format.  `closed` is false for a tag the
    // text ended inside: it changes the format kept afterwards but shows no
    // line end and ends no paragraph.
    const auto apply = [&](const TMarkupTag &tag, int position, bool closed) {
        QTextCharFormat &running = rendering.Running;
        const QString &name = tag.Name;
        if (tag.IsBreak) {
            // An unclosed break stops here, since no CR LF was appended for it.
            if (!closed)
                return;
            // Default keeps the control's alignment for this line.
            Qt::Alignment alignment = m_alignment;
            switch (tag.BreakAlignment()) {
            case TMarkupBreakAlignment::Left:
                alignment = Qt::AlignLeft;
                break;
            case TMarkupBreakAlignment::Right:
                alignment = Qt::AlignRight;
                break;
            case TMarkupBreakAlignment::Center:
                alignment = Qt::AlignHCenter;
                break;
            case TMarkupBreakAlignment::Default:
                break;
            }
            // The tag callback appended CR LF before calling apply, so position - 2 is the CR. For
            // example, "ab" followed by a break gives position 4 and LineEnd 2, which falls in the
            // paragraph of "ab".
            rendering.Alignments.append({position - 2, alignment});
        } else if (name == QLatin1String("B") || name == QLatin1String("/B")) {
            // The name's length tells the opening tag from its closing form.
            running.setFontWeight(name.size() == 1 ? QFont::Bold : QFont::Normal);
        } else if (name == QLatin1String("I") || name == QLatin1String("/I")) {
            running.setFontItalic(name.size() == 1);
        } else if (name == QLatin1String("U") || name == QLatin1String("/U")) {
            running.setFontUnderline(name.size() == 1);
        } else if (name == QLatin1String("S") || name == QLatin1String("/S")) {
            running.setFontStrikeOut(name.size() == 1);
        } else if (name == QLatin1String("COLOR")) {
            QColor color;
            if (ColorByName(tag.UpperArgument, color))
                running.setForeground(color);
        } else if (name == QLatin1String("/COLOR")) {
            // Closing returns to the initial colour, not to the colour before the opening tag, so
            // nested COLOR tags are not stacked.
            running.setForeground(initial.foreground());
        } else if (name == QLatin1String("SIZE")) {
            // Sizes are clamped to 0 through kMaxPointSize, so -5 becomes 0.
            running.setFontPointSize(std::clamp(tag.PointSize(), 0, kMaxPointSize));
        } else if (name == QLatin1String("/SIZE")) {
            if (initial.hasProperty(QTextFormat::FontPointSize))
                running.setFontPointSize(initial.fontPointSize());
            else
                running.clearProperty(QTextFormat::FontPointSize);
        } else if (name == QLatin1String("FONT")) {
            // The upper-cased argument is used as the family name.
            running.setFontFamilies(QStringList{tag.UpperArgument});
        } else if (name == QLatin1String("/FONT")) {
            running.setFontFamilies(initial.fontFamilies().toStringList());
        } else if (const TLinkKind opened = LinkKindOf(tag.OpensLink()); opened != TLinkKind::None) {
            // The style before the link is saved and then replaced by the link colour and
            // underline, even for an unclosed tag; only a closed tag starts a range.
            remembered = TRememberedStyle::Of(running);
            const TColor color = opened == TLinkKind::Url    ? m_urlColor
                                 : opened == TLinkKind::Mail ? m_mailColor
                                                             : m_linkColor;
            running.setForeground(ColorToQColor(color));
            running.setFontUnderline(true);
            if (closed) {
                linkKind = opened;
                linkStart = position;
                linkTarget = tag.Argument;
            }
        } else if (const TLinkKind closes = LinkKindOf(tag.ClosesLink()); closes != TLinkKind::None) {
            // The style is restored either way. A range is recorded only when a closed tag ends
            // the kind that is open, and it runs from after the opening tag to before the closing
            // one.
            remembered.RestoreTo(running);
            if (closed && closes == linkKind)
                rendering.Links.append({linkStart, position, linkKind, linkTarget});
        }
        // Any other name: the tag vanishes.
    };

    // One walk over the mark-up gives both the shown text and, for every
    // segment between two tags, the format it gets.
    int segmentStart = 0;
    // The tag callback first cuts the text gathered so far into a segment with the format in
    // force, and then applies the tag. Each segment therefore carries the format that the tags
    // before it set.
    ReadMarkup(
        m_richText, [&](QStringView text) { rendering.Shown.append(text); },
        [&](const TMarkupTag &tag, bool closed) {
            // The CR LF goes in before the cut, so it ends the segment before the break and takes
            // that segment's format.
            if (closed && tag.IsBreak)
                rendering.Shown.append(QLatin1String("\r\n"));
            const int position = int(rendering.Shown.size());
            // Adjacent tags would give empty segments; these are skipped.
            if (position > segmentStart)
                rendering.Segments.append({segmentStart, position, rendering.Running});
            segmentStart = position;
            apply(tag, position, closed);
        });
    const int end = int(rendering.Shown.size());
    // The text after the last tag keeps the final running format.
    if (end > segmentStart)
        rendering.Segments.append({segmentStart, end, rendering.Running});

    // Show the text, then format it segment by segment.
    const bool updates = updatesEnabled();
    // Painting is held off so the text never shows without its formats; the earlier update setting
    // comes back at the end instead of being forced on.
    setUpdatesEnabled(false);
    m_shownText = rendering.Shown;
    setPlainText(m_shownText);
    const QVector<int> toDocument = ShownToDocument(m_shownText);

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    QTextBlockFormat paragraph;
    paragraph.setAlignment(m_alignment);
    // Every paragraph first gets the control's alignment; the break alignments below override
    // single lines.
    cursor.mergeBlockFormat(paragraph);
    for (const TRendering::TSegment &segment : std::as_const(rendering.Segments)) {
        // Bounds go through the map because a CR LF is one document position. For example, shown
        // position 4 after "ab", CR, LF becomes document position 3.
        cursor.setPosition(toDocument[segment.Start]);
        cursor.setPosition(toDocument[segment.End], QTextCursor::KeepAnchor);
        cursor.setCharFormat(segment.Format);
    }
    for (const TRendering::TBreakAlignment &line : std::as_const(rendering.Alignments)) {
        // Each break aligns only the paragraph its CR ends, that is, the line before the break. A
        // last line with no break keeps the control's alignment.
        QTextCursor lineCursor(document()->findBlock(toDocument[line.LineEnd]));
        paragraph.setAlignment(line.Alignment);
        lineCursor.mergeBlockFormat(paragraph);
    }
    cursor.endEditBlock();

    // Ranges are stored in document positions so LinkAt can compare them directly with hit-test
    // results.
    m_links.clear();
    for (const TRendering::TShownLink &link : std::as_const(rendering.Links))
        m_links.append({toDocument[link.Start], toDocument[link.End], link.Kind, link.Target});

    moveCursor(QTextCursor::Start);
    // The format the tags left is the one text typed or inserted later gets.
    setCurrentCharFormat(rendering.Running);
    setUpdatesEnabled(updates);
}

TLinkEdit::TLinkHit TLinkEdit::LinkAt(int position) const
{
    // The first range that contains the position wins, and End is exclusive. A miss returns an
    // empty hit, whose empty Target the callers treat as no link.
    for (const TLinkRange &link : m_links) {
        if (position >= link.Start && position < link.End)
            return {link.Kind, link.Target};
    }
    return {};
}

int TLinkEdit::PositionAt(const QPoint &viewportPoint) const
{
    // Adds the scroll offsets to turn viewport coordinates into document coordinates.
    const QPointF documentPoint(viewportPoint.x() + horizontalScrollBar()->value(),
                                viewportPoint.y() + verticalScrollBar()->value());
    // ExactHit gives -1 off the text, and -1 falls in no range.
    return document()->documentLayout()->hitTest(documentPoint, Qt::ExactHit);
}

void TLinkEdit::ShowLinkUnder(const QPoint &viewportPoint, const QPoint &globalPoint)
{
    const TLinkHit hit = LinkAt(PositionAt(viewportPoint));
    // Off a link: restore the cursor, stop hints and hide any shown tool tip.
    if (hit.Target.isEmpty()) {
        // The internal cursor forces the arrow; otherwise the cursor remembered in the constructor
        // comes back.
        viewport()->setCursor(m_useInternalCursor ? QCursor(Qt::ArrowCursor) : m_defaultCursor);
        m_showHint = false;
        QToolTip::hideText();
        return;
    }
    if (m_useInternalCursor)
        viewport()->setCursor(Qt::PointingHandCursor);
    const TLinkHintEvent &hintEvent = hit.Kind == TLinkKind::Url    ? OnUrlHint
                                      : hit.Kind == TLinkKind::Mail ? OnMailHint
                                                                    : OnCustomLinkHint;
    // With no hint handler for this kind, only the internal cursor turns into a hand. With a
    // handler, the hand is set whatever m_useInternalCursor says.
    if (!hintEvent)
        return;
    viewport()->setCursor(Qt::PointingHandCursor);
    QString linkHint;
    // The handler writes the hint into linkHint, which becomes both the tool tip property and the
    // text shown now.
    hintEvent(hit.Target, linkHint);
    setToolTip(linkHint);
    // Lets the ToolTip event that Qt sends later get past SuppressedHint.
    m_showHint = true;
    QToolTip::showText(globalPoint, linkHint, this);
}

void TLinkEdit::mouseMoveEvent(QMouseEvent *event)
{
    // The base handler runs first so that selection by dragging keeps working.
    QTextEdit::mouseMoveEvent(event);
    ShowLinkUnder(event->position().toPoint(), event->globalPosition().toPoint());
}

void TLinkEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    // A release over a link runs the click handler for its kind, also when the release ends a
    // drag.
    const TLinkHit hit = LinkAt(PositionAt(event->position().toPoint()));
    if (hit.Target.isEmpty())
        return;
    const TLinkClickEvent &clickEvent = hit.Kind == TLinkKind::Url    ? OnUrlClick
                                        : hit.Kind == TLinkKind::Mail ? OnMailClick
                                                                      : OnCustomLinkClick;
    if (clickEvent)
        clickEvent(hit.Target);
}

// Both the widget and its viewport get ToolTip events, so both overrides go through this check.
bool TLinkEdit::SuppressedHint(QEvent *event)
{
    // Hints show only over a link whose owner supplied one.
    if (event->type() != QEvent::ToolTip || m_showHint)
        return false;
    QToolTip::hideText();
    // Accepting the event and returning true keep the base classes from showing the tool tip
    // property.
    event->accept();
    return true;
}

bool TLinkEdit::viewportEvent(QEvent *event)
{
    return SuppressedHint(event) || QTextEdit::viewportEvent(event);
}

bool TLinkEdit::event(QEvent *event)
{
    return SuppressedHint(event) || QTextEdit::event(event);
}

} // namespace dd
