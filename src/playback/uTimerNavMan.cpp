/*
 * Implements the navigation manager's work: reading and showing the position, seeks and relative
 * steps, the scene list, the speed switch, and the binding of the position edit, slider and
 * navigation bar. Every jump ends in SeekTo, which clamps the target, holds a busy flag against
 * re-entry and hands the frame stepper a target in nanoseconds. RefreshPosition then reads back
 * the frame shown or the graph clock and pushes the text, the slider value and a 0..1024 fraction
 * to whichever displays are attached. ResetMedia must run after each new graph so that the
 * duration, the last position and the scene list belong to that media. The refresh timer and the
 * graph's operation-done hook both call RefreshPosition, and the destructor unhooks both before
 * members go.
 */
#include "uTimerNavMan.h"

#include "uImageModules.h"
#include "uGraphBuilder.h"
#include "uPositionText.h"
#include "uVideoNotifier.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace dd {

namespace {

// A position in slider units (1024 x 100 ns), within the slider's range.
std::int32_t SliderUnits(std::int64_t position)
{
    // Integer division by 1024, then clamped to 0..INT32_MAX so negative or huge positions still
    // fit the slider; e.g. 10 s = 100,000,000 units gives 97,656.
    return std::int32_t(std::clamp<std::int64_t>(position / 1024, 0, std::numeric_limits<std::int32_t>::max()));
}

// Converts 100-ns units to nanoseconds for the stepper, saturating at INT64_MAX instead of
// overflowing; e.g. 10,000,000 becomes 1,000,000,000 ns.
std::int64_t TargetNs(std::int64_t position)
{
    return position > std::numeric_limits<std::int64_t>::max() / 100 ? std::numeric_limits<std::int64_t>::max()
                                                                        : position * 100;
}

} // namespace

// The stepper works on the graph owned by the base class, and the image list is shared for the
// manager's lifetime.
TTimerNavman::TTimerNavman(QObject *owner)
    : TDVMan(owner), m_stepper(Graph()), m_images(AcquireKwPackImages())
{
    SetImages(m_images.get());
    m_timer.setInterval(kRefreshIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    // Each finished step or seek lets the stepper settle its state first, so that the following
    // RefreshPosition reads the frame now shown.
    Graph().OnOperationDone = [this] {
        m_stepper.OperationDone();
        RefreshPosition();
    };
}

TTimerNavman::~TTimerNavman()
{
    // The graph manager's teardown below lets events run: the end of an
    // operation must not reach this half-destroyed object.
    Graph().OnOperationDone = nullptr;
    // Stopped before the controls are detached, so no timeout can refresh into an edit or slider
    // being released.
    m_timer.stop();
    SetPositionEdit(nullptr);
    SetSlider(nullptr);
    m_stepper.Reset();
}

void TTimerNavman::PostResetMedia(TMessageHandle navman)
{
    TMessageWindow::PostMessage(navman, kResetMediaMessage);
}

bool TTimerNavman::ShiftDown()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

void TTimerNavman::ExecuteShifted(TCustomAbstractAction *tenFold, TCustomAbstractAction *single)
{
    // Either pointer may be null; then Shift picks nothing and no action runs.
    if (TCustomAbstractAction *action = ShiftDown() ? tenFold : single)
        action->Execute();
}

// ---- messages

void TTimerNavman::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case WM_NAV_POSITIONTEXT: {
        // A message whose Data does not hold a QString is ignored.
        const auto *text = std::any_cast<QString>(&message.Data);
        if (!text)
            break;
        // The text is passed through only when some display is attached; RefreshPosition runs in
        // either case.
        if (m_positionEdit || m_slider || OnDisplayTime || OnKPosition) {
            if (OnDisplayTime)
                OnDisplayTime(*text);
            if (m_updateEdit && m_positionEdit)
                m_positionEdit->setText(*text);
        }
        RefreshPosition();
        break;
    }
    // Example: a WParam whose low 32 bits are 400,000 yields 400,000. A value with bit 31 set
    // becomes negative.
    case WM_NAV_FRAMEDURATION:
        // 32 bits, sign-extended.
        SetFrameDuration(std::int64_t(std::int32_t(std::uint32_t(message.WParam))));
        break;
    case kResetMediaMessage:
        ResetMedia();
        break;
    default:
        TDVMan::WndProc(message);
    }
}

