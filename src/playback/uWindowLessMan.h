#pragma once
// TWindowLessMan: puts the decoded picture on the screen.  It owns the video
// renderer element "Kw VideoWindow" (handed to the graph builder, which moves
// it from graph to graph) and one video surface, and decides where the
// picture goes: in its `window` (the main window's video panel), in the
// external window TPreviewForm, and over all of them in full screen on the
// full-screen window Tplaque, on the monitor that shows the video control.
// It draws a border ring around the picture, mirrors the picture, keeps or
// drops its aspect (letterbox), hands out snapshots and carries the inlay.
//
// The picture rectangle is fitted to the aspect size (SetAspectSize, from
// the video format) inside the video control's client area less
// WinBorderWidth, or inside the monitor less FullBorderWidth in full screen.
// A repaint while paused (a move, resize, flip, full screen on or off, the
// external window) shows the kept frame again and never seeks.
//
// Frames reach the surface through the renderer's one-slot mailbox: the
// renderer tells the manager's message window, the manager takes the latest
// frame.  Full screen and the external window are independent; full screen
// covers the monitor of the external window when both are on.
//
// Lifetime: build it with CreateNew() (or Loaded()), then assign `window`.
// The two windows, the surface and the renderer element are the manager's.
// User-interface thread only.

#include "uFilterGraph.h"
#include "uImageModules.h"
#include "uPlaque.h"
#include "uPreviewForm.h"
#include "uVideoInlay.h"
#include "uVideoRenderer.h"
#include "uVideoSurface.h"
#include "uWndComponent.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace dd {

class TGraphBuilder;

class TWindowLessMan : public TKwActionComponent {
    Q_OBJECT
public:
    // The display-change message handled on the manager's window.
    static constexpr unsigned kDisplayChange = 0x007E;

    // The surface kind chosen for the process (VideoOutputChoice()).
    explicit TWindowLessMan(QObject *owner = nullptr);
    // A given surface kind (tests, benchmarks).
    TWindowLessMan(TVideoSurfaceKind kind, QObject *owner);
    ~TWindowLessMan() override;

    // --- actions (null before CreateNew / Loaded), in list order
    TCheckAction *caFullscreen = nullptr;
    TCheckAction *caFlipVertical = nullptr;
    TCheckAction *caFlipHorizontal = nullptr;
    TCheckAction *caExternalPreview = nullptr;
    TCheckAction *caKeepAspectratio = nullptr;
    TIntegerAction *iaFullBorderWidth = nullptr;
    TIntegerAction *iaInsertAlignLines = nullptr;
    TIntegerAction *iaWinBorderWidth = nullptr;
    TColorAction *iaBorderColor = nullptr;
    TColorAction *iaBackColor = nullptr;
    TCheckAction *caInsertTextOn = nullptr;
    TIntegerAction *iaInsertBorderWidth = nullptr;
    TColorAction *iaInsertBorderColor = nullptr;
    TFontAction *faInsertFont = nullptr;
    TColorAction *iaInsertTransparentColor = nullptr;
    TCheckAction *caInsertAntiAliasing = nullptr;
    TDoubleAction *daInsertTransparency = nullptr;
    TPointAction *paInsertPosition = nullptr;
    TRectAction *raPreviewSave = nullptr;
    TIntegerAction *iaTimerInterval = nullptr;

    // --- where the picture goes
    // The control that shows the picture when neither full screen nor the
    // external window is on (not owned).  Assigning it attaches the picture
    // to it; when it is destroyed the manager lets go of it.
    QWidget *Window() const { return m_window; }
    virtual void SetWindow(QWidget *window);
    // The control the picture is attached to now: `window`, or the external
    // window's panel.
    QWidget *VideoControl() const { return m_videoControl; }

