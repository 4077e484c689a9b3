// The apply cycle, execution and vetoes, the check action's states, macro
// recording across nested cycles, loading and saving, shortcuts and names.

#include "actions_support.h"
#include "uMacro.h"
#include "uScriptAction.h"
#include "uWndComponent.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace dd;
using dd::test::MemoryPreferences;

namespace {

// Ends any recording a failed test left behind.
struct Recording {
    // Starts collecting macro lines; outside this window MacroLines() is null, which the
    // not-recording test checks.
    Recording() { StartMacroLines(); }
    // Runs even when a failed assertion or an exception ends the test early, so the recording is
    // stopped and the applying flag is cleared before the next test starts.
    ~Recording()
    {
        StopMacroLines();
        SetMacroApplying(false);
    }
    // Returns a copy, so the test can compare snapshots taken at different points; it dereferences
    // MacroLines(), so it is only used while this object is alive.
    QStringList Lines() const { return *MacroLines(); }
};

} // namespace

// Each SetValue runs the before, internal and after events in that order, passing the new value.
// This holds even when the value equals the current one. The events take const references, so none
// of them can alter the value.
TEST(ApplyCycle, EventsRunInOrderWithTheValueAndNeverChangeIt)
{
    TIntegerAction a;
    QStringList calls;
    a.OnBeforeApply = [&](const std::int32_t &v) { calls << QStringLiteral("before %1").arg(v); };
    a.OnInternalApply = [&](const std::int32_t &v) { calls << QStringLiteral("internal %1").arg(v); };
    a.OnAfterApply = [&](const std::int32_t &v) { calls << QStringLiteral("after %1").arg(v); };
    a.SetValue(4);
    a.SetValue(4); // unchanged values run the cycle too
    EXPECT_EQ(calls, (QStringList{"before 4", "internal 4", "after 4", "before 4", "internal 4", "after 4"}));
    EXPECT_EQ(a.Value(), 4);
}

TEST(ApplyCycle, BooleanActionIgnoresItsCurrentValue)
{
    Recording recording;
    TBooleanAction b;
    b.SetScriptName(QStringLiteral("Loop"));
    int applies = 0;
    b.OnInternalApply = [&](const bool &) { ++applies; };
    // Setting false on a Boolean action that is already false runs no apply and writes no macro
    // line.
    b.SetValue(false);
    EXPECT_EQ(applies, 0);
    EXPECT_TRUE(recording.Lines().isEmpty());
    b.SetValue(true);
    // The first true applies once and writes one line; repeating true adds neither an apply nor a
    // line.
    b.SetValue(true);
    EXPECT_EQ(applies, 1);
    // The macro line is the script name used as a call, indented by four spaces, with the Boolean
    // written as True.
    EXPECT_EQ(recording.Lines(), QStringList{"    Loop(True);"});
}

TEST(ApplyCycle, ExecutingATypedActionGoesThroughItsPrepareEvents)
{
    TWidestringAction a;
    int applies = 0;
    a.OnInternalApply = [&](const QString &) { ++applies; };

    // Without a prepare event there is no value to apply.
    a.Execute(); // no prepare event: nothing at all
    EXPECT_EQ(applies, 0);

    QString seenByInternal;
    // OnPrepare runs first on a fresh value, then OnInternalPrepare gets what it left; a false
    // from the prepare step cancels the run.
    a.OnPrepare = [](QString &v) {
        EXPECT_TRUE(v.isEmpty()); // starts from a fresh value
        v = QStringLiteral("chosen");
        return true;
    };
    a.OnInternalPrepare = [&](QString &v) {
        seenByInternal = v;
        v += QStringLiteral(" file");
        return true;
    };
    // Trace: OnPrepare yields "chosen", OnInternalPrepare sees that and appends " file", so
    // "chosen file" is applied once.
    a.Execute();
    EXPECT_EQ(seenByInternal, "chosen");
    EXPECT_EQ(a.Value(), "chosen file");
    EXPECT_EQ(applies, 1);

    a.OnInternalPrepare = [](QString &) { return false; }; // the user cancelled
    // The cancelled run keeps the earlier value and runs no apply event.
    a.Execute();
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(a.Value(), "chosen file");
}

