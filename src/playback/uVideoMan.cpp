/*
 * Runs the picture side of the video control: decoder switching, the no-video message, and the
 * inlay texts. Messages arriving in WndProc update m_inputs and call Recompose. Recompose fills
 * the templates from those inputs and passes the resulting lines to SetInlayLines. Each frame
 * shown is matched against the DV records of the graph's notifier; once a record matches, the file
 * counts as DV and the %D and %T lines can replace empty template lines. The state (NoVideo or
 * VideoReady) decides whether the message area and image are shown. Those controls start without a
 * parent and move into the window in SetWindow; geometry is recomputed on each resize of the
 * window.
 */
#include "uVideoMan.h"

#include "uGraphBuilder.h"
#include "uLinkEdit.h"
#include "uNoVideoPicture.h"
#include "uPrefsInterface.h"
#include "uVideoGeometry.h"
#include "uVideoNotifier.h"

#include <QFocusEvent>
#include <QFontMetrics>

#include <cmath>

namespace dd {

namespace {

// Shown in the message area when OnNoVideoStream is not set.
const QString kNoVideoText = QStringLiteral("<color blue>No video stream has been connected</color><br center>");
// A described name of two blanks names no format.
const QString kNoDescribedName = QStringLiteral("  ");
// The DV lines: left margin and space under them, in parts of the picture.
constexpr double kDVMarginX = 0.02;
constexpr double kDVMarginY = 0.03;

enum : TShortCut { vkF8 = 0x77 };

} // namespace

TVideoMan::TVideoMan(QObject *owner) : TWindowLessMan(owner)
{
    // Both constructors share Init, so every manager starts with the same defaults and controls.
    Init();
}

TVideoMan::TVideoMan(TVideoSurfaceKind kind, QObject *owner) : TWindowLessMan(kind, owner)
{
    Init();
}

void TVideoMan::Init()
{
    // The frames notifier goes after a decoder the decoder manager switches
    // to: a pass-through (the renderer counts the frames shown and the DV
    // records are matched to them here).
    m_framesNotifier = std::make_unique<TFilterRec>(classids::FramesNotifier, QString::fromLatin1(kFramesNotifierName),
                                                    kGivenInstance);
    // The identity element passes buffers through unchanged.
    const TGstRef<GstElement> passThrough = TGstRef<GstElement>::Sink(gst_element_factory_make("identity", nullptr));
    m_framesNotifier->SetInstance(passThrough.Get());
    TDecoderLists &lists = DecoderLists();
    m_decoderMan = std::make_unique<TDecoderMan>(lists.BuiltinVideoLinks, lists.UserVideoLinks, lists.NoVideoDecoder,
                                                 true, m_framesNotifier.get());
    // Preferences load and save only the user decoder list, inside its own section.
    OnLoadFromPrefs = [this](IPreferences &prefs) { return LoadDecodersFromPrefs(prefs); };
    OnSaveToPrefs = [this](IPreferences &prefs) { return SaveDecodersToPrefs(prefs); };

    // The designed values of the main window's vidman.
    SetWinBorderWidth(0);
    SetFullBorderWidth(8);
    SetBorderColor(clSilver);
    SetKeepAspectratio(false);
    SetBackColor(clBlack);
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Size = 20; // 27 pixels at 96 pixels per inch
    font.Color = clNavy;
    SetInsertFont(font);
    SetInsertBorderWidth(2);
    SetInsertBorderColor(clBlack);
    SetInsertTransparency(1.0);
    SetInsertTransparentColor(clFuchsia);
    SetInsertAntiAliasing(true);
    SetInsertAlignLines(iaLeft);

    // The controls start without a parent and stay hidden until SetWindow adopts them.
    CreateMessageControls();
    // Nothing fills the templates yet: every line is hidden, so no file shows
    // the construction text.
    Recompose();
}

TVideoMan::~TVideoMan()
{
    // Controls never given a window are the manager's.
    for (QWidget *w : {static_cast<QWidget *>(m_messageArea.data()), static_cast<QWidget *>(m_messageImage.data())})
        if (w && !w->parent())
            delete w;
    m_decoderMan.reset();
    m_framesNotifier.reset();
}

void TVideoMan::BindActions(bool create)
{
    TWindowLessMan::BindActions(create);
    BindAction(naNextDecoderVideo, QStringLiteral("naNextDecoderVideo"), create);
    BindAction(caInsertDVCodes, QStringLiteral("caInsertDVCodes"), create);
}

void TVideoMan::InitActions()
{
    TWindowLessMan::InitActions();
    naNextDecoderVideo->SetName(naNextDecoderVideo->InternalId());
    naNextDecoderVideo->SetScriptName(QStringLiteral("NextDecoderVideo"));
    naNextDecoderVideo->SetCaption(QStringLiteral("Next Video Decoder"));
    naNextDecoderVideo->SetHint(QStringLiteral("Click to use the Next Video Decoder"));
    naNextDecoderVideo->SetShortCut(TShortCut(TShortCut(vkF8) | scCtrl));
    naNextDecoderVideo->SetIncludePrefs(true);
    // Loading preferences does not switch the decoder. The DV action below is applied on load, so
    // its handler recomposes the inlay.
    naNextDecoderVideo->SetApplyWhenLoad(false);

    caInsertDVCodes->SetName(caInsertDVCodes->InternalId());
    caInsertDVCodes->SetScriptName(QStringLiteral("InsertDVCodes"));
    caInsertDVCodes->SetTrueCaption(QStringLiteral("Hide the DV date and time code"));
    caInsertDVCodes->SetFalseCaption(QStringLiteral("Show the DV date and time code"));
    caInsertDVCodes->SetTrueHint(QStringLiteral("Click to hide the recording date and time code of DV videos"));
    caInsertDVCodes->SetFalseHint(QStringLiteral("Click to show the recording date and time code of DV videos"));
    caInsertDVCodes->SetIncludePrefs(true);
    caInsertDVCodes->SetApplyWhenLoad(true);
    caInsertDVCodes->SetDefaultValue(true);
}

void TVideoMan::AttachHandlers()
{
    TWindowLessMan::AttachHandlers();
    // Actions are checked for null because they exist only after BindAction has created them.
    if (naNextDecoderVideo)
        naNextDecoderVideo->OnInternalApply = [this] {
            const QString name = m_decoderMan->NextDecoder();
            if (OnNotifyVideoDecoder)
                OnNotifyVideoDecoder(name);
        };
    if (caInsertDVCodes) {
        caInsertDVCodes->OnInternalTrueApply = [this] { Recompose(); };
        caInsertDVCodes->OnInternalFalseApply = [this] { Recompose(); };
    }
}

// --- preferences

bool TVideoMan::LoadDecodersFromPrefs(IPreferences &prefs)
{
    // The section is closed only after it was opened successfully.
    if (!prefs.OpenSection(QString::fromLatin1(kDecodersSection)))
        return false;
    const bool loaded = DecoderLists().UserVideoLinks.LoadFromPrefs(prefs, DecoderLists());
    prefs.CloseSection();
    return loaded;
}

bool TVideoMan::SaveDecodersToPrefs(IPreferences &prefs)
{
    if (!prefs.OpenSection(QString::fromLatin1(kDecodersSection)))
        return false;
    const bool saved = DecoderLists().UserVideoLinks.SaveToPrefs(prefs);
    prefs.CloseSection();
    return saved;
}

// --- messages

void TVideoMan::WndProc(TMessage &message)
{
    // The pointer form of any_cast returns null on a type mismatch, so a message with a wrong
    // payload is ignored.
    switch (message.Msg) {
    case WM_VID_FORMAT:
        // Records travel as copies: the sender has long gone on.
        if (const auto *data = std::any_cast<TVideoData>(&message.Data))
            VideoFormat(*data);
        break;
    case WM_VID_DVCODE:
        if (const auto *dv = std::any_cast<TIncrustDV>(&message.Data)) {
            // The DV message replaces both the date and the timecode inputs together.
            m_inputs.DatePresent = dv->DatePresent;
            m_inputs.Date = dv->Date;
            m_inputs.TimecodePresent = dv->TimecodePresent;
            m_inputs.Timecode = dv->Timecode;
            Recompose();
        }
        break;
    case WM_VID_POSITIONTEXT:
        if (const auto *text = std::any_cast<QString>(&message.Data)) {
            // Position text always counts as present. There is no message that clears it.
            m_inputs.PositionPresent = true;
            m_inputs.Position = *text;
            Recompose();
        }
        break;
    case WM_VID_RECDATE:
        if (const auto *date = std::any_cast<TInlayDateInput>(&message.Data)) {
            m_inputs.RecDatePresent = date->Present;
            m_inputs.RecDate = date->Date;
            Recompose();
        }
        break;
    case WM_VID_NAME:
        if (const auto *name = std::any_cast<TInlayTextInput>(&message.Data)) {
            m_inputs.NamePresent = name->Present;
            m_inputs.Name = name->Text;
            Recompose();
        }
        break;
    case WM_VID_FILENAME:
        if (const auto *file = std::any_cast<TInlayTextInput>(&message.Data)) {
            m_inputs.FilePresent = file->Present;
            m_inputs.FileName = file->Text;
            Recompose();
        }
        break;
    case WM_VID_READY:
        SetVideoReady();
        break;
    default:
        TWindowLessMan::WndProc(message);
    }
}

void TVideoMan::VideoFormat(const TVideoData &data)
{
    m_lastData = data;
    if (OnNotifyVideoFormat)
        OnNotifyVideoFormat(data.DescribedName == kNoDescribedName ? data.SizeText
                                                                   : data.DescribedName + QStringLiteral(" - ") +
                                                                         data.SizeText);
    // The aspect is applied only once video is ready. Before that, the format is just stored in
    // m_lastData and reported.
    if (m_state == TVideoState::VideoReady) {
        const QSize aspect = AspectSizeOf(data);
        SetAspectSize(aspect.width(), aspect.height());
    }
    if (OnNotifyVideoData)
        OnNotifyVideoData(data);
}

// --- states and the message area

void TVideoMan::CreateMessageControls()
{
    auto *area = new TLinkEdit;
    area->setObjectName(QStringLiteral("leNoVideo"));
    area->setFrameShape(QFrame::NoFrame);
    area->setReadOnly(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No selection and no caret: a message, not a text to edit.
    area->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    area->viewport()->setAutoFillBackground(false);
    // The filter redirects tab focus, as handled in eventFilter.
    area->installEventFilter(this);
    area->hide();
    m_messageArea = area;
    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("imNoVideo"));
    image->setFixedSize(kNoVideoImageSize, kNoVideoImageSize);
    image->setPixmap(NoVideoPicture());
    image->hide();
    m_messageImage = image;
}

bool TVideoMan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_messageArea && event->type() == QEvent::FocusIn) {
        // Tabbing into the message gives the focus to the video control.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && Window()) {
            Window()->setFocus(reason);
            // Returning true consumes the event, so the message area never keeps the focus.
            return true;
        }
    }
    // A resize re-lays out the message controls. This is skipped when the window is the video
    // control itself.
    if (watched == Window() && watched != VideoControl() && event->type() == QEvent::Resize)
        UpdateGeometry();
    return TWindowLessMan::eventFilter(watched, event);
}

