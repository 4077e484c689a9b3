// Action lists and managers: lookup by identifier, preferences of a whole
// list, the chain of compile handlers in the script host, joining the switch
// processor, the two creation paths and the message window.

#include "actions_support.h"
#include "uKwSwitch.h"
#include "uWndComponent.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace dd;
using dd::test::MemoryPreferences;
using dd::test::StandInScriptHost;

// Expects lookup by internal id to be exact and case-sensitive, to return the first of two equal
// ids, and to ignore plain QActions. A type-filtered lookup is expected to return null when the
// type differs.
TEST(ActionList, FindActionByInternalIdIsExactAndSkipsPlainActions)
{
    TKwActionList list;
    auto *plain = new QAction(&list);
    list.AddAction(plain);
    auto *first = new TIntegerAction(QStringLiteral("iaVolume"), &list);
    auto *second = new TIntegerAction(QStringLiteral("iaVolume"), &list);
    EXPECT_EQ(list.FindActionByInternalId(QStringLiteral("iaVolume")), first);
    EXPECT_EQ(list.FindActionByInternalId(QStringLiteral("iavolume")), nullptr);
    EXPECT_EQ(list.FindActionByInternalId(QString()), nullptr);
    EXPECT_EQ(list.FindAction<TCheckAction>(QStringLiteral("iaVolume")), nullptr);
    EXPECT_EQ(first->Category(), "internal");
    EXPECT_EQ(first->ActionList(), &list);
    // Deleting an action is expected to take it out of the list, leaving the plain QAction and the
    // second action, so the count is 2.
    delete first;
    EXPECT_EQ(list.FindActionByInternalId(QStringLiteral("iaVolume")), second);
    EXPECT_EQ(list.ActionCount(), 2);
}

TEST(ActionList, LoadAndSaveReportTheAggregate)
{
    MemoryPreferences prefs;
    // Any access to "Broken" throws, and "Skipped" starts with a stored 9.
    prefs.FaultyNames.insert(QStringLiteral("Broken"));
    prefs.WriteInteger(QStringLiteral("Skipped"), 9);
    TKwActionList list;
    auto *broken = new TIntegerAction(QStringLiteral("broken"), &list);
    broken->SetScriptName(QStringLiteral("Broken"));
    auto *after = new TIntegerAction(QStringLiteral("after"), &list);
    after->SetScriptName(QStringLiteral("After"));
    after->SetDefaultValue(3);
    auto *skipped = new TIntegerAction(QStringLiteral("skipped"), &list);
    skipped->SetScriptName(QStringLiteral("Skipped"));
    skipped->SetIncludePrefs(false);

    // Expects one throwing read to make the load false while the other actions still load; with no
    // "After" key stored, After keeps its default of 3.
    EXPECT_FALSE(list.LoadListFromPrefs(prefs)); // one failed
    EXPECT_EQ(after->Value(), 3);                 // the others still loaded
    EXPECT_EQ(skipped->Value(), 0);               // not taking part
    skipped->SetValue(4);
    // Saving expects the same: false because of Broken, After written, and Skipped's stored 9 kept
    // even though its value is now 4.
    EXPECT_FALSE(list.SaveListToPrefs(prefs));
    EXPECT_EQ(prefs.Values.value("After").toInt(), 3);
    EXPECT_EQ(prefs.Values.value("Skipped").toInt(), 9);

    broken->SetIncludePrefs(false);
    // With Broken excluded, nothing throws and the load succeeds.
    EXPECT_TRUE(list.LoadListFromPrefs(prefs));
    list.OnLoadFromPrefs = [](IPreferences &) { return false; };
    // A list-level handler that returns false is expected to make the whole load false.
    EXPECT_FALSE(list.LoadListFromPrefs(prefs));
    list.OnLoadFromPrefs = [](IPreferences &) -> bool { throw std::runtime_error("decoders"); };
    // A handler that throws is expected not to turn the result false.
    EXPECT_TRUE(list.LoadListFromPrefs(prefs));
    list.OnSaveToPrefs = [](IPreferences &) { return false; };
    EXPECT_FALSE(list.SaveListToPrefs(prefs));
}

namespace {

// A list holding one integer action declared under `scriptName`.
struct ScriptList {
    // Each action's internal id is "ia" followed by its script name.
    TKwActionList list;
    TIntegerAction *action;
    explicit ScriptList(const QString &scriptName)
        : action(new TIntegerAction(QStringLiteral("ia") + scriptName, &list))
    {
        action->SetScriptName(scriptName);
    }
};

} // namespace