TEST(ApplyCycle, ExecutingCommandAndCheckActions)
{
    // Unlike a typed action, a command with no prepare event still executes; a prepare that
    // returns false vetoes the run.
    TNopeAction command;
    int runs = 0;
    command.OnInternalApply = [&] { ++runs; };
    command.Execute();
    EXPECT_EQ(runs, 1);
    command.OnPrepare = [] { return false; };
    command.Execute();
    EXPECT_EQ(runs, 1);

    TCheckAction check;
    int trueApplies = 0, falseApplies = 0;
    check.OnInternalTrueApply = [&] { ++trueApplies; };
    check.OnInternalFalseApply = [&] { ++falseApplies; };
    check.Execute(); // through QAction::trigger: toggled exactly once
    EXPECT_TRUE(check.Checked());
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(trueApplies, 1);
    // The veto on the second toggle keeps the action checked and runs no false handler. The
    // QAction's own checked state is also put back, so both agree.
    check.OnInternalPrepare = [] { return false; };
    check.Execute();
    EXPECT_TRUE(check.Checked());
    EXPECT_TRUE(check.isChecked()); // Qt's own flip was undone
    EXPECT_EQ(falseApplies, 0);
}

TEST(ApplyCycle, ErrorOfATriggeredActionIsReportedNotThrown)
{
    QStringList reported;
    // The handler's lambda captures the local list by reference, so it is reset to null before the
    // test ends.
    SetActionErrorHandler([&](const QString &m) { reported << m; });
    TNopeAction command;
    command.OnInternalApply = [] { throw std::runtime_error("no file open"); };
    // Execute catches what the apply throws and passes its message to the handler. A direct
    // SetValue instead lets the exception through, as the failed-cycle macro test shows.
    EXPECT_NO_THROW(command.Execute());
    EXPECT_EQ(reported, QStringList{"no file open"});
    SetActionErrorHandler(nullptr);
}

TEST(CheckAction, ShowsTheTextsOfItsStateAfterTheEvents)
{
    TCheckAction play;
    play.SetTrueCaption(QStringLiteral("Pause"));
    play.SetFalseCaption(QStringLiteral("Play"));
    play.SetTrueHint(QStringLiteral("Pause the file"));
    play.SetFalseHint(QStringLiteral("Play the file"));
    play.SetTrueImageIndex(4);
    play.SetFalseImageIndex(3);
    // A new check action is unchecked, so the false caption, hint and image index are the ones
    // shown.
    EXPECT_EQ(play.Caption(), "Play");
    EXPECT_EQ(play.Hint(), "Play the file");
    EXPECT_EQ(play.ImageIndex(), 3);

    QString captionSeen;
    // The caption read inside OnBeforeTrueApply is still the false one: the shown texts switch
    // only after the events have run.
    play.OnBeforeTrueApply = [&] { captionSeen = play.Caption(); };
    play.SetChecked(true);
    EXPECT_EQ(captionSeen, "Play"); // events still see the previous caption
    EXPECT_EQ(play.Caption(), "Pause");
    EXPECT_EQ(play.Hint(), "Pause the file");
    EXPECT_EQ(play.ImageIndex(), 4);

    play.SetChecked(false);
    play.SetTrueCaption(QStringLiteral("Stop")); // not the current state: not shown
    EXPECT_EQ(play.Caption(), "Play");
    // Toggle moves from unchecked to checked and shows the true caption that was set while
    // unchecked.
    play.Toggle();
    EXPECT_EQ(play.Caption(), "Stop");
}