void TVideoMan::SetWindow(QWidget *window)
{
    // The base call comes first so that Window() returns the new window when ApplyState runs.
    TWindowLessMan::SetWindow(window);
    // With a null window, the controls keep their previous parent.
    if (!window)
        return;
    // The message controls move into the new window, over the picture.
    for (QWidget *w : {static_cast<QWidget *>(m_messageArea.data()), static_cast<QWidget *>(m_messageImage.data())})
        if (w)
            w->setParent(window);
    if (m_messageArea)
        m_messageArea->setAutoFillBackground(false);
    ApplyState();
}

void TVideoMan::SetVideoReady()
{
    m_state = TVideoState::VideoReady;
    ApplyState();
}

void TVideoMan::PostVideoReady()
{
    // The call is posted, so the state change happens only when WndProc handles WM_VID_READY.
    TMessageWindow::PostMessage(Handle(), WM_VID_READY);
}

void TVideoMan::ApplyState()
{
    // The message text is refreshed only while no video is present.
    if (m_state == TVideoState::NoVideo && m_messageArea)
        m_messageArea->SetRichText(OnNoVideoStream ? OnNoVideoStream() : kNoVideoText);
    UpdateGeometry();
}

void TVideoMan::UpdateGeometry()
{
    TWindowLessMan::UpdateGeometry();
    QWidget *window = Window();
    if (!window || !m_messageArea || !m_messageImage)
        return;
    const bool noVideo = m_state == TVideoState::NoVideo;
    const TMessageGeometry g = MessageGeometry(window->size(), leHeight);
    m_messageImage->move(g.Image);
    m_messageArea->setGeometry(g.Message);
    m_messageImage->setVisible(noVideo);
    // The message area is width - 16 wide, so a window 16 pixels wide or narrower would give it
    // zero or negative width.
    m_messageArea->setVisible(noVideo && window->width() > 16);
    if (noVideo) {
        // Raising keeps the message and image above the picture.
        m_messageImage->raise();
        m_messageArea->raise();
        m_messageArea->viewport()->update();
    }
}

