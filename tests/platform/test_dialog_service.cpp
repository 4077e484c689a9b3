// The dialog service: the scripted service answers in order and records every
// call; the Qt service shows real dialogs (driven here through their widgets)
// and turns the program's mark-up into the message box's rich text.
#include "uDialogService.h"
#include "uScriptedDialogService.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Readable texts in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace dd;
using Kind = TScriptedDialogService::Kind;

// Constructing a TScriptedDialogService makes DialogService() return it. Queued answers are
// consumed in order by calls of the matching kind. ShowMessage takes no answer but is still
// recorded, which is why seven calls are listed for six answers.
TEST(ScriptedDialogService, AnswersInOrderAndRecordsEveryCall)
{
    TScriptedDialogService script;
    ASSERT_EQ(&DialogService(), &script);
    script.QueueYesNo(true);
    script.QueueFiles({"/v/a.mp4", "/v/b.mp4"});
    script.QueueYesNo(false);
    script.QueueSaveName("/v/list.txt");
    script.QueueFolder("/v/Folder");
    script.QueueFiles({"/v/one.mp4", "/v/two.mp4"});

    IDialogService &dialogs = DialogService();
    dialogs.ShowMessage("Hello", "Title"); // needs no answer
    EXPECT_TRUE(dialogs.AskYesNo("Empty the database?", "Confirm"));
    EXPECT_EQ(dialogs.OpenFiles("Select the files to open", "/v", "Videos (*.mp4)", true),
              (QStringList{"/v/a.mp4", "/v/b.mp4"}));
    EXPECT_FALSE(dialogs.AskYesNo("Overwrite?"));
    EXPECT_EQ(dialogs.SaveFile("Save the playlist as...", "/v", "Text files (*.txt)", "list.txt"),
              "/v/list.txt");
    EXPECT_EQ(dialogs.PickFolder("Select a folder", "/v"), "/v/Folder");
    // A single-selection dialog hands back one file at most.
    EXPECT_EQ(dialogs.OpenFiles("Select the file to open", "", "", false), QStringList{"/v/one.mp4"});

    // Both counts at 0 show that the queue was used up exactly, with no call lacking an answer.
    EXPECT_EQ(script.PendingAnswers(), 0);
    EXPECT_EQ(script.UnexpectedCalls(), 0);
    const auto &calls = script.Calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].kind, Kind::Message);
    EXPECT_EQ(calls[0].text, "Hello");
    EXPECT_EQ(calls[0].title, "Title");
    EXPECT_EQ(calls[1].kind, Kind::YesNo);
    EXPECT_EQ(calls[1].text, "Empty the database?");
    EXPECT_EQ(calls[2].kind, Kind::OpenFiles);
    EXPECT_EQ(calls[2].title, "Select the files to open");
    EXPECT_EQ(calls[2].folder, "/v");
    EXPECT_EQ(calls[2].filter, "Videos (*.mp4)");
    EXPECT_TRUE(calls[2].multiSelect);
    // calls[4] is the SaveFile call; calls[3] is the second AskYesNo.
    EXPECT_EQ(calls[4].defaultName, "list.txt");
    EXPECT_EQ(calls[5].kind, Kind::PickFolder);
    EXPECT_EQ(script.CountCalls(Kind::YesNo), 2);
}

