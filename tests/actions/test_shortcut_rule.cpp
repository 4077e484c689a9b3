// Shared shortcut keys: the first action in list order receives the key, the
// keypad's Enter stands for Return, and keys left unused by another window
// reach the main window's actions.
#include "uShortcutRule.h"
#include "uWndComponent.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace dd {
namespace {

// A shown, active top-level window.
void Activate(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TNopeAction *Counted(TCustomKwActionList &list, const char *id, TShortCut key, int &count)
{
    auto *action = new TNopeAction(QString::fromLatin1(id), &list);
    action->SetShortCut(key);
    action->OnInternalApply = [&count] { ++count; };
    return action;
}

constexpr TShortCut kCtrlHome = 0x24 | scCtrl;
constexpr TShortCut kF5 = 0x74;

TEST(ShortcutRule, OnlyTheFirstActionInListOrderReceivesASharedKey)
{
    QWidget window;
    TKwActionList list(&window);
    int scene = 0;
    int track = 0;
    auto *first = Counted(list, "naReculeScene", kCtrlHome, scene);
    auto *second = Counted(list, "naReculeTrack", kCtrlHome, track);
    list.AddActionsTo(&window);
    Activate(window);

    QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(scene, 1);
    EXPECT_EQ(track, 0);
    // The second keeps its stored shortcut for the help page and the
    // preferences, but registers nothing.
    EXPECT_EQ(second->ShortCut(), kCtrlHome);
    EXPECT_TRUE(second->shortcuts().isEmpty());

    // Once the first gives the key up, the next in order receives it.
    first->SetShortCut(0);
    QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(track, 1);
    first->SetShortCut(kCtrlHome);
    QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(scene, 2);
    EXPECT_EQ(track, 1);
    delete first;
    QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(track, 2);
}

TEST(ShortcutRule, ListsCountInTheOrderTheyWereCreatedNotAddedToTheWindow)
{
    QWidget window;
    TKwActionList older(&window);
    TKwActionList newer(&window);
    int olderRuns = 0;
    int newerRuns = 0;
    Counted(older, "naOld", kF5, olderRuns);
    Counted(newer, "naNew", kF5, newerRuns);
    newer.AddActionsTo(&window);
    older.AddActionsTo(&window);
    Activate(window);

    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_EQ(olderRuns, 1);
    EXPECT_EQ(newerRuns, 0);
}

TEST(ShortcutRule, TheSameKeyInTwoWindowsWorksInEach)
{
    QWidget one;
    QWidget two;
    TKwActionList first(&one);
    TKwActionList second(&two);
    int oneRuns = 0;
    int twoRuns = 0;
    Counted(first, "naOne", kF5, oneRuns);
    auto *other = Counted(second, "naTwo", kF5, twoRuns);
    first.AddActionsTo(&one);
    second.AddActionsTo(&two);

    Activate(two);
    QTest::keyClick(&two, Qt::Key_F5);
    Activate(one);
    QTest::keyClick(&one, Qt::Key_F5);
    EXPECT_EQ(oneRuns, 1);
    EXPECT_EQ(twoRuns, 1);
    EXPECT_FALSE(other->shortcuts().isEmpty());
}

TEST(ShortcutRule, ReturnAlsoAnswersTheKeypadEnter)
{
    QWidget window;
    TKwActionList list(&window);
    int plain = 0;
    int alt = 0;
    Counted(list, "naGo", 0x0D, plain);
    Counted(list, "caFullscreen", 0x0D | scAlt, alt);
    list.AddActionsTo(&window);
    Activate(window);

    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(plain, 2);
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier | Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(alt, 2);
    EXPECT_EQ(plain, 2);
}

// The main window with its actions, and a second window (a page) with an
// edit field and an action of its own.
struct TTwoWindows {
    QWidget main;
    TKwActionList mainList{&main};
    QWidget page;
    QLineEdit *edit = nullptr;
    TKwActionList pageList{&page};
    int mainF5 = 0, mainF6 = 0, mainHome = 0, mainPaste = 0, mainPlus = 0, pageF6 = 0;

    TTwoWindows()
    {
        Counted(mainList, "naF5", kF5, mainF5);
        Counted(mainList, "naF6", 0x75, mainF6);
        Counted(mainList, "naHome", 0x24, mainHome);
        Counted(mainList, "naPasteFiles", 0x56 | scCtrl, mainPaste);
        Counted(mainList, "naIncVolume", 0x6B, mainPlus);
        mainList.AddActionsTo(&main);
        Counted(pageList, "naPageF6", 0x75, pageF6);
        pageList.AddActionsTo(&page);
        edit = new QLineEdit(&page);
        (new QVBoxLayout(&page))->addWidget(edit);
        main.show();
    }
};

TEST(ShortcutRule, KeysAnotherWindowLeavesUnusedReachTheMainWindowsActions)
{
    TTwoWindows w;
    ForwardUnusedKeys(&w.page, &w.main);
    Activate(w.page);
    w.edit->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));

    QTest::keyClick(w.edit, Qt::Key_F5); // unused by the page
    EXPECT_EQ(w.mainF5, 1);
    QTest::keyClick(w.edit, Qt::Key_F6); // the page's own action
    EXPECT_EQ(w.pageF6, 1);
    EXPECT_EQ(w.mainF6, 0);
    QTest::keyClick(w.edit, Qt::Key_Plus, Qt::KeypadModifier); // typed into the field
    QTest::keyClick(w.edit, Qt::Key_Home); // moves the cursor in the field
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier); // pastes text
    EXPECT_EQ(w.mainHome, 0);
    EXPECT_EQ(w.mainPaste, 0);
    EXPECT_EQ(w.mainPlus, 0);
    EXPECT_EQ(w.edit->text(), QStringLiteral("pasted+"));

    // Without a focused field the keypad + is unused and reaches the main
    // window's keypad + action.
    w.edit->setEnabled(false);
    w.page.setFocus();
    QTest::keyClick(&w.page, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w.mainPlus, 1);
    QTest::keyClick(&w.page, Qt::Key_Plus); // the other + is another key
    EXPECT_EQ(w.mainPlus, 1);
}

TEST(ShortcutRule, NoForwardingWithoutTheCallOrOnceTheTargetIsGone)
{
    TTwoWindows w;
    Activate(w.page);
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_F5);
    EXPECT_EQ(w.mainF5, 0);

    auto target = std::make_unique<QWidget>();
    ForwardUnusedKeys(&w.page, target.get());
    ForwardUnusedKeys(&w.page, &w.main); // replaces the target
    QTest::keyClick(w.edit, Qt::Key_F5);
    EXPECT_EQ(w.mainF5, 1);

    // Disabled actions are not run.
    w.mainList.FindActionByInternalId(QStringLiteral("naF5"))->SetEnabled(false);
    QTest::keyClick(w.edit, Qt::Key_F5);
    EXPECT_EQ(w.mainF5, 1);
}

} // namespace
} // namespace dd