void TVideoMan::RedrawVideo()
{
    if (m_state == TVideoState::NoVideo && m_messageArea)
        m_messageArea->SetRichText(OnNoVideoStream ? OnNoVideoStream() : kNoVideoText);
    TWindowLessMan::RedrawVideo();
}

// --- the graph and the frames shown

void TVideoMan::AttachGraph(TGraphBuilder *builder)
{
    // A null builder clears the notifier, so MatchDVRecord returns early.
    m_videoNotifier = builder ? TGstRef<GstElement>::Ref(builder->VideoNotifier()) : TGstRef<GstElement>();
    // The DV manager window is taken from the first builder that provides one and then kept.
    if (builder && !m_dvManagerWindow)
        m_dvManagerWindow = builder->NavigationWindow;
    // A new file: its own DV records, or none.
    m_dvFile = false;
    m_shownDV = TDVframeData{};
    m_inputs.DatePresent = false;
    m_inputs.TimecodePresent = false;
    Recompose();
    TWindowLessMan::AttachGraph(builder);
    // The first picture may have come before the graph was attached.
    if (const TVideoSurface *surface = Surface(); surface && surface->HasFrame()) {
        const TVideoRenderer::TFrame &frame = surface->Frame();
        const GstBuffer *buffer = gst_sample_get_buffer(frame.Shown.Get());
        MatchDVRecord(frame.StreamTimeNs,
                      buffer && GST_BUFFER_DURATION_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_DURATION(buffer)) : -1);
    }
}

