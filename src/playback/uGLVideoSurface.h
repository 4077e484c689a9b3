#pragma once
// TGLVideoSurface: the video surface drawn with OpenGL 2.0 / OpenGL ES 2.0.
// Frames come as I420 or NV12 at their native size and become a one-channel
// texture of Y and a two-channel texture of U and V; the planes are uploaded
// with their strides and converted by a shader with the frame's colour
// matrix (BT.601 for SD and DV, BT.709 for HD, as the caps say) and range,
// in the same fixed-point steps as the framework's converter that feeds the
// raster surface, so both show the same colours.
// The inlay is a premultiplied texture drawn over the picture.
//
// The scene is drawn straight into a native child window of its own (a
// QWindow with its own context, put in the widget by a window container),
// so a new frame redraws and presents that window only.  A QOpenGLWidget
// would make Qt compose the whole top-level window through OpenGL on every
// frame: the surface drawn into a texture, then every widget of the window
// drawn again around it, which on a software renderer costs as much as the
// picture itself.  The child window takes no input: clicks and the mouse
// pointer belong to the widget under it, as with any other widget.
// While no picture is shown the child window is hidden and the widget
// paints the control colour and the border itself, so controls laid over
// the video control (the no-video message) are not covered.
//
// User-interface thread only.

#include "uVideoSurface.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;
class QSurface;

namespace dd {

class TGLVideoSurface : public QWidget, public TVideoSurface, protected QOpenGLFunctions {
    Q_OBJECT
public:
    explicit TGLVideoSurface(QWidget *parent = nullptr);
    ~TGLVideoSurface() override;

    TVideoSurfaceKind Kind() const override { return TVideoSurfaceKind::OpenGL; }
    QWidget *Widget() override { return this; }
    // Draws the scene into an off-screen buffer of the surface's size and
    // reads it back.
    QImage Grab() override;

    // False when no context could be made or the shaders did not build.
    bool Ready();

protected:
    void Changed(bool frameChanged) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class TWindow;
    struct TTexture {
        GLuint Id = 0;
        QSize Size;
        GLenum Format = 0;
    };
    // Makes the context current on `surface` (the child window, or an
    // off-screen surface when the window has none yet), making the context
    // and its programs first when needed.
    bool MakeCurrent(QSurface *surface);
    // Draws the scene into the window and presents it.
    void Present();
    // Shows the child window while a picture is shown and GL works.
    void UpdateWindow();
    // Draws the scene into the bound framebuffer of the surface's size.
    void Draw();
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

    TWindow *m_window = nullptr;       // owned by m_container
    QWidget *m_container = nullptr;    // a child of this widget
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_offscreen;
    bool m_contextTried = false;
    bool m_ready = false;
    bool m_unpackRowLength = false;
    std::unique_ptr<QOpenGLShaderProgram> m_yuvProgram;
    std::unique_ptr<QOpenGLShaderProgram> m_inlayProgram;
    // Y, and U with V interleaved.
    TTexture m_planes[2];
    std::vector<unsigned char> m_chroma; // I420's U and V interleaved
    TTexture m_inlayTexture;
    bool m_frameDirty = false;
    bool m_frameUploaded = false;
    QSize m_frameSize;
    GLint m_lumaFilter = GL_LINEAR;
    // The colour conversion of the uploaded frame: luma gain, V into red, U
    // and V into green, U into blue, in 1/256 steps.
    float m_coefficients[5] = {};
    float m_chromaScale[2] = {1, 1};
    qint64 m_inlayKey = 0;
};

} // namespace dd