// A queued cancel answers whatever call comes next: an empty list for OpenFiles, false for
// AskYesNo. Neither counts as unexpected.
TEST(ScriptedDialogService, CancelAndUnexpectedCallsGiveTheCancelAnswer)
{
    TScriptedDialogService script;
    script.QueueCancel();
    script.QueueCancel();
    EXPECT_TRUE(DialogService().OpenFiles("t", "", "", true).isEmpty());
    EXPECT_FALSE(DialogService().AskYesNo("q"));
    EXPECT_EQ(script.UnexpectedCalls(), 0);

    // Nothing queued: recorded as unexpected, cancelled.
    EXPECT_TRUE(DialogService().PickFolder("Select a folder", "/x").isEmpty());
    // An answer of another kind stays queued for the call it was meant for.
    script.QueueFolder("/chosen");
    // With only a folder answer queued, this AskYesNo and the next SaveFile are both unexpected
    // and get the cancel answer. The folder answer survives them.
    EXPECT_FALSE(DialogService().AskYesNo("Really?"));
    EXPECT_TRUE(DialogService().SaveFile("s", "", "", "n").isEmpty());
    EXPECT_EQ(script.PendingAnswers(), 1);
    EXPECT_EQ(DialogService().PickFolder("Select a folder", "/x"), "/chosen");

    // The three unexpected calls are calls[2], calls[3] and calls[4]; the last call, PickFolder,
    // consumed "/chosen".
    EXPECT_EQ(script.UnexpectedCalls(), 3);
    EXPECT_TRUE(script.Calls()[2].unexpected);
    EXPECT_EQ(script.Calls()[3].text, "Really?");
    EXPECT_FALSE(script.Calls().back().unexpected);
}

// Services replace one another like a stack: destroying one brings back whichever was current when
// it was made, down to the service present before the test.
TEST(ScriptedDialogService, DestroyingRestoresThePreviousService)
{
    IDialogService *builtIn = &DialogService();
    {
        TScriptedDialogService outer;
        {
            TScriptedDialogService inner;
            EXPECT_EQ(&DialogService(), &inner);
        }
        EXPECT_EQ(&DialogService(), &outer);
    }
    EXPECT_EQ(&DialogService(), builtIn);
}

// Every result is wrapped in paragraphs with zero margin. Tag names match regardless of case, a br
// tag or a CR LF pair starts a new paragraph, and "<br center>" centres the paragraph it ends.
// Unknown colours and non-numeric sizes are dropped, and empty input yields one paragraph holding
// a non-breaking space.
TEST(MarkupToHtml, RendersTheProgramsMarkup)
{
    struct Case {
        const char *markup;
        const char *html;
    };
    const Case cases[] = {
        {"plain & <b>bold</b> text",
         "<p style=\"margin:0\">plain &amp; <span style=\"font-weight:bold;\">bold</span> text</p>"},
        // Tags do not nest: each changes the running format from where it stands.
        {"<B><i>x</b>y</I>z",
         "<p style=\"margin:0\"><span style=\"font-weight:bold;font-style:italic;\">x</span>"
         "<span style=\"font-style:italic;\">y</span>z</p>"},
        {"a<br center>b<br>c",
         "<p align=\"center\" style=\"margin:0\">a</p><p style=\"margin:0\">b</p><p style=\"margin:0\">c</p>"},
        {"line one\r\nline two",
         "<p style=\"margin:0\">line one</p><p style=\"margin:0\">line two</p>"},
        // Unknown tags vanish; "<brx>" is not a break; "<<>" shows one "<".
        {"a<unknown>b<brx>c <<> d > e",
         "<p style=\"margin:0\">abc &lt; d &gt; e</p>"},
        {"<color red>r</color><color nosuch>n<SIZE 14>s</size><size x>t",
         "<p style=\"margin:0\"><span style=\"color:#ff0000;\">r</span>n"
         "<span style=\"font-size:14pt;\">s</span>t</p>"},
        {"<url https://example.org/?a=1&b=2>site</url> <mail me@example.org>me</mail>",
         "<p style=\"margin:0\"><a href=\"https://example.org/?a=1&amp;b=2\">"
         "<span style=\"text-decoration: underline;color:#000080;\">site</span></a> "
         "<a href=\"mailto:me@example.org\"><span style=\"text-decoration: underline;color:#000080;\">"
         "me</span></a></p>"},
        // A NUL ends the text; an unclosed tag is ignored.
        {"<s>gone</s><font Arial>f</font><i", "<p style=\"margin:0\">"
                                              "<span style=\"text-decoration: line-through;\">gone</span>"
                                              "<span style=\"font-family:'Arial';\">f</span></p>"},
        {"", "<p style=\"margin:0\">&nbsp;</p>"},
    };
    // SCOPED_TRACE names the mark-up of the case that failed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(MarkupToHtml(QString::fromUtf8(c.markup)), QString::fromUtf8(c.html));
    }
    // Built with QChar(0) inside a QString, since a C string would stop at the NUL before reaching
    // MarkupToHtml. Everything after the NUL, here "b", is dropped.
    EXPECT_EQ(MarkupToHtml(QStringLiteral("a") + QChar(0) + QStringLiteral("b")),
              "<p style=\"margin:0\">a</p>");
    // Plain text made safe for mark-up comes out unchanged.
    const QString name = "<b>odd</b> <br> name.mp4";
    // PlainToMarkup must protect tag-like text, including "<br>", so the name renders as a single
    // paragraph equal to Qt's own HTML escaping of it.
    EXPECT_EQ(MarkupToHtml(PlainToMarkup(name)),
              "<p style=\"margin:0\">" + name.toHtmlEscaped() + "</p>");
}

