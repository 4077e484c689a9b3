// The video window on the offscreen platform with the raster surface: its
// actions, the picture's geometry and scene, the kept frame repainted on
// flips and resizes, full screen with its banner, the external window with
// its remembered bounds, snapshots and the inlay.

#include "playback_support.h"

#include "uVideoGeometry.h"
#include "uVideoMan.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

using namespace dd;

namespace {

// Each test starts with a 400x300 host whose child panel fills it, and a raster-surface manager
// that has been created, attached to that panel and marked video-ready, with the host already
// shown.
class WindowLessMan : public ::testing::Test {
protected:
    // GStreamer is initialised before the manager is built, and CreateNew comes before SetWindow
    // and SetVideoReady; processing events after show delivers the pending show and resize events
    // before any test reads geometry.
    void SetUp() override
    {
        test::InitGStreamer();
        host = std::make_unique<QWidget>();
        host->resize(400, 300);
        panel = new QWidget(host.get());
        panel->setGeometry(0, 0, 400, 300);
        man = std::make_unique<TVideoMan>(TVideoSurfaceKind::Raster, nullptr);
        man->CreateNew();
        man->SetWindow(panel);
        man->SetVideoReady();
        host->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The manager is released first, while the panel it was given through SetWindow still
        // exists; the panel is the host's Qt child and is destroyed along with it.
        man.reset();
        host.reset();
    }

    // Presents a frame and lets the manager take it.
    void Show(const TGstRef<GstSample> &frame)
    {
        man->VideoRenderer()->Present(frame.Get());
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> host;
    // Owned by host through Qt parenting, not by the fixture.
    QWidget *panel = nullptr;
    std::unique_ptr<TVideoMan> man;
};

// Checks the manager's action list as a whole: order by script name, the internal category and
// preference flag on each action, a set of shortcuts, and the default values and image indexes
// that other tests rely on.
TEST_F(WindowLessMan, ActionsInListOrderWithTheirKeysAndDefaults)
{
    QStringList names;
    for (TCustomAbstractAction *a : man->TypedActions()) {
        names << a->ScriptName();
        EXPECT_EQ(a->Category(), QLatin1String(INTERNAL_CATEGORY)) << a->Name().toStdString();
        EXPECT_TRUE(a->IncludePrefs()) << a->Name().toStdString();
    }
    // All 22 script names are joined with single spaces, so any added, removed or reordered action
    // changes the string.
    EXPECT_EQ(names.join(u' '),
              QStringLiteral("FullScreen FlipVertical FlipHorizontal ExternalPreview KeepAspectRatio FullBorderWidth "
                             "AlignLines WinBorderWidth BorderColor BackColor InsertTextOn InsertBorderWidth "
                             "InsertBorderColor InsertFont InsertTransparentColor InsertAntiAliasing "
                             "InsertTransparency InsertPosition PreviewSave TimerInterval NextDecoderVideo "
                             "InsertDVCodes"));
    // Only eight actions are checked for shortcuts; both sides are compared as QKeySequence, so
    // the spelling of the stored shortcut does not matter.
    const std::pair<TCustomAbstractAction *, const char *> keys[] = {
        {man->caFullscreen, "Alt+Return"},         {man->caFlipVertical, "Ctrl+Alt+V"},
        {man->caFlipHorizontal, "Ctrl+Alt+H"},     {man->caExternalPreview, "Alt+Backspace"},
        {man->caKeepAspectratio, "Alt+R"},         {man->naNextDecoderVideo, "Ctrl+F8"},
        {man->caInsertTextOn, "Ctrl+I"},           {man->caInsertAntiAliasing, "Ctrl+N"},
    };
    for (const auto &[action, key] : keys)
        EXPECT_EQ(ShortCutToKeySequence(action->ShortCut()), QKeySequence(QString::fromLatin1(key)))
            << action->Name().toStdString();
    EXPECT_TRUE(man->caKeepAspectratio->DefaultValue());
    EXPECT_TRUE(man->caInsertTextOn->DefaultValue());
    EXPECT_TRUE(man->caInsertDVCodes->DefaultValue());
    EXPECT_EQ(man->iaBorderColor->DefaultValue(), clRed);
    EXPECT_EQ(man->iaBackColor->DefaultValue(), clSilver);
    EXPECT_EQ(man->raPreviewSave->DefaultValue(), (TRect{0, 0, 640, 480}));
    EXPECT_EQ(man->iaTimerInterval->DefaultValue(), 3000);
    EXPECT_EQ(man->faInsertFont->DefaultValue().Color, clYellow);
    EXPECT_TRUE(man->faInsertFont->DefaultValue().Bold);
    // The default insert font is checked through InlayFont, that is, at the pixel size used for
    // drawing the inlay.
    EXPECT_EQ(InlayFont(man->faInsertFont->DefaultValue()).pixelSize(), 33);
    EXPECT_EQ(man->caFlipVertical->TrueImageIndex(), kpFlipVerticalOn);
    EXPECT_EQ(man->caExternalPreview->FalseImageIndex(), kpExternalOff);
    // The external window is restored when settings are loaded, while full screen is not.
    EXPECT_TRUE(man->caExternalPreview->ApplyWhenLoad());
    EXPECT_FALSE(man->caFullscreen->ApplyWhenLoad());
}

TEST_F(WindowLessMan, ThePictureIsFittedInsideItsBorderAndFollowsTheControl)
{
    // A border of 10 with a 16:9 aspect, so the picture is fitted inside the 400x300 panel less
    // that border.
    man->SetWinBorderWidth(10);
    man->SetAspectSize(16, 9);
    TVideoSurface *surface = man->Surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Widget()->parentWidget(), panel);
    // The surface widget fills the whole panel; only the picture inside it is fitted.
    EXPECT_EQ(surface->Widget()->geometry(), panel->rect());
    const QRect expected = FitRect(16, 9, QRect(0, 0, 400, 300), 10);
    EXPECT_EQ(man->WindowRect(), expected);
    EXPECT_EQ(surface->Scene().PictureRect, expected);
    // The scene's border rectangle is the picture rectangle grown by the border width.
    EXPECT_EQ(surface->Scene().BorderRect, GrowRect(expected, 10));
    // The scene's border colour is silver, the back-colour default, and not the red BorderColor
    // default.
    EXPECT_EQ(surface->Scene().BorderColor, ColorToQColor(clSilver));

