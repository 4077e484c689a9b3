#pragma once
// TGLVideoSurface: the video surface drawn with OpenGL 2.0 / OpenGL ES 2.0.
// Frames come as I420 (three one-channel textures) or NV12 (a one-channel
// and a two-channel texture) at their native size; the planes are uploaded
// with their strides and converted by a shader with the frame's colour
// matrix (BT.601 for SD and DV, BT.709 for HD, as the caps say) and range,
// in the same fixed-point steps as the framework's converter that feeds the
// raster surface, so both show the same colours.
// The inlay is a premultiplied texture drawn over the picture.
//
// User-interface thread only.

#include "uVideoSurface.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

#include <memory>

namespace dd {

class TGLVideoSurface : public QOpenGLWidget, public TVideoSurface, protected QOpenGLFunctions {
    Q_OBJECT
public:
    explicit TGLVideoSurface(QWidget *parent = nullptr);
    ~TGLVideoSurface() override;

    TVideoSurfaceKind Kind() const override { return TVideoSurfaceKind::OpenGL; }
    QWidget *Widget() override { return this; }
    QImage Grab() override;

    // False when no context could be made or the shaders did not build.
    bool Ready() const { return m_ready; }

protected:
    void Changed(bool frameChanged) override;
    void initializeGL() override;
    void paintGL() override;

private:
    void ContextGoing();
    struct TTexture {
        GLuint Id = 0;
        QSize Size;
        GLenum Format = 0;
    };
    void ReleaseGL();
    bool UploadFrame();
    void UploadPlane(TTexture &texture, GLenum format, int bytesPerPixel, int width, int height, const void *data,
                     int stride);
    void UploadInlay();
    // Fills `rect` (widget coordinates) with a colour.
    void FillRect(const QRect &rect, const QColor &colour);
    // A quad over `rect` (widget coordinates) with texture coordinates
    // (s0, t0) at its top left and (s1, t1) at its bottom right.
    void DrawQuad(QOpenGLShaderProgram &program, const QRect &rect, float s0, float t0, float s1, float t1);

    bool m_ready = false;
    bool m_unpackRowLength = false;
    std::unique_ptr<QOpenGLShaderProgram> m_yuvProgram;
    std::unique_ptr<QOpenGLShaderProgram> m_inlayProgram;
    TTexture m_planes[3];
    TTexture m_inlayTexture;
    bool m_frameDirty = false;
    bool m_frameUploaded = false;
    bool m_nv12 = false;
    // The colour conversion of the uploaded frame: luma gain, V into red, U
    // and V into green, U into blue, in 1/256 steps.
    float m_coefficients[5] = {};
    float m_chromaScale[2] = {1, 1};
    qint64 m_inlayKey = 0;
};

} // namespace dd
