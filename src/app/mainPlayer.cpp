// The main window's creation, preferences, close and destruction.
#include "mainPlayer.h"

#include "uAbout.h"
#include "uAppIcon.h"
#include "uBaseCommon.h"
#include "uBlocsFrame.h"
#include "uBuildThread.h"
#include "uDataVue.h"
#include "uDecoderPreload.h"
#include "uFirstInput.h"
#include "uDecoderSlots.h"
#include "uDialogService.h"
#include "uFichierMan.h"
#include "uAudioMan.h"
#include "uGraphBuilder.h"
#include "uHelpForm.h"
#include "uNotifierBase.h"
#include "uKwAppliMan.h"
#include "uNavBar.h"
#include "uGaugeVolume.h"
#include "uImageModules.h"
#include "uKwBar.h"
#include "uKwButtons.h"
#include "uKwFileBox.h"
#include "uLog.h"
#include "uOptionsFrame.h"
#include "uPreferences.h"
#include "uRadioGroup.h"
#include "uSavePrefs.h"
#include "uScriptForm.h"
#include "uSRFichierBloc.h"
#include "uTimerNavMan.h"
#include "uStatusBar.h"
#include "uVideoFichier.h"
#include "uVideoFrame.h"
#include "uVideoMan.h"
#include "uVersion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>
#include <exception>
#include <gst/gst.h>
#include <utility>

namespace dd {

namespace {

// Answers the save dialog's question without asking: keep nothing.  Used
// when a signal closes the program, where nobody is there to answer.
class TNoStoreChooser final : public IModeChooser {
public:
    std::optional<TSavePreferences> ChooseMode(const QString &) override { return spNone; }
};

} // namespace

TMainForm::TMainForm(TCreation creation, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainform"));
    resize(kStoredWidth, kStoredHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clAppWorkSpace));
    setPalette(palette);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(15);
    setFont(arial);
    setWindowIcon(AppIcon());

    CreateComponents();
    FormCreate(creation);
}

void TMainForm::CreateComponents()
{
    // The stored order: the pages and controls first, then the managers.
    GaugeVolume = new TGaugeVolume(this);
    GaugeVolume->setObjectName(QStringLiteral("GaugeVolume"));
    GaugeVolume->hide();

    NavBar = new TNavBar(this);
    NavBar->setObjectName(QStringLiteral("NavBar"));
    NavBar->hide();

    OptionsFrame = new TOptionsFrame(this);
    OptionsFrame->hide();

    StatusBar = new TStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(kStatusBarHeight);
    StatusBar->SetPanelCount(2);
    StatusBar->SetPanelWidth(0, 320);
    StatusBar->SetPanelWidth(1, 50);
    StatusBar->SetPanelAlignment(0, Qt::AlignHCenter);
    StatusBar->SetPanelAlignment(1, Qt::AlignHCenter);
    StatusBar->SetColor(ColorToQColor(clBtnFace));
    StatusBar->OnDrawPanel = [this](QPainter &painter, int index, const QRect &rect) {
        DrawStatusPanel(painter, index, rect);
    };

    ViewBar = new TKwBar(this);
    ViewBar->setObjectName(QStringLiteral("ViewBar"));

    // The chosen file's metadata, top left; the list under it, as wide.
    DataFrame = new TDataVue(this);
    DataFrame->setObjectName(QStringLiteral("DataFrame"));
    DataFrame->setGeometry(2, kViewBarHeight + 2, kDataFrameWidth, kDataFrameHeight);

    Bframe = new TBlocsFrame(this);
    Bframe->setObjectName(QStringLiteral("Bframe"));
    Bframe->setGeometry(2, kViewBarHeight + 2 + kDataFrameHeight + 2, kDataFrameWidth,
                        kStoredHeight - (kViewBarHeight + 4 + kDataFrameHeight) - kStatusBarHeight - 2);

    VideoFrame = new TVideoFrame(this);

    AboutFrame = new TAboutFrame(this);
    AboutFrame->hide();

    // The media library and the notifier filters, before the first element
    // is made.
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    if (!RegisterNotifierElements())
        qWarning() << "The notifier filters cannot be registered";

    // The video manager draws on the video panel; its designed settings.
    vidman = new TVideoMan(this);
    vidman->setObjectName(QStringLiteral("vidman"));
    vidman->CreateNew();
    vidman->SetWinBorderWidth(0);
    vidman->SetFullBorderWidth(8);
    vidman->SetBorderColor(clSilver);
    vidman->SetKeepAspectratio(false);
    vidman->SetBackColor(clBlack);
    vidman->leHeight = 32;
    vidman->SetWindow(VideoFrame->PanelVideo);

    // The navigation manager drives the bar's slider, buttons and position
    // edit.
    navman = new TTimerNavman(this);
    navman->setObjectName(QStringLiteral("navman"));
    navman->CreateNew();
    navman->NoDatecodeStr = QStringLiteral("  -  ");
    navman->NoTimecodeStr = QStringLiteral("  -  ");
    navman->SetGraphEdit(true);
    navman->SetNavBar(NavBar);
    NavBar->CurrentEdit->installEventFilter(this);

    gp = new TQuorlaPreferences(this);
    gp->setObjectName(QStringLiteral("gp"));

    am = new TKwAppliMan(this);
    am->SetOptionsFrame(OptionsFrame);
    am->SetAboutFrame(AboutFrame);
    am->SetOptionsCloseVisible(true);
    am->SetPageArea([this] {
        return QRect(0, kViewBarHeight, width(), std::max(0, height() - kViewBarHeight - StatusBar->height()));
    });

    al = new TKwActionList(this);
    al->setObjectName(QStringLiteral("al"));
    decoders = new TDecoderSlots(this);
    decoders->setObjectName(QStringLiteral("decoders"));
    CreateWindowActions();

    // The sound: its level on the gauge beside the navigation bar.
    audman = new TAudioMan(this);
    audman->setObjectName(QStringLiteral("audman"));
    audman->CreateNew();
    audman->SetAudioGauge(GaugeVolume);
    CreateMuteButton();

    box = new TKwFileBox(this);
    box->setObjectName(QStringLiteral("box"));
    box->CreateNew();
    box->IncludeZip = false;
    box->SelectionnerOuverts = false;

    AttachWindowHandlers();
    WireOptionsPage();
    CreateViewBar();
}

