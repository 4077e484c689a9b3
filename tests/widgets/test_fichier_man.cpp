// The document file manager on real files in a temporary folder: its state
// machine through the actions, the dialogs and questions through the
// scripted dialog service, the recent list, the free names and shortened
// captions, a file dropped on its control and the drag of the current file.

#include "uDropSourceW.h"
#include "uFichierMan.h"
#include "uFolders.h"
#include "uScriptedDialogService.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>
#include <gtest/gtest.h>

using namespace dd;

namespace {

// True only if the file opens and every byte is written. It truncates, so a later call replaces
// the content.
bool Write(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An editor owner: keeps the content in a string and counts the events.
class FichierMan : public ::testing::Test {
protected:
    // Each handler records an event as a word plus the file's base name, so tests compare m_events
    // as a list. m_loads and m_saves let a test make loading or saving fail. A save that succeeds
    // really writes "content", so the saved file exists afterwards.
    void SetUp() override
    {
        m_man.CreateNew();
        m_man.NewFileName = "script.txt";
        m_man.DefaultExtension = ".txt";
        m_man.SetFilter("Macro Files (*.txt)|*.txt");
        // With the temporary folder as initial folder, new documents and save dialogs start there.
        // The first test shows that an empty value sends them to the documents folder.
        m_man.waInitialDir->SetValue(m_dir.path());
        m_man.OnNewFile = [this] { m_events << "new"; };
        m_man.OnOpenFile = [this](const QString &file) {
            m_events << "open " + QFileInfo(file).fileName();
            return m_loads;
        };
        m_man.OnErrorOpenFile = [this](const QString &file) { m_events << "error " + QFileInfo(file).fileName(); };
        m_man.OnSaveFile = [this](const QString &file) {
            m_events << "save " + QFileInfo(file).fileName();
            return m_saves && Write(file, "content");
        };
        m_man.OnCloseFile = [this](const QString &file) { m_events << "close " + QFileInfo(file).fileName(); };
    }
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // Creates a one-byte file and returns its path. On failure the EXPECT marks the test as failed
    // but lets it go on.
    QString Made(const QString &name)
    {
        EXPECT_TRUE(Write(Path(name)));
        return Path(name);
    }

    // Members are destroyed in reverse order, so the manager goes before the temporary folder is
    // removed.
    QTemporaryDir m_dir;
    TFichierMan m_man;
    TScriptedDialogService m_dialogs;
    QStringList m_events;
    bool m_loads = true;
    bool m_saves = true;
};

} // namespace

// The numbers used throughout: State 2 means no document, 1 a new document with no file yet, and 0
// a document tied to a file.
TEST_F(FichierMan, NewDocumentIsSavedThroughSaveAsAndThenInPlace)
{
    EXPECT_EQ(m_man.State(), 2);
    m_man.naNewFile->Execute();
    EXPECT_EQ(m_man.CurrentFileName(), Path("script.txt"));
    EXPECT_EQ(m_man.State(), 1);
    m_man.SetModified(true);

    // The queued name has no suffix. The manager adds DefaultExtension and gets first.txt, while
    // the dialog receives NewFileName as its default name and the suffix without its dot.
    m_dialogs.QueueSaveName(Path("first"));
    m_man.naSaveFile->Execute();
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls()[0].title, "Select the target file");
    EXPECT_EQ(m_dialogs.Calls()[0].defaultName, "script.txt");
    EXPECT_EQ(m_dialogs.Calls()[0].fileOptions.defaultSuffix, "txt");
    EXPECT_EQ(m_man.CurrentFileName(), Path("first.txt"));
    EXPECT_EQ(m_man.State(), 0);
    EXPECT_FALSE(m_man.Modified());
    EXPECT_EQ(m_man.RecentFile(1), Path("first.txt"));

    m_man.SetModified(true);
    // In state 0 a save goes straight to the current file: the dialog count stays at 1 and a
    // second save event appears.
    m_man.naSaveFile->Execute(); // in place, no dialog
    EXPECT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_events, QStringList({"new", "save first.txt", "save first.txt"}));
    EXPECT_FALSE(m_man.Modified());

    // Without an initial folder new documents go to the documents folder.
    m_man.waInitialDir->SetValue(QString());
    m_man.naNewFile->Execute();
    EXPECT_EQ(m_man.CurrentFileName(), QDir(DocumentsFolder()).filePath("script.txt"));
}

