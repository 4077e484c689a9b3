#include "uGLVideoSurface.h"

#include <QDebug>
#include <QExposeEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif
#ifndef GL_LUMINANCE
#define GL_LUMINANCE 0x1909
#endif
#ifndef GL_LUMINANCE_ALPHA
#define GL_LUMINANCE_ALPHA 0x190A
#endif

namespace dd {

namespace {

const char *const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

// The Y plane, and the U and V planes interleaved in one two-channel texture
// (U in its luminance, V in its alpha; NV12 comes so, I420 is interleaved on
// upload): two texture reads a pixel rather than three, and on a software
// renderer the reads are most of the cost.  The colours are computed with
// the framework's own 8-bit arithmetic (the one the raster output's
// converter uses): the samples as signed bytes around 128, each widened by
// repeating its byte, multiplied by the matrix in 1/256 steps and floored,
// saturated to a signed byte.  Both surfaces then show the same colours to
// the level.
const char *const kYuvFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
varying vec2 v_texCoord;
uniform sampler2D u_planeY;
uniform sampler2D u_planeUV;
uniform vec2 u_chromaScale;
// Luma gain; V into red; U and V into green; U into blue (x 256).
uniform float u_gainY;
uniform float u_vToR;
uniform float u_uToG;
uniform float u_vToG;
uniform float u_uToB;
float Product(float widened, float coefficient)
{
    return floor(widened * coefficient / 65536.0);
}
void main()
{
    float y = texture2D(u_planeY, v_texCoord).r;
    vec4 uv = texture2D(u_planeUV, v_texCoord * u_chromaScale);
    vec3 t = floor(vec3(y, uv.r, uv.a) * 255.0 + 0.5) - 128.0;
    vec3 w = t * 257.0 + step(t, vec3(-0.5)) * 256.0;
    float luma = Product(w.x, u_gainY);
    vec3 rgb = vec3(luma + Product(w.z, u_vToR),
                    luma + Product(w.y, u_uToG) + Product(w.z, u_vToG),
                    luma + Product(w.y, u_uToB));
    gl_FragColor = vec4((clamp(rgb, -128.0, 127.0) + 128.0) / 255.0, 1.0);
}
)";

const char *const kInlayFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

std::unique_ptr<QOpenGLShaderProgram> BuildProgram(const char *fragment)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment);
    program->bindAttributeLocation("a_position", 0);
    program->bindAttributeLocation("a_texCoord", 1);
    if (!program->link()) {
        qWarning().noquote() << "Video surface: the shader does not build:" << program->log();
        return {};
    }
    return program;
}

} // namespace

// The child window the scene is drawn into.  It takes no input, so clicks
// and the pointer's shape belong to the widgets under it.
class TGLVideoSurface::TWindow : public QWindow {
public:
    std::function<void()> OnPaint;

    TWindow()
    {
        setSurfaceType(QSurface::OpenGLSurface);
        setFlag(Qt::WindowTransparentForInput);
    }

protected:
    void exposeEvent(QExposeEvent *) override
    {
        if (isExposed() && OnPaint)
            OnPaint();
    }
    void resizeEvent(QResizeEvent *) override { requestUpdate(); }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            if (OnPaint)
                OnPaint();
            return true;
        }
        return QWindow::event(event);
    }
};

TGLVideoSurface::TGLVideoSurface(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_window = new TWindow;
    // Its own name: a child window without one is named after the program,
    // like the program's windows.
    m_window->setTitle(QStringLiteral("Video picture"));
    m_window->OnPaint = [this] { Present(); };
    m_container = QWidget::createWindowContainer(m_window, this);
    m_container->setObjectName(QStringLiteral("VideoSurfaceWindow"));
    m_container->setFocusPolicy(Qt::NoFocus);
    // Mouse events go to this widget and on to the video control, as they
    // would without the child window.
    m_container->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_container->hide();
}

