// The script page with the real script host and engine: the recorder writing
// into the editor, running the editor's script, compile errors shown in
// place, and the page's layout.
#include "scripting_support.h"
#include "uFichierMan.h"
#include "uKwScript.h"
#include "uMacro.h"
#include "uScriptAction.h"
#include "uScriptForm.h"
#include "uScriptedDialogService.h"
#include "uWndComponent.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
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
    TWidestringAction *file = new TWidestringAction(QStringLiteral("waFileName"), &player);
    TDoubleAction *transparency = new TDoubleAction(QStringLiteral("daInsertTransparency"), &player);
    std::unique_ptr<TScriptForm> page = std::make_unique<TScriptForm>(&host);

    TPage()
    {
        mute->SetScriptName(QStringLiteral("Mute"));
        volume->SetScriptName(QStringLiteral("Volume"));
        file->SetScriptName(QStringLiteral("FileName"));
        transparency->SetScriptName(QStringLiteral("InsertTransparency"));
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

// Recorded under a locale that writes "0,5": the lines are script text that
// compiles and replays the same values.  QLocale::system() is read once at
// start, so the test runs itself again under that locale.
TEST(ScriptFormTest, ARecordedMacroReplaysItsValuesUnderACommaLocale)
{
    if (qEnvironmentVariable("DD_COMMA_LOCALE_CHILD") != QLatin1String("1")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        env.insert(QStringLiteral("DD_COMMA_LOCALE_CHILD"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ScriptFormTest.ARecordedMacroReplaysItsValuesUnderACommaLocale")});
        ASSERT_TRUE(child.waitForFinished(240000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    TPage p;
    const QString name = QStringLiteral("l'été $HOME\n.mp4");
    p.page->naStartMacro->Execute();
    p.mute->Execute();
    p.volume->SetValue(42);
    p.file->SetValue(name);
    p.transparency->SetValue(0.5);
    p.transparency->SetValue(0.1 + 0.2);
    p.page->naStopMacro->Execute();
    EXPECT_EQ(EditorLines(*p.page).mid(3),
              (QStringList{QStringLiteral("    setMute(True);"), QStringLiteral("    Volume(42);"),
                           QStringLiteral("    FileName('l''été $HOME'#10'.mp4');"),
                           QStringLiteral("    InsertTransparency(0.5);"),
                           QStringLiteral("    InsertTransparency(0.30000000000000004);"), QStringLiteral("end.")}));

    CheckAndApply(p.mute, false);
    p.volume->SetValue(0);
    p.file->SetValue(QString());
    p.transparency->SetValue(0);
    p.page->naExecuteMacro->Execute();
    EXPECT_EQ(MemoLines(*p.page).last(), QStringLiteral("*** Succesfully Executed ***"));
    EXPECT_TRUE(p.mute->Checked());
    EXPECT_EQ(p.volume->Value(), 42);
    EXPECT_EQ(p.file->Value(), name);
    EXPECT_EQ(p.transparency->Value(), 0.1 + 0.2);
}

// The script file through the page's file manager: the state panels, saving
// through a temporary file, a file that cannot be read refused before it
// becomes the document, and the save question.
TEST(ScriptFormTest, ScriptFilesAndTheirStates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TScriptedDialogService dialogs;
    TPage p;
    TFichierMan &man = *p.page->ficman_script;
    EXPECT_EQ(p.page->StatusFile->text(), QStringLiteral("script.txt"));
    EXPECT_EQ(p.page->StatusState->text(), QStringLiteral("New"));
    EXPECT_EQ(p.page->Editor->text(), TScriptForm::NewScriptTemplate().join(QLatin1Char('\n')));
    EXPECT_FALSE(man.Modified());

    p.page->Editor->setText(QStringLiteral("begin\n  Volume(3);\nend."));
    EXPECT_EQ(p.page->StatusState->text(), QStringLiteral("Modified"));
    EXPECT_TRUE(man.Modified());

    // A new script is saved through the dialog.
    const QString mine = QDir(dir.path()).filePath(QStringLiteral("l'été $x.txt"));
    dialogs.QueueSaveName(mine);
    man.naSaveFile->Execute();
    EXPECT_EQ(p.page->StatusState->text(), QStringLiteral("Saved"));
    EXPECT_EQ(p.page->StatusFile->text(), QStringLiteral("l'été $x.txt"));
    EXPECT_EQ(man.RecentFile(1), mine);
    EXPECT_TRUE(man.naRecent[0]->isVisible());
    QFile saved(mine);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("begin\n  Volume(3);\nend."));
    saved.close();

    // Bytes that are no UTF-8 text: refused with a message, and the open
    // script stays the document.
    const QString bad = QDir(dir.path()).filePath(QStringLiteral("bad.txt"));
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write("begin \xff\xfe end.");
    badFile.close();
    man.Open(bad);
    ASSERT_EQ(dialogs.CountCalls(TScriptedDialogService::Kind::Message), 1);
    EXPECT_TRUE(dialogs.Calls().back().text.contains(QStringLiteral("not UTF-8")));
    EXPECT_EQ(man.CurrentFileName(), mine);
    EXPECT_EQ(p.page->Editor->text(), QStringLiteral("begin\n  Volume(3);\nend."));

    // Saved again in place: the old file is replaced whole, no temporary
    // file is left.
    p.page->Editor->append(QStringLiteral("\n// more"));
    man.naSaveFile->Execute();
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("begin\n  Volume(3);\nend.\n// more"));
    saved.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A modified script opened over from a recent entry or a drop asks
    // first; No discards the changes and the file is read.
    p.page->Editor->append(QStringLiteral("\n// unsaved"));
    const QString other = QDir(dir.path()).filePath(QStringLiteral("other.txt"));
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::WriteOnly));
    otherFile.write("begin\n  setMute(True);\nend.\n");
    otherFile.close();
    dialogs.QueueYesNo(false);
    man.Open(other);
    EXPECT_EQ(p.page->Editor->text(), QStringLiteral("begin\n  setMute(True);\nend.\n"));
    EXPECT_EQ(p.page->StatusState->text(), QStringLiteral("Open"));
    EXPECT_EQ(p.page->StatusFile->text(), QStringLiteral("other.txt"));
    EXPECT_FALSE(p.page->Editor->isUndoAvailable());

    // Closing the program with a modified script: Yes saves it.
    p.page->Editor->append(QStringLiteral("// kept"));
    dialogs.QueueYesNo(true);
    EXPECT_TRUE(p.page->CloseQuery());
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(otherFile.readAll().endsWith("// kept"));
    EXPECT_EQ(dialogs.UnexpectedCalls(), 0);
}

TEST(ScriptFormTest, CtrlVPastesTextInTheEditorAndAFileElsewhere)
{
    TPage p;
    const TShortCut paste = p.page->ficman_script->naPasteFile->ShortCut();
    ASSERT_NE(paste, 0);
    // The page opens on its editor.
    p.page->show();
    p.page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.page.get()));
    EXPECT_EQ(QApplication::focusWidget(), p.page->Editor);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.page->ficman_script->naPasteFile->ShortCut() == 0; }));
    p.page->Memo->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.page->ficman_script->naPasteFile->ShortCut() == paste; }));
    p.page->Editor->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.page->ficman_script->naPasteFile->ShortCut() == 0; }));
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

TEST(ScriptFormTest, TheEditorsTextIsSeventeenPixelsHigh)
{
    TPage p;
    p.page->show();
    // Every style, the reserved words' bold one included, draws lines of
    // about 17 pixels (a font size lost on the way draws them far smaller).
    const long height = p.page->Editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    EXPECT_GE(height, 16);
    EXPECT_LE(height, 24);
}

} // namespace
} // namespace dd
