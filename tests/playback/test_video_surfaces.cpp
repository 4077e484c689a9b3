// Both video surfaces paint the same decoded frame the same way: a padded
// I420 and NV12 frame of an odd size, a border, both flips and an inlay,
// against the framework's converter as the colour reference.  Also the
// letterbox bars and the choice of surface.
//
// QOpenGLWidget needs a windowing platform: this test runs on an X server,
// its own Xvfb when no display is given.

#include "e2e_support.h"
#include "playback_support.h"
#include "support/scoped_env.h"
#include "uVideoGeometry.h"
#include "uVideoOutput.h"
#include "uVideoSurface.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace dd;

namespace {

// A half-transparent inlay: a bar and a line of text in the upper left
// quarter, the rest fully transparent.
QImage TestInlay(QSize size)
{
    QImage inlay(size, QImage::Format_ARGB32_Premultiplied);
    inlay.fill(Qt::transparent);
    QPainter p(&inlay);
    p.fillRect(QRect(10, 10, 120, 30), QColor(255, 255, 0, 160));
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRect(12, 12, 116, 26), Qt::AlignCenter, QStringLiteral("Inlay 12:34"));
    return inlay;
}

struct TDifference {
    int Max = 0;
    QPoint Where;
};

TDifference Compare(const QImage &a, const QImage &b)
{
    TDifference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            const int diff = std::max({std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                                       std::abs(qBlue(pa) - qBlue(pb))});
            if (diff > d.Max)
                d = {diff, QPoint(x, y)};
        }
    return d;
}

std::string Describe(const QImage &a, const QImage &b, QPoint at)
{
    const QRgb pa = a.pixel(at), pb = b.pixel(at);
    return "at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + ": " + std::to_string(qRed(pa)) + "," +
           std::to_string(qGreen(pa)) + "," + std::to_string(qBlue(pa)) + " vs " + std::to_string(qRed(pb)) + "," +
           std::to_string(qGreen(pb)) + "," + std::to_string(qBlue(pb));
}

// Shows the surface's widget at `size`, lets it paint and grabs it.
QImage Paint(TVideoSurface *surface, QSize size)
{
    QWidget *widget = surface->Widget();
    widget->resize(size);
    widget->show();
    QApplication::processEvents();
    return surface->Grab();
}

TEST(VideoSurfaces, BothPaintTheSameFrameBorderFlipsAndInlayAsTheConverterDoes)
{
    test::InitGStreamer();
    if (!QOpenGLContext().create())
        GTEST_SKIP() << "no OpenGL context on this display";
    const QSize frameSize(322, 242);
    const QSize widgetSize(380, 300);
    TVideoScene scene;
    scene.ControlColor = QColor(20, 120, 60);
    scene.BorderColor = QColor(200, 30, 40);
    scene.PictureRect = QRect(QPoint(24, 30), frameSize);
    scene.BorderRect = GrowRect(scene.PictureRect, 6);
    scene.ShowPicture = true;
    scene.FlipHorizontal = true;
    scene.FlipVertical = true;
    scene.Inlay = TestInlay(frameSize);
    scene.InlayBounds = QRect(10, 10, 120, 30);

    for (GstVideoFormat format : {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_NV12}) {
        SCOPED_TRACE(gst_video_format_to_string(format));
        const TGstRef<GstSample> decoded = test::GradientFrame(format, frameSize.width(), frameSize.height(), 37);

        // The reference: the converter's picture, mirrored both ways, the
        // inlay over it unmirrored, inside the border and the control colour.
        QImage reference(widgetSize, QImage::Format_RGB32);
        {
            QPainter p(&reference);
            p.fillRect(reference.rect(), scene.ControlColor);
            p.fillRect(scene.BorderRect, scene.BorderColor);
            p.drawImage(scene.PictureRect.topLeft(), FrameToImage(decoded.Get()).mirrored(true, true));
            p.drawImage(scene.PictureRect.topLeft(), scene.Inlay);
        }

        const std::unique_ptr<TVideoSurface> raster(CreateVideoSurface(TVideoSurfaceKind::Raster));
        raster->SetScene(scene);
        raster->SetFrame({ConvertSample(decoded.Get(), GST_VIDEO_FORMAT_BGRx), decoded, 0, 1});
        const QImage rasterShot = Paint(raster.get(), widgetSize);

        const std::unique_ptr<TVideoSurface> gl(CreateVideoSurface(TVideoSurfaceKind::OpenGL));
        gl->SetScene(scene);
        gl->SetFrame({decoded, decoded, 0, 1});
        const QImage glShot = Paint(gl.get(), widgetSize);

        ASSERT_EQ(rasterShot.size(), widgetSize);
        ASSERT_EQ(glShot.size(), widgetSize);
        const TDifference toReference = Compare(rasterShot, reference);
        EXPECT_LE(toReference.Max, 3) << "raster " << Describe(rasterShot, reference, toReference.Where);
        const TDifference between = Compare(glShot, rasterShot);
        EXPECT_LE(between.Max, 3) << "OpenGL " << Describe(glShot, rasterShot, between.Where);
        EXPECT_GE(gl->PaintCount(), 1);
    }
}

