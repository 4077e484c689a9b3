/*
 * Draws a row of panels laid out left to right, each Width pixels wide plus a 2-pixel gap, with
 * the last panel stretched to the bar's right edge. The setters change m_panels and ask for a
 * repaint. PanelRect works out a panel's rectangle on demand from the widths before it, and
 * paintEvent uses that rectangle for the border and as the clip for OnDrawPanel or the default
 * text.
 */
#include "uStatusBar.h"

#include <QPainter>

namespace dd {

namespace {
constexpr int kGap = 2; // between panels, as the toolkit's bars leave
}

// paintEvent fills the whole bar with m_color, so background autofill is not needed.
TStatusBar::TStatusBar(QWidget *parent) : QWidget(parent), m_color(palette().color(QPalette::Window))
{
    setAutoFillBackground(false);
}

void TStatusBar::SetPanelCount(int count)
{
    // A negative count gives no panels; added panels take TPanel's defaults.
    m_panels.resize(std::max(count, 0));
    update();
}

QString TStatusBar::PanelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index].Text : QString();
}

void TStatusBar::SetPanelText(int index, const QString &text)
{
    // Unchanged text repaints nothing; changed text repaints only that panel's rectangle.
    if (index < 0 || index >= m_panels.size() || m_panels[index].Text == text)
        return;
    m_panels[index].Text = text;
    update(PanelRect(index));
}

int TStatusBar::PanelWidth(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index].Width : 0;
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    if (index < 0 || index >= m_panels.size())
        return;
    m_panels[index].Width = std::max(width, 0);
    // The whole bar is repainted because a width change moves every later panel.
    update();
}

void TStatusBar::SetPanelAlignment(int index, Qt::Alignment alignment)
{
    if (index < 0 || index >= m_panels.size())
        return;
    m_panels[index].Alignment = alignment;
    update();
}

QRect TStatusBar::PanelRect(int index) const
{
    if (index < 0 || index >= m_panels.size())
        return {};
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += m_panels[i].Width + kGap;
    // Example: widths 100 and 100, bar 350 wide: panel 1 starts at 102 and ends at min(202, 350) =
    // 202, so it spans x 103 to 200; the last panel starts at 204 and spans x 205 to 348.
    const int right = index == m_panels.size() - 1 ? width() : std::min(left + m_panels[index].Width, width());
    // One pixel of border all round.
    return QRect(QPoint(left + 1, 1), QPoint(right - 2, height() - 2));
}

void TStatusBar::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    for (int i = 0; i < m_panels.size(); ++i) {
        const QRect r = PanelRect(i);
        // A panel pushed past the bar's right edge comes out empty or negative and is skipped.
        if (r.width() <= 0)
            continue;
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(Qt::NoBrush);
        // Growing the rectangle one pixel up and left puts the outline round the panel's area
        // instead of inside it.
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
        // Saving and restoring keeps a handler's pen, brush or clip from reaching the next panel.
        painter.save();
        painter.setFont(font());
        painter.setClipRect(r);
        if (OnDrawPanel) {
            OnDrawPanel(painter, i, r);
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            // Two pixels of padding on each side; vertical centring is always added to the panel's
            // alignment.
            painter.drawText(r.adjusted(2, 0, -2, 0), int(m_panels[i].Alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                             m_panels[i].Text);
        }
        painter.restore();
    }
}

} // namespace dd