void TVideoMan::FrameShown(const TVideoRenderer::TFrame &frame)
{
    if (frame.Shown) {
        const GstBuffer *buffer = gst_sample_get_buffer(frame.Shown.Get());
        MatchDVRecord(frame.StreamTimeNs,
                      buffer && GST_BUFFER_DURATION_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_DURATION(buffer)) : -1);
        // The DV lines keep to the lower left of a picture of another height.
        const QSize size = SampleSize(frame.Decoded.Get());
        // m_dvLinesHeight is set by PlaceDVLines. A different picture height forces Recompose to
        // place the two lines again.
        if (m_dvFile && !size.isEmpty() && size.height() != m_dvLinesHeight)
            Recompose();
    }
    TWindowLessMan::FrameShown(frame);
}

void TVideoMan::MatchDVRecord(std::int64_t streamTimeNs, std::int64_t durationNs)
{
    const TVideoNotifier *notifier = TVideoNotifier::FromElement(m_videoNotifier.Get());
    if (!notifier || streamTimeNs < 0)
        return;
    // A notifier taken out of its graph belongs to a file gone (a graph was
    // reset and the next one is not attached yet): its records are not the
    // frame's.
    const TGstRef<GstObject> graph = TGstRef<GstObject>::Adopt(gst_object_get_parent(GST_OBJECT(m_videoNotifier.Get())));
    if (!graph)
        return;
    // The record whose frame time is nearest, within half a frame.
    const std::int64_t tolerance = durationNs > 0 ? durationNs / 2 : 20'000'000;
    std::optional<TVideoNotifier::TDVRingEntry> best;
    std::int64_t bestDelta = tolerance + 1;
    for (int slot = 1; slot <= TVideoNotifier::kRingSize; ++slot) {
        TVideoNotifier::TDVRingEntry entry = notifier->DVRingEntry(slot);
        if (!GST_CLOCK_TIME_IS_VALID(entry.StreamTime))
            continue;
        const std::int64_t delta = std::abs(std::int64_t(entry.StreamTime) - streamTimeNs);
        if (delta < bestDelta) {
            bestDelta = delta;
            best = std::move(entry);
        }
    }
    // Analysed is checked only on the nearest record, so a farther analysed record is never used
    // in its place.
    if (!best || !best->Data.Analysed)
        return;
    const TDVframeData &dv = best->Data;
    // The first match changes EffectiveTemplates through m_dvFile, so it forces a recompose even
    // when the codes are unchanged.
    const bool firstDV = !m_dvFile;
    m_dvFile = true;
    m_shownDV = dv;
    if (m_dvManagerWindow)
        TMessageWindow::PostMessage(m_dvManagerWindow, WM_DV_CODE, 0, 0, dv);
    const bool changed = firstDV || m_inputs.DatePresent != dv.DateValid || m_inputs.Date != dv.RecDate ||
                         m_inputs.TimecodePresent != dv.TimecodeValid || m_inputs.Timecode != dv.TimecodeText;
    m_inputs.DatePresent = dv.DateValid;
    m_inputs.Date = dv.RecDate;
    m_inputs.TimecodePresent = dv.TimecodeValid;
    m_inputs.Timecode = dv.TimecodeText;
    if (changed)
        Recompose();
}

