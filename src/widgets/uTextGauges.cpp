/*
 * Draws the gauge into an off-screen picture. Picture clears the images to black, DrawKind paints
 * the chosen kind onto a work image inside R, and DrawText renders the text in white and combines
 * it by exclusive-or so that it inverts whatever lies beneath; paintEvent only copies the result.
 * Setters store the value and call update only when it changed. SetProgress also compares the Look
 * (percent, text, alert) before and after, which skips repaints that would draw the same picture.
 */
#include "uTextGauges.h"

#include "uOneIntegerFormat.h"
#include "uWidgetError.h"

#include <QPainter>
#include <QtMath>

#include <cmath>
#include <limits>

namespace dd {

namespace {

// Nearest integer, ties to even.
int RoundEven(double value)
{
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

// The share of a length L for a percentage p.
int Share(int length, int percent)
{
    // Truncation toward zero: a length of 99 at 50 percent gives 49.
    return int(std::trunc(length * (percent * 0.01)));
}

// A rectangle given by its edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

void FillEdges(QPainter &p, int left, int top, int right, int bottom, const QColor &color)
{
    if (right > left && bottom > top)
        p.fillRect(Edges(left, top, right, bottom), color);
}

// The box of an ellipse given by its edges, as QPainter draws it with a
// one-pixel pen: on the pixels from left to right - 1.
QRect EllipseBox(int left, int top, int right, int bottom)
{
    // Width and height are one less because drawEllipse with a one-pixel pen covers width + 1
    // columns.
    return QRect(left, top, right - left - 1, bottom - top - 1);
}

// The angle (degrees, counter-clockwise from three o'clock) of the radial
// through `point` of an ellipse in `box`, as QPainter reads arc angles.
double ArcAngle(const QRect &box, QPointF point)
{
    const QPointF centre = QRectF(box).center();
    // The 0.5 floor keeps a degenerate box from dividing by zero.
    const double rx = qMax(box.width() / 2.0, 0.5);
    const double ry = qMax(box.height() / 2.0, 0.5);
    // y is negated because screen rows grow downward, while QPainter arc angles turn
    // counter-clockwise.
    return qRadiansToDegrees(std::atan2(-(point.y() - centre.y()) / ry, (point.x() - centre.x()) / rx));
}

// A pie whose arc runs counter-clockwise from the radial through `from` to
// the one through `to`; equal radials give the whole ellipse.
void DrawPie(QPainter &p, const QRect &box, QPointF from, QPointF to)
{
    const double start = ArcAngle(box, from);
    double span = ArcAngle(box, to) - start;
    // Forces the span into (0, 360], so equal radials give a full turn.
    while (span <= 0.0)
        span += 360.0;
    if (span >= 360.0 - 1e-9)
        p.drawEllipse(box);
    else
        p.drawPie(box, RoundEven(start * 16.0), RoundEven(span * 16.0));
}

} // namespace

TTextGauge::TTextGauge(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
}

void TTextGauge::SetCustomText(bool custom)
{
    if (custom == m_customText)
        return;
    m_customText = custom;
    update();
}

void TTextGauge::SetBackColor(TColor color)
{
    if (color == m_backColor)
        return;
    m_backColor = color;
    update();
}

void TTextGauge::SetForeColor(TColor color)
{
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    update();
}

TColor TTextGauge::Color() const
{
    // Without a parent widget, the stored colour is used even while ParentColor is on.
    if (m_parentColor && parentWidget())
        return QColorToColor(parentWidget()->palette().color(QPalette::Window));
    return m_color;
}

void TTextGauge::SetColor(TColor color)
{
    m_parentColor = false;
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TTextGauge::SetParentColor(bool parent)
{
    if (parent == m_parentColor)
        return;
    m_parentColor = parent;
    update();
}

void TTextGauge::SetBorderStyle(TGaugeBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    update();
}

void TTextGauge::SetGaugeKind(TGaugeKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    update();
}

void TTextGauge::SetMinValue(std::int32_t value)
{
    if (value == m_minValue)
        return;
    // The range check runs before anything is stored, so a refused value leaves the gauge
    // unchanged; while loading, the value is taken as it comes.
    if (value > m_maxValue && !m_loading)
        throw EInvalidOperation(QStringLiteral("Value must be between %1 and %2")
                                    .arg(-2147483647)
                                    .arg(std::int64_t(m_maxValue) - 1));
    m_minValue = value;
    // Progress is pulled into the new range so it never lies outside it.
    if (m_progress < m_minValue)
        m_progress = m_minValue;
    update();
}

void TTextGauge::SetMaxValue(std::int32_t value)
{
    if (value == m_maxValue)
        return;
    if (value < m_minValue && !m_loading)
        throw EInvalidOperation(QStringLiteral("Value must be between %1 and %2")
                                    .arg(std::int64_t(m_minValue) + 1)
                                    .arg(2147483647));
    m_maxValue = value;
    if (m_progress > m_maxValue)
        m_progress = m_maxValue;
    update();
}

void TTextGauge::SetAlertValue(std::int32_t value)
{
    if (value == m_alertValue)
        return;
    m_alertValue = value;
    update();
}

void TTextGauge::SetProgress(std::int32_t value)
{
    // While loading the range may be upside down: the maximum wins, as the
    // minimum is applied first.
    value = qMin(qMax(value, m_minValue), m_maxValue);
    if (value == m_progress)
        return;
    // The look before the change is kept so that a step that leaves percent, text and alert alike
    // causes no repaint.
    const TLook before = Look();
    m_progress = value;
    if (Look() != before)
        update();
}

void TTextGauge::SetShowText(bool show)
{
    if (show == m_showText)
        return;
    m_showText = show;
    update();
}

void TTextGauge::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TTextGauge::SetTextKind(TTextKind kind)
{
    if (kind == m_textKind)
        return;
    m_textKind = kind;
    update();
}

int TTextGauge::PercentDone() const
{
    // The range is computed in 64 bits: minimum -2147483648 with maximum 2147483647 gives
    // 4294967295, which does not fit in int.
    const std::int64_t range = std::int64_t(m_maxValue) - m_minValue;
    if (range == 0)
        return 0;
    // Truncated toward zero: progress 2 in the range 0 to 3 gives 66.
    return int(std::trunc(double(std::int64_t(m_progress) - m_minValue) * 100.0 / double(range)));
}

QString TTextGauge::Text() const
{
    // A custom caption is shown as written, without formatting.
    if (m_customText)
        return m_caption;
    const int percent = PercentDone();
    std::int32_t value = m_progress;
    switch (m_textKind) {
    case tkPercentDone:
        return QString::number(percent) + QLatin1Char('%');
    case tkPercentRemaining:
        // The remaining percentage comes from the truncated done percentage: 66 done gives "34%".
        return QString::number(100 - percent) + QLatin1Char('%');
    case tkValueRemaining:
        // Wraps like the 32-bit integer it is.
        value = std::int32_t(std::uint32_t(m_maxValue) - std::uint32_t(m_progress));
        break;
    case tkValueDone:
        break;
    }
    // When the caption does not accept one integer, it is shown as it stands; "%d" with progress
    // 42 gives "42".
    return FormatOneInteger(m_caption, value).value_or(m_caption);
}

QColor TTextGauge::CurrentForeColor() const
{
    return ColorToQColor(Look().alert ? kGaugeAlertColor : m_foreColor);
}

TTextGauge::TLook TTextGauge::Look() const
{
    const bool done = m_textKind == tkPercentDone || m_textKind == tkValueDone;
    // The done kinds alert above AlertValue and the remaining kinds below it; a progress equal to
    // AlertValue is never an alert.
    const bool alert = done ? m_progress > m_alertValue : m_progress < m_alertValue;
    // The text takes part only while it is shown, so a hidden text change does not repaint.
    return TLook{PercentDone(), m_showText ? Text() : QString(), alert};
}

void TTextGauge::DrawKind(QImage &work, const QRect &r) const
{
    // r holds the edges: left(), top() and, as right and bottom, the
    // exclusive edges r.x() + r.width(), r.y() + r.height().
    const int left = r.x();
    const int top = r.y();
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    const int p = PercentDone();
    const QColor back = ColorToQColor(m_backColor);
    const QColor fore = CurrentForeColor();
    const bool single = m_borderStyle == bsSingle;
    QPainter painter(&work);
    painter.setPen(QPen(fore, 1));

    switch (m_kind) {
    case gkText:
        FillEdges(painter, left, top, right, bottom, back);
        break;
    case gkHorizontalBar: {
        FillEdges(painter, left, top, right, bottom, back);
        // wr and hr are one more than R's size. With no border and a 100 x 100 control, wr is 101,
        // and 50 percent gives w = 50, filling columns 0 to 49.
        const int wr = right - left + 1;
        const int hr = bottom - top + 1;
        const int w = qMin(Share(wr, p), wr);
        if (w >= 1)
            FillEdges(painter, left, top, w, hr, fore);
        break;
    }
    case gkVerticalBar: {
        FillEdges(painter, left, top, right, bottom, back);
        const int wr = right - left + 1;
        const int hr = bottom - top + 1;
        int h = Share(hr, p);
        // h is kept below hr so that the top edge hr - h is at least 1; the bar grows upward from
        // row hr.
        if (h >= hr)
            h = hr - 1;
        FillEdges(painter, left, hr - h, wr, hr, fore);
        break;
    }
    case gkPie: {
        // Around the pie, the area takes Color (by default the parent's window colour), not
        // BackColor.
        FillEdges(painter, left, top, right, bottom, ColorToQColor(Color()));
        // With a single border, the extra pixel lets the ellipse reach the frame: left 1 and right
        // 99 give EllipseBox(1, 1, 99, 99), 97 wide, covering columns 1 to 98.
        const int wp = right - left + (single ? 1 : 0);
        const int hp = bottom - top + (single ? 1 : 0);
        const QRect box = EllipseBox(left, top, wp, hp);
        painter.setBrush(back);
        painter.drawEllipse(box);
        if (p > 0) {
            const int mx = wp / 2;
            const int my = hp / 2;
            // The filled sector grows clockwise from twelve o'clock. At 25 percent, a = π puts the
            // start point at (2·mx, my), and the pie from there counter-clockwise to the top
            // covers the upper right quarter; at 100 percent, a is 2.5π, both radials meet, and
            // the whole ellipse is filled.
            const double a = M_PI * (p / 50.0 + 0.5);
            painter.setBrush(fore);
            DrawPie(painter, box, QPointF(RoundEven(mx * (1 - std::cos(a))), RoundEven(my * (1 - std::sin(a)))),
                    QPointF(mx, 0));
        }
        break;
    }
    case gkNeedle: {
        FillEdges(painter, left, top, right, bottom, ColorToQColor(Color()));
        const int wn = right - left + (single ? 1 : 0);
        const int hn = bottom - top + (single ? 1 : 0);
        painter.setBrush(back);
        // The box is twice the height, so the arc from the right end to the left end of the bottom
        // row, counter-clockwise, gives only the upper half disc.
        DrawPie(painter, EllipseBox(left, top, wn, 2 * hn - 1), QPointF(left + wn, bottom - 1),
                QPointF(left, bottom - 1));
        // The pen closes the half disc with a line along the bottom edge.
        painter.drawLine(left, bottom, left + wn, bottom);
        if (p > 0) {
            const int c = width() / 2;
            // The needle pivots at the middle of the control, one row above the bottom; 50 percent
            // gives a = π/2 and points straight up, and 100 percent lies flat to the right.
            const double a = M_PI * p / 100.0;
            painter.drawLine(c, bottom - 1, RoundEven(c * (1 - std::cos(a))),
                             RoundEven((bottom - 1) * (1 - std::sin(a))));
        }
        break;
    }
    }
}

void TTextGauge::DrawText(QImage &picture, const QRect &r) const
{
    const QString text = Text();
    QImage textImage(picture.size(), QImage::Format_RGB32);
    textImage.fill(Qt::black);
    {
        QFont textFont = font();
        // Whole pixels only, so that the exclusive-or gives the exact
        // inverse of the colours beneath.
        textFont.setStyleStrategy(QFont::NoAntialias);
        QPainter painter(&textImage);
        painter.setFont(textFont);
        painter.setPen(Qt::white);
        painter.setClipRect(r);
        const QFontMetrics metrics(textFont);
        // x and y centre the text's advance and line height within R's size.
        const int x = (r.width() + 1 - metrics.horizontalAdvance(text)) / 2;
        const int y = (r.height() + 1 - metrics.height()) / 2;
        // drawText takes the baseline, so the ascent is added to the top of the line.
        painter.drawText(x, y + metrics.ascent(), text);
    }
    QPainter painter(&picture);
    // White source pixels invert what lies beneath them; black ones leave it unchanged.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(0, 0, textImage);
}

QImage TTextGauge::Picture() const
{
    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    // A control of zero size gives a null image, which is returned without drawing.
    if (picture.isNull())
        return picture;
    // With a single border, R is inset by one, and the untouched black outer ring forms the frame.
    const QRect r = m_borderStyle == bsSingle ? rect().adjusted(1, 1, -1, -1) : rect();
    QImage work(picture.size(), QImage::Format_RGB32);
    work.fill(Qt::black);
    DrawKind(work, r);
    {
        // On black, the exclusive-or copies the work image.
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.drawImage(0, 0, work);
    }
    // The text is drawn only while ShowText is on.
    if (m_showText)
        DrawText(picture, r);
    return picture;
}

void TTextGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

} // namespace dd
