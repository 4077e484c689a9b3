// The main window offscreen: its start-up order, settings, layout, status
// bar and the files it accepts.
#include "app_support.h"
#include "mainPlayer.h"
#include "uApplication.h"
#include "uBaseCommon.h"
#include "uExifTool.h"
#include "uFichierMan.h"
#include "uFirstInput.h"
#include "uHelpForm.h"
#include "uKwAppliMan.h"
#include "uKwFileBox.h"
#include "uLinkEdit.h"
#include "uLog.h"
#include "uObjetListbox.h"
#include "uPreferences.h"
#include "uAudioMan.h"
#include "uScriptForm.h"
#include "uStatusBar.h"
#include "uVideoFrame.h"
#include "uVideoMan.h"
#include "uTimerNavMan.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace dd;

namespace {

// Fixture with the window built but not yet shown, so a test can inspect it before the first show.
// A fresh temporary home comes with each test.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TMainForm>();
        // Points the program folder into the temporary home.
        form->gp->SetProgramFolder(home.Path(QStringLiteral("program")));
        base = std::make_unique<TBaseCommon>();
        form->SetBaseCommon(base.get());
    }
    void TearDown() override
    {
        // Both are released here, base first, while home and dialogs are still alive.
        base.reset();
        form.reset();
    }
    // Shows the window: the preferences (none stored) take their defaults.
    void Show()
    {
        // processEvents lets work queued by the show run before the test checks anything.
        form->show();
        QCoreApplication::processEvents();
    }

    // Declared first, so it is built before the window and destroyed after it.
    test::TTemporaryHome home;
    // Tests read its call counts to see which dialogs the window asked for.
    TScriptedDialogService dialogs;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TBaseCommon> base;
};

} // namespace

// The store's calls as the lists they serve, one entry per run of the same
// list: "am", "al", ...; a subsection opened as "[name]".
QStringList ListsOf(const QStringList &calls, const QList<QPair<QString, TCustomKwActionList *>> &lists)
{
    QStringList out;
    for (const QString &call : calls) {
        // section splits at the first space: "read Width" gives the verb "read" and the name
        // "Width". For "close" the name is empty, and the call is skipped below.
        const QString verb = call.section(' ', 0, 0);
        const QString name = call.section(' ', 1);
        QString token;
        // The main section itself is left out. Any other section becomes its bracketed name, such
        // as "[VideoDecoders]".
        if (verb == QLatin1String("open") && name != QLatin1String("mainform")) {
            token = '[' + name + ']';
        } else if (verb == QLatin1String("read") || verb == QLatin1String("write")) {
            // A name owned by no list stays as "?name", so an unexpected setting shows up in the
            // result. If several lists own the name, the last one in lists wins.
            token = '?' + name;
            for (const auto &[listName, list] : lists)
                for (TCustomAbstractAction *action : list->TypedActions())
                    if (action->ScriptName() == name)
                        token = listName;
        } else {
            continue;
        }
        // Consecutive calls for the same list collapse into one entry, so the result is the order
        // in which the lists are visited.
        if (out.isEmpty() || out.last() != token)
            out << token;
    }
    return out;
}

