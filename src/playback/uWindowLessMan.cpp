/*
 * Places decoded video frames on screen. Init builds the renderer element, the full-screen and
 * external windows and the banner timer, and it watches screens for changes. The surface is made
 * lazily, on the first ApplyPosition. Geometry flows from the attached control, or from the
 * monitor in full screen, through UpdateGeometry, which fits the picture rectangles to the aspect
 * size. It then goes into ApplyPosition and BuildScene, which reparent the surface and hand it a
 * scene. Frames arrive as a renderer message in WndProc, and TakeFrames passes them to the surface
 * and to FrameShown. The inlay settings feed DrawInlay, and the overlay it makes travels with
 * every later scene.
 */
#include "uWindowLessMan.h"

#include "uGraphBuilder.h"
#include "uShortcutRule.h"
#include "uVideoGeometry.h"
#include "uVideoOutput.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace dd {

TWindowLessMan::TWindowLessMan(QObject *owner) : TKwActionComponent(owner)
{
    // Both constructors end in Init, so the surface kind is the only thing that differs between
    // them.
    Init(VideoOutputChoice().Kind);
}

TWindowLessMan::TWindowLessMan(TVideoSurfaceKind kind, QObject *owner) : TKwActionComponent(owner)
{
    Init(kind);
}

void TWindowLessMan::Init(TVideoSurfaceKind kind)
{
    m_kind = kind;
    m_images = AcquireKwPackImages();
    SetImages(m_images.get());
    // An OpenGL surface gets planar frames and any other kind gets BGRx. m_kind also chooses the
    // surface that EnsureSurface creates, so the frame format and the surface come from the same
    // value.
    m_rendererElement =
        TVideoRenderer::Create(kind == TVideoSurfaceKind::OpenGL ? TVideoOutput::Planar : TVideoOutput::BGRx);
    // The renderer sends its frame notifications to this component's handle, where WndProc sees
    // them as kFrameMessage. Without a renderer, TakeFrames is never reached.
    if (TVideoRenderer *renderer = VideoRenderer())
        renderer->SetReceiver(Handle());
    else
        qWarning() << "Video window: the video renderer cannot be made; no picture will be shown";
    m_lines = DefaultInlayLines();
    m_inlay.Font.Name = QStringLiteral("Arial");
    m_inlay.Font.Size = 16;
    m_inlay.Font.Color = clNavy;

    m_plaque = std::make_unique<Tplaque>();
    // When the full-screen action exists and is checked, only its check mark is cleared. The
    // direct SetFullScreen(false) call is for the case where no checked action exists.
    m_plaque->OnCloseRequest = [this] {
        // The window manager closed it: full screen is off.
        if (caFullscreen && caFullscreen->Checked())
            caFullscreen->SetChecked(false);
        else
            SetFullScreen(false);
    };
    m_plaque->OnBannerClick = [this] { HideBanner(); };
    m_preview = std::make_unique<TPreviewForm>();
    // This follows the same rule as the full-screen window: a checked external-preview action is
    // unchecked, otherwise the external window is switched off directly.
    m_preview->OnCloseRequest = [this] {
        if (caExternalPreview && caExternalPreview->Checked())
            caExternalPreview->SetChecked(false);
        else
            SetExternal(false);
    };
    // The timer is single shot, so the quit banner hides once, 3000 ms after full screen starts,
    // through HideBanner.
    m_bannerTimer.setSingleShot(true);
    m_bannerTimer.setInterval(3000);
    connect(&m_bannerTimer, &QTimer::timeout, this, [this] { HideBanner(); });

    // Screens added, removed or resized move and fit the picture again.
    const auto watchScreen = [this](QScreen *screen) {
        // The same lambda is reused for screens added later, so their geometry changes refit the
        // picture too.
        connect(screen, &QScreen::geometryChanged, this, [this] { DisplayChanged(); });
    };
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen *screen) {
        watchScreen(screen);
        DisplayChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] {
        // After Qt moved the windows of the screen that went.
        QTimer::singleShot(0, this, [this] { DisplayChanged(); });
    });
}

