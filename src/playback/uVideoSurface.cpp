/*
 * Holds what both surface kinds share. SetScene and SetFrame store the new state, recompute the
 * device size the picture will be painted at (reporting changes through OnImageSizeChanged), then
 * call the kind's Changed to schedule a repaint. CountPaint, called at each paint, keeps the paint
 * and presented-frame counters. ImageRectFor and InlayTargetRect are the rectangle calculations
 * the paints use.
 */
#include "uVideoSurface.h"

#include "uGLVideoSurface.h"
#include "uRasterVideoSurface.h"
#include "uVideoGeometry.h"

#include <cmath>

namespace dd {

QRect ImageRectFor(const TVideoScene &scene, GstSample *frame)
{
    GstVideoInfo info;
    if (!frame || !SampleVideoInfo(frame, info))
        return {};
    if (!scene.KeepAspect)
        return scene.PictureRect;
    // The display aspect in whole numbers: width x pixel aspect : height.
    const int parN = info.par_n > 0 ? info.par_n : 1;
    const int parD = info.par_d > 0 ? info.par_d : 1;
    const int aspectWidth = int(std::min<std::int64_t>(std::int64_t(info.width) * parN, 1 << 30));
    const int aspectHeight = int(std::min<std::int64_t>(std::int64_t(info.height) * parD, 1 << 30));
    return FitRect(aspectWidth, aspectHeight, scene.PictureRect, 0).translated(scene.PictureRect.topLeft());
}

QRect InlayTargetRect(const TVideoScene &scene, const QRect &image)
{
    const QImage &inlay = scene.Inlay;
    if (inlay.isNull() || image.isEmpty())
        return {};
    const QRect bounds = scene.InlayBounds;
    const double sx = double(image.width()) / inlay.width();
    const double sy = double(image.height()) / inlay.height();
    const int left = image.left() + int(std::lround(bounds.left() * sx));
    const int top = image.top() + int(std::lround(bounds.top() * sy));
    // InlayBounds' right and bottom are inclusive, so one is added before scaling: a 720-wide
    // inlay over a 1440-wide image with bounds 10..109 lands at offsets 20..219, 200 pixels wide.
    const int right = image.left() + int(std::lround((bounds.right() + 1) * sx));
    const int bottom = image.top() + int(std::lround((bounds.bottom() + 1) * sy));
    return QRect(left, top, right - left, bottom - top);
}

void TVideoSurface::SetScene(const TVideoScene &scene)
{
    // An equal scene returns early, so repeated calls schedule no repaint.
    if (scene == m_scene)
        return;
    m_scene = scene;
    CheckImageSize();
    Changed(false);
}

void TVideoSurface::SetFrame(const TVideoRenderer::TFrame &frame)
{
    m_frame = frame;
    ++m_frameSerial;
    CheckImageSize();
    Changed(true);
}

QRect TVideoSurface::ImageRect() const
{
    return ImageRectFor(m_scene, m_frame.Decoded ? m_frame.Decoded.Get() : m_frame.Shown.Get());
}

QSize TVideoSurface::ImageDeviceSize() const
{
    const qreal ratio = const_cast<TVideoSurface *>(this)->Widget()->devicePixelRatioF();
    const QRect rect = ImageRect();
    return QSize(int(std::lround(rect.width() * ratio)), int(std::lround(rect.height() * ratio)));
}

void TVideoSurface::CountPaint()
{
    ++m_paints;
    // A frame counts as presented only at its first paint; later repaints of the same serial only
    // add to m_paints.
    if (m_frame.Shown && m_frameSerial != m_paintedSerial) {
        ++m_presented;
        m_paintedSerial = m_frameSerial;
    }
}

void TVideoSurface::CheckImageSize()
{
    QSize size;
    if (HasFrame()) {
        size = ImageDeviceSize();
    } else if (!m_scene.KeepAspect) {
        // The next frame fills the picture rectangle.
        const qreal ratio = Widget()->devicePixelRatioF();
        size = QSize(int(std::lround(m_scene.PictureRect.width() * ratio)),
                     int(std::lround(m_scene.PictureRect.height() * ratio)));
    } else {
        // Its aspect is not known before it comes: the last size stays.
        return;
    }
    if (size == m_imageDeviceSize)
        return;
    m_imageDeviceSize = size;
    if (OnImageSizeChanged)
        OnImageSizeChanged(size);
}

TVideoSurface *CreateVideoSurface(TVideoSurfaceKind kind, QWidget *parent)
{
    if (kind == TVideoSurfaceKind::OpenGL)
        return new TGLVideoSurface(parent);
    return new TRasterVideoSurface(parent);
}

} // namespace dd