// Closing a modified document first asks whether to save. No discards the changes. Yes leads to
// save-as, because the new document has no file. A cancelled dialog or a failed save keeps the
// document open and still modified.
TEST_F(FichierMan, AModifiedDocumentStaysOpenUnlessItWasSavedOrLetGo)
{
    const QString question = "Do you want to save the open file ?\r\nIf not, all changes will be lost";
    struct Case {
        const char *name;
        bool answerYes;
        bool dialogCancelled;
        bool saveWorks;
        bool closed;
    } cases[] = {
        {"changes let go", false, false, true, true},
        {"saved", true, false, true, true},
        {"save as cancelled", true, true, true, false},
        {"save failed", true, false, false, false},
    };
    // Each round starts from a new document and ends by clearing the flag and closing, so the next
    // case finds no document open.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_man.naNewFile->Execute();
        m_man.SetModified(true);
        m_saves = c.saveWorks;
        m_dialogs.Clear();
        m_dialogs.QueueYesNo(c.answerYes);
        // After a Yes the save-as dialog opens, so either a name or a cancel must be queued for
        // it.
        if (c.answerYes) {
            if (c.dialogCancelled)
                m_dialogs.QueueCancel();
            else
                m_dialogs.QueueSaveName(Path(QString::fromLatin1(c.name) + ".txt"));
        }
        m_man.naCloseFile->Execute();
        EXPECT_EQ(m_dialogs.Calls()[0].text, question);
        EXPECT_EQ(m_man.State() == 2, c.closed);
        EXPECT_EQ(m_man.Modified(), !c.closed);
        EXPECT_EQ(m_dialogs.UnexpectedCalls(), 0);
        m_saves = true;
        m_man.SetModified(false);
        m_man.naCloseFile->Execute();
    }
    // A failed save in place is not a save either.
    m_man.Open(Made("kept.txt"));
    m_man.SetModified(true);
    m_saves = false;
    m_man.naSaveFile->Execute();
    EXPECT_TRUE(m_man.Modified());
    EXPECT_FALSE(m_man.Save());
}

// The DeleteExisting rules: ctNever refuses to replace without asking, ctAskif asks and saves only
// on Yes, and ctAlways replaces without asking. An answer of -1 marks the cases where no question
// may appear.
TEST_F(FichierMan, SaveAsAsksBeforeReplacingAFileAsItIsTold)
{
    const QString existing = Made("taken.txt");
    struct Case {
        TConfirmType rule;
        int answer; // -1: no question expected, else the Yes/No answer
        bool saved;
    } cases[] = {{ctNever, -1, false}, {ctAskif, 0, false}, {ctAskif, 1, true}, {ctAlways, -1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.rule) * 10 + c.answer);
        m_man.naNewFile->Execute();
        m_man.DeleteExisting = c.rule;
        m_events.clear();
        m_dialogs.Clear();
        m_dialogs.QueueSaveName(existing);
        if (c.answer >= 0)
            m_dialogs.QueueYesNo(c.answer == 1);
        m_man.waSaveFileAs->Execute();
        EXPECT_EQ(m_events.contains("save taken.txt"), c.saved);
        EXPECT_EQ(m_dialogs.CountCalls(TScriptedDialogService::Kind::YesNo), c.answer >= 0 ? 1 : 0);
        if (c.answer >= 0) {
            // The save-as dialog is call 0, so the overwrite question is call 1. Its path goes
            // through PlainToMarkup.
            EXPECT_EQ(m_dialogs.Calls()[1].text,
                      "Do you want to overwrite the existing file:\r\n" + PlainToMarkup(existing) + " ?");
        }
        m_man.naCloseFile->Execute();
    }
    // Nothing to save in state 2, or without a writer.
    m_dialogs.Clear();
    // The last round closed the document (state 2), so save-as shows no dialog at all.
    m_man.waSaveFileAs->Execute();
    EXPECT_EQ(m_dialogs.Calls().size(), 0u);
}

