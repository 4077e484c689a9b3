/*
 * Paints a reel whose six holes flip between two angles on each timer tick while the widget is
 * visible. The show and hide events start and stop the timer, so a hidden sign costs no repaints.
 * Each tick toggles m_glyph between 0 and 1 and asks for a repaint, which draws the glyph it
 * selects.
 */
#include "uAnimatedImage.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace dd {

TAnimatedImage::TAnimatedImage(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 1 − m_glyph toggles between 0 and 1.
        m_glyph = 1 - m_glyph;
        update();
    });
}

void TAnimatedImage::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void TAnimatedImage::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void TAnimatedImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle is 4 pixels smaller than the widget's short side, leaving room for its 2-pixel
    // outline.
    const qreal side = std::min(width(), height()) - 4;
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = side / 2;

    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    painter.setBrush(QColor(0x90, 0x90, 0x98));
    painter.drawEllipse(centre, radius, radius);

    // Six holes; the second glyph turns them by half a spoke.
    painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
    // π/6 is half the π/3 spacing of six holes, so the second glyph's holes fall midway between
    // the first's.
    const qreal turn = m_glyph ? M_PI / 6 : 0;
    for (int i = 0; i < 6; ++i) {
        const qreal a = turn + i * M_PI / 3;
        const QPointF hole(centre.x() + std::cos(a) * radius * 0.55, centre.y() + std::sin(a) * radius * 0.55);
        painter.drawEllipse(hole, radius * 0.2, radius * 0.2);
    }
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    painter.drawEllipse(centre, radius * 0.12, radius * 0.12);
}

} // namespace dd