TEST(CheckAction, DefaultValueSetsTheStateWithoutApplying)
{
    TCheckAction c;
    int applies = 0;
    c.OnInternalTrueApply = [&] { ++applies; };
    c.SetTrueCaption(QStringLiteral("On"));
    // SetDefaultValue(true) checks the action and shows the true caption, but runs no apply event.
    c.SetDefaultValue(true);
    EXPECT_TRUE(c.Checked());
    EXPECT_EQ(c.Caption(), "On");
    EXPECT_EQ(applies, 0);
}

TEST(Macro, ChangesMadeInsideAnotherCycleWriteNoLine)
{
    Recording recording;
    TIntegerAction volume;
    volume.SetScriptName(QStringLiteral("Volume"));
    TCheckAction mute;
    mute.SetScriptName(QStringLiteral("Mute"));
    mute.OnInternalTrueApply = [&] { volume.SetValue(0); }; // a consequence
    // Only the outer cycle writes a line. The volume change made inside it is skipped while
    // MacroApplying is set, and the flag is cleared when the outer cycle ends.
    mute.SetChecked(true);
    // The check action's line puts set before its script name, unlike the lines of the integer and
    // Boolean actions.
    EXPECT_EQ(recording.Lines(), QStringList{"    setMute(True);"});
    EXPECT_FALSE(MacroApplying());
    volume.SetValue(30); // the next user change is recorded again
    EXPECT_EQ(recording.Lines(), (QStringList{"    setMute(True);", "    Volume(30);"}));

    CheckAndApply(&mute, false); // an owner's consequence: no line
    EXPECT_FALSE(mute.Checked());
    EXPECT_EQ(recording.Lines().size(), 2);
}

TEST(Macro, ScriptPageActionAndUnnamedCommandsWriteNoLine)
{
    Recording recording;
    TNopeAction unnamed;
    // A command without a script name writes nothing.
    unnamed.Apply();
    TIntegerAction inner;
    inner.SetScriptName(QStringLiteral("Inner"));
    TCheckAction script;
    script.SetScriptName(QStringLiteral("Script"));
    script.OnInternalTrueApply = [&] { inner.SetValue(1); };
    // A check action whose script name is Script writes no line, and the change it makes inside
    // its cycle writes none either.
    script.SetChecked(true);
    EXPECT_TRUE(recording.Lines().isEmpty());
    EXPECT_EQ(inner.Value(), 1);
    EXPECT_FALSE(MacroApplying());

    TNopeAction named;
    named.SetScriptName(QStringLiteral("AvanceFrame"));
    named.OnInternalApply = [&] { inner.SetValue(2); };
    // A named command is written as its bare name with no argument list; the change made inside
    // its cycle adds nothing.
    named.Execute();
    EXPECT_EQ(recording.Lines(), QStringList{"    AvanceFrame;"});
}

TEST(Macro, AFailedCycleDoesNotStopTheRecording)
{
    Recording recording;
    TIntegerAction a;
    a.SetScriptName(QStringLiteral("A"));
    a.OnInternalApply = [](const std::int32_t &v) {
        if (v == 1)
            throw std::runtime_error("refused");
    };
    // The line for 1 is kept even though the apply threw, and the applying flag is cleared on the
    // way out. So the next value is recorded as usual.
    EXPECT_THROW(a.SetValue(1), std::runtime_error);
    EXPECT_FALSE(MacroApplying());
    a.SetValue(2);
    EXPECT_EQ(recording.Lines(), (QStringList{"    A(1);", "    A(2);"}));
}

TEST(Macro, NothingIsWrittenWhileNotRecording)
{
    TIntegerAction a;
    a.SetScriptName(QStringLiteral("A"));
    a.SetValue(3);
    // Without StartMacroLines the list pointer is null, so changes have nowhere to be written.
    EXPECT_EQ(MacroLines(), nullptr);
    EXPECT_FALSE(MacroApplying());
}

