// The action help page and its sorted object list, on real action lists:
// sort orders, detail texts, tabs, selection hints, and a double click that
// runs (and records) the action.
#include "scripting_support.h"
#include "uActionObjet.h"
#include "uHelpForm.h"
#include "uLinkEdit.h"
#include "uMacro.h"
#include "uScriptAction.h"
#include "uWndComponent.h"

#include <Qsci/qsciscintilla.h>

#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace dd {
namespace {

// Returns the row texts in display order, so each sort test can compare the whole order at once.
QStringList Texts(const TObjetListBox &lb)
{
    QStringList out;
    for (int k = 0; k < lb.count(); ++k)
        out << lb.item(k)->text();
    return out;
}

// Splits on single spaces only, so the expected names passed here must not contain spaces
// themselves.
QStringList Split(const char *names) { return QString::fromLatin1(names).split(QLatin1Char(' ')); }

// Four actions covering shortcut and switch present or absent, added in an
// order that is none of the sort orders.
struct TSample {
    // Members are initialised in declaration order, so the list exists before the four actions
    // that are constructed with its address.
    TKwActionList list;
    TCheckAction *mute = new TCheckAction(QStringLiteral("caMute"), &list);
    TNopeAction *frame = new TNopeAction(QStringLiteral("naAvanceFrame"), &list);
    TIntegerAction *volume = new TIntegerAction(QStringLiteral("iaVolume"), &list);
    TWidestringAction *open = new TWidestringAction(QStringLiteral("waOpenFolder"), &list);

