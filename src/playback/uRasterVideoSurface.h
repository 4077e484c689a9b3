#pragma once
// TRasterVideoSurface: the video surface painted with QPainter.  Frames come
// as BGRx already scaled to the picture's size and are painted 1:1.  While a
// frame of another size is shown (the window was resized while paused, or
// the frames of the new size are still on their way), the frame's decoded
// picture is converted and scaled to the new size once, on this thread.
//
// User-interface thread only.

#include "uVideoSurface.h"

#include <QWidget>

namespace dd {

class TRasterVideoSurface : public QWidget, public TVideoSurface {
    Q_OBJECT
public:
    explicit TRasterVideoSurface(QWidget *parent = nullptr);

    TVideoSurfaceKind Kind() const override { return TVideoSurfaceKind::Raster; }
    QWidget *Widget() override { return this; }
    QImage Grab() override;

protected:
    void Changed(bool frameChanged) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The picture to paint at `deviceSize`, flipped as the scene asks;
    // cached until the frame, the size or the flips change.
    const QImage &Picture(QSize deviceSize);
    // The inlay scaled to the image rectangle, cached likewise.
    const QImage &ScaledInlay(const QRect &imageRect);

    QImage m_picture;
    TGstRef<GstSample> m_pictureSource; // held so that its address stays its own
    bool m_pictureFlipH = false;
    bool m_pictureFlipV = false;
    QImage m_inlay;
    QImage m_inlaySource; // the scene's inlay it was made from (shared data)
    QRect m_inlayRect;
};

} // namespace dd