TEST_F(MainWindow, PreferencesAreLoadedAndSavedListByListInOppositeOrders)
{
    const QList<QPair<QString, TCustomKwActionList *>> lists = {
        {"base", base->ActionList()}, {"am", form->am}, {"al", form->al}, {"vidman", form->vidman},
        {"audman", form->audman}, {"navman", form->navman}};
    // The recording store answers every read with its default, so loading changes nothing and only
    // the order of calls is checked.
    test::TRecordingStore load;
    form->LoadPrefs(load);
    // Each decoder subsection must appear right after the list that opens it.
    EXPECT_EQ(ListsOf(load.Calls, lists), (QStringList{"base", "am", "al", "vidman", "[VideoDecoders]", "audman", "[AudioDecoders]",
                                                     "navman"}))
        << load.Calls.join(", ").toStdString();
    // The whole load runs inside a single mainform section.
    EXPECT_EQ(load.Calls.first(), QStringLiteral("open mainform"));
    EXPECT_EQ(load.Calls.last(), QStringLiteral("close"));
    // The window's own settings in their list order.
    const QStringList read = load.Names(QStringLiteral("read"));
    const QStringList own = {"PrivateFolder", "UsePrivateFilters", "VideoRight", "FichierExifTool", "DossierOuvrir",
                             "DossierFavori", "ShowFullExif",      "HWDecoder",  "EnableCuvidDxva"};
    // The window's own settings are read back to back: the slice starting at PrivateFolder must
    // equal own exactly.
    EXPECT_EQ(read.mid(read.indexOf("PrivateFolder"), own.size()), own);

    test::TRecordingStore save;
    form->SavePrefs(save);
    // Saving visits the same lists in reverse, with each decoder subsection still following the
    // list that owns it.
    EXPECT_EQ(ListsOf(save.Calls, lists), (QStringList{"navman", "audman", "[AudioDecoders]", "vidman", "[VideoDecoders]",
                                                     "al", "am", "base"}))
        << save.Calls.join(", ").toStdString();
}

// Compiling before the first show proves that every list's action names are already registered
// with the script host.
TEST_F(MainWindow, AScriptSeesEveryListsActionsBeforeTheFirstShow)
{
    TKwScript &host = form->am->ScriptHost();
    // The file box and the script page's file manager each have a parent
    // folder command, under names of their own.
    host.Script = QStringList{"begin", "  setVideoRight(True);", "  Vider;", "  setOptions(False);",
                              "  setMute(True);", "  ParentFolder(0);", "  ScriptParentFolder;", "  NewScript;",
                              "  FichierBase('" + home.Path("data/other.db3") + "');", "end."};
    // On failure the compiler's messages are printed, which names the identifier it did not know.
    EXPECT_TRUE(host.Compile()) << host.Messages().join('\n').toStdString();
}

TEST_F(MainWindow, TheHelpPageShowsEveryListHookedIntoTheScriptHost)
{
    Show();
    THelpForm *help = form->am->HelpPage();
    ASSERT_NE(help, nullptr);
    QStringList tabs;
    for (int k = 0; k < help->pc->count(); ++k)
        tabs << help->pc->tabText(k);
    // The first tab merges the manager's and the file box's actions; the other tabs follow the
    // lists hooked into the script host.
    EXPECT_EQ(tabs,
              (QStringList{"DoDidove", "al", "vidman", "audman", "navman", "al_script", "ficman_script", "base"}));
    // Each further list on its own tab, every one of its actions a row.
    const QList<QPair<QString, TCustomKwActionList *>> lists{
        {"al", form->al},
        {"vidman", form->vidman},
        {"audman", form->audman},
        {"navman", form->navman},
        {"al_script", form->am->ScriptPage()->al_script},
        {"ficman_script", form->am->ScriptPage()->ficman_script},
        {"base", base->ActionList()}};
    for (const auto &[name, list] : lists) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NE(help->ListOf(name), nullptr);
        EXPECT_EQ(help->ListOf(name)->ObjetCount(), list->TypedActions().size());
    }
    // The first tab combines two lists, so its row count is the sum of both.
    EXPECT_EQ(help->ListOf("DoDidove")->ObjetCount(),
              form->am->TypedActions().size() + form->box->TypedActions().size());
}