namespace {

// Runs action on the modal dialog as soon as it is shown (the Qt service's
// calls block in their own event loop).
void whenModal(std::function<void(QWidget *)> action)
{
    // The Qt service's calls block in the dialog's own event loop, so the action must be armed
    // before the call. The heap timer polls that loop every 10 ms and, on the first modal widget
    // it finds, stops and schedules its own deletion. The action therefore runs once.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// Types a name into the dialog's file name field, as a user does (the
// dialog's selectFile leaves the field alone while it has the focus).
void TypeName(QFileDialog *dialog, const QString &name)
{
    // Looks the field up by its object name inside the file dialog. If the dialog has no such
    // child, the pointer is null and the assertion fails the test.
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
}

} // namespace

TEST(QtDialogService, MessageBoxesShowRichTextAndAnswerYesOrNo)
{
    // A null cast means no scripted service is installed, so the real Qt service answers.
    ASSERT_EQ(dynamic_cast<TScriptedDialogService *>(&DialogService()), nullptr);
    QString shownText;
    Qt::TextFormat shownFormat = Qt::PlainText;
    QString shownTitle;
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownFormat = box->textFormat();
        shownTitle = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    DialogService().ShowMessage("<b>Done</b>", "Note");
    // The text reaches the box already converted by MarkupToHtml and flagged as rich text, not
    // shown raw.
    EXPECT_EQ(shownText, MarkupToHtml("<b>Done</b>"));
    EXPECT_EQ(shownFormat, Qt::RichText);
    EXPECT_EQ(shownTitle, "Note");

    const struct {
        QMessageBox::StandardButton button;
        bool escape;
        bool expected;
    } answers[] = {{QMessageBox::Yes, false, true}, {QMessageBox::No, false, false},
                   {QMessageBox::NoButton, true, false}};
    for (const auto &a : answers) {
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            if (a.escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(a.button)->click();
        });
        EXPECT_EQ(DialogService().AskYesNo("Do you want to save the open file ?\r\nIf not, all changes will be lost"),
                  a.expected);
    }
}

