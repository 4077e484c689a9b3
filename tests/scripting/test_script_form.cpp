// The script page with the real script host and engine: the recorder writing
// into the editor, running the editor's script, compile errors shown in
// place, and the page's layout.
#include "scripting_support.h"
#include "uKwScript.h"
#include "uMacro.h"
#include "uScriptAction.h"
#include "uScriptForm.h"
#include "uWndComponent.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace dd {
namespace {

QStringList EditorLines(const TScriptForm &page) { return page.Editor->text().split(QLatin1Char('\n')); }

QStringList MemoLines(const TScriptForm &page)
{
    QStringList out;
    for (int k = 0; k < page.Memo->count(); ++k)
        out << page.Memo->item(k)->text();
    return out;
}

// The page on a host, with a list of the player's actions hooked in.
struct TPage {
    TKwScript host;
    TKwActionList player;
    TCheckAction *mute = new TCheckAction(QStringLiteral("caMute"), &player);
    TIntegerAction *volume = new TIntegerAction(QStringLiteral("iaVolume"), &player);
    std::unique_ptr<TScriptForm> page = std::make_unique<TScriptForm>(&host);

    TPage()
    {
        mute->SetScriptName(QStringLiteral("Mute"));
        volume->SetScriptName(QStringLiteral("Volume"));
        player.SetPascalScript(&host);
        page->al_script->SetPascalScript(&host);
    }
    ~TPage()
    {
        if (MacroLines())
            StopMacroLines();
    }
};

TEST(ScriptFormTest, RecordingWritesEachChangeIntoTheEditor)
{
    TPage p;
    p.page->Editor->setText(QStringLiteral("earlier text"));
    p.page->naStartMacro->Execute();
    EXPECT_TRUE(p.page->Recording());
    EXPECT_EQ(p.page->Editor->lexer()->paper(0), ColorToQColor(TScriptForm::kRecordingColor));
    QStringList lines = EditorLines(*p.page);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("//Macro saved on "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" at ")));
    EXPECT_EQ(lines.mid(1), (QStringList{QString(), QStringLiteral("begin")}));

    // Each change appears as it happens.
    p.mute->Execute();
    EXPECT_EQ(EditorLines(*p.page).last(), QStringLiteral("    setMute(True);"));
    p.mute->Execute();
    p.volume->SetValue(50);
    p.page->naStopMacro->Execute();
    EXPECT_FALSE(p.page->Recording());
    EXPECT_EQ(MacroLines(), nullptr);
    EXPECT_EQ(p.page->Editor->lexer()->paper(0), ColorToQColor(TScriptForm::kNormalColor));
    EXPECT_EQ(EditorLines(*p.page).mid(2),
              (QStringList{QStringLiteral("begin"), QStringLiteral("    setMute(True);"),
                           QStringLiteral("    setMute(False);"), QStringLiteral("    Volume(50);"),
                           QStringLiteral("end.")}));

    // Emptying the editor was one step: undo the recorded lines one by one,
    // then one more undo gives the earlier text back.
    while (p.page->Editor->text().startsWith(QStringLiteral("//Macro")) && p.page->Editor->isUndoAvailable())
        p.page->Editor->undo();
    EXPECT_EQ(p.page->Editor->text(), QStringLiteral("earlier text"));
}

TEST(ScriptFormTest, StopWithoutStartAddsNothingAndRestartClearsTheLines)
{
    TPage p;
    const QString text = p.page->Editor->text();
    p.page->naStopMacro->Execute();
    EXPECT_EQ(p.page->Editor->text(), text);

    p.page->naStartMacro->Execute();
    p.volume->SetValue(1);
    p.page->naStartMacro->Execute();
    p.volume->SetValue(2);
    p.page->naStopMacro->Execute();
    EXPECT_EQ(EditorLines(*p.page).mid(2),
              (QStringList{QStringLiteral("begin"), QStringLiteral("    Volume(2);"), QStringLiteral("end.")}));
}

