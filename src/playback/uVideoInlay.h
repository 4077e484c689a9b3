#pragma once
// The inlay: up to eight lines of text drawn over the picture.  The lines are
// drawn into a bitmap of the video's native size, each with an outline in a
// border colour, on a background of one "transparent" key colour; the
// bitmap becomes an overlay where the key colour is fully transparent and
// everything else has the global transparency, stretched over the picture by
// the video surface.
//
// Pure functions over values; any thread (QImage and QPainter on images).

#include "uActionValues.h"
#include "uColor.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QFont;

namespace dd {

// Alignment of a line: the text starts at, ends at, or is centred on its
// anchor.
enum TInlayAlignment : int { iaLeft = 0, iaRight = 1, iaCenter = 2 };

struct TInlayLine {
    QString Text;
    float X = 0; // fraction of the video width: the anchor
    float Y = 0; // fraction of the video height
    bool Visible = false;
    // Y is added to the running line position instead of replacing it.
    bool Relative = true;
    int Alignment = iaLeft;
    bool operator==(const TInlayLine &) const = default;
};

inline constexpr int kInlayLineCount = 8;
using TInlayLines = std::array<TInlayLine, kInlayLineCount>;

// Line 0 "Write an inlay", visible and absolute; lines 1-7 empty, hidden
// and relative; all at (0, 0).
TInlayLines DefaultInlayLines();

struct TInlaySettings {
    TFont Font;
    // Outline width in pixels; also the offset of the text from its anchor.
    int BorderWidth = 2;
    TColor BorderColor = clBlack;
    // Global opacity, 0.0 (invisible) to 1.0 (opaque).
    double Transparency = 1.0;
    // The bitmap's background, keyed out.
    TColor TransparentColor = clFuchsia;
    bool AntiAliasing = true;
    // Offset of all lines in 1/10,000 of the video width and height.
    TPoint Position;
    bool operator==(const TInlaySettings &) const = default;
};

// The widest outline drawn: (2b + 1)^2 copies of every line are drawn, so a
// huge width would freeze the window.
inline constexpr int kMaxDrawnBorderWidth = 12;

// The offsets of the outline copies of width `b` (capped as above): the
// corners of the square -b..b outside the diamond, |dx| + |dy| > b.  None
// for b <= 0.
std::vector<QPoint> OutlineOffsets(int b);

// The font of the inlay at its size in pixels of the video picture.
QFont InlayFont(const TFont &font);

// Where each visible line's text goes (its top-left corner in the bitmap):
// the running position and the anchor rules, with halves rounded to even.
// `measure` gives a text's width and height.
struct TPlacedLine {
    int Line = 0;
    QPoint At;
};
std::vector<TPlacedLine> PlaceInlayLines(const TInlayLines &lines, QSize videoSize, const TPoint &position,
                                         int borderWidth, const std::function<QSize(const QString &)> &measure);

// The inlay bitmap of `videoSize`: the key colour everywhere, each visible
// line drawn with its outline.  The outline is never smoothed; the text is
// smoothed only with anti-aliasing on and an outline.
QImage DrawInlayBitmap(const TInlayLines &lines, const TInlaySettings &settings, QSize videoSize);

// The overlay the surfaces blend (premultiplied ARGB): key-colour pixels
// fully transparent, the others at the transparency clamped to 0..1.
// `bounds` receives the part that is not fully transparent.
QImage InlayOverlay(const QImage &bitmap, TColor keyColor, double transparency, QRect &bounds);

} // namespace dd