TEST(QtDialogService, FileDialogsStartWhereAskedAndReturnTheChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder name mixes an accented letter, a dollar sign, quotes and spaces, so the chosen
    // path must come back character for character.
    const QString sub = dir.filePath("Vidéos $ 'x'");
    ASSERT_TRUE(QDir().mkpath(sub));
    QFile existing(dir.filePath("list.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    QString startFolder;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        startFolder = dialog->directory().absolutePath();
        TypeName(dialog, sub);
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_EQ(DialogService().PickFolder("Select a folder", dir.path()), sub);
    EXPECT_EQ(startFolder, dir.path());

    // Saving onto an existing file is accepted without a second question:
    // callers ask themselves when they need to.
    QString proposed;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        // The default name is proposed inside the start folder as a full path. The existing file
        // is then accepted without an overwrite question.
        proposed = dialog->selectedFiles().value(0);
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_EQ(DialogService().SaveFile("Save the playlist as...", dir.path(), "Text files (*.txt)",
                                       "list.txt"),
              dir.filePath("list.txt"));
    EXPECT_EQ(proposed, dir.filePath("list.txt"));

    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
    // Rejecting the dialog yields an empty list, the same answer as a cancel.
    EXPECT_TRUE(DialogService().OpenFiles("Select the files to open", dir.path(), "", true).isEmpty());
}

TEST(QtDialogService, OutsideTheMainThreadNothingIsShownAndQuestionsAreCancelled)
{
    // Both start at values the worker must overwrite. false and an empty folder prove the calls
    // returned the cancel answers rather than never running.
    bool yes = true;
    QString folder = "unset";
    std::unique_ptr<QThread> worker(QThread::create([&] {
        DialogService().ShowMessage("from a worker");
        yes = DialogService().AskYesNo("from a worker?");
        folder = DialogService().PickFolder("Select a folder", QDir::tempPath());
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    EXPECT_FALSE(yes);
    EXPECT_TRUE(folder.isEmpty());
    // No dialog may be left open after calls made outside the main thread.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Each description and pattern pair separated by "|" becomes one Qt filter, and the filters are
// joined by ";;". Patterns separated by ";" become a space-separated list in brackets, and "*.*"
// becomes "*". Brackets already in the description are replaced by the real list. An empty
// description leaves just the patterns, a description with no pattern is dropped, and an empty
// pattern gives an empty filter.
TEST(FileFilterToQt, TurnsTheProgramsFiltersIntoQtsForm)
{
    const struct {
        const char *filter;
        const char *qt;
    } cases[] = {
        {"Macro Files (*.txt)|*.txt", "Macro Files (*.txt)"},
        {"Macro Files (*.txt)|*.txt|All files (*.*)|*.*", "Macro Files (*.txt);;All files (*)"},
        {"Videos|*.mp4;*.lrf", "Videos (*.mp4 *.lrf)"},
        {"Videos (*.mp4)|*.mp4;*.MP4", "Videos (*.mp4 *.MP4)"}, // the real list wins
        {"|*.txt", "*.txt"},
        {"Text|*.txt|Dangling", "Text (*.txt)"},
        {"Nothing|", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileFilterToQt(QString::fromUtf8(c.filter)), QString::fromUtf8(c.qt)) << c.filter;
}

// "/data/a/../b" is within "/data/" and "/data/../etc" is not, so ".." is resolved before
// comparing. "/database" fails under "/data", so the match stops at a folder boundary. An empty
// path is never within; an empty root or "/" admits every path.
TEST(PathWithinRoot, HoldsTheRootAndItsTreeOnly)
{
    EXPECT_TRUE(PathWithinRoot("/data/videos", "/data"));
    EXPECT_TRUE(PathWithinRoot("/data/", "/data"));
    EXPECT_TRUE(PathWithinRoot("/data/a/../b", "/data/"));
    EXPECT_FALSE(PathWithinRoot("/database", "/data"));
    EXPECT_FALSE(PathWithinRoot("/data/../etc", "/data"));
    EXPECT_FALSE(PathWithinRoot("", "/data"));
    EXPECT_TRUE(PathWithinRoot("/anywhere", ""));
    EXPECT_TRUE(PathWithinRoot("/anywhere", "/"));
}

// The scripted service applies the same options the real dialogs get. A default suffix is added
// only to a name without one ("/s/notes" becomes "/s/notes.txt", "/s/notes.md" stays), with or
// without its leading dot. It applies to each opened file too. A folder outside the root is
// consumed, recorded as unexpected and answered empty; the next queued folder answers the
// following call.
TEST(ScriptedDialogService, AnswersAsTheRealDialogsWouldWithSuffixesAndRoots)
{
    TScriptedDialogService script;
    script.QueueSaveName("/s/notes");
    script.QueueSaveName("/s/notes.md");
    script.QueueFiles({"/s/a", "/s/b.txt"});
    script.QueueFolder("/elsewhere");
    script.QueueFolder("/data/sub");

    const TFileDialogOptions text{2, ".txt"};
    EXPECT_EQ(DialogService().SaveFile("Select the target file", "/s", "", "script.txt", text), "/s/notes.txt");
    EXPECT_EQ(DialogService().SaveFile("Select the target file", "/s", "", "", {1, "txt"}), "/s/notes.md");
    EXPECT_EQ(DialogService().OpenFiles("Open", "/s", "", true, text), (QStringList{"/s/a.txt", "/s/b.txt"}));
    const TFolderOptions data{"/data", true};
    EXPECT_TRUE(DialogService().PickFolder("Select a folder", "/data", data).isEmpty());
    EXPECT_EQ(DialogService().PickFolder("Select a folder", "/data", data), "/data/sub");

    const auto &calls = script.Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].fileOptions.filterIndex, 2);
    EXPECT_EQ(calls[0].fileOptions.defaultSuffix, ".txt");
    EXPECT_EQ(calls[3].folderOptions.root, "/data");
    EXPECT_TRUE(calls[3].folderOptions.mayCreateFolders);
    // The folder outside the root is one the picker could not have given.
    EXPECT_TRUE(calls[3].unexpected);
    EXPECT_FALSE(calls[4].unexpected);
}

TEST(QtDialogService, FileDialogsSelectTheFilterAndAddTheDefaultSuffix)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Converts to "Macro Files (*.txt);;All files (*)", so index 2 selects the second filter.
    const QString filter = FileFilterToQt("Macro Files (*.txt)|*.txt|All files (*.*)|*.*");
    QString selectedFilter;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        selectedFilter = dialog->selectedNameFilter();
        TypeName(dialog, QStringLiteral("new script"));
        static_cast<QDialog *>(dialog)->accept();
    });
    // The typed name has no suffix, so ".txt" is appended to what the dialog returns.
    EXPECT_EQ(DialogService().SaveFile("Select the target file", dir.path(), filter, "script.txt", {2, ".txt"}),
              dir.filePath("new script.txt"));
    EXPECT_EQ(selectedFilter, "All files (*)");

    // An index out of range selects the first filter.
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        selectedFilter = dialog->selectedNameFilter();
        dialog->reject();
    });
    // Index 7 is beyond both filters, and the dialog falls back to the first one.
    EXPECT_TRUE(DialogService().OpenFiles("Open", dir.path(), filter, false, {7, {}}).isEmpty());
    EXPECT_EQ(selectedFilter, "Macro Files (*.txt)");
}

