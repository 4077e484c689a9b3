#pragma once
// TMainForm, the main window "mainform": the program's one working window.
// It holds every manager, lays out the tool bar, the list of files, the data
// view, the video frame with its navigation bar and volume gauge, and the
// status bar, and wires them together: a file chosen in the list is read
// from the catalogue, shown and handed to the build thread; the scan's
// reports drive the status bar; a few settings of its own list `al` place the
// video, choose folders and decoders.
//
// Life cycle: the constructor builds the components in their stored order
// and runs the creation handler (script host hooks, switch table, log,
// threads); the first show loads the preferences; the first activation or
// the first idle turn after the show reads the command line; a close stops
// scanning and playback, saves the preferences and lets the window go; the
// destructor tears down in the reverse order.
//
// User-interface thread only.

#include "uBaseCommon.h"
#include "uMainLayout.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>

namespace dd {

class IPreferences;
class TAboutFrame;
class TBaseCommon;
class TBlocsFrame;
class TBooleanAction;
class TBuildThread;
class TAudioMan;
class TDataVue;
class TGraphBuilder;
class TMessageWindow;
class TNavBar;
class TCheckAction;
class TCustomKwActionList;
class TDecoderSlots;
class TGaugeVolume;
class TKwBar;
class TKwImgSpeedButton;
class TImageList;
class TIntegerAction;
class TKwActionList;
class TKwAppliMan;
class TKwFileBox;
class TOptionsFrame;
class TQuorlaPreferences;
class TSavePrefsForm;
class TTimerNavman;
class TStatusBar;
class TVideoFichier;
class TVideoFrame;
class TVideoMan;
class TWidestringAction;
struct TMessage;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    // SwitchesOnly builds the components and the switch table and nothing
    // else (no log, no threads): enough to print the command-line usage.
    enum class TCreation { Full, SwitchesOnly };

    static constexpr int kStoredWidth = 1196;
    static constexpr int kStoredHeight = 738;
    static constexpr int kViewBarHeight = 41;
    static constexpr int kStatusBarHeight = 19;
    // The list's side: the data view on top, the tile view under it.
    static constexpr int kDataFrameWidth = 320;
    static constexpr int kDataFrameHeight = 300;

    explicit TMainForm(TCreation creation = TCreation::Full, QWidget *parent = nullptr);
    ~TMainForm() override;

    // --- components, in their stored order
    TGaugeVolume *GaugeVolume = nullptr;
    TNavBar *NavBar = nullptr;
    TOptionsFrame *OptionsFrame = nullptr;
    TStatusBar *StatusBar = nullptr;
    TKwBar *ViewBar = nullptr;
    TDataVue *DataFrame = nullptr;
    TBlocsFrame *Bframe = nullptr;
    TVideoFrame *VideoFrame = nullptr;
    TAboutFrame *AboutFrame = nullptr;
    TVideoMan *vidman = nullptr;
    TTimerNavman *navman = nullptr;
    TQuorlaPreferences *gp = nullptr;
    TKwAppliMan *am = nullptr;
    TKwActionList *al = nullptr;
    TAudioMan *audman = nullptr;
    TKwFileBox *box = nullptr;
    // The decoder choices; their actions live in `al`.
    TDecoderSlots *decoders = nullptr;
    // The sound's state under the gauge: a button bound to audman's caMute,
    // which shows the sound off or on and switches it.  It sits in a box of
    // its own that is shown and hidden with the gauge, since a button shows
    // itself again whenever its action changes.
    QWidget *MuteBox = nullptr;
    TKwImgSpeedButton *MuteBtn = nullptr;

    // --- the window's own settings (`al`), in list order
    TWidestringAction *waPrivateFolder = nullptr;
    TBooleanAction *baUsePrivateFilters = nullptr;
    TCheckAction *caVideoRight = nullptr;
    TWidestringAction *waFichierExifTool = nullptr;
    TWidestringAction *waDossierOuvrir = nullptr;
    TWidestringAction *waDossierFavori = nullptr;
    TCheckAction *caShowFullExif = nullptr;
    TIntegerAction *iaHWDecoder = nullptr;
    TBooleanAction *baEnableCuvidDxva = nullptr;

    // The catalogue data module, created after the window (not owned): its
    // list is hooked into the script host last and joins the switch table;
    // it is loaded first and saved last.
    void SetBaseCommon(TBaseCommon *base);
    TBaseCommon *BaseCommon() const { return m_base; }

    // The lists in the order of the switch table (application manager
    // first, catalogue data module last).
    QList<TCustomKwActionList *> SwitchLists() const;
    // Every switch with its value form and its caption, one per line, for
    // --help.
    QString SwitchUsageText() const;

    // --- preferences (the store given is gp, or a test's recording store)
    void LoadPrefs(IPreferences &prefs);
    void SavePrefs(IPreferences &prefs);
    // The window's own part of the first show and of the close query.
    void FormShow();
    void FormCloseQuery(bool &canClose);
    bool Closing() const { return m_closing; }

    // A termination signal: the window closes as an ordinary close does,
    // without the save dialog (preferences are saved only when a store
    // exists) and whatever modal dialog is open.
    void CloseFromSignal();