// ---- positions

std::int64_t TTimerNavman::RefreshPosition()
{
    std::int64_t position = 0;
    const std::int64_t shown = m_stepper.ShownNs();
    // While paused the frame shown is the position (a cached frame included);
    // while playing, the graph's clock.
    if (shown >= 0 && Graph().State() != TFilterState::Running) {
        position = shown / 100;
    } else if (Failed(Graph().GetCurrentPosition(position))) {
        return 0;
    }
    const QString text = FormatPosition(m_frameDuration, position);
    // Displays are only pushed when the formatted text changed, so ticks every 40 ms within the
    // same frame cost nothing more.
    if (text == m_positionText)
        return position;
    m_positionText = text;
    if (m_positionEdit && m_updateEdit)
        m_positionEdit->setText(text);
    if (m_positionEdit || m_slider || OnDisplayTime || OnKPosition) {
        // Skipped while the user holds the slider's mouse button, so the thumb does not jump under
        // the pointer.
        if (m_updateSlider && m_slider)
            m_slider->SetValue(SliderUnits(position));
        const std::int64_t span = m_last - m_start;
        if (OnKPosition && span > 0) {
            // 128-bit product so a large position times 1024 cannot overflow; e.g. start 0, last
            // 1,000,000, position 250,000 gives 256.
            const auto k = static_cast<__int128>(position - m_start) * 1024 / span;
            OnKPosition(int(std::clamp<__int128>(k, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
        }
    }
    return position;
}

void TTimerNavman::SetFrameDuration(std::int64_t frameDuration)
{
    // A zero duration is ignored, so a report of 0 never drops the known frame duration.
    if (frameDuration == 0)
        return;
    m_frameDuration = frameDuration;
    // A duration read before the graph prerolled may have been 0: read it
    // again now that frames flow.
    if (m_duration == 0) {
        std::int64_t duration = 0;
        if (!Failed(Graph().GetDuration(duration)))
            m_duration = duration;
    }
    // The last position is one frame before the end; e.g. duration 100,000,000 with frame 400,000
    // gives 99,600,000.
    m_last = m_duration - frameDuration;
    const QString text = FormatPosition(frameDuration, m_duration);
    if (m_navBar)
        m_navBar->DureeLab->setText(text);
    if (OnDuration)
        OnDuration(text);
    if (m_slider)
        m_slider->SetMaxValue(SliderUnits(m_last));
}

void TTimerNavman::ResetMedia()
{
    std::int64_t duration = 0;
    // A failed read or an exception both leave the duration at 0; SetFrameDuration later reads it
    // again.
    try {
        if (Failed(Graph().GetDuration(duration)))
            duration = 0;
    } catch (const std::exception &) {
        duration = 0;
    }
    m_duration = duration;
    m_start = 0;
    m_stepper.Reset();
    // The sinks of a new graph are synchronised: compatible speed holds on.
    if (Graph().ClockRemoved())
        Graph().RemoveReferenceClock();
    // 1 stands for no known frame duration, so the range exists at once (last = duration - 1).
    // SceneStarted ignores frames while the duration is this value.
    SetFrameDuration(1);
    // Frames may have passed the video notifier before this reset arrived
    // (its report then came first): take the duration it knows.
    if (const TVideoNotifier *notifier = TVideoNotifier::FromElement(
            Graph().FindFilterByName(QString::fromLatin1(TGraphBuilder::kVideoNotifierName)))) {
        const std::int64_t known = notifier->CurrentVideoData().AvgTimePerFrame;
        if (known > 0)
            SetFrameDuration(known);
    }
    m_positionText.clear();
    m_stepBusy = false;
    m_seekBusy = false;
    // The scene list is keyed by the stepper's media path. A file played earlier in the session
    // gets its list back, and an empty list means scenes are not in use.
    m_mediaKey = m_stepper.MediaPath();
    m_scenes = m_scenesByFile.value(m_mediaKey);
    m_scenesInUse = !m_scenes.empty();
}

void TTimerNavman::ShowSeeking(bool seeking)
{
    if (m_positionEdit) {
        QFont font = m_positionEdit->font();
        font.setItalic(seeking);
        m_positionEdit->setFont(font);
        QPalette palette = m_positionEdit->palette();
        palette.setColor(QPalette::Text, seeking ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black));
        m_positionEdit->setPalette(palette);
    }
    if (seeking && OnDisplaySeek)
        OnDisplaySeek();
    if (!seeking && OnDisplayNormal)
        OnDisplayNormal();
}

void TTimerNavman::SeekTo(std::int64_t target)
{
    // Drops a seek asked for while one runs, such as one started from a callback inside this seek.
    if (m_seekBusy)
        return;
    m_seekBusy = true;
    ShowSeeking(true);
    // Clamp: never past the last whole frame, never before the start.
    if (target >= m_last - m_frameDuration)
        target = m_last - m_frameDuration;
    if (target < m_start)
        target = m_start;
    try {
        // Hosts hear the clamped target before the graph moves.
        if (onAbsolutePosition)
            onAbsolutePosition(target);
        unsigned capabilities = 0;
        // The stepper is only asked when media time is the format and absolute seeks are
        // supported; otherwise only the display and the host callback follow.
        if (Graph().SetTimeFormatMediaTime() == S_OK && Graph().GetCapabilities(capabilities) == S_OK &&
            (capabilities & AM_SEEKING_CanSeekAbsolute))
            m_stepper.ShowFrame(TargetNs(target), m_frameDuration * 100);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Seek:" << e.what();
    }
    // Reached after an exception too, so the edit's look and the busy flag are always restored.
    ShowSeeking(false);
    m_seekBusy = false;
    RefreshPosition();
}

void TTimerNavman::StepBackward(std::int64_t distance)
{
    if (m_stepBusy)
        return;
    m_stepBusy = true;
    // While a seek or step is on its way the position is the one asked for.
    const std::int64_t requested = m_stepper.RequestedNs();
    // While an operation is busy, steps build on the requested target, not the frame still shown.
    // E.g. a requested 2,000,000,000 ns is 20,000,000 units, and one second back gives 10,000,000.
    const std::int64_t cur = Graph().OperationBusy() && requested >= 0 ? requested / 100 : RefreshPosition();
    std::int64_t n = cur - distance;
    if (n < m_start)
        n = m_start;
    SeekTo(n);
    m_stepBusy = false;
}

void TTimerNavman::StepForward(std::int64_t distance)
{
    if (m_stepBusy)
        return;
    m_stepBusy = true;
    const std::int64_t requested = m_stepper.RequestedNs();
    const std::int64_t cur = Graph().OperationBusy() && requested >= 0 ? requested / 100 : RefreshPosition();
    // cur + distance would overflow near INT64_MAX, so the target saturates to the last position
    // instead.
    std::int64_t n = cur > std::numeric_limits<std::int64_t>::max() - distance ? m_last : cur + distance;
    if (n >= m_last)
        n = m_last;
    SeekTo(n);
    m_stepBusy = false;
}

// ---- scenes

void TTimerNavman::AddSceneStart(std::int64_t frame)
{
    if (frame < 0)
        return;
    // The list stays sorted and free of duplicates; a frame already present changes nothing.
    const auto at = std::lower_bound(m_scenes.begin(), m_scenes.end(), frame);
    if (at != m_scenes.end() && *at == frame)
        return;
    m_scenes.insert(at, frame);
    m_scenesInUse = true;
    // With no media key the list is kept only for the media now open.
    if (!m_mediaKey.isEmpty())
        m_scenesByFile[m_mediaKey] = m_scenes;
}

void TTimerNavman::SceneStarted(const TDVframeData &, std::int64_t streamTimeNs)
{
    // The frame's place in the file: its stream time over the frame
    // duration (rounded), not a count of the frames the notifier saw.
    if (streamTimeNs < 0 || m_frameDuration <= 1)
        return;
    const std::int64_t frameNs = m_frameDuration * 100;
    // Rounded to the nearest frame. E.g. frame 400,000 gives 40,000,000 ns per frame, and a stream
    // time of 1,030,000,000 ns gives (1,030,000,000 + 20,000,000) / 40,000,000 = 26.
    AddSceneStart((streamTimeNs + frameNs / 2) / frameNs);
}

void TTimerNavman::PreviousScene()
{
    if (!m_scenesInUse || m_frameDuration <= 0) {
        SeekTo(m_start);
        return;
    }
    // The position is turned into a frame index by floor division.
    const std::int64_t current = RefreshPosition() / m_frameDuration;
    std::int64_t frame = 0;
    // The last start strictly before the current frame wins, so being exactly on a scene start
    // goes to the one before. With none, frame 0 is used.
    for (std::int64_t start : m_scenes)
        if (start < current)
            frame = start;
    SeekTo(frame * m_frameDuration);
}

void TTimerNavman::NextScene()
{
    if (!m_scenesInUse || m_frameDuration <= 0) {
        SeekTo(m_last - m_frameDuration);
        return;
    }
    const std::int64_t current = RefreshPosition() / m_frameDuration;
    // With no later scene start the target is the frame index of the end, and SeekTo clamps it to
    // the last whole frame.
    std::int64_t frame = m_duration / m_frameDuration;
    for (std::int64_t start : m_scenes)
        if (start >= 0 && start > current) {
            frame = start;
            break;
        }
    SeekTo(frame * m_frameDuration);
}

// ---- play, pause, speed

HRESULT TTimerNavman::Run()
{
    // The stepper is prepared before the graph starts running.
    m_stepper.PrepareRun();
    return TDVMan::Run();
}

HRESULT TTimerNavman::Pause()
{
    return TDVMan::Pause();
}

HRESULT TTimerNavman::Stop()
{
    return TDVMan::Stop();
}

void TTimerNavman::SetVitesse(bool maxi)
{
    // With an empty graph only the setting and the clock choice are stored; nothing is stopped or
    // run.
    if (Graph().FilterCount() == 0) {
        // No media yet (preferences applied at load): the next graph takes
        // the setting when it is reset for its media.
        if (OnVitesse)
            OnVitesse(maxi);
        if (maxi)
            Graph().RemoveReferenceClock();
        else
            Graph().RestoreReferenceClock();
        return;
    }
    // Remembered so that a paused graph ends paused again after the restart.
    const TFilterState state = Graph().State();
    try {
        // A stop error is logged and the switch goes on regardless.
        TDVMan::Stop();
    } catch (const EGraphError &e) {
        qWarning().noquote() << "Compatible speed:" << e.what();
    }
    if (OnVitesse)
        OnVitesse(maxi);
    if (maxi)
        Graph().RemoveReferenceClock();
    else
        Graph().RestoreReferenceClock();
    // The clock is changed while stopped, then the graph runs again.
    Run();
    if (state != TFilterState::Running)
        Pause();
}

void TTimerNavman::OnTimer()
{
    // Timer ticks during a build are ignored.
    if (UserMayOperate())
        RefreshPosition();
}

// ---- the position edit

void TTimerNavman::SetPositionEdit(QLineEdit *edit)
{
    // The filter is removed from the previous edit so it stops reporting to this manager.
    if (m_positionEdit)
        m_positionEdit->removeEventFilter(this);
    m_positionEdit = edit;
    m_updateEdit = edit != nullptr;
    // Each new edit starts with Enter accepted, whatever the previous one had.
    m_acceptEnter = true;
    if (edit)
        edit->installEventFilter(this);
}

void TTimerNavman::SetSlider(TRxSlider *slider)
{
    if (m_slider) {
        // The old slider's callbacks are cleared, since they capture this manager.
        m_slider->OnChange = nullptr;
        m_slider->OnMouseDown = nullptr;
        m_slider->OnMouseUp = nullptr;
    }
    m_slider = slider;
    m_updateSlider = slider != nullptr;
    if (!slider)
        return;
    slider->SetMinValue(SliderUnits(m_start));
    slider->SetMaxValue(SliderUnits(m_last));
    slider->OnChange = [this] {
        // Slider units back to 100-ns units by multiplying by 1024. The conversion loses the low
        // bits, so a slider seek lands on a multiple of 1024.
        if (m_slider && UserMayOperate())
            SeekTo(std::int64_t(m_slider->Value()) * 1024);
    };
    slider->OnMouseDown = [this] { m_updateSlider = false; };
    slider->OnMouseUp = [this] { m_updateSlider = true; };
    // A slider that goes away stops being followed.
    connect(slider, &QObject::destroyed, this, [this] { m_updateSlider = false; });
}

void TTimerNavman::SetNavBar(TNavBar *bar)
{
    // The previous bar's edit and slider stop being driven.
    if (m_navBar && m_navBar != bar) {
        if (m_positionEdit == m_navBar->CurrentEdit)
            SetPositionEdit(nullptr);
        if (m_slider == m_navBar->tb)
            SetSlider(nullptr);
    }
    m_navBar = bar;
    BindNavBar();
    // A bar given after the media was opened shows its duration at once.
    if (bar && m_frameDuration > 0)
        bar->DureeLab->setText(FormatPosition(m_frameDuration, m_duration));
}

void TTimerNavman::BindNavBar()
{
    // Does nothing until the actions exist; AttachHandlers calls it again when loading ends.
    if (!m_navBar || !caPlay)
        return;
    TNavBar &bar = *m_navBar;
    for (TKwImgSpeedButton *button : bar.Buttons())
        button->SetImages(Images());
    bar.PlayBtn->SetAction(caPlay);
    bar.AvanceTrackBtn->SetAction(naAvanceFin);
    bar.ReculeTrackBtn->SetAction(naReculeDebut);
    // The Low / Medium / High buttons show their action and run the ten-fold
    // or the single one, so that a recorded macro names what ran.
    const struct {
        TKwImgSpeedButton *button;
        TNopeAction *shown, *tenFold, *single;
    } shifted[] = {
        {bar.AvanceLowBtn, naAvanceLow, naAvance10Frames, naAvanceFrame},
        {bar.AvanceMediumBtn, naAvanceMedium, naAvance10Secondes, naAvanceSeconde},
        {bar.AvanceHighBtn, naAvanceHigh, naAvance10Minutes, naAvanceMinute},
        {bar.ReculeLowBtn, naReculeLow, naRecule10Frames, naReculeFrame},
        {bar.ReculeMediumBtn, naReculeMedium, naRecule10Secondes, naReculeSeconde},
        {bar.ReculeHighBtn, naReculeHigh, naRecule10Minutes, naReculeMinute},
    };
    for (const auto &s : shifted) {
        s.button->SetAction(s.shown);
        TNopeAction *tenFold = s.tenFold, *single = s.single;
        // The pointers are captured by value, so the click uses the actions bound here even if the
        // fields change later.
        s.button->OnClick = [tenFold, single] { ExecuteShifted(tenFold, single); };
    }
    SetPositionEdit(bar.CurrentEdit);
    SetSlider(bar.tb);
}

bool TTimerNavman::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other object go to the base class untouched.
    if (watched != m_positionEdit)
        return TDVMan::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter is handled only while m_acceptEnter is set; otherwise the edit gets the key.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_acceptEnter) {
            // Through the action, so that a recorded macro reads
            // "    Position('...');".
            if (waStrPosition)
                waStrPosition->SetValue(m_positionEdit->text());
            // The focus leaves the edit, as the next dialog control would.
            QPointer<QLineEdit> edit = m_positionEdit;
            // Queued so that the focus moves after this key event has been consumed. The QPointer
            // makes the lambda do nothing if the edit was deleted by then.
            QMetaObject::invokeMethod(
                this,
                [edit] {
                    if (!edit)
                        return;
                    QWidget *next = edit->nextInFocusChain();
                    if (next && next != edit)
                        next->setFocus(Qt::TabFocusReason);
                    else
                        edit->clearFocus();
                },
                Qt::QueuedConnection);
            // Enter is consumed here and never reaches the edit.
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // While the user types, neither the refresh nor the timer overwrites the edit.
        m_updateEdit = false;
        m_timer.stop();
        break;
    case QEvent::FocusOut:
        // Updates and the timer resume when the edit loses focus.
        m_updateEdit = true;
        m_timer.start();
        break;
    default:
        break;
    }
    return TDVMan::eventFilter(watched, event);
}

} // namespace dd