    // Script names differ from component names, and the four actions cover each shortcut and
    // switch combination: mute has both, frame only a shortcut, volume only a switch, open
    // neither. Only mute gets a hint and comments, which the detail test reads.
    TSample()
    {
        list.setObjectName(QStringLiteral("audman"));
        mute->SetScriptName(QStringLiteral("Mute"));
        mute->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+M")));
        mute->SetSwitch(QStringLiteral("mute"));
        mute->SetHint(QStringLiteral("Sound <b>off</b>"));
        mute->SetComments({QStringLiteral("First line"), QStringLiteral("Second line")});
        frame->SetScriptName(QStringLiteral("AvanceFrame"));
        frame->SetShortCut(TextToShortCut(QStringLiteral("F5")));
        volume->SetScriptName(QStringLiteral("Volume"));
        volume->SetSwitch(QStringLiteral("a"));
        open->SetScriptName(QStringLiteral("OpenFolder"));
    }
};

TEST(HelpFormTest, SortOrdersOfEveryList)
{
    TSample sample;
    THelpForm help;
    help.AddActionList(QStringLiteral("DoDidove"), &sample.list);
    TObjetListBox *lb = help.ListOf(QStringLiteral("DoDidove"));
    ASSERT_NE(lb, nullptr);
    // Insertion order was mute, frame, volume, open; the first listing is already alphabetical by
    // script name.
    EXPECT_EQ(Texts(*lb), Split("AvanceFrame Mute OpenFolder Volume"));

    // Without shortcut ("zzz") after those with one, each group by name.
    help.trier(ShortcutSortIndex());
    // "Ctrl+M" sorts before "F5", so Mute leads AvanceFrame, then OpenFolder and Volume, which
    // have no shortcut, follow by name.
    EXPECT_EQ(Texts(*lb), Split("Mute AvanceFrame OpenFolder Volume"));
    help.trier(SwitchSortIndex());
    // Switch "a" sorts before "mute", so Volume comes first, then the two switchless actions by
    // name.
    EXPECT_EQ(Texts(*lb), Split("Volume Mute AvanceFrame OpenFolder"));
    help.trier(AlphaSortIndex());
    EXPECT_EQ(Texts(*lb), Split("AvanceFrame Mute OpenFolder Volume"));

    // No switch at all: the switch order is the alphabetical one.
    TKwActionList plain;
    // Mixed-case names check that the order ignores case: a case-sensitive compare would put Beta
    // and Zoom before alpha.
    for (const char *name : {"Zoom", "alpha", "Beta"}) {
        auto *action = new TNopeAction(QString::fromLatin1(name), &plain);
        action->SetScriptName(QString::fromLatin1(name));
    }
    help.AddActionList(QStringLiteral("plain"), &plain);
    help.trier(SwitchSortIndex());
    EXPECT_EQ(Texts(*help.ListOf(QStringLiteral("plain"))), Split("alpha Beta Zoom"));
}

TEST(HelpFormTest, ResortKeepsTheCurrentActionAndEveryRow)
{
    TSample sample;
    // Two actions without a script name (the macro recorder's start and
    // stop): each keeps a row, under its component name.
    auto *start = new TNopeAction(QStringLiteral("naStartMacro"), &sample.list);
    // Only the component name is set here, so these rows appear as naStartMacro and naStopMacro.
    start->SetName(QStringLiteral("naStartMacro"));
    start->SetShortCut(TextToShortCut(QStringLiteral("F3")));
    auto *stop = new TNopeAction(QStringLiteral("naStopMacro"), &sample.list);
    stop->SetName(QStringLiteral("naStopMacro"));
    THelpForm help;
    help.AddActionList(QStringLiteral("DoDidove"), &sample.list);
    TObjetListBox *lb = help.ListOf(QStringLiteral("DoDidove"));
    EXPECT_EQ(Texts(*lb), Split("AvanceFrame Mute naStartMacro naStopMacro OpenFolder Volume"));

    lb->SelectIndex(int(Texts(*lb).indexOf(QStringLiteral("OpenFolder"))));
    help.trier(ShortcutSortIndex());
    // Shortcuts order as Ctrl+M, F3, F5; the three without one follow by name ignoring case, which
    // puts naStopMacro before OpenFolder.
    EXPECT_EQ(Texts(*lb), Split("Mute naStartMacro AvanceFrame naStopMacro OpenFolder Volume"));
    EXPECT_EQ(lb->currentItem()->text(), QStringLiteral("OpenFolder"));
    EXPECT_EQ(lb->selectedItems().size(), 1);
    // ShownAction must follow the current row, so the detail pane still shows the OpenFolder
    // action after resorting.
    EXPECT_EQ(help.ShownAction(), sample.open);
}

TEST(HelpFormTest, SameGroupNameFillsOneTabOtherListsGetTheirOwn)
{
    TSample sample;
    TKwActionList box;
    box.setObjectName(QStringLiteral("box"));
    auto *vider = new TNopeAction(QStringLiteral("naVider"), &box);
    vider->SetScriptName(QStringLiteral("Vider"));
    TKwActionList empty;
    empty.setObjectName(QStringLiteral("vidman"));

    THelpForm help;
    help.AddActionList(QStringLiteral("DoDidove"), &sample.list);
    // Same group name as the previous call, so Vider is merged into the DoDidove tab and sorted
    // among its rows instead of opening a new tab.
    help.AddActionList(QStringLiteral("DoDidove"), &box);
    // Without a group name the tab is titled with the list's objectName; an empty list still gets
    // its tab.
    help.AddActionList(&empty);
    // box was already merged under DoDidove, yet adding it without a group name gives it a
    // separate third tab.
    help.AddActionList(&box);
    ASSERT_EQ(help.pc->count(), 3);
    EXPECT_EQ(help.pc->tabText(0), QStringLiteral("DoDidove"));
    EXPECT_EQ(help.pc->tabText(1), QStringLiteral("vidman"));
    EXPECT_EQ(help.pc->tabText(2), QStringLiteral("box"));
    EXPECT_EQ(Texts(*help.ListOf(QStringLiteral("DoDidove"))),
              Split("AvanceFrame Mute OpenFolder Vider Volume"));
    EXPECT_EQ(help.ListOf(QStringLiteral("vidman"))->count(), 0);
    EXPECT_EQ(help.ListOf(QStringLiteral("vidman"))->toolTip(), QStringLiteral("Click with the right button to sort"));
    EXPECT_EQ(Texts(*help.ListOf(QStringLiteral("box"))), Split("Vider"));
    // The third list box created is named lb3.
    EXPECT_EQ(help.ListOf(QStringLiteral("box"))->objectName(), QStringLiteral("lb3"));
}

TEST(HelpFormTest, DetailTextsOfTheCurrentAction)
{
    TSample sample;
    THelpForm help;
    help.AddActionList(QStringLiteral("DoDidove"), &sample.list);
    TObjetListBox *lb = help.ListOf(QStringLiteral("DoDidove"));
    lb->SelectIndex(int(Texts(*lb).indexOf(QStringLiteral("Mute"))));
    // The name line holds the script name, four spaces and the shortcut text inside size and
    // colour tags; with no shortcut, as for OpenFolder below, the tags stay empty.
    EXPECT_EQ(help.leName->RichText(), QStringLiteral("Mute    <size 12><color Black>Ctrl+M</color></size>"));
    EXPECT_EQ(help.leHint->RichText(), QStringLiteral("Sound <b>off</b>"));
    // A check action shows two signatures, a Boolean setter and a plain call, joined by CRLF, the
    // same separator used for the comment lines.
    EXPECT_EQ(help.leSyntaxe->text(),
              QStringLiteral("procedure setMute(const fisTrue:Boolean);\r\nprocedure Mute;"));
    EXPECT_EQ(help.leSwitch->RichText(),
              QStringLiteral("<i>Switch:    </i><B><color Navy><size 10>") + sample.mute->GetSwitchUsage()
                  + QStringLiteral("</size></color></B>"));
    EXPECT_EQ(help.leCommentaire->RichText(), QStringLiteral("First line\r\nSecond line"));

    lb->SelectIndex(int(Texts(*lb).indexOf(QStringLiteral("OpenFolder"))));
    EXPECT_EQ(help.leName->RichText(), QStringLiteral("OpenFolder    <size 12><color Black></color></size>"));
    EXPECT_EQ(help.leSwitch->RichText(),
              QStringLiteral("<i>Switch:    </i><B><color Navy><size 10>N/A</size></color></B>"));
    EXPECT_EQ(help.leSyntaxe->text(), QStringLiteral("procedure OpenFolder(const aWidestring:widestring);"));
    // The details are read from the action at each showing.
    sample.open->SetHint(QStringLiteral("changed"));
    // pcChange rebuilds the details from the current action, which is how the changed hint reaches
    // leHint.
    help.pcChange();
    EXPECT_EQ(help.leHint->RichText(), QStringLiteral("changed"));
}

TEST(HelpFormTest, ShiftClickSelectionSetsTheCountHint)
{
    TSample sample;
    THelpForm help;
    help.AddActionList(QStringLiteral("DoDidove"), &sample.list);
    // The form is shown so item rectangles have real geometry for the simulated clicks.
    help.show();
    TObjetListBox *lb = help.ListOf(QStringLiteral("DoDidove"));
    int reportedSelected = -1, reportedCount = -1;
    lb->OnCountsChange = [&](int selected, int count) {
        reportedSelected = selected;
        reportedCount = count;
    };
    EXPECT_EQ(lb->toolTip(), QStringLiteral("one item seleteced on 4"));
    // A plain click on row 0 and a shift click on row 1 select the range of two rows, AvanceFrame
    // and Mute.
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, lb->visualItemRect(lb->item(0)).center());
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, Qt::ShiftModifier, lb->visualItemRect(lb->item(1)).center());
    EXPECT_EQ(lb->toolTip(), QStringLiteral("2 items selected on 4"));
    EXPECT_EQ(reportedSelected, 2);
    EXPECT_EQ(reportedCount, 4);

    // Delete removes the selection only where the box allows it.
    QTest::keyClick(lb, Qt::Key_Delete);
    EXPECT_EQ(lb->count(), 4);
    lb->KeyDelete = true;
    QTest::keyClick(lb, Qt::Key_Delete);
    // The two selected rows are removed and row 0, now OpenFolder, becomes current.
    EXPECT_EQ(Texts(*lb), Split("OpenFolder Volume"));
    EXPECT_EQ(lb->currentRow(), 0);
    EXPECT_EQ(lb->toolTip(), QStringLiteral("one item seleteced on 2"));
}