// With a root given, a start folder outside it is replaced by the root. When new folders are not
// allowed, the dialog is set read-only.
TEST(QtDialogService, TheFolderPickerKeepsToItsRootAndOffersNewFoldersOnlyWhenAllowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath("root");
    const QString inside = dir.filePath("root/inside");
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(inside));
    ASSERT_TRUE(QDir().mkpath(outside));

    QString start;
    bool readOnly = false;
    QString afterLeaving;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        start = dialog->directory().absolutePath();
        readOnly = dialog->testOption(QFileDialog::ReadOnly);
        // Going up out of the tree brings the picker back to the root.
        dialog->setDirectory(dir.path());
        // setDirectory moves the view but the service reacts to directoryEntered, so the signal is
        // emitted as a user's navigation would. The service then pulls the picker back to the
        // root.
        emit dialog->directoryEntered(dir.path());
        afterLeaving = dialog->directory().absolutePath();
        TypeName(dialog, inside);
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_EQ(DialogService().PickFolder("Select a folder", outside, {root, false}), inside);
    EXPECT_EQ(start, root);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(afterLeaving, root);

    // A folder outside the root is never handed back.
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        readOnly = dialog->testOption(QFileDialog::ReadOnly);
        TypeName(dialog, outside);
        static_cast<QDialog *>(dialog)->accept();
    });
    // mayCreateFolders true leaves the dialog writable. The typed folder lies outside the root, so
    // the call answers empty even though the dialog was accepted.
    EXPECT_TRUE(DialogService().PickFolder("Select a folder", inside, {root, true}).isEmpty());
    EXPECT_FALSE(readOnly);
}