TEST_F(FichierMan, OpenRefusalsLoadFailuresAndPaste)
{
    const QString text = Made("a.txt");
    const QString other = Made("b.PNG");
    // The extension test receives the extension with its dot and here compares case-sensitively,
    // so b.PNG is refused. A missing file is refused too. Neither reaches OnOpenFile.
    m_man.OnTestExtension = [](const QString &extension, const QString &) { return extension == ".txt"; };
    m_man.Open(other);
    m_man.Open(Path("missing.txt"));
    EXPECT_EQ(m_man.State(), 2);
    EXPECT_TRUE(m_events.isEmpty());

    m_loads = false;
    // A load that fails still makes the file current in state 0. The error event follows the open
    // event.
    m_man.Open(text);
    EXPECT_EQ(m_events, QStringList({"open a.txt", "error a.txt"}));
    EXPECT_EQ(m_man.CurrentFileName(), text);
    EXPECT_EQ(m_man.State(), 0);

    m_loads = true;
    // The clipboard takes ownership of the QMimeData. Paste opens only the first URL, after
    // closing the current document.
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(Made("c.txt")), QUrl::fromLocalFile(text)});
    QApplication::clipboard()->setMimeData(data);
    m_events.clear();
    m_man.naPasteFile->Execute();
    EXPECT_EQ(m_events, QStringList({"close a.txt", "open c.txt"}));
    // Pasting a clipboard that holds only text leaves no document open.
    QApplication::clipboard()->setText("no files");
    m_man.naPasteFile->Execute();
    EXPECT_EQ(m_man.State(), 2);

    // The open dialog offers the filter, then every file.
    m_dialogs.QueueFiles({text});
    m_man.waOpenFile->Execute();
    EXPECT_EQ(m_man.CurrentFileName(), text);
    EXPECT_EQ(m_dialogs.Calls().back().title, "Select the file to open");
    EXPECT_EQ(m_dialogs.Calls().back().filter, FileFilterToQt("Macro Files (*.txt)|*.txt|All files (*.*)|*.*"));
}

TEST_F(FichierMan, RecentFilesMoveToTheTopAndVanishWithTheirFile)
{
    QStringList files;
    // Two-digit names (f01 to f11) keep alphabetical and numeric order the same. Eleven opens
    // overflow the ten entries the list shows, so f01 drops out.
    for (int i = 1; i <= 11; ++i)
        files << Made(QString("f%1.txt").arg(i, 2, 10, QChar('0')));
    for (const QString &file : files)
        m_man.Open(file);
    auto recent = [&] {
        QStringList names;
        for (int k = 1; k <= TFichierMan::kRecentCount; ++k)
            names << QFileInfo(m_man.RecentFile(k)).fileName();
        return names.join(' ');
    };
    EXPECT_EQ(recent(), "f11.txt f10.txt f09.txt f08.txt f07.txt f06.txt f05.txt f04.txt f03.txt f02.txt");
    // Action index 3 is entry 4 (f08). Running it reopens the file and moves it to the top, and
    // the three entries above it shift down by one.
    m_man.naRecent[3]->Execute(); // entry 4
    EXPECT_EQ(recent(), "f08.txt f11.txt f10.txt f09.txt f07.txt f06.txt f05.txt f04.txt f03.txt f02.txt");
    // A caption is the 1-based entry number, a space, then the full path.
    EXPECT_EQ(m_man.naRecent[0]->text(), "1 " + files[7]);
    EXPECT_TRUE(m_man.naRecent[0]->isVisible());
    // After f08 moved, files[9] (f10) sits at entry 3. Applying that entry's value with the file
    // gone hides its action, but the name stays in the list, as the next check shows.
    QFile::remove(files[9]); // entry 3
    m_man.waRecentFilename[2]->Apply();
    EXPECT_FALSE(m_man.naRecent[2]->isVisible());

    // A save as drops the entry that was most recent unless it is the saved file.
    m_man.SaveAs(Path("g.txt"));
    EXPECT_EQ(recent(), "g.txt f11.txt f10.txt f09.txt f07.txt f06.txt f05.txt f04.txt f03.txt f02.txt");

    // A short length shortens captions to the first characters of the folder, '...', and the file
    // name.
    m_man.SetRecentLength(12);
    EXPECT_EQ(m_man.naRecent[1]->text(), "2 " + files[10].left(5) + ".../f11.txt");
}