TGLVideoSurface::~TGLVideoSurface()
{
    // The container deletes the window after this object has stopped being
    // a TGLVideoSurface: nothing may call back in here any more.
    m_window->OnPaint = nullptr;
    if (m_context) {
        if (m_context->makeCurrent(m_offscreen ? static_cast<QSurface *>(m_offscreen.get()) : m_window))
            ReleaseGL();
        m_context->doneCurrent();
        m_context.reset();
    }
}

void TGLVideoSurface::ReleaseGL()
{
    for (TTexture *texture : {&m_planes[0], &m_planes[1], &m_inlayTexture}) {
        if (texture->Id)
            glDeleteTextures(1, &texture->Id);
        *texture = TTexture{};
    }
    m_yuvProgram.reset();
    m_inlayProgram.reset();
    m_ready = false;
    m_frameUploaded = false;
    m_frameDirty = true;
    m_inlayKey = 0;
    m_lumaFilter = GL_LINEAR;
}

bool TGLVideoSurface::MakeCurrent(QSurface *surface)
{
    if (m_context)
        return m_ready && m_context->makeCurrent(surface);
    if (m_contextTried)
        return false;
    m_contextTried = true;
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(m_window->requestedFormat());
    if (!context->create() || !context->makeCurrent(surface)) {
        qWarning() << "Video surface: no OpenGL context can be made";
        return false;
    }
    m_context = std::move(context);
    initializeOpenGLFunctions();
    m_unpackRowLength = !m_context->isOpenGLES() || m_context->format().majorVersion() >= 3 ||
                        m_context->hasExtension(QByteArrayLiteral("GL_EXT_unpack_subimage"));
    m_yuvProgram = BuildProgram(kYuvFragmentShader);
    m_inlayProgram = BuildProgram(kInlayFragmentShader);
    m_ready = m_yuvProgram && m_inlayProgram;
    m_frameDirty = true;
    return m_ready;
}

bool TGLVideoSurface::Ready()
{
    if (!m_contextTried) {
        // An off-screen surface stands in until the window exists.
        if (!m_window->handle() && !m_offscreen) {
            m_offscreen = std::make_unique<QOffscreenSurface>();
            m_offscreen->setFormat(m_window->requestedFormat());
            m_offscreen->create();
        }
        MakeCurrent(m_window->handle() ? static_cast<QSurface *>(m_window) : m_offscreen.get());
    }
    return m_ready;
}

void TGLVideoSurface::UpdateWindow()
{
    const bool show = isVisible() && Scene().ShowPicture && Ready();
    if (show != m_container->isVisible())
        m_container->setVisible(show);
    if (!show) {
        update();
        return;
    }
    // Widgets laid over the surface (the full-screen banner) are cut out of
    // the child window, which would otherwise cover them.
    QRegion uncovered(rect());
    if (const QWidget *parent = parentWidget()) {
        bool above = false;
        for (const QObject *child : parent->children()) {
            const auto *sibling = qobject_cast<const QWidget *>(child);
            if (sibling == this)
                above = true;
            else if (above && sibling && sibling->isVisible() && !sibling->isWindow())
                uncovered -= sibling->geometry().translated(-pos());
        }
    }
    const QRegion mask = uncovered == QRegion(rect()) ? QRegion() : uncovered;
    if (mask != m_window->mask())
        m_window->setMask(mask);
}

void TGLVideoSurface::Changed(bool frameChanged)
{
    if (frameChanged)
        m_frameDirty = true;
    UpdateWindow();
    if (m_container->isVisible())
        m_window->requestUpdate();
}

void TGLVideoSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    UpdateWindow();
}

void TGLVideoSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_container->setGeometry(rect());
    UpdateWindow();
}

void TGLVideoSurface::paintEvent(QPaintEvent *)
{
    // Under the child window nothing of this widget is seen; a widget laid
    // over it may have come or gone.
    if (m_container->isVisible()) {
        UpdateWindow();
        return;
    }
    CountPaint();
    const TVideoScene &scene = Scene();
    QPainter painter(this);
    painter.fillRect(rect(), scene.ControlColor);
    if (scene.BorderRect != scene.PictureRect)
        painter.fillRect(scene.BorderRect, scene.BorderColor);
    painter.fillRect(scene.PictureRect, scene.ShowPicture ? QColor(Qt::black) : scene.ControlColor);
}