    // No events are processed after the resize, so both the scene and the surface widget must
    // follow the panel straight away.
    panel->resize(300, 400);
    EXPECT_EQ(surface->Scene().PictureRect, FitRect(16, 9, QRect(0, 0, 300, 400), 10));
    EXPECT_EQ(surface->Widget()->size(), QSize(300, 400));
}

TEST_F(WindowLessMan, APausedRepaintShowsTheKeptFrameFlippedAndResized)
{
    // With no border, the 4:3 160x120 frame fits the 4:3 400x300 panel exactly, so column 20 lies
    // in the red half and column 380 in the blue half.
    man->SetWinBorderWidth(0);
    // A frame whose left half is red and right half blue.
    Show(test::SplitFrame(GST_VIDEO_FORMAT_I420, 160, 120, 80));
    QImage shot = man->Surface()->Grab();
    EXPECT_GT(qRed(shot.pixel(20, 150)), 200);
    EXPECT_GT(qBlue(shot.pixel(380, 150)), 200);

    // No new frame is presented: the flip alone makes the surface repaint the frame it kept.
    man->caFlipHorizontal->SetChecked(true);
    shot = man->Surface()->Grab();
    EXPECT_GT(qBlue(shot.pixel(20, 150)), 200) << "the kept frame, mirrored";
    EXPECT_GT(qRed(shot.pixel(380, 150)), 200);

    // After the resize, columns 10 and 190 of the 200x100 grab sit in opposite halves of the
    // still-mirrored frame.
    panel->resize(200, 100);
    QApplication::processEvents();
    shot = man->Surface()->Grab();
    ASSERT_EQ(shot.size(), QSize(200, 100));
    EXPECT_GT(qBlue(shot.pixel(10, 50)), 200) << "the kept frame at the new size";
    EXPECT_GT(qRed(shot.pixel(190, 50)), 200);
    EXPECT_EQ(man->VideoRenderer()->TargetSize(), QSize(200, 100)) << "later frames come at that size";
}

TEST_F(WindowLessMan, FullScreenCoversTheScreenAndTheWindowManagersCloseEndsIt)
{
    // FullScreenRect is fitted to a rectangle at the origin with the screen's size, that is, in
    // the full-screen window's own coordinates, with the 8-pixel full-screen border.
    man->SetFullBorderWidth(8);
    man->SetAspectSize(4, 3);
    man->caFullscreen->SetChecked(true);
    QApplication::processEvents();
    Tplaque *plaque = man->FullScreenWindow();
    const QRect screen = panel->screen()->geometry();
    EXPECT_TRUE(plaque->isVisible());
    EXPECT_EQ(plaque->geometry(), screen);
    EXPECT_EQ(man->Surface()->Widget()->parentWidget(), plaque);
    EXPECT_EQ(man->FullScreenRect(), FitRect(4, 3, QRect(QPoint(0, 0), screen.size()), 8));
    EXPECT_EQ(man->Surface()->Scene().PictureRect, man->FullScreenRect());
    // The banner shows because the timer interval keeps its default of 3000.
    EXPECT_TRUE(plaque->PanelQuit->isVisible());
    EXPECT_EQ(plaque->PanelQuit->text(), QStringLiteral("Alt+Enter to exit from Full Screen mode"));

    // A close coming from the window manager turns the action off and gives the surface back to
    // the panel.
    plaque->close();
    QApplication::processEvents();
    EXPECT_FALSE(man->caFullscreen->Checked());
    EXPECT_FALSE(plaque->isVisible());
    EXPECT_EQ(man->Surface()->Widget()->parentWidget(), panel);

    // Without a banner interval the banner never shows.
    man->iaTimerInterval->SetValue(0);
    // Full screen is switched off again so the test ends with the panel in use.
    man->caFullscreen->SetChecked(true);
    EXPECT_FALSE(plaque->PanelQuit->isVisible());
    man->caFullscreen->SetChecked(false);
}

// An application quit closes every window and gives up when one refuses: the
// full-screen and external windows let it through, turned off.
TEST_F(WindowLessMan, AQuitEndsTheEventLoopWhileFullScreenAndTheExternalWindowAreOn)
{
    // Both extra windows are on while the quit runs.
    man->caExternalPreview->SetChecked(true);
    man->caFullscreen->SetChecked(true);
    QApplication::processEvents();
    ASSERT_TRUE(man->FullScreenWindow()->isVisible());
    ASSERT_TRUE(man->PreviewForm()->isVisible());
    // The quit is posted to run once the event loop below starts.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // Only a refused quit reaches this one, which ends the loop without asking.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    // exec returns 0 only when the quit went through; the 10-second fallback returns 1.
    EXPECT_EQ(QApplication::exec(), 0);
    // Letting the quit through turned both actions off.
    EXPECT_FALSE(man->caFullscreen->Checked());
    EXPECT_FALSE(man->caExternalPreview->Checked());
}

TEST_F(WindowLessMan, TheExternalWindowRemembersItsBoundsWhenTheUserClosesIt)
{
    // The saved value is read as left, top, right, bottom: {50, 60, 370, 300} becomes a 320x240
    // window at (50, 60).
    man->raPreviewSave->SetValue(TRect{50, 60, 370, 300});
    man->caExternalPreview->SetChecked(true);
    QApplication::processEvents();
    TPreviewForm *preview = man->PreviewForm();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("PreviewForm"));
    EXPECT_EQ(preview->geometry(), QRect(50, 60, 320, 240));
    // While the external window is open, its panel becomes the video control and hosts the
    // surface.
    EXPECT_EQ(man->VideoControl(), preview->PanelVideoExterne);
    EXPECT_EQ(man->Surface()->Widget()->parentWidget(), preview->PanelVideoExterne);

