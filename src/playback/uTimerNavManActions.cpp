// The navigation manager's 29 actions: creation with their stored
// attributes, lookup after a stored description was loaded, the captions and
// hints installed when loading ends, and the handlers that do their work.

#include "uTimerNavMan.h"

#include "uPositionText.h"

namespace dd {

namespace {

// Virtual key codes of the shortcuts below.
enum : TShortCut {
    // The key codes are combined with modifier bits by Ctrl and CtrlShift.
    vkSpace = 0x20,
    vkPageUp = 0x21,
    vkPageDown = 0x22,
    vkEnd = 0x23,
    vkHome = 0x24,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
};
constexpr TShortCut Ctrl(TShortCut key)
{
    // The modifier is ORed into the key's bits.
    return TShortCut(key | scCtrl);
}
constexpr TShortCut CtrlShift(TShortCut key)
{
    return TShortCut(key | scCtrl | scShift);
}

// One row of InitActions' table. The image value is passed to SetImageIndex as it stands.
struct TActionInit {
    TCustomAbstractAction *action;
    const char *scriptName;
    TShortCut shortCut;
    int image;
};

// One row of the caption and hint table installed by AttachHandlers.
struct TTexts {
    TCustomAbstractAction *action;
    const char *caption;
    const char *hint;
};

} // namespace

// The base class binds its own actions first. Each name given is the field's own name, and create
// is passed through to every BindAction.
void TTimerNavman::BindActions(bool create)
{
    TDVMan::BindActions(create);
    BindAction(caPlay, QStringLiteral("caPlay"), create);
    BindAction(naReculeDebut, QStringLiteral("naReculeDebut"), create);
    BindAction(naReculeScene, QStringLiteral("naReculeScene"), create);
    BindAction(naReculeTrack, QStringLiteral("naReculeTrack"), create);
    BindAction(naRecule10Minutes, QStringLiteral("naRecule10Minutes"), create);
    BindAction(naReculeMinute, QStringLiteral("naReculeMinute"), create);
    BindAction(naReculeHigh, QStringLiteral("naReculeHigh"), create);
    BindAction(naRecule10Secondes, QStringLiteral("naRecule10Secondes"), create);
    BindAction(naReculeSeconde, QStringLiteral("naReculeSeconde"), create);
    BindAction(naReculeMedium, QStringLiteral("naReculeMedium"), create);
    BindAction(naRecule10Frames, QStringLiteral("naRecule10Frames"), create);
    BindAction(naReculeFrame, QStringLiteral("naReculeFrame"), create);
    BindAction(naReculeLow, QStringLiteral("naReculeLow"), create);
    BindAction(naAvanceFin, QStringLiteral("naAvanceFin"), create);
    BindAction(naAvanceScene, QStringLiteral("naAvanceScene"), create);
    BindAction(naAvanceTrack, QStringLiteral("naAvanceTrack"), create);
    BindAction(naAvance10Minutes, QStringLiteral("naAvance10Minutes"), create);
    BindAction(naAvanceMinute, QStringLiteral("naAvanceMinute"), create);
    BindAction(naAvanceHigh, QStringLiteral("naAvanceHigh"), create);
    BindAction(naAvance10Secondes, QStringLiteral("naAvance10Secondes"), create);
    BindAction(naAvanceSeconde, QStringLiteral("naAvanceSeconde"), create);
    BindAction(naAvanceMedium, QStringLiteral("naAvanceMedium"), create);
    BindAction(naAvance10Frames, QStringLiteral("naAvance10Frames"), create);
    BindAction(naAvanceFrame, QStringLiteral("naAvanceFrame"), create);
    BindAction(naAvanceLow, QStringLiteral("naAvanceLow"), create);
    BindAction(caVitesseCompatible, QStringLiteral("caVitesseCompatible"), create);
    BindAction(caSeekPrecision, QStringLiteral("caSeekPrecision"), create);
    BindAction(iaSeekPrepos, QStringLiteral("iaSeekPrepos"), create);
    BindAction(waStrPosition, QStringLiteral("waStrPosition"), create);
}

void TTimerNavman::InitActions()
{
    // Runs after the base class, and relies on every action pointer having been bound already; a
    // null pointer here would be dereferenced.
    TDVMan::InitActions();
    const TActionInit table[] = {
        {caPlay, "Play", Ctrl(vkSpace), -1},
        {naReculeDebut, "ReculeDebut", CtrlShift(vkHome), 7},
        {naReculeScene, "ReculeScene", Ctrl(vkHome), 7},
        {naReculeTrack, "ReculeTrack", Ctrl(vkHome), 7},
        {naRecule10Minutes, "Recule10Minutes", CtrlShift(vkPageDown), -1},
        {naReculeMinute, "ReculeMinute", Ctrl(vkPageDown), 0},
        {naReculeHigh, "ReculeHigh", 0, 0},
        {naRecule10Secondes, "Recule10Secondes", CtrlShift(vkDown), -1},
        {naReculeSeconde, "ReculeSeconde", Ctrl(vkDown), 1},
        {naReculeMedium, "ReculeMedium", 0, 1},
        {naRecule10Frames, "Recule10Frames", CtrlShift(vkLeft), -1},
        {naReculeFrame, "ReculeFrame", Ctrl(vkLeft), 2},
        {naReculeLow, "ReculeLow", 0, 2},
        {naAvanceFin, "AvanceFin", CtrlShift(vkEnd), 6},
        {naAvanceScene, "AvanceScene", Ctrl(vkEnd), 6},
        {naAvanceTrack, "AvanceTrack", Ctrl(vkEnd), 6},
        {naAvance10Minutes, "Avance10Minutes", CtrlShift(vkPageUp), -1},
        {naAvanceMinute, "AvanceMinute", Ctrl(vkPageUp), 5},
        {naAvanceHigh, "AvanceHigh", 0, 5},
        {naAvance10Secondes, "Avance10Secondes", CtrlShift(vkUp), -1},
        {naAvanceSeconde, "AvanceSeconde", Ctrl(vkUp), 4},
        {naAvanceMedium, "AvanceMedium", 0, 4},
        {naAvance10Frames, "Avance10Frames", CtrlShift(vkRight), -1},
        {naAvanceFrame, "AvanceFrame", Ctrl(vkRight), 3},
        {naAvanceLow, "AvanceLow", 0, 3},
        {caVitesseCompatible, "VitesseCompatible", Ctrl('B'), -1},
        {caSeekPrecision, "SeekPrecision", 0, -1},
        {iaSeekPrepos, "SeekPrepos", 0, -1},
        {waStrPosition, "Position", 0, -1},
    };
    for (const TActionInit &init : table) {
        // Each action is named by its InternalId, gets the script name from the table, and is
        // saved with the preferences.
        init.action->SetName(init.action->InternalId());
        init.action->SetScriptName(QString::fromLatin1(init.scriptName));
        init.action->SetShortCut(init.shortCut);
        init.action->SetImageIndex(init.image);
        init.action->SetIncludePrefs(true);
        // No action from the table is applied when a stored description loads. The three lines
        // below make exceptions for compatible speed, seek precision and the pre-position
        // distance.
        init.action->SetApplyWhenLoad(false);
    }
    caPlay->SetTrueImageIndex(8);
    caPlay->SetFalseImageIndex(9);
    caPlay->SetDefaultValue(false);
    // Compatible speed is applied on load, so a stored value switches the clock through
    // SetVitesse.
    caVitesseCompatible->SetDefaultValue(false);
    caVitesseCompatible->SetApplyWhenLoad(true);
    caSeekPrecision->SetDefaultValue(false);
    caSeekPrecision->SetApplyWhenLoad(true);
    // The default 1000 becomes 1000 × 10,000 = 10,000,000 units (one second) in m_prepos, which
    // matches the member's initial value.
    iaSeekPrepos->SetDefaultValue(1000);
    iaSeekPrepos->SetValue(1000);
    iaSeekPrepos->SetApplyWhenLoad(true);
    // The position action starts at zero in the hh:mm:ss:ff form that ParsePosition reads.
    waStrPosition->SetDefaultValue(QStringLiteral("0:00:00:00"));
    waStrPosition->SetValue(QStringLiteral("0:00:00:00"));
}

void TTimerNavman::AttachHandlers()
{
    // Runs when loading ends. Captions and hints set here replace those loaded with the stored
    // description.
    TDVMan::AttachHandlers();
    // Captions and hints replace whatever a stored description had.
    const TTexts texts[] = {
        {naReculeDebut, "Start", "Go back to start"},
        {naReculeScene, "", "Go back to the previous scene"},
        {naReculeTrack, "", "Go back to the previous scene\r\nor keep pressing Shift to go back to Start"},
        {naRecule10Minutes, "", "Go back ten minutes"},
        {naReculeMinute, "", "Go back one minute"},
        {naReculeHigh, "", "Go back one minute\r\nor hold Shift to Go back 10 minutes"},
        {naRecule10Secondes, "", "Go back ten seconds"},
        {naReculeSeconde, "", "Go back one second"},
        {naReculeMedium, "", "Go back one second\r\nor hold Shift to Go back ten seconds"},
        {naRecule10Frames, "", "Go back ten frames"},
        {naReculeFrame, "", "Go back one frame"},
        {naReculeLow, "", "Go back one frame\r\nor hold Shift to Go back ten frames"},
        {naAvanceFin, "End", "Click to go to the end"},
        {naAvanceScene, "Next scene", "Click to advance to the next Scene"},
        {naAvanceTrack, "Next scene", "Click to advance to the next Scene.\r\nIf you hold Shift you will advance to the End"},
        {naAvance10Minutes, "Go forward ten minutes", "Click to skip forward ten minutes"},
        {naAvanceMinute, "Go forward one minute", "Click to skip forward one minute"},
        {naAvanceHigh, "Go forward one or ten minutes",
         "Click to go forward one minute.\r\nIf you hold Shift you will advance ten minutes"},
        {naAvance10Secondes, "Go forward ten seconds", "Click to skip forward ten seconds"},
        {naAvanceSeconde, "Go forward one second", "Click to go forward one second"},
        {naAvanceMedium, "Go forward one or ten seconds",
         "Click to go forward one second.\r\nIf you hold Shift you will advance ten seconds"},
        {naAvance10Frames, "Go forward ten frames", "Click to move forward ten frames"},
        {naAvanceFrame, "Move forward one frame", "Click to move forward one frame"},
        {naAvanceLow, "Go forward one or ten frames",
         "Click to move forward one frame.\r\nIf you hold Shift you will advance ten frames"},
        {iaSeekPrepos, "SeekPrepos", ""},
        {waStrPosition, "StrPosition", "Select the position in hh:mm:ss:ff and type Enter"},
    };
    // Latin-1 conversion; an empty caption or hint clears the one the action had.
    for (const TTexts &t : texts) {
        t.action->SetCaption(QString::fromLatin1(t.caption));
        t.action->SetHint(QString::fromLatin1(t.hint));
    }
    // The check actions have one caption and one hint per state instead of a single text.
    caPlay->SetTrueCaption(QStringLiteral("Pause"));
    caPlay->SetFalseCaption(QStringLiteral("Play"));
    caPlay->SetTrueHint(QStringLiteral("Set Pause"));
    caPlay->SetFalseHint(QStringLiteral("Play the video and/or audio stream"));
    caVitesseCompatible->SetTrueCaption(QStringLiteral("Compatible Speed"));
    caVitesseCompatible->SetFalseCaption(QStringLiteral("Normal Speed"));
    caVitesseCompatible->SetTrueHint(QStringLiteral("Play the video at maximum speed compatible with CPU resources"));
    caVitesseCompatible->SetFalseHint(QStringLiteral("Play the video at normal speed"));
    caSeekPrecision->SetTrueCaption(QStringLiteral("Normal navigation"));
    caSeekPrecision->SetFalseCaption(QStringLiteral("Precise Navigation"));
    caSeekPrecision->SetTrueHint(QStringLiteral("Click to remove precise navigation"));
    caSeekPrecision->SetFalseHint(QStringLiteral("Click to activate precise navigation"));

    // Every handler is one user operation: ignored while a graph is built.
    const auto guarded = [this](auto work) {
        return [this, work] {
            if (UserMayOperate())
                work();
        };
    };
    // Converts a frame count to 100-ns units with the frame duration current at the call; e.g. 10
    // frames of 400,000 give 4,000,000.
    const auto frames = [this](std::int64_t count) { return count * m_frameDuration; };

    // Play starts the refresh timer, then runs the graph.
    caPlay->OnInternalTrueApply = guarded([this] {
        m_timer.start();
        Run();
    });
    // Pause stops the graph first and then the timer, so ticks stop after the last position is
    // reached.
    caPlay->OnInternalFalseApply = guarded([this] {
        Pause();
        m_timer.stop();
    });
    naReculeDebut->OnInternalApply = guarded([this] { SeekTo(m_start); });
    naReculeScene->OnInternalApply = guarded([this] { PreviousScene(); });
    // Shift is read when the action runs, so a key, a script or a bar button all get the same
    // choice.
    naReculeTrack->OnInternalApply = guarded([this] {
        if (ShiftDown())
            SeekTo(m_start);
        else
            PreviousScene();
    });
    naRecule10Minutes->OnInternalApply = guarded([this] { StepBackward(k10Minutes); });
    naReculeMinute->OnInternalApply = guarded([this] { StepBackward(kMinute); });
    naReculeHigh->OnInternalApply = guarded([this] { StepBackward(ShiftDown() ? k10Minutes : kMinute); });
    naRecule10Secondes->OnInternalApply = guarded([this] { StepBackward(k10Seconds); });
    naReculeSeconde->OnInternalApply = guarded([this] { StepBackward(kSecond); });
    naReculeMedium->OnInternalApply = guarded([this] { StepBackward(ShiftDown() ? k10Seconds : kSecond); });
    naRecule10Frames->OnInternalApply = guarded([this, frames] { StepBackward(frames(10)); });
    naReculeFrame->OnInternalApply = guarded([this, frames] { StepBackward(frames(1)); });
    naReculeLow->OnInternalApply = guarded([this, frames] { StepBackward(frames(ShiftDown() ? 10 : 1)); });
    // The end target is one frame before m_last, the same clamp SeekTo applies.
    naAvanceFin->OnInternalApply = guarded([this] { SeekTo(m_last - m_frameDuration); });
    naAvanceScene->OnInternalApply = guarded([this] { NextScene(); });
    naAvanceTrack->OnInternalApply = guarded([this] {
        if (ShiftDown())
            SeekTo(m_last - m_frameDuration);
        else
            NextScene();
    });
    naAvance10Minutes->OnInternalApply = guarded([this] { StepForward(k10Minutes); });
    naAvanceMinute->OnInternalApply = guarded([this] { StepForward(kMinute); });
    naAvanceHigh->OnInternalApply = guarded([this] { StepForward(ShiftDown() ? k10Minutes : kMinute); });
    naAvance10Secondes->OnInternalApply = guarded([this] { StepForward(k10Seconds); });
    naAvanceSeconde->OnInternalApply = guarded([this] { StepForward(kSecond); });
    naAvanceMedium->OnInternalApply = guarded([this] { StepForward(ShiftDown() ? k10Seconds : kSecond); });
    naAvance10Frames->OnInternalApply = guarded([this, frames] { StepForward(frames(10)); });
    naAvanceFrame->OnInternalApply = guarded([this, frames] { StepForward(frames(1)); });
    naAvanceLow->OnInternalApply = guarded([this, frames] { StepForward(frames(ShiftDown() ? 10 : 1)); });
    caVitesseCompatible->OnInternalTrueApply = guarded([this] { SetVitesse(true); });
    caVitesseCompatible->OnInternalFalseApply = guarded([this] { SetVitesse(false); });
    // Not guarded: the distance is stored even during a build. The value is multiplied by 10,000,
    // so one unit of the action is one millisecond.
    iaSeekPrepos->OnInternalApply = [this](const std::int32_t &value) { m_prepos = std::int64_t(value) * 10'000; };
    // Takes an argument, so the build check is inline instead of through guarded. The text is
    // parsed with the current frame duration.
    waStrPosition->OnInternalApply = [this](const QString &value) {
        if (UserMayOperate())
            SeekTo(ParsePosition(value, m_frameDuration));
    };
    // The end of loading binds the bar.
    BindNavBar();
}

} // namespace dd