void TMainForm::CreateMuteButton()
{
    MuteBox = new QWidget(this);
    MuteBox->setObjectName(QStringLiteral("MuteBox"));
    MuteBox->resize(32, 32);
    MuteBox->hide();
    MuteBtn = new TKwImgSpeedButton(MuteBox);
    MuteBtn->setObjectName(QStringLiteral("MuteBtn"));
    MuteBtn->setGeometry(0, 0, 32, 32);
    // The pictures of the media managers: caMute's "sound off" and "sound
    // on".
    MuteBtn->SetImages(audman->Images());
    MuteBtn->SetLinkCaption(false);
    MuteBtn->Loaded();
    MuteBtn->SetAction(audman->caMute);
}

void TMainForm::CreateViewBar()
{
    ViewBar->setGeometry(0, 0, width(), kViewBarHeight);
    ViewBar->SetButtonHeight(38);
    ViewBar->SetButtonWidth(38);
    ViewBar->SetButtonTop(4);
    ViewBar->SetButtonMargin(0);
    ViewBar->SetButtonSpacing(0);
    ViewBar->SetAlignment(taLeftJustify);
    ViewBar->SetAutoSeparation(true);
    m_quorlaImages = AcquireQuorlaImages();
    struct {
        const char *name;
        QAction *action;
        int image;
    } const buttons[] = {
        {"tbOpenFolder", box->waOpenFolder, qiOpenFolder},
        {"tbOpenFiles", box->saOpenFiles, qiOpenFiles},
        {"tbPasteFiles", box->naPasteFiles, qiPaste},
        {"tbVider", box->naVider, qiEmptyList},
        {"tbParentFolder", box->iaParentFolder, qiParentFolder},
        {"sep1", nullptr, -1},
        {"tbHelp", am->caHelp, qiHelp},
        {"tbScript", am->caScript, qiScript},
        {"tbOptons", am->caOptions, qiOptions},
        {"tbAbout", am->caAbout, qiAbout},
        {"tbQuit", am->naQuit, qiQuit},
    };
    int left = 0;
    for (const auto &b : buttons) {
        QWidget *control = nullptr;
        if (!b.action) {
            control = new TKwSeparator(ViewBar);
        } else {
            auto *button = new TKwImgSpeedButton(ViewBar);
            button->SetImages(m_quorlaImages.get());
            button->SetImageIndex(b.image);
            button->SetLinkCaption(false);
            button->SetHotTrackImageIndex(0);
            button->setIconSize(QSize(28, 28));
            button->Loaded();
            button->SetAction(b.action);
            control = button;
        }
        control->setObjectName(QLatin1String(b.name));
        // The stored left edges give the bar its order.
        control->setGeometry(left, 4, 38, 38);
        left += 38;
    }
    // The quit button says what it does to the whole program.
    if (auto *quit = ViewBar->findChild<TKwImgSpeedButton *>(QStringLiteral("tbQuit")))
        quit->setToolTip(QStringLiteral("Quit the application"));
    ViewBar->AlignControls();
}

