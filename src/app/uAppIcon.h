#pragma once
// The program's own picture: a film frame with a play mark over a row of
// tiles, drawn in code so that no artwork is copied into the tree.  The
// installed icon (data/dodidove.svg) is the same drawing.

#include <QIcon>
#include <QImage>
#include <QRectF>

class QPainter;

namespace dd {

// Draws the picture into `bounds` (kept square, centred).
void DrawAppPicture(QPainter &painter, const QRectF &bounds);
// The picture at `size` × `size` pixels on a transparent background.
QImage AppPicture(int size);
// The window icon, at the sizes desktops ask for.
QIcon AppIcon();

} // namespace dd
