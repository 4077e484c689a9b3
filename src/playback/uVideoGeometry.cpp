/*
 * Works out where the picture, its border ring and the message area go. The fitting uses 64-bit
 * intermediates, so products of area sides and aspect numbers cannot overflow int.
 */
#include "uVideoGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace dd {

QRect FitRect(int aspectWidth, int aspectHeight, const QRect &area, int border)
{
    // Edges as the picture rectangle keeps them (right and bottom exclusive),
    // relative to the area's corner.
    std::int64_t left = border;
    std::int64_t top = border;
    std::int64_t width = std::max<std::int64_t>(0, std::int64_t(area.width()) - 2 * std::int64_t(border));
    std::int64_t height = std::max<std::int64_t>(0, std::int64_t(area.height()) - 2 * std::int64_t(border));
    // An area 10 wide with a border of 5 leaves width 0, so the result is an empty rectangle at
    // (5, y).
    if (width == 0 || height == 0) {
        // Nothing left inside the border: an empty picture at the centre.
        left = area.width() / 2;
        top = area.height() / 2;
        width = 0;
        height = 0;
    } else if (aspectWidth > 0 && aspectHeight > 0) {
        // This compares the area's and the aspect's ratios without dividing. Example: an area of
        // 1000 x 500, border 0, aspect 16 x 9: 9000 < 8000 fails, so the else branch gives width
        // 500 * 16 / 9 = 888 (truncated) and left (1000 - 888) / 2 = 56, which is (56, 0, 888,
        // 500).
        if (width * aspectHeight < height * aspectWidth) {
            const std::int64_t fitted = width * aspectHeight / aspectWidth;
            top += (height - fitted) / 2;
            height = fitted;
        } else {
            const std::int64_t fitted = height * aspectWidth / aspectHeight;
            left += (width - fitted) / 2;
            width = fitted;
        }
    }
    return QRect(int(left), int(top), int(width), int(height));
}

QRect GrowRect(const QRect &rect, int border)
{
    return rect.adjusted(-border, -border, border, border);
}

QSize AspectSizeOf(const TVideoData &data)
{
    switch (data.AspectKind) {
    case TAspectKind::Ratio4x3:
        return {4, 3};
    case TAspectKind::Ratio16x9:
        return {16, 9};
    case TAspectKind::Other:
        return {data.AspectX, data.AspectY};
    default:
        // Absolute values keep the aspect positive when the record stores a negative size.
        return {std::abs(data.Width), std::abs(data.Height)};
    }
}

TMessageGeometry MessageGeometry(QSize size, int leHeight)
{
    TMessageGeometry g;
    // Example: size 640 x 480 and leHeight 40 give top 432 and message (8, 432, 624, 40). The
    // image lands at ((640 - 192) / 2, (432 - 192) / 2) = (224, 120).
    const int top = size.height() - leHeight - 8;
    g.Message = QRect(8, top, size.width() - 16, leHeight);
    g.Image = QPoint((size.width() - kNoVideoImageSize) / 2, (top - kNoVideoImageSize) / 2);
    return g;
}

} // namespace dd