void TMainForm::FormCreate(TCreation creation)
{
    gp->titre = QStringLiteral("DoDidove");
    gp->version = FullCaption() + QStringLiteral(" by ") + QStringLiteral("Vantrel");
    setWindowTitle(FullCaption());

    // The script and help pages, for a window that runs.
    if (creation == TCreation::Full)
        am->CreatePages();

    // Every list declares its actions to the one script host, in this order.
    TKwScript &host = am->ScriptHost();
    for (TCustomKwActionList *list : std::initializer_list<TCustomKwActionList *>{al, vidman, audman, navman, box})
        list->SetPascalScript(&host);
    if (TScriptForm *page = am->ScriptPage()) {
        page->al_script->SetPascalScript(&host);
        page->ficman_script->SetPascalScript(&host);
    }
    am->SetPascalScript(&host);

    // The lists that answer to the command line; the application manager
    // joined already.
    TKwSwitch &switches = am->Switches();
    for (TCustomKwActionList *list : std::initializer_list<TCustomKwActionList *>{al, vidman, audman, navman, box})
        list->SetSwitch(&switches);
    // Other arguments name files and folders to open.
    m_outsideName = new TWidestringAction(this);
    m_outsideName->OnInternalApply = [this](const QString &name) { QueueOutsideName(name); };
    switches.SetDefaultAction(m_outsideName);

    if (creation == TCreation::SwitchesOnly)
        return;

    // The shortcuts of every list work in this window.
    for (TCustomKwActionList *list : std::initializer_list<TCustomKwActionList *>{vidman, audman, navman, am, al, box})
        list->AddActionsTo(this);

    am->ScriptPage()->ForwardKeysTo(this);
    am->HelpPage()->ForwardKeysTo(this);

    box->SetItemClass(&TVideoFichier::Create);
    m_currentVideo = std::make_unique<TVideoFichier>();
    m_resizeAttached = true;
    OpenLog(DefaultLogFileName());
    m_logOpen = true;
    vidman->SetKeepAspectratio(false);
    navman->SetAcceptEnter(true);
    CreatePlayback();

    // The About page's size, with room for the bars.
    setMinimumSize(TAboutFrame::kWidth, TAboutFrame::kHeight + kStatusBarHeight + kViewBarHeight + 50);

    setAcceptDrops(true);

    // The preferences: the window's show and close-query parts chain to
    // gp's hooks; the save dialog answers gp's question.
    m_savePrefs = std::make_unique<TSavePrefsForm>(this);
    gp->SetModeChooser(m_savePrefs.get());
    gp->FormShow = [this] { FormShow(); };
    gp->FormCloseQuery = [this](bool &canClose) { FormCloseQuery(canClose); };
    gp->OnLoadPrefs = [this](TQuorlaPreferences &prefs) { LoadPrefs(prefs); };
    gp->OnSavePrefs = [this](TQuorlaPreferences &prefs) { SavePrefs(prefs); };
    gp->OnChangeMode = [this](TSavePreferences mode) {
        if (OptionsFrame)
            OptionsFrame->rgPrefs->SetItemIndex(int(mode));
    };
}

namespace {

template <typename T>
void DeleteManager(T *&manager)
{
    delete std::exchange(manager, nullptr);
}

} // namespace

TMainForm::~TMainForm()
{
    // The window's destruction handler. The graph's teardown lets events
    // run; nothing the window queued for itself (the redraw after a resize,
    // opening names from outside, reading the command line) may run on
    // managers that are half destroyed.
    setAcceptDrops(false);
    if (m_sizeMoveEnd)
        m_sizeMoveEnd->stop();
    QCoreApplication::removePostedEvents(this);
    Guarded("ending the build thread", [this] { EndBuildThread(); });
    Guarded("releasing the graph", [this] { ReleaseGraph(); });
    m_builder.reset();
    m_messages.reset();
    m_currentVideo.reset();
    if (m_logOpen) {
        CloseLog();
        m_logOpen = false;
    }
    // The managers go in the reverse order of their creation, before the
    // controls they use.
    // Each pointer is cleared before its manager goes, so a handler that
    // runs during a destruction sees no manager rather than a dying one.
    // A scan still running reports to the box while it is destroyed (the
    // box waits for its thread and lets the reports run): they no longer
    // reach the window.
    if (box) {
        box->OnOpenStart = nullptr;
        box->OnOpenEnd = nullptr;
        box->OnOpenFolderFound = nullptr;
        box->OnOpenFileFound = nullptr;
        box->OnListCountChange = nullptr;
        box->naVider->OnAfterApply = nullptr;
    }
    DeleteManager(box);
    DeleteManager(audman);
    DeleteManager(al);
    DeleteManager(decoders);
    DeleteManager(am);
    DeleteManager(gp);
    DeleteManager(navman);
    DeleteManager(vidman);
}