// Expects the host's own handler to declare first, then each list in the order it was hooked. The
// third list repeats "Volume" and loses, so calls reach the first list's action.
TEST(CompileChain, ListsDeclareAfterTheHostInHookingOrderAndFirstWins)
{
    StandInScriptHost host;
    host.SetCompileEvent([](IScriptHost &h) {
        h.AddProcedure(QStringLiteral("procedure showmessage(z:string);"), [](const TScriptArgs &) {
            return TScriptValue{};
        });
    });
    ScriptList first(QStringLiteral("Volume")), second(QStringLiteral("Speed")), third(QStringLiteral("Volume"));
    first.list.SetPascalScript(&host);
    second.list.SetPascalScript(&host);
    third.list.SetPascalScript(&host);

    host.Compile();
    EXPECT_EQ(host.Declarations,
              (QStringList{"procedure showmessage(z:string);", "procedure Volume(const aInteger:integer);",
                           "procedure Speed(const aInteger:integer);"}));
    // An int64 argument of 40 is expected to set the first list's action and leave the duplicate
    // at 0.
    host.Call(QStringLiteral("Volume"), {std::int64_t(40)});
    EXPECT_EQ(first.action->Value(), 40);
    EXPECT_EQ(third.action->Value(), 0);

    // Declarations are renewed at every compilation with current names.
    second.action->SetScriptName(QStringLiteral("Rate"));
    // The rename takes effect at the next compile, and the old name disappears because Compile
    // clears everything first.
    host.Compile();
    EXPECT_TRUE(host.Has(QStringLiteral("Rate")));
    EXPECT_FALSE(host.Has(QStringLiteral("Speed")));
}

// Expects the host's own handler to run on every compile while lists are hooked; three compiles
// happen before the count is checked.
TEST(CompileChain, UnhookingTakesOnlyThatListOutOfTheChain)
{
    StandInScriptHost host;
    int builtins = 0;
    host.SetCompileEvent([&](IScriptHost &) { ++builtins; });
    ScriptList a(QStringLiteral("A")), b(QStringLiteral("B"));
    auto c = std::make_unique<ScriptList>(QStringLiteral("C"));
    a.list.SetPascalScript(&host);
    b.list.SetPascalScript(&host);
    c->list.SetPascalScript(&host);

    b.list.SetPascalScript(nullptr); // in the middle of the chain
    host.Compile();
    EXPECT_EQ(host.Names(), (QStringList{"a", "c"}));
    c.reset(); // destroyed while hooked: leaves the chain
    host.Compile();
    EXPECT_EQ(host.Names(), QStringList{"a"});
    a.list.SetPascalScript(nullptr); // the last one: the host's own handler is back
    host.Compile();
    EXPECT_TRUE(host.Names().isEmpty());
    EXPECT_EQ(builtins, 3);
    // After every list has left, the host still has a compile handler.
    ASSERT_TRUE(host.CompileEvent());

    b.list.SetPascalScript(&host); // hooking again works
    host.Compile();
    EXPECT_EQ(host.Names(), QStringList{"b"});
}

TEST(CompileChain, HostDestroyedBeforeTheList)
{
    ScriptList a(QStringLiteral("A"));
    {
        StandInScriptHost host;
        a.list.SetPascalScript(&host);
    }
    // Expects the list to drop its pointer when the host is destroyed, so it can be hooked to
    // another host.
    EXPECT_EQ(a.list.PascalScript(), nullptr);
    StandInScriptHost other;
    a.list.SetPascalScript(&other);
    other.Compile();
    EXPECT_TRUE(other.Has(QStringLiteral("A")));
}

TEST(SwitchJoin, ListsMoveBetweenProcessorsWithTheirSwitchesOfThatMoment)
{
    TKwSwitch p1, p2;
    TKwActionList list;
    auto *loop = new TCheckAction(QStringLiteral("caLoop"), &list);
    loop->SetSwitch(QStringLiteral("loop"));
    new TNopeAction(QStringLiteral("naNone"), &list); // joins with an empty switch
    // Joining copies each action's switch at that moment; the empty-switch action counts too, so
    // the table holds 2, and lookup ignores case.
    list.SetSwitch(&p1);
    EXPECT_EQ(p1.TableSize(), 2);
    EXPECT_EQ(p1.FindSwitch(QStringLiteral("LOOP")), loop);

    loop->SetSwitch(QStringLiteral("repeat")); // later changes don't reach the table
    EXPECT_EQ(p1.FindSwitch(QStringLiteral("repeat")), nullptr);

    // Moving the list is expected to empty the old table and register the switch the action has
    // now.
    list.SetSwitch(&p2);
    EXPECT_EQ(p1.TableSize(), 0);
    EXPECT_EQ(p2.FindSwitch(QStringLiteral("repeat")), loop);
    list.SetSwitch(nullptr);
    EXPECT_EQ(p2.TableSize(), 0);
}