    preview->setGeometry(100, 120, 400, 250);
    QApplication::processEvents();
    TRect saved{};
    // Saving reads the live window: x 100 plus width 400 gives right 500, y 120 plus height 250
    // gives bottom 370.
    ASSERT_TRUE(man->raPreviewSave->OnInternalBeforeSave(saved));
    EXPECT_EQ(saved, (TRect{100, 120, 500, 370})) << "saving reads the window's bounds";

    preview->close();
    QApplication::processEvents();
    EXPECT_FALSE(man->caExternalPreview->Checked());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(man->Surface()->Widget()->parentWidget(), panel);

    // raPreviewSave is not set again, so the reopened bounds come from the window as it was when
    // it was closed.
    man->caExternalPreview->SetChecked(true);
    EXPECT_EQ(preview->geometry(), QRect(100, 120, 400, 250)) << "reopened where it was";
    man->caExternalPreview->SetChecked(false);
}

TEST_F(WindowLessMan, SnapshotsOfTheNativeFrameAndNothingBeforeIt)
{
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Before any frame there is nothing to copy, so the call fails.
    EXPECT_FALSE(man->TakeSnapshot(image));
    EXPECT_EQ(image.size(), QSize(3, 3)) << "left as it was";

    Show(test::SplitFrame(GST_VIDEO_FORMAT_NV12, 160, 120, 80));
    QImage *target = &image;
    // The snapshot request goes through the manager's message handle with the target image as the
    // last argument; a result of 1 means the image was filled.
    EXPECT_EQ(TMessageWindow::SendMessage(man->Handle(), WM_VID_SNAPSHOT, 0, 0, target), 1);
    // The snapshot has the native 160x120 frame size, not the panel's size, and (10, 60) lies in
    // its red left half.
    EXPECT_EQ(image.size(), QSize(160, 120));
    EXPECT_GT(qRed(image.pixel(10, 60)), 200);
    // One frame was presented, so one was drawn.
    EXPECT_EQ(man->FramesDrawn(), 1);
}

