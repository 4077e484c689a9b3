#pragma once
// Where the picture goes: the fitting of the picture rectangle, the border
// ring around it, the aspect size a video format asks for, and the place of
// the video manager's message area.  Pure functions; any thread.

#include "uFormatNames.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace dd {

// The picture rectangle inside `area`: the area shrunk by `border` on every
// side, then, when both aspect numbers are positive, the largest rectangle of
// that aspect centred in it (sides truncated toward zero).  The result is
// relative to the area's top-left corner.  A border of half the area or more
// leaves an empty rectangle at the area's centre, never a negative one.
QRect FitRect(int aspectWidth, int aspectHeight, const QRect &area, int border);

// `rect` grown by `border` on every side.
QRect GrowRect(const QRect &rect, int border);

// The picture's aspect from a video format record's aspect code: 4 x 3,
// 16 x 9, the record's own pair (code 3), else the absolute picture size.
QSize AspectSizeOf(const TVideoData &data);

// The video manager's message area and its picture in a control of `size`:
// the area at (8, height - leHeight - 8), width - 16 wide and leHeight high;
// the 192 x 192 picture centred across and halfway between the top and the
// area.
struct TMessageGeometry {
    QRect Message;
    QPoint Image;
};
inline constexpr int kNoVideoImageSize = 192;
TMessageGeometry MessageGeometry(QSize size, int leHeight);

} // namespace dd