void TGLVideoSurface::Present()
{
    if (!m_window->isExposed() || !MakeCurrent(m_window))
        return;
    const qreal ratio = m_window->devicePixelRatio();
    glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
    glViewport(0, 0, int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    Draw();
    m_context->swapBuffers(m_window);
}

void TGLVideoSurface::UploadPlane(TTexture &texture, GLenum format, int bytesPerPixel, int width, int height,
                                  const void *data, int stride)
{
    if (!texture.Id) {
        glGenTextures(1, &texture.Id);
        glBindTexture(GL_TEXTURE_2D, texture.Id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, texture.Id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (texture.Size != QSize(width, height) || texture.Format != format) {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
        texture.Size = QSize(width, height);
        texture.Format = format;
    }
    const auto *bytes = static_cast<const unsigned char *>(data);
    if (stride == width * bytesPerPixel) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, bytes);
    } else if (m_unpackRowLength && stride % bytesPerPixel == 0) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / bytesPerPixel);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, bytes);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
        // Padded lines without a row length: one line at a time.
        for (int row = 0; row < height; ++row)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, 1, format, GL_UNSIGNED_BYTE,
                            bytes + std::ptrdiff_t(row) * stride);
    }
}

bool TGLVideoSurface::UploadFrame()
{
    m_frameDirty = false;
    m_frameUploaded = false;
    GstSample *sample = Frame().Shown.Get();
    GstVideoInfo info;
    if (!SampleVideoInfo(sample, info))
        return false;
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&info);
    if (format != GST_VIDEO_FORMAT_I420 && format != GST_VIDEO_FORMAT_NV12) {
        qWarning() << "Video surface: frames in" << gst_video_format_to_string(format) << "cannot be shown";
        return false;
    }
    // Mapped as a video frame, the buffer's own strides and plane offsets
    // (its video meta) are used.
    TMappedFrame mapped(&info, gst_sample_get_buffer(sample), GST_MAP_READ);
    if (!mapped)
        return false;
    GstVideoFrame *frame = mapped.Get();
    const int width = GST_VIDEO_FRAME_WIDTH(frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(frame);
    const int chromaWidth = GST_VIDEO_FRAME_COMP_WIDTH(frame, 1);
    const int chromaHeight = GST_VIDEO_FRAME_COMP_HEIGHT(frame, 1);
    UploadPlane(m_planes[0], GL_LUMINANCE, 1, width, height, GST_VIDEO_FRAME_PLANE_DATA(frame, 0),
                GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0));
    if (format == GST_VIDEO_FORMAT_NV12) {
        UploadPlane(m_planes[1], GL_LUMINANCE_ALPHA, 2, chromaWidth, chromaHeight,
                    GST_VIDEO_FRAME_PLANE_DATA(frame, 1), GST_VIDEO_FRAME_PLANE_STRIDE(frame, 1));
    } else {
        // U and V interleaved, as NV12 has them: one texture read for both.
        m_chroma.resize(std::size_t(chromaWidth) * std::size_t(chromaHeight) * 2);
        const auto *uPlane = static_cast<const unsigned char *>(GST_VIDEO_FRAME_PLANE_DATA(frame, 1));
        const auto *vPlane = static_cast<const unsigned char *>(GST_VIDEO_FRAME_PLANE_DATA(frame, 2));
        const int uStride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 1);
        const int vStride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 2);
        unsigned char *out = m_chroma.data();
        for (int row = 0; row < chromaHeight; ++row) {
            const unsigned char *u = uPlane + std::ptrdiff_t(row) * uStride;
            const unsigned char *v = vPlane + std::ptrdiff_t(row) * vStride;
            int x = 0;
#if defined(__SSE2__)
            for (; x + 16 <= chromaWidth; x += 16) {
                const __m128i us = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + x));
                const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i *>(v + x));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * x), _mm_unpacklo_epi8(us, vs));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * x + 16), _mm_unpackhi_epi8(us, vs));
            }