    int WinBorderWidth() const { return m_winBorderWidth; }
    void SetWinBorderWidth(int width);
    int FullBorderWidth() const { return m_fullBorderWidth; }
    void SetFullBorderWidth(int width);
    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor colour);
    // Letterbox the picture at its own aspect inside the picture rectangle
    // instead of stretching it.
    bool KeepAspectratio() const { return m_keepAspectratio; }
    void SetKeepAspectratio(bool keep);
    TColor BackColor() const { return m_backColor; }
    void SetBackColor(TColor colour);

    // The aspect the picture rectangle keeps (0 x 0: the whole area).
    void SetAspectSize(int width, int height);
    QSize AspectSize() const { return m_aspectSize; }
    // The picture rectangle in the video control and on the full-screen
    // window (each window's own coordinates).
    QRect WindowRect() const { return m_windowRect; }
    QRect FullScreenRect() const { return m_fullScreenRect; }

    bool FullScreen() const { return m_fullScreen; }
    bool External() const { return m_external; }
    bool FlipVertical() const { return m_flipVertical; }
    bool FlipHorizontal() const { return m_flipHorizontal; }
    Tplaque *FullScreenWindow() const { return m_plaque.get(); }
    TPreviewForm *PreviewForm() const { return m_preview.get(); }
    // The external window's last bounds (client area, screen coordinates).
    QRect ExternalRect() const;
    // Moves the external window there and remembers it.
    void SetExternalRect(const QRect &rect);

    // --- the renderer and the surface
    // The renderer element (the manager keeps a reference; the graph builder
    // takes another).
    GstElement *VideoRendererElement() const { return m_rendererElement.Get(); }
    TVideoRenderer *VideoRenderer() const;
    // The surface (null until a control was given; its widget belongs to
    // the control or the full-screen window it is in).
    TVideoSurface *Surface() const;

    // After each build (main thread, finished step): `builder` holds the
    // graph just built with a video stream, or is null when the file has
    // none.
    virtual void AttachGraph(TGraphBuilder *builder);
    // The renderer's count of frames shown since the last graph reset.
    int FramesDrawn() const;
    // The current picture at its native size; false (and `image` left as it
    // was) when there is none.  Also reachable through WM_VID_SNAPSHOT with a
    // QImage* in the message's Data (Result 1 when filled).
    bool TakeSnapshot(QImage &image);

    // Paint the borders and the kept picture again.
    virtual void RedrawVideo();
    // Fit the picture again (the control was resized, a border width, the
    // aspect size, the display or the attached control changed).
    virtual void UpdateGeometry();

    // --- the inlay
    int InsertBorderWidth() const { return m_inlay.BorderWidth; }
    void SetInsertBorderWidth(int width);
    TColor InsertBorderColor() const { return m_inlay.BorderColor; }
    void SetInsertBorderColor(TColor colour);
    double InsertTransparency() const { return m_inlay.Transparency; }
    void SetInsertTransparency(double transparency);
    TColor InsertTransparentColor() const { return m_inlay.TransparentColor; }
    void SetInsertTransparentColor(TColor colour);
    bool InsertAntiAliasing() const { return m_inlay.AntiAliasing; }
    void SetInsertAntiAliasing(bool on);
    // 0 left, 1 right, 2 centre (set on all eight lines); other values are
    // only stored.
    int InsertAlignLines() const { return m_alignLines; }
    void SetInsertAlignLines(int alignment);
    const TFont &InsertFont() const { return m_inlay.Font; }
    void SetInsertFont(const TFont &font);
    TPoint InsertPosition() const { return m_inlay.Position; }
    void SetInsertPosition(const TPoint &position);
    const TInlayLines &InlayLines() const { return m_lines; }
    void SetInlayLines(const TInlayLines &lines);
    bool InlayOn() const { return m_inlayOn; }
    // Turns the inlay on and draws it from the current settings at the
    // video's native size.
    void DrawInlay();
    void DisableInlay();
    // The inlay as the surface blends it (null when off or nothing drawn).
    const QImage &InlayOverlayImage() const { return m_inlayOverlay; }

protected:
    void WndProc(TMessage &message) override;
    void BindActions(bool create) override;
    void InitActions() override;
    void AttachHandlers() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Creates the controls of the no-video message (none here).
    virtual void CreateMessageControls() {}
    // Whether the picture itself is shown (the video manager hides it while
    // no video is ready).
    virtual bool PictureShown() const { return true; }
    // A frame reached the surface.
    virtual void FrameShown(const TVideoRenderer::TFrame &frame);
    // The video's native size: the last frame's, else the size the last
    // inlay was drawn at.
    QSize NativeVideoSize() const;

private:
    void Init(TVideoSurfaceKind kind);
    void AttachTo(QWidget *control);
    void ApplyPosition();
    TVideoScene BuildScene() const;
    void SetFullScreen(bool on);
    void SetExternal(bool on);
    void SetFlips(bool vertical, bool horizontal);
    void HideBanner();
    void DisplayChanged();
    void TakeFrames();
    void ControlDestroyed(QObject *control);
    TVideoSurface *EnsureSurface();
    void RedrawInlayIfOn();

    TVideoSurfaceKind m_kind = TVideoSurfaceKind::Raster;
    TGstRef<GstElement> m_rendererElement;
    QPointer<QWidget> m_surfaceWidget;
    TVideoSurface *m_surface = nullptr; // valid while m_surfaceWidget lives
    std::shared_ptr<TImageList> m_images;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_videoControl;
    std::unique_ptr<Tplaque> m_plaque;
    std::unique_ptr<TPreviewForm> m_preview;
    QTimer m_bannerTimer;

    int m_winBorderWidth = 8;
    int m_fullBorderWidth = 8;
    TColor m_borderColor = clSilver;
    bool m_keepAspectratio = false;
    TColor m_backColor = clBlack;
    QSize m_aspectSize;
    QRect m_windowRect;
    QRect m_fullScreenRect;
    bool m_fullScreen = false;
    bool m_external = false;
    bool m_flipVertical = false;
    bool m_flipHorizontal = false;
    QRect m_externalRect{0, 0, 640, 480};

    TInlaySettings m_inlay;
    TInlayLines m_lines;
    int m_alignLines = iaLeft;
    bool m_inlayOn = false;
    QImage m_inlayOverlay;
    QRect m_inlayBounds;
    QSize m_inlaySize;
};

} // namespace dd