void TMainForm::SetBaseCommon(TBaseCommon *base)
{
    m_base = base;
    if (!base)
        return;
    base->ActionList()->SetPascalScript(&am->ScriptHost());
    base->ActionList()->SetSwitch(&am->Switches());
    base->SetFileBox(box);
    base->OnCatalogueChanged = [this] { UpdateCounts(); };
}

QList<TCustomKwActionList *> TMainForm::SwitchLists() const
{
    QList<TCustomKwActionList *> lists{am, al, box};
    if (m_base)
        lists << m_base->ActionList();
    return lists;
}

QString TMainForm::SwitchUsageText() const
{
    QString text;
    for (TCustomKwActionList *list : SwitchLists()) {
        for (TCustomAbstractAction *action : list->TypedActions()) {
            if (action->Switch().isEmpty())
                continue;
            const QString usage = action->GetSwitchUsage();
            // A setting that is on or off is named by its caption (its hint
            // tells what clicking does now), anything else by its hint.
            QString what = dynamic_cast<TCheckAction *>(action) || action->Hint().isEmpty() ? action->Caption()
                                                                                             : action->Hint();
            if (what.isEmpty())
                what = action->ScriptName();
            what.replace(QLatin1String("\r\n"), QLatin1String(" "));
            what.replace(QLatin1Char('\n'), QLatin1Char(' '));
            text += QStringLiteral("  ") + usage.leftJustified(34) + QLatin1Char(' ') + what + QLatin1Char('\n');
        }
    }
    return text;
}

// ---- preferences

void TMainForm::LoadPrefs(IPreferences &prefs)
{
    prefs.OpenSection(QStringLiteral("mainform"));
    if (m_base)
        m_base->ActionList()->LoadListFromPrefs(prefs);
    am->LoadListFromPrefs(prefs);
    al->LoadListFromPrefs(prefs);
    vidman->LoadListFromPrefs(prefs);
    vidman->LoadDecodersFromPrefs(prefs);
    audman->LoadListFromPrefs(prefs); // with its decoders
    navman->LoadListFromPrefs(prefs);
    prefs.CloseSection();
    // From now on a change of the decoder settings comes from the user.
    decoders->SetInteractive(true);
}

void TMainForm::SavePrefs(IPreferences &prefs)
{
    prefs.OpenSection(QStringLiteral("mainform"));
    navman->SaveListToPrefs(prefs);
    audman->SaveListToPrefs(prefs); // with its decoders
    vidman->SaveListToPrefs(prefs);
    vidman->SaveDecodersToPrefs(prefs);
    al->SaveListToPrefs(prefs);
    am->SaveListToPrefs(prefs);
    if (m_base)
        m_base->ActionList()->SaveListToPrefs(prefs);
    prefs.CloseSection();
}

void TMainForm::FormShow()
{
    // The tile view, its tile class and its choice.
    if (!Bframe->BlocClass()) {
        Bframe->SetBlocClass(&TSRFichierBloc::Create, TSRFichierBloc::kWidth, TSRFichierBloc::kHeight);
        Bframe->OnBlocSelect = [this](int row) { TileSelected(row); };
        box->SetBlocsFrame(Bframe);
    }
    if (THelpForm *help = am->HelpPage(); help && !m_helpFilled) {
        m_helpFilled = true;
        help->AddActionList(QStringLiteral("DoDidove"), am);
        help->AddActionList(QStringLiteral("DoDidove"), box);
        // Every other list hooked into the script host, on a tab named
        // after its component.
        for (TCustomKwActionList *list : std::initializer_list<TCustomKwActionList *>{al, vidman, audman, navman})
            help->AddActionList(list);
        if (TScriptForm *page = am->ScriptPage()) {
            help->AddActionList(page->al_script);
            help->AddActionList(page->ficman_script);
        }
        if (m_base)
            help->AddActionList(QStringLiteral("base"), m_base->ActionList());
    }
    box->SetTableName(QStringLiteral("VideoFichiers"));
    UpdateLayout();
    vidman->SetVideoReady();
}

void TMainForm::Guarded(const char *step, const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Close: %1 failed: %2").arg(QLatin1String(step), QString::fromUtf8(e.what())));
        qWarning() << "Close:" << step << "failed:" << e.what();
    } catch (...) {
        WriteLog(QStringLiteral("Close: %1 failed").arg(QLatin1String(step)));
        qWarning() << "Close:" << step << "failed";
    }
}