// --- inlay composition

void TVideoMan::SetTemplates(const TInlayTemplates &templates)
{
    m_templates = templates;
    Recompose();
}

TInlayTemplates TVideoMan::EffectiveTemplates() const
{
    TInlayTemplates t = m_templates;
    const bool dvLines = m_dvFile && caInsertDVCodes && caInsertDVCodes->Checked() && t.Lines[0].isEmpty() &&
                         t.Lines[1].isEmpty();
    if (dvLines) {
        t.Lines[0] = QStringLiteral("%D");
        t.Lines[1] = QStringLiteral("%T");
        // Each no-data text is filled in only if the user left it empty.
        if (t.NoDates[0].isEmpty())
            t.NoDates[0] = kDVNoDataText;
        if (t.NoTimecode.isEmpty())
            t.NoTimecode = kDVNoDataText;
    }
    return t;
}

void TVideoMan::PlaceDVLines(TInlayLines &lines)
{
    // Two lines in the lower left corner of the picture.
    const QSize size = NativeVideoSize();
    // The line height uses the inlay font in video pixels, the same font DrawInlayBitmap uses.
    const int lineHeight = QFontMetrics(InlayFont(InsertFont())).height();
    m_dvLinesHeight = size.height();
    double y = 0.8;
    if (size.height() > 0) {
        // Example: height 576, line height 27 and border 2 give free = 558.72 - 54 - 4 = 500.72,
        // so y = 500.72 / 576 = 0.869.
        const double free = size.height() * (1.0 - kDVMarginY) - 2.0 * lineHeight - 2.0 * InsertBorderWidth();
        // The value is clamped at 0, so a short picture puts the lines at the top instead of above
        // it.
        y = std::max(0.0, free / size.height());
    }
    lines[0].X = float(kDVMarginX);
    lines[0].Y = float(y);
    lines[0].Relative = false;
    lines[1].X = float(kDVMarginX);
    lines[1].Y = 0;
    lines[1].Relative = true;
}

void TVideoMan::Recompose()
{
    const TInlayTemplates t = EffectiveTemplates();
    // Starting from the current lines keeps each line's X, Y and alignment unless PlaceDVLines
    // overrides them.
    TInlayLines lines = InlayLines();
    for (int i = 0; i < kInlayLineCount; ++i) {
        TInlayLine &line = lines[std::size_t(i)];
        const QString &templ = t.Lines[std::size_t(i)];
        // An empty template hides its line.
        line.Visible = !templ.isEmpty();
        line.Text = line.Visible ? ComposeInlayLine(templ, i, t, m_inputs) : QString();
    }
    if (t.Lines != m_templates.Lines)
        PlaceDVLines(lines);
    SetInlayLines(lines);
}

} // namespace dd
