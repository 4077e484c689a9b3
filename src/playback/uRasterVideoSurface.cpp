/*
 * Paints the video scene with QPainter: the surrounding control colour, the border, the picture
 * and the inlay, each filling its own region. The converted frame and the scaled inlay are cached
 * and rebuilt only when their source, target size or mirroring changes, so a repaint with nothing
 * new reuses them. Changed only schedules a repaint; the scene, frame and rectangles are read
 * through Scene, Frame and ImageRect.
 */
#include "uRasterVideoSurface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace dd {

TRasterVideoSurface::TRasterVideoSurface(QWidget *parent) : QWidget(parent)
{
    // Every pixel is painted each time: nothing to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TRasterVideoSurface::Changed(bool)
{
    update();
}

const QImage &TRasterVideoSurface::Picture(QSize deviceSize)
{
    const TVideoScene &scene = Scene();
    GstSample *shown = Frame().Shown.Get();
    // The cache is reused only for the same shown sample, the same device size and the same flips.
    if (shown == m_pictureSource.Get() && m_picture.size() == deviceSize && m_pictureFlipH == scene.FlipHorizontal &&
        m_pictureFlipV == scene.FlipVertical)
        return m_picture;
    // The shown sample is wrapped as it is and used directly when it already has the device size.
    QImage picture = WrapBGRxSample(shown);
    if (picture.size() != deviceSize) {
        // A frame of another size: the decoded picture scaled in one pass.
        GstSample *decoded = Frame().Decoded ? Frame().Decoded.Get() : shown;
        picture = FrameToImage(decoded, deviceSize);
    }
    if (scene.FlipHorizontal || scene.FlipVertical)
        picture = picture.mirrored(scene.FlipHorizontal, scene.FlipVertical);
    // This makes the painter draw the image at its logical size on high-density screens.
    picture.setDevicePixelRatio(devicePixelRatioF());
    m_picture = picture;
    m_pictureSource = Frame().Shown;
    m_pictureFlipH = scene.FlipHorizontal;
    m_pictureFlipV = scene.FlipVertical;
    return m_picture;
}

const QImage &TRasterVideoSurface::ScaledInlay(const QRect &target)
{
    const QImage &inlay = Scene().Inlay;
    // cacheKey changes whenever the scene's inlay is replaced or modified.
    if (inlay.cacheKey() == m_inlaySource.cacheKey() && target == m_inlayRect)
        return m_inlay;
    m_inlaySource = inlay;
    m_inlayRect = target;
    const QRect bounds = Scene().InlayBounds;
    const qreal ratio = devicePixelRatioF();
    // Logical target size turned into device pixels: 100 x 40 at ratio 1.5 gives 150 x 60.
    const QSize deviceSize(int(std::lround(target.width() * ratio)), int(std::lround(target.height() * ratio)));
    // Only the InlayBounds part of the inlay is scaled, stretched to fill the target without
    // keeping its aspect.
    m_inlay = deviceSize.isEmpty() ? QImage()
                                   : inlay.copy(bounds).scaled(deviceSize, Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation);
    m_inlay.setDevicePixelRatio(ratio);
    return m_inlay;
}

void TRasterVideoSurface::paintEvent(QPaintEvent *)
{
    CountPaint();
    const TVideoScene &scene = Scene();
    QPainter painter(this);
    // When the picture is hidden this region is empty, so the control colour also fills the
    // picture rectangle.
    const QRegion picture = scene.ShowPicture ? QRegion(scene.PictureRect) : QRegion();
    // The border is a frame: the border rectangle minus the picture rectangle.
    const QRegion border = QRegion(scene.BorderRect) - QRegion(scene.PictureRect);
    const auto fill = [&](const QRegion &region, const QColor &colour) {
        for (const QRect &r : region)
            painter.fillRect(r, colour);
    };
    // The three fills together cover the whole widget without overlapping, which the opaque-paint
    // setting relies on.
    fill(QRegion(rect()) - border - picture, scene.ControlColor);
    fill(border, scene.BorderColor);
    if (!scene.ShowPicture)
        return;
    const QRect image = ImageRect();
    if (!HasFrame() || image.isEmpty()) {
        fill(picture, Qt::black);
        return;
    }
    // Black bars fill the picture rectangle around the image.
    fill(picture - QRegion(image), Qt::black);
    painter.drawImage(image.topLeft(), Picture(ImageDeviceSize()));

    const QImage &inlay = scene.Inlay;
    if (inlay.isNull() || scene.InlayBounds.isEmpty())
        return;
    // The inlay covers the picture: its visible part goes to the same place
    // of the image rectangle, never mirrored.
    const QRect target = InlayTargetRect(scene, image);
    painter.drawImage(target.topLeft(), ScaledInlay(target));
}

QImage TRasterVideoSurface::Grab()
{
    // Renders the widget through paintEvent and returns the result as 32-bit RGB.
    return grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace dd