TEST_F(WindowLessMan, TheInlayFollowsTheNativeSizeAndItsSettingsAreBounded)
{
    TInlayLines lines;
    lines[0] = {"12:34", 0.0f, 0.0f, true, false, iaLeft};
    man->SetInlayLines(lines);
    man->caInsertTextOn->SetChecked(true);
    EXPECT_TRUE(man->InlayOverlayImage().isNull()) << "no video yet: nothing to draw on";

    Show(test::SplitFrame(GST_VIDEO_FORMAT_I420, 160, 120, 80));
    // The overlay is drawn at the native video size and is redrawn when a frame of another size
    // arrives.
    EXPECT_EQ(man->InlayOverlayImage().size(), QSize(160, 120));
    EXPECT_FALSE(man->Surface()->Scene().InlayBounds.isEmpty());
    Show(test::SplitFrame(GST_VIDEO_FORMAT_I420, 320, 240, 80));
    EXPECT_EQ(man->InlayOverlayImage().size(), QSize(320, 240)) << "redrawn for the new video's size";

    // The transparency is clamped to 0..1: 5.0 is read back as 1.0 and -2.0 as 0.0.
    man->daInsertTransparency->SetValue(5.0);
    EXPECT_EQ(man->InsertTransparency(), 1.0);
    man->daInsertTransparency->SetValue(-2.0);
    EXPECT_EQ(man->InsertTransparency(), 0.0);
    // At full transparency the scene holds no inlay area.
    EXPECT_TRUE(man->Surface()->Scene().InlayBounds.isEmpty()) << "fully transparent";
    // A huge outline is drawn at the cap, so the window does not freeze (the
    // text, offset by the width, then lies outside the picture).
    man->daInsertTransparency->SetValue(1.0);
    // The huge width is set and then replaced; reaching the next line shows the first setting
    // returned.
    man->iaInsertBorderWidth->SetValue(1'000'000);
    man->iaInsertBorderWidth->SetValue(50);
    EXPECT_FALSE(man->Surface()->Scene().InlayBounds.isEmpty());

    // Turning the text off clears the scene's inlay; turning it back on redraws it without a new
    // frame.
    man->caInsertTextOn->SetChecked(false);
    EXPECT_TRUE(man->Surface()->Scene().Inlay.isNull());
    man->caInsertTextOn->SetChecked(true);
    EXPECT_FALSE(man->Surface()->Scene().Inlay.isNull()) << "drawn again from the current settings";
}

} // namespace