TWindowLessMan::~TWindowLessMan()
{
    // The receiver is cleared first because the graph builder holds its own reference to the
    // renderer element, and the renderer must stop targeting this handle.
    if (TVideoRenderer *renderer = VideoRenderer())
        renderer->SetReceiver(0);
    // Filters are removed by hand because the watched widgets are not owned by the manager and can
    // outlive it.
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_videoControl)
        m_videoControl->removeEventFilter(this);
    // The surface may sit in a window that is not the manager's.
    delete m_surfaceWidget.data();
}

TVideoRenderer *TWindowLessMan::VideoRenderer() const
{
    return TVideoRenderer::FromElement(m_rendererElement.Get());
}

TVideoSurface *TWindowLessMan::Surface() const
{
    // The raw surface pointer is handed out only while its QPointer-tracked widget exists. Once a
    // parent window has deleted the widget, this returns null.
    return m_surfaceWidget ? m_surface : nullptr;
}

TVideoSurface *TWindowLessMan::EnsureSurface()
{
    // A surface is built at most once per widget lifetime. If the widget died with its parent, the
    // next call creates a new surface.
    if (m_surfaceWidget)
        return m_surface;
    m_surface = CreateVideoSurface(m_kind);
    m_surfaceWidget = m_surface->Widget();
    m_surfaceWidget->setObjectName(QStringLiteral("VideoSurface"));
    // The surface reports the size it draws at, so the renderer can produce frames at that size.
    m_surface->OnImageSizeChanged = [this](QSize size) {
        if (TVideoRenderer *renderer = VideoRenderer())
            renderer->SetTargetSize(size);
    };
    // Keys typed while the picture has the focus go to its window's actions.
    m_surfaceWidget->setFocusPolicy(Qt::NoFocus);
    // A new surface starts with the renderer's last frame, so recreating it while paused shows the
    // picture instead of an empty area.
    if (TVideoRenderer *renderer = VideoRenderer()) {
        if (const TGstRef<GstSample> last = renderer->LastFrame())
            m_surface->SetFrame({last, last, renderer->LastFrameTimeNs(), renderer->FramesDrawn()});
    }
    return m_surface;
}

void TWindowLessMan::SetWindow(QWidget *window)
{
    // Assigning the same window again returns early, so the filter and key forwarding are not
    // installed twice.
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (!window)
        return;
    // Keys typed in the full-screen and external windows that they leave
    // unused reach the main window's actions.
    ForwardUnusedKeys(m_plaque.get(), window->window());
    ForwardUnusedKeys(m_preview.get(), window->window());
    // The window is filtered so that eventFilter sees its resizes whenever it is the attached
    // video control.
    window->installEventFilter(this);
    // UniqueConnection keeps repeated assignments of the same window from stacking destroyed
    // handlers.
    connect(window, &QObject::destroyed, this, &TWindowLessMan::ControlDestroyed, Qt::UniqueConnection);
    // While the external window is on, the picture stays on its panel. The new window is only
    // remembered until SetExternal(false) attaches it.
    if (!m_external)
        AttachTo(window);
}

void TWindowLessMan::ControlDestroyed(QObject *control)
{
    // QPointer has let go already; forget what pointed there.
    if (!m_videoControl || m_videoControl == control)
        m_videoControl = nullptr;
}

void TWindowLessMan::AttachTo(QWidget *control)
{
    // The old control keeps its filter when it is m_window, because SetWindow installs and removes
    // that filter.
    if (m_videoControl && m_videoControl != control && m_videoControl != m_window)
        m_videoControl->removeEventFilter(this);
    m_videoControl = control;
    if (control)
        control->installEventFilter(this);
    // Attaching refits at once. With a null control, UpdateGeometry returns early and the surface
    // is left where it was.
    UpdateGeometry();
}

bool TWindowLessMan::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the attached control trigger a refit; every event still passes on to the
    // base filter.
    if (watched == m_videoControl && event->type() == QEvent::Resize)
        UpdateGeometry();
    return TKwActionComponent::eventFilter(watched, event);
}