TEST_F(MainWindow, StartsWithTheWelcomePageAndItsMinimumSize)
{
    Show();
    // 920 by 690 is also the smallest size used in the layout test below.
    EXPECT_EQ(form->minimumSize(), QSize(920, 690));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DoDidove 1.0.0 en"));
    EXPECT_EQ(form->VideoFrame->CurrentPage(), TVideoFrame::kWelcome);
    EXPECT_FALSE(form->VideoFrame->labFileName->isVisible());
    EXPECT_EQ(form->StatusBar->PanelText(form->CountPanel()), QStringLiteral("No file selected among 0"));
    EXPECT_EQ(form->gp->Mode(), spNone);
    // The settings took their defaults, with the home's folders.
    EXPECT_TRUE(form->caVideoRight->Checked());
    EXPECT_FALSE(form->waDossierOuvrir->Value().isEmpty());
    // The file box's starting folder is the open-folder setting with a slash appended.
    EXPECT_EQ(form->box->InitialDir(), form->waDossierOuvrir->Value() + '/');
    // The database path sits under the data folder that the temporary home assigned to
    // XDG_DATA_HOME.
    EXPECT_EQ(base->waFichierBase->Value(), home.Path("data/DoDidove/DoDidove.db3"));
}

// Zero and one are spelled as words, and larger counts as plain digits.
TEST(MainWindowTexts, CountsOfListedAndSelectedFiles)
{
    struct {
        int listed, selected;
        const char *text;
    } cases[] = {
        {0, 0, "No file selected among 0"},
        {12, 1, "One file selected among 12"},
        {12, 3, "3 files selected among 12"},
        {12, 0, "No file selected among 12"},
        {12345, 1000, "1000 files selected among 12345"}, // no grouping
    };
    for (const auto &c : cases)
        EXPECT_EQ(TMainForm::CountsText(c.listed, c.selected).toStdString(), c.text);
}

// ComputeMainLayout is called on its input structure alone, so both sides and sizes are checked
// without a window.
TEST(MainWindowTexts, LayoutForEitherSideOfTheVideo)
{
    struct {
        bool right;
        int w, h;
        TMainLayout expected;
    } cases[] = {
        {true, 1196, 738, {QPoint(2, 43), 2, 738 - 300 - 19 - 2, QRect(324, 43, 870, 738 - 43 - 19 - 80),
                           QPoint(324 + (870 - 500) / 2, 738 - 19 - 80), QPoint(324 + 185 - 60, 738 - 19 - 80 + 48),
                           QPoint(324 + 185 - 52, 738 - 19 - 80 + 70)}},
        {false, 1196, 738, {QPoint(1196 - 320 - 2, 43), 874, 417, QRect(2, 43, 1196 - 320 - 6, 596),
                            QPoint(2 + (870 - 500) / 2, 639), QPoint(187 - 60, 639 + 48), QPoint(187 - 52, 639 + 70)}},
        {true, 920, 690, {QPoint(2, 43), 2, 690 - 300 - 21, QRect(324, 43, 594, 690 - 43 - 19 - 80),
                          QPoint(324 + 47, 690 - 99), QPoint(324 + 47 - 60, 690 - 99 + 48),
                          QPoint(324 + 47 - 52, 690 - 99 + 70)}},
    };
    // The expected values repeat the arithmetic. In the first case the video is 738 - 43 - 19 - 80
    // = 596 high, and the bar is centred at 324 + (870 - 500) / 2 = 509 with its top at 639. The
    // gauge sits 60 left of the bar and 48 down, and the mute box 52 left and 70 down.
    for (const auto &c : cases) {
        // The trace label is the width, negated for the left-side case, so the two 1196 cases can
        // be told apart.
        SCOPED_TRACE(c.right ? c.w : -c.w);
        TMainLayoutInput in;
        in.ClientWidth = c.w;
        in.ClientHeight = c.h;
        in.VideoRight = c.right;
        in.ViewBarHeight = 41;
        in.StatusBarHeight = 19;
        in.DataFrameWidth = 320;
        in.BframeTop = 300;
        in.NavBarWidth = 500;
        in.NavBarHeight = 80;
        // In the 920 case the video is 594 wide, so the bar is offset by (594 - 500) / 2 = 47 from
        // x 324.
        const TMainLayout got = ComputeMainLayout(in);
        EXPECT_EQ(got.DataFrame, c.expected.DataFrame);
        EXPECT_EQ(got.BframeLeft, c.expected.BframeLeft);
        EXPECT_EQ(got.BframeHeight, c.expected.BframeHeight);
        EXPECT_EQ(got.VideoFrame, c.expected.VideoFrame);
        EXPECT_EQ(got.NavBar, c.expected.NavBar);
        EXPECT_EQ(got.GaugeVolume, c.expected.GaugeVolume);
        EXPECT_EQ(got.MuteBox, c.expected.MuteBox);
    }
}

