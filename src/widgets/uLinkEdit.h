#pragma once
// TLinkEdit: a read-only rich-text control whose content is one string of a
// small mark-up language.  Every formatted message of the program goes
// through it.
//
// The mark-up: "<" tag text ">" changes the running character format from
// that point on (tags are case-insensitive and do not nest):
//   <B> </B> <I> </I> <U> </U> <S> </S>   bold, italic, underline, strike
//   <COLOR name> </COLOR>                 text colour (see ColorByName)
//   <SIZE n> </SIZE>                      point size (not a number: 0)
//   <FONT name> </FONT>                   font family
//   <BR [LEFT|RIGHT|CENTER]>              line break; aligns the line it ends
//   <URL t> </URL>, <MAIL t> </MAIL>, <LINK t> </LINK>
//                                         a clickable link to target t
// A tag with another name vanishes; a "<" inside a tag is shown as "<"; a
// NUL character ends the mark-up; an unclosed "<" swallows the rest.
//
// Closing tags return to the control's font (QWidget::font()), FontColor and
// Alignment.  Each rendering starts from that format; the format the last
// tag left is kept afterwards as the control's current character format.
//
// Positions (Links, LinkAt, PositionAt) count characters of the shown text
// with each line break as one position: the positions of the document.
//
// User-interface thread only.

#include "uColor.h"

#include <QCursor>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QVector>
#include <functional>

namespace dd {

// Asked for the hint of the link under the mouse; `linkHint` is shown.
using TLinkHintEvent = std::function<void(const QString &link, QString &linkHint)>;
// A link was clicked; `link` is its target as written.
using TLinkClickEvent = std::function<void(const QString &link)>;

class TLinkEdit : public QTextEdit {
    Q_OBJECT
public:
    enum class TLinkKind { None, Url, Mail, Custom };

    // One link of the rendered text: [Start, End) in document positions.
    struct TLinkRange {
        int Start = 0;
        int End = 0;
        TLinkKind Kind = TLinkKind::None;
        QString Target;
        bool operator==(const TLinkRange &) const = default;
    };

    // The link found at a position; Kind None and an empty Target when none.
    struct TLinkHit {
        TLinkKind Kind = TLinkKind::None;
        QString Target;
    };

    explicit TLinkEdit(QWidget *parent = nullptr);
    ~TLinkEdit() override;

    // The mark-up as set; setting it renders it.
    QString RichText() const { return m_richText; }
    void SetRichText(const QString &markup);

    // Text colours of the three link kinds (navy by default).  A change
    // takes effect at the next rendering.
    TColor UrlColor() const { return m_urlColor; }
    void SetUrlColor(TColor color) { m_urlColor = color; }
    TColor MailColor() const { return m_mailColor; }
    void SetMailColor(TColor color) { m_mailColor = color; }
    TColor LinkColor() const { return m_linkColor; }
    void SetLinkColor(TColor color) { m_linkColor = color; }

    // The colour of the control's font, which "</COLOR>" returns to
    // (clWindowText by default).
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color) { m_fontColor = color; }
    // The alignment a break without argument gives its line, and the one
    // every line has before the breaks align theirs (left by default).
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    // Show the hand cursor over every link and the arrow elsewhere.
    bool UseInternalCursor() const { return m_useInternalCursor; }
    void SetUseInternalCursor(bool use) { m_useInternalCursor = use; }

    // Called for the link of the matching kind under the mouse (hints) or
    // released on (clicks).  Never called for a link without target.
    TLinkHintEvent OnUrlHint;
    TLinkHintEvent OnMailHint;
    TLinkHintEvent OnCustomLinkHint;
    TLinkClickEvent OnUrlClick;
    TLinkClickEvent OnMailClick;
    TLinkClickEvent OnCustomLinkClick;

    // The shown text of the last rendering, breaks as carriage return and
    // line feed.
    QString ShownText() const { return m_shownText; }
    // Every link of the last rendering, in the order their closing tags come.
    const QVector<TLinkRange> &Links() const { return m_links; }
    // The link at document position `position`: the first link (in closing
    // order) whose range holds it.
    TLinkHit LinkAt(int position) const;
    // The document position of the character under `viewportPoint`, -1 when
    // the point is not over a character.
    int PositionAt(const QPoint &viewportPoint) const;

    // The format a rendering starts from: the control's font, FontColor, no
    // style.
    QTextCharFormat DefaultTextFormat() const;
    // The colour of a COLOR tag's argument (upper case); false when the name
    // is not one of the table.
    bool ColorByName(const QString &upperName, QColor &color) const;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void Render();
    void ShowLinkUnder(const QPoint &viewportPoint, const QPoint &globalPoint);
    bool SuppressedHint(QEvent *event);

    QString m_richText;
    QString m_shownText;
    QVector<TLinkRange> m_links;
    TColor m_urlColor = clNavy;
    TColor m_mailColor = clNavy;
    TColor m_linkColor = clNavy;
    TColor m_fontColor = clWindowText;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_useInternalCursor = false;
    bool m_showHint = false;
    QCursor m_defaultCursor;
};

} // namespace dd