namespace {

// Records the order of the creation hooks in Calls and the handled message ids in Messages.
class TestMan : public TKwActionComponent {
public:
    using TKwActionComponent::TKwActionComponent;
    QStringList Calls;
    QList<unsigned> Messages;
    TIntegerAction *Volume = nullptr;

protected:
    void CreateActions() override
    {
        Calls << "create";
        new TIntegerAction(QStringLiteral("iaVolume"), this);
    }
    void InitActions() override
    {
        Calls << "init";
        // Only InitActions sets the script name, so that name is present only on the CreateNew
        // path.
        FindAction<TIntegerAction>(QStringLiteral("iaVolume"))->SetScriptName(QStringLiteral("Volume"));
    }
    void LinkActions() override
    {
        Calls << "link";
        Volume = FindAction<TIntegerAction>(QStringLiteral("iaVolume"));
    }
    void AttachHandlers() override
    {
        Calls << "attach";
        Volume = FindAction<TIntegerAction>(QStringLiteral("iaVolume"));
        if (Volume)
            Volume->OnInternalApply = [this](const std::int32_t &v) { Calls << QStringLiteral("volume %1").arg(v); };
    }
    // Answers WM_NAV_FRAMEDURATION with Result 1 and passes every other message to the base.
    void WndProc(TMessage &message) override
    {
        if (message.Msg == WM_NAV_FRAMEDURATION) {
            Messages << message.Msg;
            message.Result = 1;
            return;
        }
        TKwActionComponent::WndProc(message);
    }
};

} // namespace

TEST(ActionComponent, CreationPathsAndMessageWindow)
{
    auto fresh = std::make_unique<TestMan>();
    fresh->CreateNew();
    // CreateNew is expected to run create, init and attach but not link.
    EXPECT_EQ(fresh->Calls, (QStringList{"create", "init", "attach"}));
    // Setting a value is expected to reach OnInternalApply, which records "volume 5".
    fresh->Volume->SetValue(5);
    EXPECT_EQ(fresh->Calls.last(), "volume 5");
    EXPECT_EQ(fresh->Volume->ScriptName(), "Volume");

    TestMan restored;
    new TIntegerAction(QStringLiteral("iaVolume"), &restored); // as read from a description
    restored.Loaded();
    // Loaded is expected to run only link and attach, finding the action that was read in.
    EXPECT_EQ(restored.Calls, (QStringList{"link", "attach"}));
    ASSERT_NE(restored.Volume, nullptr);

    const TMessageHandle handle = fresh->Handle();
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(TMessageWindow::PostMessage(handle, WM_NAV_FRAMEDURATION, 400000));
    EXPECT_TRUE(TMessageWindow::PostMessage(handle, 0x9999));
    // Posted messages arrive only when events are processed; 0x9999 goes to the base and is not
    // recorded.
    QCoreApplication::processEvents();
    EXPECT_EQ(fresh->Messages, QList<unsigned>{WM_NAV_FRAMEDURATION});
    // SendMessage is expected to deliver at once and return the handler's Result of 1.
    EXPECT_EQ(TMessageWindow::SendMessage(handle, WM_NAV_FRAMEDURATION), 1);
    fresh.reset();
    // After the component is destroyed, posting to its old handle is expected to fail.
    EXPECT_FALSE(TMessageWindow::PostMessage(handle, WM_NAV_FRAMEDURATION));
}

namespace {

// A manager and a derived one that name their actions once, in BindActions.
class BoundMan : public TKwActionComponent {
public:
    using TKwActionComponent::TKwActionComponent;
    TCheckAction *caMute = nullptr;
    TIntegerAction *iaVolume = nullptr;

protected:
    void BindActions(bool create) override
    {
        // The base binds first, so ids are created in order from base to derived.
        TKwActionComponent::BindActions(create);
        BindAction(caMute, QStringLiteral("caMute"), create);
        BindAction(iaVolume, QStringLiteral("iaVolume"), create);
    }
};

class DerivedBoundMan : public BoundMan {
public:
    using BoundMan::BoundMan;
    TNopeAction *naQuit = nullptr;

protected:
    void BindActions(bool create) override
    {
        BoundMan::BindActions(create);
        BindAction(naQuit, QStringLiteral("naQuit"), create);
    }
};

// Gathers internal ids in TypedActions order.
QStringList InternalIds(const TCustomKwActionList &list)
{
    QStringList ids;
    for (TCustomAbstractAction *action : list.TypedActions())
        ids << action->InternalId();
    return ids;
}

} // namespace

TEST(ActionComponent, OneListMakesTheActionsAndFindsThemAgain)
{
    DerivedBoundMan fresh;
    fresh.CreateNew();
    EXPECT_EQ(InternalIds(fresh), (QStringList{"caMute", "iaVolume", "naQuit"}));
    EXPECT_EQ(fresh.caMute->InternalId(), "caMute");
    EXPECT_EQ(fresh.naQuit->InternalId(), "naQuit");

    // Restored in another order, one of them of another type, one missing.
    DerivedBoundMan restored;
    auto *quit = new TNopeAction(QStringLiteral("naQuit"), &restored);
    auto *volume = new TIntegerAction(QStringLiteral("iaVolume"), &restored);
    new TNopeAction(QStringLiteral("caMute"), &restored);
    // Expects a binding with the wrong type to leave its field null without adding a new action,
    // so the list still holds three.
    restored.Loaded();
    EXPECT_EQ(restored.naQuit, quit);
    EXPECT_EQ(restored.iaVolume, volume);
    EXPECT_EQ(restored.caMute, nullptr);
    EXPECT_EQ(InternalIds(restored).size(), 3);
}
