// The main window's playback: the build of the chosen file, the two steps
// the build thread sends around it, the end of the media and stream errors.
#include "mainPlayer.h"

#include "uHeapTrim.h"

#include "uAnimatedImage.h"
#include "uBuildThread.h"
#include "uAudioMan.h"
#include "uDecoderSlots.h"
#include "uGaugeVolume.h"
#include "uGraphBuilder.h"
#include "uLinkEdit.h"
#include "uLog.h"
#include "uMessageWindow.h"
#include "uNavBar.h"
#include "uStatusBar.h"
#include "uTimerNavMan.h"
#include "uVideoFichier.h"
#include "uVideoFrame.h"
#include "uVideoMan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QThread>
#include <exception>

namespace dd {

namespace {

// Marks a step as running for as long as it is on the stack.
class TStepScope {
public:
    explicit TStepScope(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~TStepScope() { m_flag = m_old; }
    TStepScope(const TStepScope &) = delete;
    TStepScope &operator=(const TStepScope &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

// The polls of the first picture: 30 waits of 20 ms at most.
constexpr int kFirstPicturePolls = 30;
constexpr int kFirstPicturePollMs = 20;
// The seek to the start: up to 100 waits of 20 ms.
constexpr int kSeekSettlePolls = 100;

} // namespace

void TMainForm::CreatePlayback()
{
    m_messages = std::make_unique<TMessageWindow>([this](TMessage &message) { StepMessage(message); });

    m_builder = std::make_unique<TGraphBuilder>(*navman, vidman->VideoRendererElement(), audman->RendererElement());
    m_builder->UseSystemDecoders();
    decoders->SetBuilder(m_builder.get());
    if (!m_builder->SourceSlot || !m_builder->VideoSlot || !m_builder->AudioSlot)
        m_builder->UseSystemDecoders();
    m_builder->VideoManagerWindow = vidman->Handle();
    m_builder->NavigationWindow = navman->Handle();
    m_builder->VideoDecoderMan = &vidman->DecoderMan();
    m_builder->AudioManagerWindow = audman->Handle();
    m_builder->AudioDecoderMan = &audman->DecoderMan();
    // The build thread only posts.
    m_builder->OnVideoPresent = [video = vidman] { video->PostVideoReady(); };
    m_builder->OnResetMedia = [navigation = navman->Handle()] { TTimerNavman::PostResetMedia(navigation); };
    audman->AttachGraph(navman);
    audman->OnNotifyAudioFormat = [this](const QString &text) {
        m_audioFormatText = text;
        UpdateFormatLabel();
    };

    vidman->OnNotifyVideoFormat = [this](const QString &text) {
        m_videoFormatText = text;
        UpdateFormatLabel();
    };
    navman->OnGraphCompleted = [this] { GraphCompleted(); };
    AttachVideoHandlers();
    navman->OnGraphError = [this](const QString &text) { StreamError(text); };

    EnsureBuildThread();
}

void TMainForm::EnsureBuildThread()
{
    if (m_buildThread)
        return;
    m_buildThread = std::make_unique<TBuildThread>(m_messages->Handle(), [this](const QString &path) {
        {
            std::lock_guard lock(m_builtLock);
            m_builtPath = path;
        }
        return m_builder->BuildGraph(path);
    });
    // What users, scripts and the bar ask of the navigation waits for no
    // build: it is ignored while one runs.
    navman->SetBuildThread(m_buildThread.get());
}

void TMainForm::EndBuildThread()
{
    if (!m_buildThread)
        return;
    // The thread may wait for a step: Terminate lets the events run, and the
    // step returns at once since the window is closing.
    m_buildThread->Terminate();
    navman->SetBuildThread(nullptr);
    m_buildThread.reset();
    m_building = false;
}

void TMainForm::ReleaseGraph()
{
    if (!m_builder || m_building)
        return;
    m_builder->ResetGraph();
    ReturnFreeHeap();
}

QString TMainForm::BuiltPath() const
{
    std::lock_guard lock(m_builtLock);
    return m_builtPath;
}

void TMainForm::RequestBuild(const TVideoFichier &record)
{
    WriteLog(QStringLiteral("Loading ") + record.Caption);
    SetStateText(QStringLiteral("Loading ") + record.Caption);
    SetStatusMode(2);
    if (m_closing || !m_messages)
        return;
    EnsureBuildThread();
    m_buildThread->RequestBuild(record.Caption);
}

void TMainForm::StepMessage(TMessage &message)
{
    // Nothing escapes a step: the build thread waits for its answer.
    const char *step = message.Msg == WM_BUILD_START ? "start step" : "finished step";
    // What the steps ask of the navigation runs although a build is under way.
    const TGrapheMan::TBuildStep framing(*navman);
    try {
        if (message.Msg == WM_BUILD_START)
            StartStep();
        else if (message.Msg == WM_BUILD_FINISHED)
            FinishedStep(int(message.WParam));
        // The previous graph has gone and the new one is built: what their
        // threads freed goes back to the system.
        if (message.Msg == WM_BUILD_FINISHED)
            ReturnFreeHeap();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("The %1 failed: %2").arg(QLatin1String(step), QString::fromUtf8(e.what())));
        qWarning() << "The" << step << "failed:" << e.what();
    } catch (...) {
        WriteLog(QStringLiteral("The %1 failed").arg(QLatin1String(step)));
        qWarning() << "The" << step << "failed";
    }
}

void TMainForm::StartStep()
{
    const TStepScope scope(m_inStep);
    // Whatever happens, the thread builds next: the graph is its own until
    // the finished step.
    struct TBuildingMark {
        bool &building;
        ~TBuildingMark() { building = true; }
    } const mark{m_building};
    if (!m_closing)
        navman->Stop();
}

bool TMainForm::StepGoesOn(const QString &path) const
{
    return !m_closing && m_currentVideo && !m_currentVideo->Caption.isEmpty() && m_currentVideo->Caption == path;
}

void TMainForm::WaitEvents(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        if (clock.elapsed() < ms)
            QThread::msleep(2);
    } while (clock.elapsed() < ms);
}

void TMainForm::FinishedStep(int result)
{
    const TStepScope scope(m_inStep);
    m_building = false;
    const QString path = BuiltPath();
    if (m_closing)
        return;
    if (!StepGoesOn(path)) {
        // The user left this file (emptied the list, chose another one or a
        // missing one): nothing of it is shown, and its graph goes.
        WriteLog(QStringLiteral("Build of a file no longer chosen: ") + path);
        navman->Stop();
        m_builder->ResetGraph();
        return;
    }

    // 1-2
    m_pictureShown = false;
    VideoFrame->an->hide();
    VideoFrame->PanelVideo->hide();
    if (result == kBuildFailed) {
        WriteLog(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + m_builder->FailureText());
        VideoFrame->ShowMessagePage(TVideoFrame::kFailed);
        return;
    }
    vidman->AttachGraph(result == kBuildAudioOnly ? nullptr : m_builder.get());
    // 3
    TPreviewForm *preview = vidman->PreviewForm();
    if (preview && preview->PanelVideoExterne)
        preview->PanelVideoExterne->hide();
    // 4: the picture starts silently; the sound comes back as it was however
    // the step ends (a step left early would otherwise keep it muted for
    // good, remembered as the user's choice by the next step).
    TCheckAction *mute = audman->caMute;
    struct TMuteBack {
        TCheckAction *mute;
        bool muted;
        ~TMuteBack()
        {
            if (mute->Checked() != muted)
                mute->SetChecked(muted);
        }
    } const muteBack{mute, mute->Checked()};
    mute->SetChecked(true);
    // 5: paused, then play as it was (setting a check action applies it)
    TCheckAction *play = navman->caPlay;
    const bool playing = play->Checked();
    navman->Pause();
    play->SetChecked(playing);
    if (!StepGoesOn(path))
        return;
    // 6: the first picture
    navman->Run();
    for (int poll = 0; poll < kFirstPicturePolls && vidman->FramesDrawn() == 0; ++poll) {
        WaitEvents(kFirstPicturePollMs);
        if (!StepGoesOn(path))
            return;
    }
    navman->Pause();
    if (!StepGoesOn(path))
        return;
    SeekToStart();
    // The seek lands before play is applied again: a seek still in flight
    // would otherwise bring back the running state it began in.
    for (int wait = 0; wait < kSeekSettlePolls && navman->Graph().OperationBusy(); ++wait) {
        WaitEvents(kFirstPicturePollMs);
        if (!StepGoesOn(path))
            return;
    }
    CheckAndApply(play, play->Checked());
    // 7-8
    m_shownResult = result;
    m_playControlsWanted = true;
    m_gaugeWanted = result != kBuildVideoOnly;
    SetStatusMode(1);
    SetStateText(m_currentVideo->Caption);
    ShowPlayControls(true);
    mute->SetChecked(muteBack.muted);
    WriteLog(QStringLiteral("Shown ") + m_currentVideo->Caption);
    // 9
    if (result == kBuildAudioOnly) {
        VideoFrame->ShowMessagePage(TVideoFrame::kAudioOnly);
        return;
    }
    // 10-13
    VideoFrame->rxVue->hide();
    const bool upsideDown = m_currentVideo->Rotation == 180;
    vidman->caFlipVertical->SetChecked(upsideDown);
    vidman->caFlipHorizontal->SetChecked(upsideDown);
    m_pictureShown = true;
    if (vidman->caExternalPreview->Checked() && preview && preview->PanelVideoExterne)
        preview->PanelVideoExterne->show();
    else
        VideoFrame->PanelVideo->show();
    if (preview)
        preview->setWindowTitle(m_currentVideo->Caption);
}

void TMainForm::GraphCompleted()
{
    navman->caPlay->SetChecked(false);
    SeekToStart();
}

void TMainForm::SeekToStart()
{
    // A flushing seek of the graph itself: the frame-exact way of the
    // navigation counts frames from the one shown, which right after the
    // first picture or the end of the media is not yet the one it reports.
    navman->Graph().SetPositions(0);
    navman->RefreshPosition();
}

void TMainForm::StreamError(const QString &text)
{
    WriteLog(QStringLiteral("Stream error: ") + text);
    // A build reports its own failure in the finished step.
    if (m_building || m_inStep || m_closing)
        return;
    navman->Stop();
    VideoFrame->an->hide();
    VideoFrame->PanelVideo->hide();
    m_pictureShown = false;
    m_playControlsWanted = false;
    ShowPlayControls(false);
    VideoFrame->ShowMessagePage(TVideoFrame::kFailed);
}

void TMainForm::AttachVideoHandlers()
{
    // The external window: a note in place of the picture while it is on.
    TCheckAction *external = vidman->caExternalPreview;
    external->OnBeforeTrueApply = [this] {
        TLinkEdit *note = VideoFrame->leExternalPreview;
        note->SetRichText(TVideoFrame::ExternalNoteText(
            m_currentVideo && !m_currentVideo->Caption.isEmpty() ? QFileInfo(m_currentVideo->Caption).fileName()
                                                                 : QString()));
        TVideoFrame::PaintBackground(VideoFrame->PanelVideo);
        const QRect r = VideoFrame->PanelVideo->geometry();
        // Centred on the panel: (left + right - width) div 2, right = left + width.
        note->move((r.left() + r.left() + r.width() - note->width()) / 2,
                   (r.top() + r.top() + r.height() - note->height()) / 2);
        note->show();
        note->raise();
    };
    external->OnAfterTrueApply = [this] {
        RefreshPicture();
        VideoFrame->PanelVideo->hide();
        if (TPreviewForm *preview = vidman->PreviewForm(); preview && preview->PanelVideoExterne)
            preview->PanelVideoExterne->show();
    };
    external->OnBeforeFalseApply = [this] {
        VideoFrame->leExternalPreview->hide();
        VideoFrame->PanelVideo->update();
    };
    external->OnAfterFalseApply = [this] {
        RefreshPicture();
        // Only a picture comes back: without one (at start, on a message
        // page) the panel would cover the page with an empty video area.
        if (m_pictureShown)
            VideoFrame->PanelVideo->show();
        if (TPreviewForm *preview = vidman->PreviewForm(); preview && preview->PanelVideoExterne)
            preview->PanelVideoExterne->hide();
    };
    VideoFrame->leExternalPreview->OnCustomLinkClick = [external](const QString &link) {
        if (link == QLatin1String("retour"))
            external->SetChecked(false);
    };
    vidman->caFlipVertical->OnAfterTrueApply = [this] { RefreshPicture(); };
    vidman->caFlipVertical->OnAfterFalseApply = [this] { RefreshPicture(); };
}

void TMainForm::RefreshPicture()
{
    if (!navman || !vidman)
        return;
    navman->RefreshPicture();
    vidman->RedrawVideo();
}

void TMainForm::SizeMoveChanged()
{
    if (!m_sizeMoveEnd) {
        m_sizeMoveEnd = new QTimer(this);
        m_sizeMoveEnd->setSingleShot(true);
        m_sizeMoveEnd->setInterval(250);
        connect(m_sizeMoveEnd, &QTimer::timeout, this, [this] { RefreshPicture(); });
    }
    m_sizeMoveEnd->start();
}

void TMainForm::UpdateFormatLabel()
{
    VideoFrame->labFileName->setText(m_videoFormatText + QStringLiteral(" - ") + m_audioFormatText);
}

} // namespace dd
