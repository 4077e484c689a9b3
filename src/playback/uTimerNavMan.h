#pragma once
// TTimerNavman: the navigation manager.  Moves the playback position (play
// and pause, steps of one or ten frames, seconds and minutes both ways, start
// and end, previous and next scene, a typed position, the slider, compatible
// speed) and keeps the position text, the slider and the duration label of
// the navigation bar current while the media plays.  Every command and
// setting is one of its 29 actions, so keys, the bar, scripts and the command
// line reach the same code.
//
// Positions and durations are 100-ns units.  Frame moves are exact: the
// graph's frame stepper (uFrameStepper.h) shows the next frame by a step
// event, earlier frames of the current stretch from the decoded-frame cache,
// and anything else by an accurate seek.
//
// Messages on its window: WM_NAV_POSITIONTEXT (Data: the text as QString),
// WM_NAV_FRAMEDURATION (WParam: the frame duration, low 32 bits, signed),
// kResetMediaMessage (posted by the build thread through PostResetMedia:
// ResetMedia runs on the main thread in the order the build posted it), the
// DV manager's messages.
//
// Building: while the graph manager is Building(), what users, scripts, the
// slider and the refresh timer ask for is ignored.
//
// Main thread only.

#include "uDVMan.h"
#include "uFrameStepper.h"
#include "uNavBar.h"
#include "uRxSlider.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <limits>
#include <vector>


namespace dd {

class TImageList;

using TAbsolutePositionEvent = std::function<void(std::int64_t rt)>;
using TKPositionEvent = std::function<void(int pos)>;
using TDisplayTimeEvent = std::function<void(const QString &atimeStr)>;
using TDurationEvent = std::function<void(const QString &aDurationStr)>;
using TDisplayEvent = std::function<void()>;
using TVitesseEvent = std::function<void(bool isVitesseMaxi)>;

class TTimerNavman : public TDVMan {
    Q_OBJECT
public:
    static constexpr int kRefreshIntervalMs = 40;
    // Posted by the build thread (PostResetMedia).
    static constexpr unsigned kResetMediaMessage = 0x2422;
    // The position edit's font while a seek runs (silver) and after (black).
    static constexpr std::uint32_t kSeekingColor = 12632256;
    // The step sizes.
    static constexpr std::int64_t k10Minutes = 6'000'000'000;
    static constexpr std::int64_t kMinute = 600'000'000;
    static constexpr std::int64_t k10Seconds = 100'000'000;
    static constexpr std::int64_t kSecond = 10'000'000;

    explicit TTimerNavman(QObject *owner = nullptr);
    ~TTimerNavman() override;

    // ---- the attached controls (observed, never owned)
    QLineEdit *PositionEdit() const { return m_positionEdit; }
    // Detaches the previous edit, sets the update-edit flag (false for none)
    // and the accept-Enter flag, and installs Enter (applies waStrPosition and
    // moves the focus on), focus in (no updates, timer stopped) and focus out
    // (updates, timer started).
    void SetPositionEdit(QLineEdit *edit);
    bool AcceptEnter() const { return m_acceptEnter; }
    void SetAcceptEnter(bool accept) { m_acceptEnter = accept; }
    bool UpdateEdit() const { return m_updateEdit; }

    // Detaches the previous slider; the range becomes start / 1024 .. last /
    // 1024 (one unit is 1024 x 100 ns); a change by the user seeks to value x
    // 1024; between a mouse button's press and release the slider does not
    // follow the position.
    TRxSlider *Slider() const { return m_slider; }
    void SetSlider(TRxSlider *slider);
    bool UpdateSlider() const { return m_updateSlider && m_slider; }

    // Binds the bar: PlayBtn to caPlay, the track buttons to the start and
    // end, the Low / Medium / High buttons to their actions with the Shift
    // dispatch as their click, the edit and the slider.
    TNavBar *NavBar() const { return m_navBar; }
    void SetNavBar(TNavBar *bar);

    // ---- events for hosts
    TAbsolutePositionEvent onAbsolutePosition;
    TKPositionEvent OnKPosition;
    TDisplayTimeEvent OnDisplayTime;
    TDurationEvent OnDuration;
    TDisplayEvent OnDisplaySeek;
    TDisplayEvent OnDisplayNormal;
    TVitesseEvent OnVitesse;