void TWindowLessMan::UpdateGeometry()
{
    if (!m_videoControl)
        return;
    const QScreen *screen = m_videoControl->screen();
    // Full screen fits the picture inside the monitor's size placed at (0, 0), which matches the
    // full-screen window's own coordinates. With no screen the rectangle is empty.
    const QRect monitor = screen ? QRect(QPoint(0, 0), screen->geometry().size()) : QRect();
    m_fullScreenRect = FitRect(m_aspectSize.width(), m_aspectSize.height(), monitor, m_fullBorderWidth);
    m_windowRect =
        FitRect(m_aspectSize.width(), m_aspectSize.height(), m_videoControl->rect(), m_winBorderWidth);
    // ApplyPosition runs even when nothing moved, so every UpdateGeometry also refreshes the
    // scene.
    ApplyPosition();
}

TVideoScene TWindowLessMan::BuildScene() const
{
    TVideoScene scene;
    scene.BorderColor = ColorToQColor(m_borderColor);
    // Full screen uses the manager's back colour and the full border width. Windowed mode fills
    // with the control's palette background, or black when there is no control.
    if (m_fullScreen) {
        scene.ControlColor = ColorToQColor(m_backColor);
        scene.PictureRect = m_fullScreenRect;
        scene.BorderRect = GrowRect(m_fullScreenRect, m_fullBorderWidth);
    } else {
        scene.ControlColor = m_videoControl ? m_videoControl->palette().color(m_videoControl->backgroundRole())
                                            : QColor(Qt::black);
        scene.PictureRect = m_windowRect;
        scene.BorderRect = GrowRect(m_windowRect, m_winBorderWidth);
    }
    scene.ShowPicture = PictureShown();
    scene.KeepAspect = m_keepAspectratio;
    scene.FlipHorizontal = m_flipHorizontal;
    scene.FlipVertical = m_flipVertical;
    // With the inlay off, the scene keeps its default inlay fields, so no overlay is blended.
    if (m_inlayOn) {
        scene.Inlay = m_inlayOverlay;
        scene.InlayBounds = m_inlayBounds;
    }
    return scene;
}

void TWindowLessMan::ApplyPosition()
{
    // Full screen always draws on the full-screen window, whatever control is attached. With full
    // screen off and no control there is nowhere to draw, so this returns.
    QWidget *target = m_fullScreen ? m_plaque.get() : m_videoControl.data();
    if (!target)
        return;
    TVideoSurface *surface = EnsureSurface();
    QWidget *widget = surface->Widget();
    // Qt hides a widget when it is reparented, so the surface is shown again after each move
    // between windows.
    if (widget->parentWidget() != target) {
        widget->setParent(target);
        widget->show();
    }
    // The surface widget covers the whole target. The picture and border placement live in the
    // scene, not in the widget's geometry.
    widget->setGeometry(target->rect());
    // Under the message controls and the banner.
    widget->lower();
    if (!widget->isVisible())
        widget->show();
    surface->SetScene(BuildScene());
}

void TWindowLessMan::RedrawVideo()
{
    // This does nothing until a surface exists; the first ApplyPosition builds the scene then.
    if (Surface()) {
        Surface()->SetScene(BuildScene());
        Surface()->Widget()->update();
    }
}

void TWindowLessMan::SetWinBorderWidth(int width)
{
    // Border widths change the fitted rectangles, so these setters refit. Colour, aspect and flip
    // setters only rebuild the scene through RedrawVideo.
    m_winBorderWidth = width;
    UpdateGeometry();
}

void TWindowLessMan::SetFullBorderWidth(int width)
{
    m_fullBorderWidth = width;
    UpdateGeometry();
}

void TWindowLessMan::SetBorderColor(TColor colour)
{
    m_borderColor = colour;
    RedrawVideo();
}

void TWindowLessMan::SetKeepAspectratio(bool keep)
{
    m_keepAspectratio = keep;
    RedrawVideo();
}

void TWindowLessMan::SetBackColor(TColor colour)
{
    m_backColor = colour;
    // The full-screen window is given the colour as well as the next scene.
    m_plaque->SetBackColor(ColorToQColor(colour));
    RedrawVideo();
}

void TWindowLessMan::SetAspectSize(int width, int height)
{
    // A size of 0 x 0 means the whole area; the raw width and height go straight to FitRect.
    m_aspectSize = QSize(width, height);
    UpdateGeometry();
}

void TWindowLessMan::SetFlips(bool vertical, bool horizontal)
{
    m_flipVertical = vertical;
    m_flipHorizontal = horizontal;
    RedrawVideo();
}