// Moving the video to the left swaps the status panels. The state panel becomes the first panel
// and keeps its text, and the counts move to the second.
TEST_F(MainWindow, TheVideoSideMovesTheStatusPanelsWithTheirTexts)
{
    Show();
    form->resize(1196, 738);
    form->SetStateText(QStringLiteral("Ready"));
    const QString counts = form->StatusBar->PanelText(form->CountPanel());
    form->caVideoRight->SetChecked(false);
    EXPECT_EQ(form->StatePanel(), 0);
    EXPECT_EQ(form->CountPanel(), 1);
    EXPECT_EQ(form->StatusBar->PanelText(0), QStringLiteral("Ready"));
    EXPECT_EQ(form->StatusBar->PanelText(1), counts);
    // At this size the first panel is 1196 - 324 = 872 wide.
    EXPECT_EQ(form->StatusBar->PanelWidth(0), 1196 - 324);
    EXPECT_EQ(form->VideoFrame->x(), 2);
    form->resize(1300, 738); // later resizes keep the panel's width
    EXPECT_EQ(form->StatusBar->PanelWidth(0), 1196 - 324);

    form->caVideoRight->SetChecked(true);
    EXPECT_EQ(form->CountPanel(), 0);
    EXPECT_EQ(form->StatusBar->PanelText(0), counts);
    EXPECT_EQ(form->StatusBar->PanelText(1), QStringLiteral("Ready"));
    // Back on the right side, the first panel is the counts panel and is 320 wide.
    EXPECT_EQ(form->StatusBar->PanelWidth(0), 320);
}

TEST_F(MainWindow, TheStatePanelWearsTheColourOfTheMode)
{
    Show();
    form->SetStateText(QStringLiteral("x"));
    auto background = [&] {
        const QImage image = form->StatusBar->grab().toImage();
        const QRect r = form->StatusBar->PanelRect(form->StatePanel());
        // Samples the grab one pixel inside the panel's top-left corner and masks off alpha, so
        // only the RGB value is compared.
        return QColor(image.pixel(r.left() + 1, r.top() + 1)).rgb() & 0xFFFFFF;
    };
    form->SetStatusMode(2);
    EXPECT_EQ(background(), 0xC0DCC0u);
    form->SetStatusMode(0);
    // Mode 0 gives the button-face colour.
    EXPECT_EQ(background(), ColorToQColor(clBtnFace).rgb() & 0xFFFFFF);
}

