/*
 * Builds the inlay picture in three steps. PlaceInlayLines turns line fractions and the global
 * position into top-left corners, using a caller-given measure. DrawInlayBitmap uses that measure,
 * via the pixel-sized font from InlayFont, to paint each line's outline copies (from
 * OutlineOffsets) and then the text onto a key-coloured bitmap. InlayOverlay then converts that
 * bitmap into premultiplied ARGB and reports the bounds of the pixels that are not fully
 * transparent.
 */
#include "uVideoInlay.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace dd {

TInlayLines DefaultInlayLines()
{
    TInlayLines lines;
    lines[0].Text = QStringLiteral("Write an inlay");
    lines[0].Visible = true;
    lines[0].Relative = false;
    return lines;
}

std::vector<QPoint> OutlineOffsets(int b)
{
    // The cap bounds the work: at 12 the square holds 625 offsets, minus the diamond.
    b = std::min(b, kMaxDrawnBorderWidth);
    std::vector<QPoint> offsets;
    for (int dy = -b; dy <= b; ++dy)
        for (int dx = -b; dx <= b; ++dx)
            if (std::abs(dx) + std::abs(dy) > b)
                offsets.emplace_back(dx, dy);
    return offsets;
}

QFont InlayFont(const TFont &font)
{
    QFont q = font.ToQFont();
    // The bitmap is in the video's pixels: the size is a pixel height (a
    // negative size already is one), never a screen's point size.
    const int ppi = font.PixelsPerInch > 0 ? font.PixelsPerInch : DEFAULT_FONT_PIXELS_PER_INCH;
    // Example: size 20 at 96 pixels per inch gives 20 * 96 / 72 = 26.67, rounded to 27 pixels.
    const int pixels = font.Size < 0 ? -font.Size : int(std::lround(double(font.Size) * ppi / 72.0));
    // At least one pixel, so a size of 0 or a rounding down to 0 still yields a valid font.
    q.setPixelSize(std::max(1, pixels));
    return q;
}

std::vector<TPlacedLine> PlaceInlayLines(const TInlayLines &lines, QSize videoSize, const TPoint &position,
                                         int borderWidth, const std::function<QSize(const QString &)> &measure)
{
    const int w = videoSize.width();
    const int h = videoSize.height();
    // Integer arithmetic, truncated toward zero.
    const int px = int(std::int64_t(position.X) * w / 10000);
    const int py = int(std::int64_t(position.Y) * h / 10000);
    std::vector<TPlacedLine> placed;
    int ypos = 0;
    for (int i = 0; i < kInlayLineCount; ++i) {
        const TInlayLine &line = lines[std::size_t(i)];
        if (!line.Visible)
            continue;
        // std::lrint rounds halves to the even neighbour.
        const int y = int(std::lrint(double(h) * double(line.Y)));
        // A relative line adds its offset to ypos, which already includes the previous visible
        // line's height (added at the loop's end). A relative line with Y 0 therefore sits
        // directly below the line before it.
        ypos = line.Relative ? ypos + y : y;
        const int anchor = int(std::lrint(double(w) * double(line.X)));
        const QSize size = measure(line.Text);
        int tx = anchor;
        if (line.Alignment == iaRight)
            tx = anchor - size.width();
        else if (line.Alignment == iaCenter)
            tx = anchor - size.width() / 2;
        // Adding borderWidth keeps the outline copies drawn up to b pixels left of and above the
        // text inside the bitmap.
        placed.push_back({i, QPoint(px + tx + borderWidth, py + ypos + borderWidth)});
        ypos += size.height();
    }
    return placed;
}

QImage DrawInlayBitmap(const TInlayLines &lines, const TInlaySettings &settings, QSize videoSize)
{
    if (videoSize.isEmpty())
        return {};
    QImage bitmap(videoSize, QImage::Format_RGB32);
    // Allocation can fail for a huge size, leaving a null image.
    if (bitmap.isNull())
        return {};
    bitmap.fill(ColorToQColor(settings.TransparentColor));
    const QFont base = InlayFont(settings.Font);
    const QFontMetrics metrics(base);
    const auto measure = [&](const QString &text) {
        return QSize(metrics.horizontalAdvance(text), metrics.height());
    };
    const int b = settings.BorderWidth;
    QFont sharp = base;
    sharp.setStyleStrategy(QFont::NoAntialias);
    QFont smooth = base;
    smooth.setStyleStrategy(QFont::PreferAntialias);
    const std::vector<QPoint> outline = OutlineOffsets(b);

    QPainter painter(&bitmap);
    // For each line, the outline copies are drawn first and the text last, so the text covers the
    // outline's middle.
    for (const TPlacedLine &placed : PlaceInlayLines(lines, videoSize, settings.Position, b, measure)) {
        const QString &text = lines[std::size_t(placed.Line)].Text;
        // Drawn from the top of the text cell, as the line height counts.
        const QPoint baseline = placed.At + QPoint(0, metrics.ascent());
        painter.setFont(sharp);
        painter.setPen(ColorToQColor(settings.BorderColor));
        for (const QPoint &offset : outline)
            painter.drawText(baseline + offset, text);
        // Smoothing only applies with an outline, so smoothed edges never blend straight into the
        // key colour.
        painter.setFont(settings.AntiAliasing && b > 0 ? smooth : sharp);
        painter.setPen(ColorToQColor(settings.Font.Color));
        painter.drawText(baseline, text);
    }
    return bitmap;
}

QImage InlayOverlay(const QImage &bitmap, TColor keyColor, double transparency, QRect &bounds)
{
    bounds = QRect();
    if (bitmap.isNull())
        return {};
    // Converting to RGB32 guarantees 32-bit scanlines, which the QRgb casts below rely on.
    const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
    QImage overlay(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (overlay.isNull())
        return {};
    // Masking with RGB_MASK drops the alpha byte, so only the colour channels are compared with
    // the key.
    const QRgb key = ColorToQColor(keyColor).rgb() & RGB_MASK;
    // Example: a transparency of 0.5 gives 127.5, which rounds to 128.
    const int alpha = int(std::lround(255.0 * std::clamp(transparency, 0.0, 1.0)));
    int left = source.width(), top = source.height(), right = -1, bottom = -1;
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(overlay.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // A zero alpha clears every pixel, leaving right at -1 and the bounds empty.
            if ((in[x] & RGB_MASK) == key || alpha == 0) {
                out[x] = 0;
                continue;
            }
            out[x] = qPremultiply(qRgba(qRed(in[x]), qGreen(in[x]), qBlue(in[x]), alpha));
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right stays -1 only when no pixel was kept. The two-point QRect constructor takes inclusive
    // corners.
    if (right >= 0)
        bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    return overlay;
}

} // namespace dd