#endif
            for (; x < chromaWidth; ++x) {
                out[2 * x] = u[x];
                out[2 * x + 1] = v[x];
            }
            out += 2 * chromaWidth;
        }
        UploadPlane(m_planes[1], GL_LUMINANCE_ALPHA, 2, chromaWidth, chromaHeight, m_chroma.data(),
                    2 * chromaWidth);
    }
    // Chroma sample i covers luma samples 2i and 2i + 1: an odd picture's
    // last chroma sample covers one luma sample only.
    m_chromaScale[0] = float(width) / float(2 * chromaWidth);
    m_chromaScale[1] = float(height) / float(2 * chromaHeight);

    // The caps' colour matrix and range (the framework fills in BT.601 for
    // SD and BT.709 for HD when the caps name none), as the framework's
    // converter rounds them: x 256 to the nearest whole number.
    gdouble kr = 0.299, kb = 0.114;
    if (!gst_video_color_matrix_get_Kr_Kb(info.colorimetry.matrix, &kr, &kb) && height >= 720) {
        kr = 0.2126;
        kb = 0.0722;
    }
    const double kg = 1.0 - kr - kb;
    const bool full = info.colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    const double lumaGain = full ? 1.0 : 255.0 / 219;
    const double chromaGain = full ? 1.0 : 255.0 / 224;
    const auto fixed = [](double c) { return float(std::lround(c * 256)); };
    m_coefficients[0] = fixed(lumaGain);
    m_coefficients[1] = fixed(2 * (1 - kr) * chromaGain);
    m_coefficients[2] = fixed(-2 * kb * (1 - kb) / kg * chromaGain);
    m_coefficients[3] = fixed(-2 * kr * (1 - kr) / kg * chromaGain);
    m_coefficients[4] = fixed(2 * (1 - kb) * chromaGain);
    m_frameSize = QSize(width, height);
    m_frameUploaded = true;
    return true;
}

void TGLVideoSurface::UploadInlay()
{
    const QImage &inlay = Scene().Inlay;
    if (inlay.cacheKey() == m_inlayKey && m_inlayTexture.Id)
        return;
    m_inlayKey = inlay.cacheKey();
    const QImage rgba = inlay.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    UploadPlane(m_inlayTexture, GL_RGBA, 4, rgba.width(), rgba.height(), rgba.constBits(),
                int(rgba.bytesPerLine()));
}

