// The command-line switch processor: cutting a command line, parsing
// arguments, applying the queue in order, the quit switch, errors and the
// first activation.

#include "actions_support.h"
#include "uKwSwitch.h"
#include "uWndComponent.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace dd;

TEST(CommandLine, SplitIntoArguments)
{
    // Tabs and runs of spaces separate arguments; double quotes group spaces and are removed; a
    // quoted run glued to other text joins it ("/open=\"a b\"c" becomes "/open=a bc"); an empty
    // pair of quotes gives no argument; an unclosed quote runs to the end of the line; an empty
    // line gives an empty list.
    struct {
        const char *line;
        QStringList arguments;
    } cases[] = {
        {"a b\tc", {"a", "b", "c"}},
        {"  /volume=50   +loop ", {"/volume=50", "+loop"}},
        {"\"/home/me/My Videos/a.mp4\" /x", {"/home/me/My Videos/a.mp4", "/x"}},
        {"/open=\"a b\"c", {"/open=a bc"}},
        {"\"\" a \"\"", {"a"}},
        {"\"unterminated run", {"unterminated run"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(QString::fromLatin1(c.line)), c.arguments);
    }
}

namespace {

// A processor with a check action "loop", an integer action "volume", a text
// action "sort" and a recorded default action; every change is logged.
struct Fixture {
    // The processor is built on this window; --quit later acts on it, which the quit tests check
    // through isVisible.
    QWidget window;
    TKwActionList list;
    TKwSwitch processor{&window};
    TCheckAction *loop = new TCheckAction(QStringLiteral("caLoop"), &list);
    TIntegerAction *volume = new TIntegerAction(QStringLiteral("iaVolume"), &list);
    TWidestringAction *sort = new TWidestringAction(QStringLiteral("waSort"), &list);
    TWidestringAction *open = new TWidestringAction(QStringLiteral("waOpen"), &list);
    QStringList log;

    Fixture()
    {
        // "Volume" is given in mixed case while the arguments use "volume" and "VOLUME", so switch
        // names match regardless of case; "open" gets no switch and is reached only as the default
        // action.
        loop->SetSwitch(QStringLiteral("loop"));
        volume->SetSwitch(QStringLiteral("Volume"));
        sort->SetSwitch(QStringLiteral("sort"));
        loop->OnInternalTrueApply = [this] { log << "loop on"; };
        loop->OnInternalFalseApply = [this] { log << "loop off"; };
        volume->OnInternalApply = [this](const std::int32_t &v) { log << QStringLiteral("volume %1").arg(v); };
        sort->OnInternalApply = [this](const QString &v) { log << QStringLiteral("sort %1").arg(v); };
        open->OnInternalApply = [this](const QString &v) { log << QStringLiteral("open %1").arg(v); };
        // The list hands its switches to the processor here; a processor without a list has an
        // empty table, as the last test shows.
        list.SetSwitch(&processor);
        processor.SetDefaultAction(open);
    }
    // The log is cleared first so the returned list holds only what this command line applied;
    // ProcessCommandLine runs the whole queue before returning.
    QStringList Run(const QStringList &arguments)
    {
        log.clear();
        processor.SetArguments(arguments);
        processor.ProcessCommandLine();
        return log;
    }
};

} // namespace

// "+" sets a check on and "-" off, "--" also turns it on, and any "=value" is ignored for a check;
// an integer with no value parses the empty text to -1, and "$10" is hex for 16; only the first
// "=" splits name from value; a leading "/" is no switch marker, so such arguments go to the
// default action; after "--" every argument goes to the default action.
TEST(Switches, ArgumentsReachTheirActions)
{
    struct {
        QStringList arguments;
        QStringList log;
    } cases[] = {
        {{"+loop"}, {"loop on"}},
        {{"+loop", "-loop"}, {"loop on", "loop off"}},
        {{"--loop", "-loop"}, {"loop on", "loop off"}},
        {{"+LOOP=x"}, {"loop on"}},
        {{"--volume=50"}, {"volume 50"}},
        {{"+volume"}, {"volume -1"}},
        {{"-VOLUME=$10"}, {"volume 16"}},
        {{"--sort=a=b"}, {"sort a=b"}},
        {{"+=x"}, {"open x"}},                          // empty name: default action
        {{"/home/me/a.mp4"}, {"open /home/me/a.mp4"}},  // a path, never a switch
        {{"/volume=3"}, {"open /volume=3"}},
        {{"video.mp4", "--volume=7"}, {"open video.mp4", "volume 7"}},
        {{"--", "-loop", "--volume=1"}, {"open -loop", "open --volume=1"}}, // names after "--"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Fixture f;
        EXPECT_EQ(f.Run(c.arguments), c.log);
        // After every run the queue is drained and Executing is back to false.
        EXPECT_TRUE(f.processor.Queue().isEmpty());
        EXPECT_FALSE(f.processor.Executing());
    }
}

TEST(Switches, UnknownSwitchesAreReportedAndNeverOpened)
{
    Fixture f;
    QStringList unknown;
    f.processor.OnUnknownSwitch = [&](const QString &argument) { unknown << argument; };
    // Unknown names, including "-a=b=c" with its extra "=", go whole to OnUnknownSwitch and are
    // never handed to the default action as files.
    EXPECT_EQ(f.Run({"--fulscreen", "-a=b=c", "clip.mp4"}), QStringList{"open clip.mp4"});
    EXPECT_EQ(unknown, (QStringList{"--fulscreen", "-a=b=c"}));
}

// Without an explicit switch an action answers to its script name in lower case; an explicit
// switch is kept as set, and an action with no script name gets none; usage text is "+name -name"
// for a check and "--name=aInteger" for an integer.
TEST(Switches, ActionsWithAScriptNameAnswerToItInLowerCase)
{
    QWidget window;
    TKwActionList list;
    TKwSwitch processor{&window};
    auto *mute = new TCheckAction(QStringLiteral("caMute"), &list);
    mute->SetScriptName(QStringLiteral("Mute"));
    auto *volume = new TIntegerAction(QStringLiteral("iaVolume"), &list);
    volume->SetScriptName(QStringLiteral("Volume"));
    volume->SetSwitch(QStringLiteral("vol")); // an explicit switch stays
    auto *anonymous = new TNopeAction(QStringLiteral("naNothing"), &list);
    list.SetSwitch(&processor);
    EXPECT_EQ(mute->Switch(), QStringLiteral("mute"));
    EXPECT_EQ(mute->GetSwitchUsage(), QStringLiteral("+mute -mute"));
    EXPECT_EQ(volume->GetSwitchUsage(), QStringLiteral("--vol=aInteger"));
    EXPECT_TRUE(anonymous->Switch().isEmpty());
    std::int32_t applied = 0;
    volume->OnInternalApply = [&](const std::int32_t &v) { applied = v; };
    processor.SetArguments({"--MUTE", "--vol=2000"});
    processor.ProcessCommandLine();
    EXPECT_TRUE(mute->Checked());
    EXPECT_EQ(applied, 2000);
}

// A check action as default cannot take a file, so a plain argument changes nothing; with no
// default and a handler that swallows unknown switches, nothing at all is applied.
TEST(Switches, CheckActionAsDefaultIgnoresPlainArguments)
{
    Fixture f;
    f.processor.SetDefaultAction(f.loop);
    EXPECT_TRUE(f.Run({"file.mp4"}).isEmpty());
    EXPECT_FALSE(f.loop->Checked());
    f.processor.SetDefaultAction(nullptr);
    f.processor.OnUnknownSwitch = [](const QString &) {};
    EXPECT_TRUE(f.Run({"file.mp4", "+unknown=1"}).isEmpty()); // dropped
}

TEST(Switches, DisabledActionsAreSkipped)
{
    Fixture f;
    f.volume->SetEnabled(false);
    EXPECT_EQ(f.Run({"--volume=5", "+loop"}), QStringList{"loop on"});
}

// OnNoCommandLine fires both for an empty argument list and for arguments that queue nothing (a
// path with no default action); any queued switch keeps it silent, so the count stays at 2.
TEST(Switches, NoArgumentsOrNothingQueuedRaisesOnNoCommandLine)
{
    Fixture f;
    int raised = 0;
    f.processor.OnNoCommandLine = [&] { ++raised; };
    f.Run({});
    f.processor.SetDefaultAction(nullptr);
    f.Run({"/home/nothing.mp4"});
    EXPECT_EQ(raised, 2);
    f.Run({"+loop"});
    EXPECT_EQ(raised, 2);
}

// A lone --quit only sets QuitRequested; with entries queued, the window closes after the last one
// is applied, which OnAfterApply confirms by still seeing it visible.
TEST(Switches, QuitClosesTheWindowOnlyAfterAQueue)
{
    Fixture alone;
    alone.window.show();
    alone.Run({"--quit"});
    EXPECT_TRUE(alone.processor.QuitRequested());
    EXPECT_TRUE(alone.window.isVisible()); // nothing queued: the flag is ignored

    Fixture f;
    f.window.show();
    bool visibleWhileApplying = false;
    f.volume->OnAfterApply = [&](const std::int32_t &) { visibleWhileApplying = f.window.isVisible(); };
    EXPECT_EQ(f.Run({"+QUIT", "--volume=3"}), QStringList{"volume 3"});
    EXPECT_TRUE(visibleWhileApplying);
    EXPECT_FALSE(f.window.isVisible());
}

// The throwing volume entry stops the rest of the queue, so sort never runs, and the exception
// leaves ProcessCommandLine; even so the queue is emptied, Executing is reset, and the queued
// --quit still closes the window.
TEST(Switches, AnErrorEndsTheQueueButQuitAndExecutingAreHonoured)
{
    Fixture f;
    f.window.show();
    bool executingSeen = false;
    f.volume->OnInternalApply = [&](const std::int32_t &) {
        executingSeen = f.processor.Executing();
        throw std::runtime_error("no sound device");
    };
    f.processor.SetArguments({"+loop", "--volume=3", "--sort=name", "--quit"});
    EXPECT_THROW(f.processor.ProcessCommandLine(), std::runtime_error);
    EXPECT_TRUE(executingSeen);
    EXPECT_EQ(f.log, QStringList{"loop on"}); // sort never ran
    EXPECT_FALSE(f.processor.Executing());
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_TRUE(f.processor.Queue().isEmpty());
}

// A zero-delay timer posted by the first entry has already fired when the second runs, so pending
// events are processed between entries.
TEST(Switches, EventsAreHandledBetweenEntries)
{
    Fixture f;
    bool handled = false;
    f.volume->OnInternalApply = [&](const std::int32_t &) {
        QTimer::singleShot(0, [&] { handled = true; }); // as opening a file would post
    };
    bool seenBySort = false;
    f.sort->OnInternalApply = [&](const QString &) { seenBySort = handled; };
    f.Run({"--volume=1", "--sort=x"});
    EXPECT_TRUE(seenBySort);
}

// Each Activated call raises OnActivate with the processor as sender, but only the first reads the
// command line, and it does so after OnActivate, since the first call still sees an empty log.
TEST(Switches, FirstActivationReadsTheCommandLineOnce)
{
    Fixture f;
    int activations = 0;
    f.processor.OnActivate = [&](QObject *sender) {
        EXPECT_EQ(sender, &f.processor);
        EXPECT_TRUE(f.log.isEmpty() || activations > 0); // raised before the command line
        ++activations;
    };
    f.processor.SetArguments({"--volume=9"});
    f.processor.Activated();
    f.processor.Activated();
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(f.log, QStringList{"volume 9"});
}

// From Activated an exception goes to the action error handler with "Command line: " in front
// instead of being thrown; the handler is cleared at the end so later tests are unaffected.
TEST(Switches, ErrorAtActivationIsReportedNotThrown)
{
    Fixture f;
    QStringList reported;
    SetActionErrorHandler([&](const QString &m) { reported << m; });
    f.volume->OnInternalApply = [](const std::int32_t &) { throw std::runtime_error("bad"); };
    f.processor.SetArguments({"--volume=9"});
    EXPECT_NO_THROW(f.processor.Activated());
    EXPECT_EQ(reported, QStringList{"Command line: bad"});
    SetActionErrorHandler(nullptr);
}

// A default-constructed processor with no list finds no switch, not even quit, and an empty name
// also yields nullptr.
TEST(Switches, EmptyTableFindsNothingNotEvenQuit)
{
    TKwSwitch processor;
    TWidestringAction open;
    processor.SetDefaultAction(&open);
    EXPECT_EQ(processor.FindSwitch(QStringLiteral("quit")), nullptr);
    EXPECT_FALSE(processor.QuitRequested());
    EXPECT_EQ(processor.FindSwitch(QString()), nullptr);
}