void TWindowLessMan::SetFullScreen(bool on)
{
    if (on) {
        m_fullScreen = true;
        // Full screen opens on the monitor of the attached control, else on the main window's
        // monitor, else on the primary screen.
        QWidget *control = m_videoControl ? m_videoControl.data() : m_window.data();
        const QScreen *screen = control ? control->screen() : QGuiApplication::primaryScreen();
        if (screen)
            m_plaque->setGeometry(screen->geometry());
        m_plaque->showFullScreen();
        m_plaque->raise();
        m_plaque->activateWindow();
        // A zero interval means no quit banner at all. Otherwise the banner shows above the
        // picture until the timer or a click hides it.
        if (m_bannerTimer.interval() != 0) {
            m_plaque->PanelQuit->show();
            m_plaque->PanelQuit->raise();
            m_bannerTimer.start();
        } else {
            m_plaque->PanelQuit->hide();
        }
    } else {
        m_fullScreen = false;
        m_bannerTimer.stop();
        m_plaque->hide();
        // Leaving full screen returns activation to the top-level window that holds m_window.
        if (QWidget *top = m_window ? m_window->window() : nullptr)
            top->activateWindow();
    }
    // The refit runs ApplyPosition, which moves the surface between the full-screen window and the
    // control for the new mode.
    UpdateGeometry();
}

void TWindowLessMan::HideBanner()
{
    m_bannerTimer.stop();
    m_plaque->PanelQuit->hide();
    RedrawVideo();
}

QRect TWindowLessMan::ExternalRect() const
{
    // While the window is visible, its live geometry is reported, so moves made by the user are
    // included.
    return m_preview->isVisible() ? m_preview->geometry() : m_externalRect;
}

void TWindowLessMan::SetExternalRect(const QRect &rect)
{
    m_externalRect = rect;
    // An empty rectangle is stored but does not move the window.
    if (!rect.isEmpty())
        m_preview->setGeometry(rect);
}

void TWindowLessMan::SetExternal(bool on)
{
    if (on) {
        m_external = true;
        m_preview->setGeometry(m_externalRect);
        m_preview->show();
        m_preview->raise();
        // The picture moves to the external panel. m_window keeps its own filter and is reattached
        // when the external window closes.
        AttachTo(m_preview->PanelVideoExterne);
    } else {
        m_external = false;
        // The bounds are saved only if the window was visible, so hiding an already hidden window
        // keeps the last bounds.
        if (m_preview->isVisible())
            m_externalRect = m_preview->geometry();
        m_preview->hide();
        AttachTo(m_window);
    }
}

void TWindowLessMan::DisplayChanged()
{
    // In full screen, the full-screen window is first moved onto the control's current monitor,
    // and only then is the picture refitted.
    if (m_fullScreen) {
        QWidget *control = m_videoControl ? m_videoControl.data() : m_window.data();
        if (const QScreen *screen = control ? control->screen() : QGuiApplication::primaryScreen())
            m_plaque->setGeometry(screen->geometry());
    }
    UpdateGeometry();
}

void TWindowLessMan::AttachGraph(TGraphBuilder *builder)
{
    // The renderer moves between graphs with the builder; without video the
    // picture stays cleared (the graph reset cleared it).
    (void)builder;
    RedrawVideo();
}

int TWindowLessMan::FramesDrawn() const
{
    const TVideoRenderer *renderer = VideoRenderer();
    return renderer ? renderer->FramesDrawn() : 0;
}

bool TWindowLessMan::TakeSnapshot(QImage &image)
{
    // This fails, leaving image unchanged, when there is no renderer or its snapshot is null.
    const TVideoRenderer *renderer = VideoRenderer();
    if (!renderer)
        return false;
    const QImage snapshot = renderer->Snapshot();
    if (snapshot.isNull())
        return false;
    image = snapshot;
    return true;
}

void TWindowLessMan::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case TVideoRenderer::kFrameMessage:
        TakeFrames();
        break;
    case kDisplayChange:
        DisplayChanged();
        break;
    case WM_VID_SNAPSHOT:
        // The message data must hold exactly a QImage*. The pointer form of any_cast yields null
        // for any other type, and in that case, or when the pointer is null, Result is left
        // untouched.
        if (QImage *const *image = std::any_cast<QImage *>(&message.Data); image && *image)
            message.Result = TakeSnapshot(**image) ? 1 : 0;
        break;
    default:
        TKwActionComponent::WndProc(message);
    }
}