void TGLVideoSurface::FillRect(const QRect &rect, const QColor &colour)
{
    if (rect.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const int deviceHeight = int(std::lround(height() * ratio));
    const int left = int(std::lround(rect.left() * ratio));
    const int top = int(std::lround(rect.top() * ratio));
    const int right = int(std::lround((rect.right() + 1) * ratio));
    const int bottom = int(std::lround((rect.bottom() + 1) * ratio));
    glScissor(left, deviceHeight - bottom, right - left, bottom - top);
    glClearColor(float(colour.redF()), float(colour.greenF()), float(colour.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void TGLVideoSurface::DrawQuad(QOpenGLShaderProgram &program, const QRect &rect, float s0, float t0, float s1,
                               float t1)
{
    const float w = float(width());
    const float h = float(height());
    const float x0 = 2.0f * float(rect.left()) / w - 1.0f;
    const float x1 = 2.0f * float(rect.left() + rect.width()) / w - 1.0f;
    const float y0 = 1.0f - 2.0f * float(rect.top()) / h;
    const float y1 = 1.0f - 2.0f * float(rect.top() + rect.height()) / h;
    const GLfloat positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const GLfloat texCoords[] = {s0, t0, s1, t0, s0, t1, s1, t1};
    program.enableAttributeArray(0);
    program.enableAttributeArray(1);
    program.setAttributeArray(0, GL_FLOAT, positions, 2);
    program.setAttributeArray(1, GL_FLOAT, texCoords, 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program.disableAttributeArray(0);
    program.disableAttributeArray(1);
}

void TGLVideoSurface::Draw()
{
    CountPaint();
    const TVideoScene &scene = Scene();
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(float(scene.ControlColor.redF()), float(scene.ControlColor.greenF()),
                 float(scene.ControlColor.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    if (scene.BorderRect != scene.PictureRect)
        FillRect(scene.BorderRect, scene.BorderColor);
    if (!scene.ShowPicture) {
        // The control colour inside the ring.
        FillRect(scene.PictureRect, scene.ControlColor);
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    FillRect(scene.PictureRect, Qt::black);
    glDisable(GL_SCISSOR_TEST);
    if (!m_ready || !HasFrame())
        return;
    if (m_frameDirty)
        UploadFrame();
    const QRect image = ImageRect();
    if (!m_frameUploaded || image.isEmpty())
        return;

    m_yuvProgram->bind();
    // Shown at its own size, every pixel lies on a luma sample's centre:
    // the nearest sample is the same colour and costs much less to read.
    const qreal ratio = devicePixelRatioF();
    const bool native = QSize(int(std::lround(image.width() * ratio)), int(std::lround(image.height() * ratio))) ==
                        m_frameSize;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_planes[0].Id);
    const GLint lumaFilter = native ? GL_NEAREST : GL_LINEAR;
    if (m_lumaFilter != lumaFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, lumaFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, lumaFilter);
        m_lumaFilter = lumaFilter;
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_planes[1].Id);
    m_yuvProgram->setUniformValue("u_planeY", 0);
    m_yuvProgram->setUniformValue("u_planeUV", 1);
    m_yuvProgram->setUniformValue("u_chromaScale", m_chromaScale[0], m_chromaScale[1]);
    m_yuvProgram->setUniformValue("u_gainY", m_coefficients[0]);
    m_yuvProgram->setUniformValue("u_vToR", m_coefficients[1]);
    m_yuvProgram->setUniformValue("u_uToG", m_coefficients[2]);
    m_yuvProgram->setUniformValue("u_vToG", m_coefficients[3]);
    m_yuvProgram->setUniformValue("u_uToB", m_coefficients[4]);
    // Flips swap the picture's texture coordinates; texture row 0 is the
    // picture's top line.
    const float s0 = scene.FlipHorizontal ? 1.0f : 0.0f;
    const float t0 = scene.FlipVertical ? 1.0f : 0.0f;
    DrawQuad(*m_yuvProgram, image, s0, t0, 1.0f - s0, 1.0f - t0);
    m_yuvProgram->release();
    glActiveTexture(GL_TEXTURE0);

    const QImage &inlay = scene.Inlay;
    if (inlay.isNull() || scene.InlayBounds.isEmpty())
        return;
    UploadInlay();
    // The inlay's visible part over the same part of the picture, never
    // mirrored, blended as premultiplied colour.
    const QRect bounds = scene.InlayBounds;
    const QRect target = InlayTargetRect(scene, image);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_inlayProgram->bind();
    glBindTexture(GL_TEXTURE_2D, m_inlayTexture.Id);
    m_inlayProgram->setUniformValue("u_texture", 0);
    const float iw = float(inlay.width());
    const float ih = float(inlay.height());
    DrawQuad(*m_inlayProgram, target, float(bounds.left()) / iw,
             float(bounds.top()) / ih, float(bounds.right() + 1) / iw, float(bounds.bottom() + 1) / ih);
    m_inlayProgram->release();
    glDisable(GL_BLEND);
}

QImage TGLVideoSurface::Grab()
{
    const qreal ratio = devicePixelRatioF();
    const QSize device(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    if (device.isEmpty() || !Ready())
        return {};
    if (!m_offscreen) {
        m_offscreen = std::make_unique<QOffscreenSurface>();
        m_offscreen->setFormat(m_context->format());
        m_offscreen->create();
    }
    if (!MakeCurrent(m_offscreen.get()))
        return {};
    QOpenGLFramebufferObject buffer(device);
    if (!buffer.bind())
        return {};
    glViewport(0, 0, device.width(), device.height());
    Draw();
    buffer.release();
    QImage image = buffer.toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace dd
