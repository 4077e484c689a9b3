#pragma once
// Icons that take the desktop's icon theme where it has a picture and a
// picture the program draws itself otherwise, so that an icon is never null:
// not offscreen, not without any theme.

#include <QIcon>
#include <QString>

class QPainter;

namespace dd {

// Draws one picture on a 24 x 24 canvas (the painter is already scaled to
// the icon's size).
using TPictureDrawer = void (*)(QPainter &painter);

// The theme's `themeName` when the current theme has it (an empty name never
// does), else `drawer`'s picture.  `active` lays a highlight under the
// picture: the look of a setting that is switched on.  Disabled icons are
// drawn faded.  The theme is looked up at every paint, so a theme change
// shows at the next repaint.
QIcon DrawnIcon(const QString &themeName, TPictureDrawer drawer, bool active = false);

} // namespace dd