void TMainForm::FormCloseQuery(bool &canClose)
{
    // An unsaved script is offered for saving first; a cancelled or failed
    // save keeps the program running.  After a signal nobody can answer.
    if (TScriptForm *page = am->ScriptPage(); page && !m_signalClose && !page->CloseQuery()) {
        canClose = false;
        return;
    }
    m_closing = true;
    Guarded("stopping the scan", [this] { box->StopScan(); });
    // A build under way ends first (its finished step returns at once); a
    // step on the stack below this close returns at once too, and the
    // graph is released when the window goes.
    if (m_building)
        Guarded("ending the build", [this] { EndBuildThread(); });
    if (!m_inStep) {
        Guarded("stopping playback", [this] { navman->Stop(); });
        Guarded("releasing the graph", [this] { ReleaseGraph(); });
    }
    Guarded("releasing the private decoders", [this] { decoders->Shutdown(); });
    m_resizeAttached = false;
    canClose = true;
}

void TMainForm::CloseFromSignal()
{
    // Nobody is there to answer a question: without a store nothing is kept.
    static TNoStoreChooser noStore;
    gp->SetModeChooser(&noStore);
    m_signalClose = true;
    // Whatever dialog is open is cancelled first; its own loop must end
    // before the window can close.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    QTimer::singleShot(0, this, [this] { close(); });
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // gp's hook let the close through: the program ends with its window,
    // whatever other windows (script, help, external, full screen) are open.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    else
        m_closing = false; // refused: the program goes on running
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The command line is read at the first activation, or at the first
    // idle turn after the show when the window never gets the focus.
    QTimer::singleShot(0, this, [this] {
        if (am)
            am->Switches().ReadCommandLineOnce();
    });
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The navigation's shortcuts (Ctrl+Left/Right, Ctrl+Home/End, ...) reach
    // it while the position edit has the focus, as the window's shortcuts
    // come before a control's own keys; the edit would otherwise take them to
    // move its cursor.  Navigating leaves the typed text as Enter does: the
    // focus moves on, and the edit shows the position again.
    if (event->type() == QEvent::ShortcutOverride && NavBar && watched == NavBar->CurrentEdit && navman) {
        const QKeySequence key(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *action : navman->Actions()) {
            if (!action->isEnabled() || !action->shortcuts().contains(key))
                continue;
            QLineEdit *edit = NavBar->CurrentEdit;
            QWidget *next = edit->nextInFocusChain();
            if (next && next != edit)
                next->setFocus(Qt::TabFocusReason);
            else
                edit->clearFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_painted || !m_logOpen)
        return;
    m_painted = true;
    // Once the window is on the screen and the user first touches it: the
    // decoders' plugins load in the background, so the first file opened
    // finds them ready.  They weigh about 30 MB of libraries, which a window
    // left untouched (or one only listing files) does not need; a build
    // started before any input loads them itself.
    new TFirstInput([] { PreloadDecoders(); }, this);
}

// ---- opening from outside

void TMainForm::QueueOutsideName(const QString &name)
{
    if (name.isEmpty())
        return;
    m_outsideNames << name;
    if (m_outsidePending)
        return;
    m_outsidePending = true;
    QTimer::singleShot(0, this, [this] { OpenQueuedOutsideNames(); });
}

void TMainForm::OpenQueuedOutsideNames()
{
    // The names of one command line are opened together once its queue has
    // been applied (it lets events run between entries).
    if (am && am->Switches().Executing()) {
        QTimer::singleShot(0, this, [this] { OpenQueuedOutsideNames(); });
        return;
    }
    m_outsidePending = false;
    const QStringList names = std::exchange(m_outsideNames, {});
    OpenFromOutside(names);
}

void TMainForm::OpenFromOutside(const QStringList &names)
{
    QStringList absolute;
    for (const QString &name : names)
        if (!name.isEmpty())
            absolute << QFileInfo(name).absoluteFilePath();
    if (absolute.isEmpty() || m_closing)
        return;
    // A single file given is also played once the scan has listed it.
    m_playAfterScan = absolute.size() == 1 && QFileInfo(absolute.first()).isFile() ? absolute.first() : QString();
    box->PasteNames(absolute);
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    QStringList names;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    if (names.isEmpty())
        return;
    event->acceptProposedAction();
    if (m_closing && !QApplication::activeModalWidget())
        m_closing = false; // a drop after a refused close: the program runs on
    OpenFromOutside(names);
}

} // namespace dd