TEST(VideoSurfaces, KeptAspectLetterboxesWithBlackBarsAndTheRasterSizeFollows)
{
    test::InitGStreamer();
    // A 4:3 frame in a 2:1 picture rectangle: bars left and right.
    const TGstRef<GstSample> decoded = test::GradientFrame(GST_VIDEO_FORMAT_I420, 160, 120, 0);
    TVideoScene scene;
    scene.ControlColor = Qt::white;
    scene.PictureRect = QRect(0, 0, 400, 200);
    scene.BorderRect = scene.PictureRect;
    scene.ShowPicture = true;
    scene.KeepAspect = true;
    const std::unique_ptr<TVideoSurface> raster(CreateVideoSurface(TVideoSurfaceKind::Raster));
    QSize asked;
    raster->OnImageSizeChanged = [&](QSize size) { asked = size; };
    raster->SetScene(scene);
    raster->SetFrame({ConvertSample(decoded.Get(), GST_VIDEO_FORMAT_BGRx), decoded, 0, 1});
    EXPECT_EQ(raster->ImageRect(), QRect(67, 0, 266, 200));
    EXPECT_EQ(asked, QSize(266, 200)) << "the renderer is asked for frames of the picture's size";
    const QImage shot = Paint(raster.get(), QSize(400, 200));
    EXPECT_EQ(shot.pixel(10, 100), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(390, 100), qRgb(0, 0, 0));
    EXPECT_NE(shot.pixel(200, 100), qRgb(0, 0, 0));

    // Stretched: the whole rectangle, and the size asked again.
    scene.KeepAspect = false;
    raster->SetScene(scene);
    EXPECT_EQ(raster->ImageRect(), scene.PictureRect);
    EXPECT_EQ(asked, QSize(400, 200));
}

TEST(VideoOutput, ChoiceFromTheOverrideTheContextAndItsRenderer)
{
    struct TCase {
        const char *override;
        bool context;
        const char *renderer;
        TVideoSurfaceKind expected;
    };
    const TCase cases[] = {
        {"", true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", TVideoSurfaceKind::OpenGL},
        {"", true, "llvmpipe (LLVM 15.0.6, 256 bits)", TVideoSurfaceKind::Raster},
        {"", false, "", TVideoSurfaceKind::Raster},
        {"gl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", TVideoSurfaceKind::OpenGL},
        {"GL", false, "", TVideoSurfaceKind::Raster},
        {"raster", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", TVideoSurfaceKind::Raster},
        {"vulkan", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", TVideoSurfaceKind::OpenGL},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.override) + " / " + c.renderer);
        const TVideoOutputChoice choice =
            ChooseVideoOutput(QString::fromLatin1(c.override), c.context, QString::fromLatin1(c.renderer));
        EXPECT_EQ(choice.Kind, c.expected);
        EXPECT_EQ(choice.Output(), c.expected == TVideoSurfaceKind::OpenGL ? TVideoOutput::Planar : TVideoOutput::BGRx);
        EXPECT_FALSE(choice.Reason.isEmpty());
    }
}

// No context is made where it could only be a software one, or where the
// override has decided already.
TEST(VideoOutput, AContextIsMadeOnlyWhereAGpuOrTheOverrideAsksForIt)
{
    const QStringList gpu{QStringLiteral("/dev/dri/renderD128")};
    struct TCase {
        const char *override;
        bool gpu;
        bool probe;
    };
    const TCase cases[] = {
        {"", true, true},        {"", false, false},     {"raster", true, false}, {" Raster ", false, false},
        {"gl", false, true},     {"GL", true, true},     {"vulkan", false, false}, {"vulkan", true, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.override) + (c.gpu ? " with a GPU" : " without a GPU"));
        EXPECT_EQ(OpenGLProbeNeeded(QString::fromLatin1(c.override), c.gpu ? gpu : QStringList()), c.probe);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<dd::e2e::TXvfb> xvfb;
    // Put back after the run, before the X server it may name goes.
    dd::test::TScopedEnv env;
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (!listing && qEnvironmentVariableIsEmpty("DISPLAY") && dd::e2e::XvfbInstalled()) {
        xvfb = std::make_unique<dd::e2e::TXvfb>();
        QString error;
        if (xvfb->Start(error))
            env.Set("DISPLAY", xvfb->Display().toStdString());
        else
            xvfb.reset();
    }
    // QOpenGLWidget needs a windowing platform: the X server's, when there
    // is one.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        env.Set("QT_QPA_PLATFORM", "xcb");
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        env.Set("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