void TWindowLessMan::TakeFrames()
{
    TVideoRenderer *renderer = VideoRenderer();
    if (!renderer)
        return;
    // An empty take returns quietly, because the one-slot mailbox may already have been emptied.
    const std::optional<TVideoRenderer::TFrame> frame = renderer->TakeFrame();
    if (!frame)
        return;
    // FrameShown is called whether or not a surface exists yet.
    if (TVideoSurface *surface = Surface())
        surface->SetFrame(*frame);
    FrameShown(*frame);
}

QSize TWindowLessMan::NativeVideoSize() const
{
    const TVideoRenderer *renderer = VideoRenderer();
    const QSize size = renderer ? SampleSize(renderer->LastFrame().Get()) : QSize();
    // Before any frame arrives, this falls back to the size of the last inlay drawing, which stays
    // empty until DrawInlay has run.
    return size.isEmpty() ? m_inlaySize : size;
}

// Comparing with m_inlaySize redraws the inlay once per size change, because DrawInlay stores the
// new size.
void TWindowLessMan::FrameShown(const TVideoRenderer::TFrame &frame)
{
    // A video of another size gets an inlay of its size at once.
    if (m_inlayOn && frame.Decoded && SampleSize(frame.Decoded.Get()) != m_inlaySize)
        DrawInlay();
}

// --- the inlay

void TWindowLessMan::DrawInlay()
{
    m_inlayOn = true;
    // The size is stored so that FrameShown can tell when later frames differ in size.
    const QSize size = NativeVideoSize();
    m_inlaySize = size;
    const QImage bitmap = DrawInlayBitmap(m_lines, m_inlay, size);
    m_inlayOverlay = InlayOverlay(bitmap, m_inlay.TransparentColor, m_inlay.Transparency, m_inlayBounds);
    RedrawVideo();
}

void TWindowLessMan::DisableInlay()
{
    m_inlayOn = false;
    m_inlayOverlay = QImage();
    m_inlayBounds = QRect();
    RedrawVideo();
}

void TWindowLessMan::RedrawInlayIfOn()
{
    // Every inlay setter stores its value; a redraw happens only while the inlay is on.
    if (m_inlayOn)
        DrawInlay();
}

void TWindowLessMan::SetInsertBorderWidth(int width)
{
    m_inlay.BorderWidth = width;
    RedrawInlayIfOn();
}

void TWindowLessMan::SetInsertBorderColor(TColor colour)
{
    m_inlay.BorderColor = colour;
    RedrawInlayIfOn();
}

void TWindowLessMan::SetInsertTransparency(double transparency)
{
    // Transparency is clamped to [0, 1]; for example 1.5 is stored as 1.0 and -0.2 as 0.0.
    m_inlay.Transparency = std::clamp(transparency, 0.0, 1.0);
    RedrawInlayIfOn();
}

void TWindowLessMan::SetInsertTransparentColor(TColor colour)
{
    m_inlay.TransparentColor = colour;
    RedrawInlayIfOn();
}

void TWindowLessMan::SetInsertAntiAliasing(bool on)
{
    m_inlay.AntiAliasing = on;
    RedrawInlayIfOn();
}

void TWindowLessMan::SetInsertAlignLines(int alignment)
{
    m_alignLines = alignment;
    // Only values from iaLeft to iaCenter rewrite each line's alignment; any other value is just
    // kept in m_alignLines.
    if (alignment >= iaLeft && alignment <= iaCenter)
        for (TInlayLine &line : m_lines)
            line.Alignment = alignment;
    RedrawInlayIfOn();
}

void TWindowLessMan::SetInsertFont(const TFont &font)
{
    m_inlay.Font = font;
    RedrawInlayIfOn();
}

void TWindowLessMan::SetInsertPosition(const TPoint &position)
{
    m_inlay.Position = position;
    RedrawInlayIfOn();
}

void TWindowLessMan::SetInlayLines(const TInlayLines &lines)
{
    m_lines = lines;
    RedrawInlayIfOn();
}

} // namespace dd
