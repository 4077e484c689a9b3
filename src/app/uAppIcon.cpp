/*
 * Paints the program's picture with a caller's painter, then renders it into images and an icon.
 * DrawAppPicture maps a fixed 64-unit grid onto the largest centred square of the bounds.
 * AppPicture and AppIcon both go through it, so every size is the same drawing scaled.
 */
#include "uAppIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace dd {

// The drawing is made on a 64 × 64 grid; data/dodidove.svg uses the same
// coordinates.
void DrawAppPicture(QPainter &painter, const QRectF &bounds)
{
    // Non-square bounds use their shorter side. For example, 100 × 60 gives a 60-pixel square
    // shifted 20 pixels to the right.
    const qreal side = std::min(bounds.width(), bounds.height());
    // The save/restore pair keeps the transform, pen and brush changes from leaking into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(bounds.center().x() - side / 2, bounds.center().y() - side / 2);
    painter.scale(side / 64.0, side / 64.0);

    // The film frame.
    QLinearGradient body(0, 4, 0, 60);
    body.setColorAt(0, QColor(0x2b, 0x4c, 0x8c));
    body.setColorAt(1, QColor(0x12, 0x22, 0x4a));
    QPainterPath frame;
    frame.addRoundedRect(QRectF(4, 6, 56, 52), 8, 8);
    painter.setPen(QPen(QColor(0x0b, 0x16, 0x30), 1.5));
    painter.setBrush(body);
    painter.drawPath(frame);

    // Perforations along the top and bottom edges.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf4, 0xf1, 0xe8));
    for (int i = 0; i < 6; ++i) {
        // The six holes are spaced 8.6 units apart. The last one starts at 9 + 5 × 8.6 = 52 and
        // ends at 57, inside the frame's 4–60 span.
        painter.drawRoundedRect(QRectF(9 + i * 8.6, 9, 5, 4), 1, 1);
        painter.drawRoundedRect(QRectF(9 + i * 8.6, 51, 5, 4), 1, 1);
    }

    // The row of tiles: the catalogue.
    const QColor tiles[] = {QColor(0xf0, 0xa8, 0x30), QColor(0x5f, 0xb8, 0x5f), QColor(0xd9, 0x55, 0x4c)};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(tiles[i]);
        painter.drawRoundedRect(QRectF(10 + i * 15.5, 38, 13, 9), 1.5, 1.5);
    }

    // The play mark.
    QPainterPath play;
    play.moveTo(25, 16);
    play.lineTo(43, 25.5);
    play.lineTo(25, 35);
    play.closeSubpath();
    painter.setBrush(QColor(0xff, 0xff, 0xff));
    painter.drawPath(play);
    painter.restore();
}

QImage AppPicture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared to transparent before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawAppPicture(painter, QRectF(0, 0, size, size));
    return image;
}

QIcon AppIcon()
{
    QIcon icon;
    // Each size is drawn on its own, so the icon can hand out a drawn image instead of scaling
    // one.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(AppPicture(size)));
    return icon;
}

} // namespace dd