TEST_F(MainWindow, OnlyMp4AndLrfFilesAreListedWhateverTheirCase)
{
    Show();
    const QString folder = home.Path("clips");
    QDir().mkpath(folder);
    for (const char *name : {"a.mp4", "b.MP4", "c.Lrf", "d.mov", "e.mp4.bak"}) {
        QFile f(folder + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SetExifToolPath(QString()); // the names are what matters here
    form->OpenFromOutside({folder});
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    // Polls in 20 ms slices until the box is idle with at least three files listed, or until 30
    // seconds pass. A timeout then shows up below as a wrong count.
    while ((form->box->Busy() || form->box->ListedCount() < 3) && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(form->box->ListedCount(), 3);
    QStringList captions;
    form->box->GetListedCaptions(captions);
    captions.sort();
    // The captions are full paths and are sorted before the comparison.
    EXPECT_EQ(captions, QStringList({folder + "/a.mp4", folder + "/b.MP4", folder + "/c.Lrf"}));
    // Puts back the tool path cleared above.
    SetExifToolPath(DefaultExifToolPath());
}

TEST_F(MainWindow, ASignalClosesWithoutAskingAndKeepsNothingWithoutAStore)
{
    Show();
    form->CloseFromSignal();
    QElapsedTimer timer;
    timer.start();
    while (form->isVisible() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(form->isVisible());
    // The close must not have asked for any modal dialog.
    EXPECT_EQ(dialogs.CountCalls(TScriptedDialogService::Kind::Modal), 0);
    EXPECT_EQ(form->gp->DetectMode(), spNone);
}

TEST_F(MainWindow, ErrorsEscapingAHandlerAreShownAndLogged)
{
    Show();
    // RunGuarded catches the exception and returns false instead of letting it escape.
    const bool ran = TApplication::RunGuarded([] { throw std::runtime_error("no <device> here"); });
    EXPECT_FALSE(ran);
    ASSERT_EQ(dialogs.CountCalls(TScriptedDialogService::Kind::Message), 1);
    // The dialog gets the text passed through PlainToMarkup, so the angle brackets are shown as
    // text, while the log line keeps the plain message.
    EXPECT_EQ(dialogs.Calls().back().text, PlainToMarkup(QStringLiteral("no <device> here")));
    EXPECT_TRUE(LogLines().contains(QStringLiteral("Error: no <device> here")));
}

TEST_F(MainWindow, TheExternalWindowLeavesANoteWhoseLinkBringsThePictureBack)
{
    Show();
    TLinkEdit *note = form->VideoFrame->leExternalPreview;
    form->vidman->caExternalPreview->SetChecked(true);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->ShownText().simplified(),
              QStringLiteral("An external window is ready to display the videos. You may close it with ALT+BackSpace"));
    EXPECT_TRUE(form->vidman->PreviewForm()->isVisible());
    EXPECT_FALSE(form->VideoFrame->PanelVideo->isVisible());
    // The note is centred on the video panel.
    EXPECT_EQ(note->geometry().center().x(), form->VideoFrame->PanelVideo->geometry().center().x());

    ASSERT_TRUE(note->OnCustomLinkClick);
    // Calls the link's handler directly with the link name a click would pass.
    note->OnCustomLinkClick(QStringLiteral("retour"));
    EXPECT_FALSE(form->vidman->caExternalPreview->Checked());
    EXPECT_FALSE(note->isVisible());
    EXPECT_FALSE(form->vidman->PreviewForm()->isVisible());
    // No picture to bring back: the welcome page stays uncovered.
    EXPECT_FALSE(form->VideoFrame->PanelVideo->isVisible());
    // Unchecking hides the external window without uncovering any picture.
    EXPECT_EQ(form->VideoFrame->CurrentPage(), TVideoFrame::kWelcome);

    // For a chosen file the note names it, escaped.
    EXPECT_EQ(TVideoFrame::ExternalNoteText(QStringLiteral("a<b.mp4")),
              QStringLiteral("<i>The video </i><color Blue>a<<>b.mp4</color><i><br>is displayed in an external "
                             "window.<br><br>You may  get it back here with <br><Link retour> ALT+BackSpace</Link>"));
}

// The decoders wait for the user's first input: what the toolkit sends
// itself (a window shown under the pointer, the focus, a synthesised
// motion) does not count, and the action runs once.
TEST(FirstInput, RunsOnceAtTheUsersFirstInputOnly)
{
    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    int runs = 0;
    TFirstInput hook([&runs] { ++runs; });
    // sendEvent delivers each of these events at once, so runs can be checked immediately without
    // processing events.
    QMouseEvent synthetic(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &synthetic);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&widget, &enter);
    QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&widget, &focus);
    EXPECT_EQ(runs, 0);
    // QTest::mouseMove counts as user input, and processEvents lets it be delivered before the
    // count is read.
    QTest::mouseMove(&widget, QPoint(20, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    // Further key and mouse input must leave the count at one.
    QTest::keyClick(&widget, Qt::Key_A);
    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(hook.Done());
}
