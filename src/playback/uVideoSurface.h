#pragma once
// The video surfaces: the widget that shows the picture in the video control
// (or in the full-screen window).  Two kinds share one interface:
//   - an OpenGL surface (QOpenGLWidget) that uploads I420 or NV12 planes and
//     converts them with the frame's colour matrix and range;
//   - a raster surface (QWidget) that paints BGRx frames already converted
//     and scaled to the picture's size with QPainter, 1:1.
// Both paint the same scene in the same order: the control colour, the
// border ring, the picture (black bars around it when the aspect is kept),
// then the inlay over the picture.  Flips mirror the picture only, never the
// inlay.
//
// User-interface thread only.

#include "uVideoRenderer.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace dd {

// What a surface paints around and over the picture.  Rectangles are in the
// surface's coordinates.
struct TVideoScene {
    QColor ControlColor = Qt::black;
    QColor BorderColor = Qt::black;
    // The picture rectangle grown by the border width; the ring between it
    // and PictureRect is the border.
    QRect BorderRect;
    QRect PictureRect;
    // False while no video is ready: only the control colour and the border
    // are painted.
    bool ShowPicture = false;
    // Letterbox the picture at its own display aspect inside PictureRect
    // (black bars); otherwise stretch it to PictureRect.
    bool KeepAspect = false;
    bool FlipHorizontal = false;
    bool FlipVertical = false;
    // The inlay: premultiplied ARGB at the video's native size, stretched
    // over the picture; null when the inlay is off.  InlayBounds is the part
    // of it that is not fully transparent.
    QImage Inlay;
    QRect InlayBounds;

    bool operator==(const TVideoScene &) const = default;
};

// The rectangle the frame's pixels cover: PictureRect, or with KeepAspect
// the largest rectangle of the frame's display aspect (size and pixel
// aspect) centred in it.
QRect ImageRectFor(const TVideoScene &scene, GstSample *frame);

// Where the inlay's visible part (InlayBounds) lands when the whole inlay is
// stretched over `image`.
QRect InlayTargetRect(const TVideoScene &scene, const QRect &image);

enum class TVideoSurfaceKind { OpenGL, Raster };

class TVideoSurface {
public:
    virtual ~TVideoSurface() = default;

    virtual TVideoSurfaceKind Kind() const = 0;
    // The surface's widget: the surface itself (deleting the widget deletes
    // the surface).
    virtual QWidget *Widget() = 0;

    void SetScene(const TVideoScene &scene);
    const TVideoScene &Scene() const { return m_scene; }

    // The frame to show (the renderer's TFrame); a frame without Shown
    // clears the picture.  The surface keeps the frame until the next one.
    void SetFrame(const TVideoRenderer::TFrame &frame);
    const TVideoRenderer::TFrame &Frame() const { return m_frame; }
    bool HasFrame() const { return bool(m_frame.Shown); }

    // Where the picture's pixels go now (empty without a frame).
    QRect ImageRect() const;
    // The size in device pixels the picture is painted at; a raster surface
    // paints frames of this size 1:1.
    QSize ImageDeviceSize() const;
    // Told when ImageDeviceSize changes (the renderer's target size).
    std::function<void(QSize deviceSize)> OnImageSizeChanged;

    // What the surface shows now, at its size in device pixels.
    virtual QImage Grab() = 0;

    // Paints done since the surface was made, and how many of them showed a
    // frame not painted before (the frames presented).
    int PaintCount() const { return m_paints; }
    int PresentedFrames() const { return m_presented; }

protected:
    // The scene or the frame changed: schedule a repaint.
    virtual void Changed(bool frameChanged) = 0;
    // Called at the start of each paint.
    void CountPaint();

private:
    void CheckImageSize();

    TVideoScene m_scene;
    TVideoRenderer::TFrame m_frame;
    QSize m_imageDeviceSize;
    int m_paints = 0;
    int m_presented = 0;
    // Frames given since the surface was made, and the one painted last.
    std::uint64_t m_frameSerial = 0;
    std::uint64_t m_paintedSerial = 0;
};

// A surface of that kind; its widget belongs to `parent` (to the caller when
// `parent` is null).  An OpenGL surface whose context cannot be made paints
// nothing: choose the kind with VideoOutputChoice().
TVideoSurface *CreateVideoSurface(TVideoSurfaceKind kind, QWidget *parent = nullptr);

} // namespace dd