    // ---- operations
    // Absolute seek with the clamps (start .. last - frame duration); a seek
    // asked for while one runs is dropped.
    void SeekTo(std::int64_t target);
    void StepBackward(std::int64_t distance);
    void StepForward(std::int64_t distance);
    // The current position (the frame shown while paused); the display
    // follows when its text changed.  0 when the graph reports none.
    std::int64_t RefreshPosition();
    void SetFrameDuration(std::int64_t frameDuration);
    // After a new graph was built: duration read, start 0, frame duration 1,
    // the position text cleared, busy flags cleared, cache dropped, the
    // scenes of this file (when it played before in this session) restored.
    void ResetMedia();
    // Called by the build thread: posts kResetMediaMessage to `navman`.
    static void PostResetMedia(TMessageHandle navman);
    // The video surface keeps and redraws its last frame itself: nothing is
    // asked of the graph (a repaint never seeks).
    void RefreshPicture() {}
    void PreviousScene();
    void NextScene();

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;

    // ---- state
    std::int64_t FrameDuration() const { return m_frameDuration; }
    std::int64_t Duration() const { return m_duration; }
    std::int64_t StartPosition() const { return m_start; }
    std::int64_t LastPosition() const { return m_last; }
    std::int64_t PrepositionDistance() const { return m_prepos; }
    const QString &PositionText() const { return m_positionText; }
    bool TimerActive() const { return m_timer.isActive(); }
    TFrameStepper &Stepper() { return m_stepper; }

    // The scene list: start frames in order, and whether it is in use.
    const std::vector<std::int64_t> &Scenes() const { return m_scenes; }
    bool ScenesInUse() const { return m_scenesInUse; }
    // Adds a scene start (frame index) to the list of the file playing.
    void AddSceneStart(std::int64_t frame);

    // ---- the actions, in list order
    TCheckAction *caPlay = nullptr;
    TNopeAction *naReculeDebut = nullptr;
    TNopeAction *naReculeScene = nullptr;
    TNopeAction *naReculeTrack = nullptr;
    TNopeAction *naRecule10Minutes = nullptr;
    TNopeAction *naReculeMinute = nullptr;
    TNopeAction *naReculeHigh = nullptr;
    TNopeAction *naRecule10Secondes = nullptr;
    TNopeAction *naReculeSeconde = nullptr;
    TNopeAction *naReculeMedium = nullptr;
    TNopeAction *naRecule10Frames = nullptr;
    TNopeAction *naReculeFrame = nullptr;
    TNopeAction *naReculeLow = nullptr;
    TNopeAction *naAvanceFin = nullptr;
    TNopeAction *naAvanceScene = nullptr;
    TNopeAction *naAvanceTrack = nullptr;
    TNopeAction *naAvance10Minutes = nullptr;
    TNopeAction *naAvanceMinute = nullptr;
    TNopeAction *naAvanceHigh = nullptr;
    TNopeAction *naAvance10Secondes = nullptr;
    TNopeAction *naAvanceSeconde = nullptr;
    TNopeAction *naAvanceMedium = nullptr;
    TNopeAction *naAvance10Frames = nullptr;
    TNopeAction *naAvanceFrame = nullptr;
    TNopeAction *naAvanceLow = nullptr;
    TCheckAction *caVitesseCompatible = nullptr;
    TCheckAction *caSeekPrecision = nullptr;
    TIntegerAction *iaSeekPrepos = nullptr;
    TWidestringAction *waStrPosition = nullptr;

    // The Shift dispatch of the navigation bar's buttons: the ten-fold
    // action when Shift is down, the single one otherwise, executed so that
    // a recorded macro names it.
    static void ExecuteShifted(TCustomAbstractAction *tenFold, TCustomAbstractAction *single);
    static bool ShiftDown();

protected:
    void WndProc(TMessage &message) override;
    void BindActions(bool create) override;
    void InitActions() override;
    void AttachHandlers() override;
    void SceneStarted(const TDVframeData &frame, std::int64_t streamTimeNs) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Operations that users, scripts, the slider and the timer start.
    bool UserMayOperate() const { return !Building(); }
    void OnTimer();
    void ShowSeeking(bool seeking);
    void SetVitesse(bool maxi);

    void BindNavBar();

    QPointer<QLineEdit> m_positionEdit;
    QPointer<TRxSlider> m_slider;
    QPointer<TNavBar> m_navBar;
    QString m_positionText;
    QTimer m_timer;
    TFrameStepper m_stepper;
    std::shared_ptr<TImageList> m_images;
    bool m_updateEdit = false;
    bool m_acceptEnter = true;
    bool m_updateSlider = false;
    std::int64_t m_prepos = 10'000'000;
    std::int64_t m_start = 0;
    std::int64_t m_last = std::numeric_limits<std::int64_t>::max();
    std::int64_t m_duration = 0;
    std::int64_t m_frameDuration = 0;
    std::vector<std::int64_t> m_scenes;
    bool m_scenesInUse = false;
    // Scene starts found while playing, per file, for the session.
    QHash<QString, std::vector<std::int64_t>> m_scenesByFile;
    QString m_mediaKey;
    bool m_stepBusy = false;
    bool m_seekBusy = false;
};

} // namespace dd