TEST(HelpFormTest, DoubleClickRunsTheActionAndRecordsIt)
{
    TSample sample;
    THelpForm help;
    help.AddActionList(QStringLiteral("DoDidove"), &sample.list);
    help.show();
    TObjetListBox *lb = help.ListOf(QStringLiteral("DoDidove"));
    const int row = int(Texts(*lb).indexOf(QStringLiteral("Mute")));
    const QPoint at = lb->visualItemRect(lb->item(row)).center();
    // Lines recorded between StartMacroLines and StopMacroLines are returned by the stop call.
    StartMacroLines();
    // A double click is a press, a release, then the double-click press.
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(lb->viewport(), Qt::LeftButton, {}, at);
    const QStringList lines = StopMacroLines();
    EXPECT_TRUE(sample.mute->Checked());
    // Running the check action on an unchecked action checks it, and is recorded as one indented
    // setter call.
    EXPECT_EQ(lines, QStringList{QStringLiteral("    setMute(True);")});
}

TEST(ObjetListBoxTest, AnEqualKeyReplacesTheObjectAndTheCurrentItemStays)
{
    TObjetListBox lb;
    // Adding the first object to an empty box makes it current.
    lb.AddObjet(std::make_unique<TAbstractListObjet>(QStringLiteral("b"), QStringLiteral("b")));
    lb.AddObjet(std::make_unique<TAbstractListObjet>(QStringLiteral("d"), QStringLiteral("d")));
    EXPECT_EQ(lb.currentRow(), 0); // the first item became current
    lb.SelectIndex(1);
    // AddObjet returns the sorted insertion index: key "A" lands at 0. With true, the new row is
    // selected while the current item stays "d", now at row 2.
    EXPECT_EQ(lb.AddObjet(std::make_unique<TAbstractListObjet>(QStringLiteral("a"), QStringLiteral("A")), true), 0);
    EXPECT_EQ(lb.currentItem()->text(), QStringLiteral("d"));
    EXPECT_TRUE(lb.item(0)->isSelected());
    // "B" equals "b" ignoring case: it takes that item's place.
    EXPECT_EQ(lb.AddObjet(std::make_unique<TAbstractListObjet>(QStringLiteral("new b"), QStringLiteral("B"))), 1);
    EXPECT_EQ(Texts(lb), (QStringList{QStringLiteral("a"), QStringLiteral("new b"), QStringLiteral("d")}));
    // The count stays 3, so the replaced "b" object is not kept alongside its replacement.
    EXPECT_EQ(lb.ObjetCount(), 3);
    lb.ClearObjets();
    EXPECT_EQ(lb.count(), 0);
    // After clearing, ObjetAt on a missing index yields null.
    EXPECT_EQ(lb.ObjetAt(0), nullptr);
}

} // namespace
} // namespace dd