TEST(Prefs, LoadGivesStoredValueOrComputedDefaultWithoutApply)
{
    MemoryPreferences prefs;
    prefs.OpenSection(QStringLiteral("mainform"));
    prefs.WriteInteger(QStringLiteral("Volume"), 70);

    TIntegerAction stored, missing;
    stored.SetScriptName(QStringLiteral("Volume"));
    missing.SetScriptName(QStringLiteral("Seek"));
    missing.SetDefaultValue(5);
    // The missing value starts from the default 5. It then passes through OnDefault and
    // OnInternalDefault: 5+1=6, then 6*10=60, which becomes both the value and the new default
    // value.
    missing.OnDefault = [](std::int32_t &d) {
        d += 1;
        return true;
    };
    missing.OnInternalDefault = [](std::int32_t &d) {
        d *= 10;
        return true;
    };
    int applies = 0;
    stored.OnInternalApply = [&](const std::int32_t &) { ++applies; };
    missing.OnInternalApply = [&](const std::int32_t &) { ++applies; };
    {
        Recording recording;
        // Loading writes no macro line, even while a recording runs.
        EXPECT_TRUE(stored.LoadFromPrefs(prefs));
        EXPECT_TRUE(missing.LoadFromPrefs(prefs));
        EXPECT_TRUE(recording.Lines().isEmpty());
    }
    EXPECT_EQ(stored.Value(), 70);
    EXPECT_EQ(missing.Value(), 60);
    EXPECT_EQ(missing.DefaultValue(), 60);
    // Neither load runs an apply while ApplyWhenLoad is off; the next test turns it on.
    EXPECT_EQ(applies, 0);
}

