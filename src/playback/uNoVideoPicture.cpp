/*
 * Paints the no-video picture into a transparent square pixmap. A dark film strip with sprocket
 * holes and two pale frames is drawn turned about the centre, then a red cross is drawn over it in
 * plain pixel coordinates.
 */
#include "uNoVideoPicture.h"

#include "uVideoGeometry.h"

#include <QPainter>
#include <QPainterPath>

namespace dd {

QPixmap NoVideoPicture()
{
    const int size = kNoVideoImageSize;
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The strip, slightly turned.
    p.translate(size / 2.0, size / 2.0);
    p.rotate(-12);
    const QRectF strip(-70, -52, 140, 104);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 70));
    p.drawRoundedRect(strip, 8, 8);
    // Sprocket holes along both edges.
    p.setBrush(QColor(235, 235, 240));
    for (int i = 0; i < 7; ++i) {
        // Seven holes, 19.5 apart and starting 8 inside the left edge: the last starts at 125 and
        // ends at 135, 5 short of the strip's 140 width.
        const qreal x = strip.left() + 8 + i * 19.5;
        p.drawRoundedRect(QRectF(x, strip.top() + 6, 10, 8), 2, 2);
        p.drawRoundedRect(QRectF(x, strip.bottom() - 14, 10, 8), 2, 2);
    }
    // Two empty frames.
    p.setBrush(QColor(170, 190, 215));
    p.drawRect(QRectF(strip.left() + 10, strip.top() + 22, 56, 60));
    p.drawRect(QRectF(strip.left() + 74, strip.top() + 22, 56, 60));
    // Back to pixel coordinates, so the cross is not turned with the strip.
    p.resetTransform();
    // Crossed out.
    QPen cross(QColor(200, 30, 30), 12, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    // Each end of the cross stays 36 pixels in from its corner.
    p.drawLine(QPointF(36, 36), QPointF(size - 36, size - 36));
    p.drawLine(QPointF(size - 36, 36), QPointF(36, size - 36));
    return picture;
}

} // namespace dd