    // Files and folders given from outside (command line, drop): scanned in
    // one job, a single file also chosen once the scan has listed it.
    void OpenFromOutside(const QStringList &names);

    // --- layout and status
    bool VideoRight() const { return m_videoRight; }
    void UpdateLayout();
    TMainLayoutInput LayoutInput() const;
    // Writes the count panel; shows the play controls or the welcome / no
    // selection page.
    void UpdateCounts();
    void ShowPlayControls(bool show);
    // "No file selected among 0", "One file selected among 12", ...
    static QString CountsText(int listed, int selected);
    int StatusMode() const { return m_statusMode; }
    void SetStatusMode(int mode);
    int CountPanel() const { return m_countPanel; }
    int StatePanel() const { return m_statePanel; }
    void SetStateText(const QString &text);
    // The scan accepts exactly ".mp4" and ".lrf" (given in lower case).
    static bool boxOpenTestExtension(const QString &lowerExtension);

    // The number of rows selected in the tile view.
    int SelectedCount() const;

    // --- choosing and loading a file
    // The tile view's choice of row `row` of the list: the record is read,
    // shown and loaded.  A row that cannot be read chooses nothing.
    void TileSelected(int row);
    // The loading page and a build, or the page that says why not.
    void LoadCurrentFile();
    // Hands the record's file to the build thread.
    void RequestBuild(const TVideoFichier &record);
    // The current file (empty Caption: none).
    const TVideoFichier &CurrentVideo() const { return *m_currentVideo; }
    // What the naVider after-apply does once the file box emptied the list.
    void naViderAfterApply();

    // --- playback
    // The two steps the build thread sends around each build.
    void StartStep();
    void FinishedStep(int result);
    // The end of the media: play off, back to the start.
    void GraphCompleted();
    // An error of the playing graph: page 1 and the log.
    void StreamError(const QString &text);
    TGraphBuilder *Builder() const { return m_builder.get(); }
    // The result of the last finished step that showed its file (0: none).
    int ShownResult() const { return m_shownResult; }
    // True between the start step and the finished step of a build.
    bool Building() const { return m_building; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void CreateComponents();
    void CreateMuteButton();
    void CreateViewBar();
    void CreateWindowActions();
    void AttachWindowHandlers();
    void FormCreate(TCreation creation);
    void DrawStatusPanel(QPainter &painter, int index, const QRect &rect);
    void ApplyVideoSide(bool right);
    void WireOptionsPage();
    void AttachFileBoxHandlers();
    void QueueOutsideName(const QString &name);
    void OpenQueuedOutsideNames();
    void PlayAfterScan();
    void CreatePlayback();
    void StepMessage(TMessage &message);
    void EnsureBuildThread();
    void EndBuildThread();
    void ReleaseGraph();
    // The path the build thread built last (set on that thread).
    QString BuiltPath() const;
    // False once the window closes or the user left the file of the step.
    bool StepGoesOn(const QString &path) const;
    // Runs the main thread's events for up to `ms` milliseconds.
    static void WaitEvents(int ms);
    void UpdateFormatLabel();
    void AttachVideoHandlers();
    // The picture drawn again as it stands (after a flip, a move, the
    // external window).
    void RefreshPicture();
    // The graph back at its start, the position text following.
    void SeekToStart();
    // A move or a resize by the user has ended once the window has kept
    // still for a moment: the picture is drawn again.
    void SizeMoveChanged();
    // Runs one step of the close or of the teardown; an error is logged and
    // the next step still runs.
    static void Guarded(const char *step, const std::function<void()> &work);

    QPointer<TBaseCommon> m_base;
    std::shared_ptr<TImageList> m_quorlaImages; // the tool bar's pictures
    std::unique_ptr<TSavePrefsForm> m_savePrefs;
    std::unique_ptr<TVideoFichier> m_currentVideo;
    std::unique_ptr<TMessageWindow> m_messages; // the steps' receiver
    std::unique_ptr<TGraphBuilder> m_builder;
    std::unique_ptr<TBuildThread> m_buildThread;
    mutable std::mutex m_builtLock;
    QString m_builtPath; // under m_builtLock
    QTimer *m_sizeMoveEnd = nullptr;
    QString m_videoFormatText;
    QString m_audioFormatText;
    int m_shownResult = 0;
    bool m_building = false;
    bool m_inStep = false;
    bool m_gaugeWanted = true;
    bool m_helpFilled = false;
    bool m_pictureShown = false; // the current file's picture is on the panel
    TWidestringAction *m_outsideName = nullptr; // the switch table's default action
    QStringList m_outsideNames;
    QString m_playAfterScan; // a single file given from outside
    bool m_outsidePending = false;
    bool m_videoRight = true;
    int m_statusMode = 0;
    int m_countPanel = 0;
    int m_statePanel = 1;
    bool m_playControlsWanted = false;
    bool m_resizeAttached = false;
    bool m_closing = false;
    bool m_signalClose = false; // closing because of a signal: nobody to ask
    bool m_shown = false;
    bool m_painted = false;
    bool m_logOpen = false;
};

} // namespace dd