TEST(Prefs, WithoutStoreEveryFamilyTakesItsDefaultAndAppliesWhenAsked)
{
    MemoryPreferences none;
    // With the store inactive, every action falls back to its default, and LoadFromPrefs still
    // reports success.
    none.Active = false;
    TRectAction rect;
    rect.OnInternalDefault = [](TRect &r) {
        r = TRect{1, 2, 3, 4};
        return true;
    };
    TWStringsAction files;
    files.SetDefaultValue({QStringLiteral("a")});
    TCheckAction loop;
    loop.SetDefaultValue(true);
    // The checked state now differs from the default, so loading must set it back to true.
    loop.SetChecked(false);
    TNopeAction command;
    int applies = 0;
    rect.OnInternalApply = [&](const TRect &) { ++applies; };
    files.OnInternalApply = [&](const QStringList &) { ++applies; };
    loop.OnInternalTrueApply = [&] { ++applies; };
    command.OnInternalApply = [&] { ++applies; };
    for (TCustomAbstractAction *a : std::initializer_list<TCustomAbstractAction *>{&rect, &files, &loop, &command}) {
        // With ApplyWhenLoad set, each of the four loads applies once. The command has no value
        // and only applies.
        a->SetApplyWhenLoad(true);
        EXPECT_TRUE(a->LoadFromPrefs(none));
    }
    EXPECT_EQ(rect.Value(), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(files.Value(), QStringList{"a"});
    EXPECT_TRUE(loop.Checked());
    EXPECT_EQ(applies, 4);
    EXPECT_FALSE(rect.SaveToPrefs(none)); // nothing to write into
    // A command has nothing to store, so saving succeeds even without a store.
    EXPECT_TRUE(command.SaveToPrefs(none));
}

TEST(Prefs, ErrorsOfEventsOrStoreAreContained)
{
    MemoryPreferences prefs;
    // The memory store fails reads and writes of this name, so the test can check that store
    // errors come back as false.
    prefs.FaultyNames.insert(QStringLiteral("Broken"));
    TIntegerAction broken, badEvent;
    broken.SetScriptName(QStringLiteral("Broken"));
    badEvent.SetScriptName(QStringLiteral("Fine"));
    // An exception from OnDefault during loading is caught and turned into a false result.
    badEvent.OnDefault = [](std::int32_t &) -> bool { throw std::runtime_error("no documents folder"); };
    EXPECT_FALSE(broken.LoadFromPrefs(prefs));
    EXPECT_FALSE(broken.SaveToPrefs(prefs));
    EXPECT_FALSE(badEvent.LoadFromPrefs(prefs));

    TCheckAction check;
    check.SetScriptName(QStringLiteral("Broken"));
    EXPECT_FALSE(check.LoadFromPrefs(prefs));
    TNopeAction command;
    // An exception from BeforeSave is caught the same way when saving.
    command.BeforeSave = []() -> bool { throw std::runtime_error("x"); };
    EXPECT_FALSE(command.SaveToPrefs(prefs));

    // While the store refuses writes, saving a typed action reports false.
    prefs.RefuseWrites = true;
    TIntegerAction refused;
    refused.SetScriptName(QStringLiteral("Volume"));
    EXPECT_FALSE(refused.SaveToPrefs(prefs));
}

TEST(Prefs, BeforeSaveChangesTypedValueButOnlyWhatACheckActionWrites)
{
    MemoryPreferences prefs;
    TIntegerAction volume;
    volume.SetScriptName(QStringLiteral("Volume"));
    int applies = 0;
    volume.OnInternalApply = [&](const std::int32_t &) { ++applies; };
    // Trace: OnInternalBeforeSave runs first and sets 10, and its false return is no veto.
    // BeforeSave then adds 1, so 11 is written and also kept as the action's value, without an
    // apply.
    volume.OnInternalBeforeSave = [](std::int32_t &v) {
        v = 10;
        return false; // the result is ignored
    };
    volume.BeforeSave = [](std::int32_t &v) {
        v += 1;
        return true;
    };
    EXPECT_TRUE(volume.SaveToPrefs(prefs));
    EXPECT_EQ(prefs.Values.value("Volume").toInt(), 11);
    EXPECT_EQ(volume.Value(), 11);
    EXPECT_EQ(applies, 0);

    TCheckAction full;
    full.SetScriptName(QStringLiteral("FullScreen"));
    full.SetChecked(true);
    // For a check action, BeforeSave changes only the copy that is saved: false is written while
    // the action stays checked.
    full.BeforeSave = [](bool &v) {
        v = false; // never start in full screen
        return true;
    };
    EXPECT_TRUE(full.SaveToPrefs(prefs));
    EXPECT_FALSE(prefs.Values.value("FullScreen").toBool());
    EXPECT_TRUE(full.Checked());
}

TEST(Prefs, CompositeValuesRoundTrip)
{
    MemoryPreferences prefs;
    prefs.OpenSection(QStringLiteral("mainform"));
    TPointAction p;
    p.SetScriptName(QStringLiteral("InsertPosition"));
    p.SetXY(-3, 8);
    TWStringsAction s;
    s.SetScriptName(QStringLiteral("FileNames"));
    s.SetArray({QStringLiteral("/v/a.mp4"), QStringLiteral("/v/b c.mp4")});
    TFontAction f;
    f.SetScriptName(QStringLiteral("InsertFont"));
    f.SetFont(QStringLiteral("DejaVu Sans"), 14, clRed, true, false, false, false);
    TDoubleAction d;
    d.SetScriptName(QStringLiteral("InsertTransparency"));
    d.SetValue(0.25);
    for (TCustomAbstractAction *a : std::initializer_list<TCustomAbstractAction *>{&p, &s, &f, &d})
        EXPECT_TRUE(a->SaveToPrefs(prefs));
    // A composite value is split into sub-values, each stored under the section path, a backslash
    // and the name with a suffix such as .X.
    EXPECT_EQ(prefs.Values.value("mainform\\InsertPosition.X").toInt(), -3);

    TPointAction p2;
    p2.SetScriptName(p.ScriptName());
    TWStringsAction s2;
    s2.SetScriptName(s.ScriptName());
    // The stored list replaces this default when loading.
    s2.SetDefaultValue({QStringLiteral("ignored default")});
    TFontAction f2;
    f2.SetScriptName(f.ScriptName());
    TDoubleAction d2;
    d2.SetScriptName(d.ScriptName());
    for (TCustomAbstractAction *a : std::initializer_list<TCustomAbstractAction *>{&p2, &s2, &f2, &d2})
        EXPECT_TRUE(a->LoadFromPrefs(prefs));
    EXPECT_EQ(p2.Value(), p.Value());
    EXPECT_EQ(s2.Value(), s.Value());
    // The font is compared by its name and bold flag only.
    EXPECT_EQ(f2.Value().Name, "DejaVu Sans");
    EXPECT_TRUE(f2.Value().Bold);
    EXPECT_EQ(d2.Value(), 0.25);
}

TEST(ShortCut, EncodingConvertsBothWays)
{
    struct {
        TShortCut shortCut;
        const char *keys;
    } cases[] = {
        {0x4F | scCtrl, "Ctrl+O"},
        {0x74, "F5"},
        {0x25 | scShift | scAlt, "Alt+Shift+Left"},
        {0x20, "Space"},
        {0x6B, "Num++"},
        {0xBC | scCtrl, "Ctrl+,"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        // Each code must match the sequence Qt parses from the portable text, give the same text
        // back, and parse back to the same code.
        EXPECT_EQ(ShortCutToKeySequence(c.shortCut), QKeySequence::fromString(c.keys, QKeySequence::PortableText));
        EXPECT_EQ(ShortCutToText(c.shortCut).toStdString(), c.keys);
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.keys)), c.shortCut);
    }
    // Zero, and a code with no key, both give an empty sequence.
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
    EXPECT_TRUE(ShortCutToKeySequence(0x07).isEmpty()); // no such key
}