TEST(ScriptFormTest, ExecuteWhileRecordingStopsFirstThenRunsTheMacro)
{
    TPage p;
    p.page->naStartMacro->Execute();
    p.mute->Execute();
    p.volume->SetValue(30);
    // Changed without a line: the run must bring the recorded values back.
    CheckAndApply(p.mute, false);
    p.volume->SetValue(0);
    p.page->Editor->setText(p.page->Editor->text().remove(QStringLiteral("\n    Volume(0);")));
    p.page->naExecuteMacro->Execute();

    EXPECT_FALSE(p.page->Recording());
    const QStringList lines = EditorLines(*p.page);
    EXPECT_EQ(lines.last(), QStringLiteral("end."));
    EXPECT_FALSE(p.page->Editor->text().contains(QStringLiteral("ExecuteMacro")));
    EXPECT_TRUE(p.mute->Checked());
    EXPECT_EQ(p.volume->Value(), 30);
    EXPECT_EQ(MemoLines(*p.page), (QStringList{QStringLiteral("*** Compilation succeeded ***"),
                                               QStringLiteral("*** Succesfully Executed ***")}));
    EXPECT_EQ(p.page->Memo->palette().color(QPalette::Base), ColorToQColor(TScriptForm::kMemoRunColor));
}

TEST(ScriptFormTest, F5RunsTheEditorsScriptAndTheScriptsCallsRecordNothing)
{
    TPage p;
    p.page->show();
    p.page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.page.get()));
    p.page->Editor->setText(QStringLiteral("begin\n  setMute(True);\n  Volume(7);\nend."));
    p.page->Editor->setFocus();
    QTest::keyClick(p.page->Editor, Qt::Key_F5);
    EXPECT_TRUE(p.mute->Checked());
    EXPECT_EQ(p.volume->Value(), 7);
    EXPECT_EQ(MacroLines(), nullptr);
    EXPECT_EQ(MemoLines(*p.page).last(), QStringLiteral("*** Succesfully Executed ***"));
}

TEST(ScriptFormTest, DestroyingThePageStopsTheRecording)
{
    TPage p;
    p.page->naStartMacro->Execute();
    ASSERT_NE(MacroLines(), nullptr);
    p.page.reset();
    EXPECT_EQ(MacroLines(), nullptr);
    p.volume->SetValue(3); // nothing left to write into
}

TEST(ScriptFormTest, CompileErrorsAreMarkedAndAClickPutsTheCaretThere)
{
    TPage p;
    p.page->show();
    p.page->Editor->setText(QStringLiteral("var s: string;\nbegin\n  s := 'été'; Foo;\n  Volume(1);\nend."));
    p.page->ExecuteScript();
    const QStringList memo = MemoLines(*p.page);
    ASSERT_EQ(memo.size(), 3);
    EXPECT_TRUE(memo[0].startsWith(QStringLiteral("[Error] (3:"))) << memo[0].toStdString();
    EXPECT_EQ(memo.mid(1), (QStringList{QStringLiteral("### Compilation Failed"),
                                        QStringLiteral("### Compilation not Ready")}));
    EXPECT_EQ(p.page->ErrorLines(), QList<int>{2});
    EXPECT_EQ(p.volume->Value(), 0);

    QListWidgetItem *error = p.page->Memo->item(0);
    QTest::mouseClick(p.page->Memo->viewport(), Qt::LeftButton, {},
                      p.page->Memo->visualItemRect(error).center());
    int line = -1, index = -1;
    p.page->Editor->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    // The caret stands before "Foo".
    EXPECT_EQ(p.page->Editor->text(line).mid(index, 3), QStringLiteral("Foo"));

    // The marks go with the next run.
    p.page->Editor->setText(QStringLiteral("begin\nend."));
    p.page->ExecuteScript();
    EXPECT_TRUE(p.page->ErrorLines().isEmpty());
}

TEST(ScriptFormTest, LayoutFollowsTheClientSize)
{
    TPage p;
    p.page->show();
    p.page->centralWidget()->resize(800, 560);
    p.page->FormResize();
    EXPECT_EQ(p.page->Editor->geometry(), QRect(8, 49, 800 - 145 - 8, 560 - 49 - 19 - 41 - 24));
    EXPECT_EQ(p.page->Memo->geometry(), QRect(8, 49 + 427 + 8, 647, 49));
    EXPECT_EQ(p.page->Panel->geometry().topLeft(), QPoint(800 - 145, 560 - 265 - 49));
    EXPECT_EQ(p.page->StatusState->width(), 120);
    EXPECT_EQ(p.page->StatusFile->width(), 680);
}

} // namespace
} // namespace dd