// An absent name comes back unchanged. A taken name gets the first free three-digit suffix before
// the extension, counted from 001 on the base name without any existing suffix: name_001 is taken,
// so both name forms give name_002, and other_007 gives other_001. A name with no extension gets
// the suffix at its end.
TEST(FichierManNames, NextFreeNameAndShortenedPath)
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    for (const char *name : {"name.txt", "name_001.txt", "other_007.txt", "bare"})
        ASSERT_TRUE(Write(d + name));
    const struct {
        const char *given, *expected;
    } free[] = {
        {"absent.txt", "absent.txt"},
        {"name.txt", "name_002.txt"},
        {"name_001.txt", "name_002.txt"},
        {"other_007.txt", "other_001.txt"},
        {"bare", "bare_001"},
    };
    for (const auto &c : free)
        EXPECT_EQ(TFichierMan::NextFreeName(d + c.given), d + c.expected) << c.given;

    // A path within the limit is kept whole. Otherwise inner folders become '...' next to the file
    // name, and a file name that is itself too long is cut, with the first folder shortened as
    // well.
    const struct {
        const char *path;
        int limit;
        const char *expected;
    } shortened[] = {
        {"/a/b/c.txt", 50, "/a/b/c.txt"},
        {"/home/user/scripts/macro.txt", 20, "/home/user/.../macro.txt"},
        {"/x/averyveryverylongname.txt", 14, "/x/averyveryv"},
        {"/folder/averyveryverylongname.txt", 14, "/fol.../averyveryv"},
    };
    for (const auto &c : shortened)
        EXPECT_EQ(TFichierMan::ShortenedPath(c.path, c.limit), c.expected) << c.path;
}

// The remembered file name is what waCurrentFileName would save. Turning OpenLastFile off closes
// the document and clears that name. Turning it on opens the remembered file. Applying it when
// that file is gone starts a new document.
TEST_F(FichierMan, PreferencesReopenTheLastFileOrStartANewOne)
{
    const QString file = Made("last.txt");
    m_man.Open(file);
    QString saved;
    ASSERT_TRUE(m_man.waCurrentFileName->OnInternalBeforeSave(saved));
    EXPECT_EQ(saved, file);
    bool open = true;
    m_man.baOpenLastFile->SetValue(true);
    m_man.baOpenLastFile->SetValue(false);
    ASSERT_TRUE(m_man.baOpenLastFile->OnInternalBeforeSave(open));
    EXPECT_FALSE(open);
    EXPECT_EQ(m_man.State(), 2); // closed
    ASSERT_TRUE(m_man.waCurrentFileName->OnInternalBeforeSave(saved));
    EXPECT_EQ(saved, "");

    m_events.clear();
    // The name is set before the option, because switching the option on is what opens the file.
    m_man.waCurrentFileName->SetValue(file);
    m_man.baOpenLastFile->SetValue(true);
    EXPECT_EQ(m_events, QStringList({"open last.txt"}));
    m_man.naCloseFile->Execute();
    m_man.waCurrentFileName->SetValue(Path("gone.txt"));
    m_man.baOpenLastFile->Apply();
    EXPECT_EQ(m_man.State(), 1);
    EXPECT_EQ(m_man.CurrentFileName(), Path("script.txt"));
}

TEST_F(FichierMan, AFileDroppedOnTheControlOpensAndTheCurrentFileIsDragged)
{
    QTextEdit editor; // a scroll area: drops and the mouse reach its viewport
    editor.resize(200, 100);
    m_man.SetDragControl(&editor);
    EXPECT_TRUE(editor.viewport()->acceptDrops());
    const QString a = Made("a.txt");
    const QString upper = Made("A.txt");
    // Qt hands a drop only to the target of a running drag, so the drop is
    // given to the manager's filter of the control as Qt would give it.
    auto drop = [&](const QString &file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        // The call goes through a QObject reference, so the manager's eventFilter override runs by
        // virtual dispatch. A drop counts only if the filter both consumes and accepts it.
        const bool taken = static_cast<QObject &>(m_man).eventFilter(editor.viewport(), &event);
        return taken && event.isAccepted();
    };
    EXPECT_TRUE(drop(a));
    // Dropping the current file is still accepted but adds no open event. A.txt differs from a.txt
    // only in case, and it is opened as another file.
    EXPECT_TRUE(drop(a)); // the current file: not opened again
    EXPECT_TRUE(drop(upper)); // another file
    EXPECT_EQ(m_events, QStringList({"open a.txt", "open A.txt"}));

    // A press and a move of 10 pixels with the button held drags the file.
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPointF global = editor.viewport()->mapToGlobal(QPointF(at));
        QMouseEvent event(type, QPointF(at), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &event);
    };
    // A move of 9 pixels to the right starts no drag, while a move of 10 pixels down does. The
    // drag carries the current file, A.txt.
    mouse(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {29, 20}, Qt::LeftButton);
    EXPECT_TRUE(m_man.DropSource()->Files.isEmpty());
    mouse(QEvent::MouseMove, {20, 30}, Qt::LeftButton);
    EXPECT_EQ(m_man.DropSource()->Files, QStringList({upper}));

    // Detaching the control turns drops off on its viewport again.
    m_man.SetDragControl(nullptr);
    EXPECT_FALSE(editor.viewport()->acceptDrops());
}