TEST(ShortCut, PressingTheKeyInTheWindowRunsTheAction)
{
    QWidget window;
    window.resize(200, 100);
    TKwActionList list(&window);
    auto *open = new TNopeAction(QStringLiteral("naOpen"), &list);
    open->SetShortCut(0x4F | scCtrl);
    auto *loop = new TCheckAction(QStringLiteral("caLoop"), &list);
    loop->SetShortCut(0x4C);
    loop->SetSecondaryShortcuts({QStringLiteral("Ctrl+L")});
    int opens = 0;
    open->OnInternalApply = [&] { ++opens; };
    // The shortcuts act only once the list's actions are added to the window, which must also be
    // active for Qt to deliver the keys.
    list.AddActionsTo(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opens, 1);
    QTest::keyClick(&window, Qt::Key_O); // without Ctrl: nothing
    EXPECT_EQ(opens, 1);
    // L without a modifier toggles the check action on; its secondary shortcut Ctrl+L toggles it
    // off again.
    QTest::keyClick(&window, Qt::Key_L);
    EXPECT_TRUE(loop->Checked());
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(loop->Checked());
    // A disabled action ignores its shortcut.
    open->SetEnabled(false);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opens, 1);
}

TEST(Name, GivenNamesStayUniqueAmongTheOwnersObjects)
{
    QWidget form;
    QObject taken(&form);
    // A plain object of the form already holds naCopy_, and naCopy still comes out as naCopy2. So
    // the names are checked against the owner's objects, not only the list.
    taken.setObjectName(QStringLiteral("naCopy_"));
    TKwActionList list(&form);
    auto *a = new TNopeAction(QStringLiteral("a"), &list);
    auto *b = new TNopeAction(QStringLiteral("b"), &list);
    auto *c = new TNopeAction(QStringLiteral("c"), &list);
    a->SetName(QStringLiteral("naPlay"));
    // A second request for naPlay gets the suffix 2.
    b->SetName(QStringLiteral("naPlay"));
    c->SetName(QStringLiteral("naCopy"));
    EXPECT_EQ(a->Name(), "naPlay");
    EXPECT_EQ(b->Name(), "naPlay2");
    EXPECT_EQ(c->Name(), "naCopy2");
    a->SetName(QStringLiteral("naPlay")); // its own name is no conflict
    EXPECT_EQ(a->Name(), "naPlay");
}
