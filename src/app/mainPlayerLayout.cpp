// The main window's settings, layout and status bar.
#include "mainPlayer.h"

#include "uBaseCommon.h"
#include "uBlocsFrame.h"
#include "uColor.h"
#include "uDecoderSlots.h"
#include "uDataVue.h"
#include "uExifTool.h"
#include "uFolders.h"
#include "uKwAppliMan.h"
#include "uNavBar.h"
#include "uGaugeVolume.h"
#include "uKwBar.h"
#include "uKwFileBox.h"
#include "uOptionsFrame.h"
#include "uPreferences.h"
#include "uRadioGroup.h"
#include "uStatusBar.h"
#include "uVideoFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>

namespace dd {

namespace {

// The shortcut of caVideoRight, built from a key code combined with scAlt.
constexpr TShortCut kAltW = TShortCut(0x57 | scAlt);

// Gives a setting its script name, caption and category, includes it in the preferences and
// applies it on load. The action is returned so that a call can chain on it, as SetShortCut does
// for caVideoRight.
template <typename A> A *Setting(A *action, const char *scriptName, const char *caption, const char *category)
{
    action->SetScriptName(QString::fromLatin1(scriptName));
    action->SetCaption(QString::fromLatin1(caption));
    action->SetCategory(QString::fromLatin1(category));
    action->SetIncludePrefs(true);
    action->SetApplyWhenLoad(true);
    return action;
}

QString DossierOuvrirDefault()
{
    // Never empty: the documents folder, else the home folder.
    return DocumentsFolder();
}

} // namespace

// The order of these steps is the order of the settings in al. The four decoder settings are not
// created here; they come from the decoders component and are only placed in al and named. The
// others are created with al as parent and added to it before they are named and set up.
void TMainForm::CreateWindowActions()
{
    // The decoder settings are made by their component and kept in this list
    // at their places.
    waPrivateFolder = decoders->waPrivateFolder;
    waPrivateFolder->SetActionList(al);
    waPrivateFolder->SetName(QStringLiteral("waPrivateFolder"));
    baUsePrivateFilters = decoders->baUsePrivateFilters;
    baUsePrivateFilters->SetActionList(al);
    baUsePrivateFilters->SetName(QStringLiteral("baUsePrivateFilters"));

    caVideoRight = new TCheckAction(al);
    al->AddAction(caVideoRight);
    caVideoRight->SetName(QStringLiteral("caVideoRight"));
    Setting(caVideoRight, "VideoRight", "", "Quorla")->SetShortCut(kAltW);
    // By default the video sits on the right, which matches m_videoRight's initial value.
    caVideoRight->SetDefaultValue(true);

    waFichierExifTool = new TWidestringAction(al);
    al->AddAction(waFichierExifTool);
    waFichierExifTool->SetName(QStringLiteral("waFichierExifTool"));
    Setting(waFichierExifTool, "FichierExifTool", "FichierExifTool", "Quorla");

    waDossierOuvrir = new TWidestringAction(al);
    al->AddAction(waDossierOuvrir);
    waDossierOuvrir->SetName(QStringLiteral("waDossierOuvrir"));
    Setting(waDossierOuvrir, "DossierOuvrir", "FolderOpen", "Dossiers");

    waDossierFavori = new TWidestringAction(al);
    al->AddAction(waDossierFavori);
    waDossierFavori->SetName(QStringLiteral("waDossierFavori"));
    Setting(waDossierFavori, "DossierFavori", "PreferredFolder", "Dossiers");

    caShowFullExif = new TCheckAction(al);
    al->AddAction(caShowFullExif);
    caShowFullExif->SetName(QStringLiteral("caShowFullExif"));
    Setting(caShowFullExif, "ShowFullExif", "", "Quorla");
    caShowFullExif->SetDefaultValue(false);

    iaHWDecoder = decoders->iaHWDecoder;
    iaHWDecoder->SetActionList(al);
    iaHWDecoder->SetName(QStringLiteral("iaHWDecoder"));
    baEnableCuvidDxva = decoders->baEnableCuvidDxva;
    baEnableCuvidDxva->SetActionList(al);
    baEnableCuvidDxva->SetName(QStringLiteral("baEnableCuvidDxva"));
}

void TMainForm::AttachWindowHandlers()
{
    // Both values go through ApplyVideoSide, which swaps the two status panels and lays the window
    // out again.
    caVideoRight->OnAfterTrueApply = [this] { ApplyVideoSide(true); };
    caVideoRight->OnAfterFalseApply = [this] { ApplyVideoSide(false); };
    // The summary or the full list; a click on the view's "Exif" panel
    // toggles it.
    DataFrame->AttachShowFullExif(caShowFullExif);

    // Each OnDefault fills in the value and returns true to accept it.
    waFichierExifTool->OnDefault = [](QString &path) {
        path = DefaultExifToolPath();
        return true;
    };
    waFichierExifTool->OnAfterApply = [](const QString &path) { SetExifToolPath(path); };

    waDossierOuvrir->OnDefault = [](QString &folder) {
        folder = DossierOuvrirDefault();
        return true;
    };
    // The open folder becomes the file box's starting folder each time the setting is applied,
    // including on load.
    waDossierOuvrir->OnAfterApply = [this](const QString &folder) { box->SetInitialDir(folder); };

    // The favourite folder defaults to the videos folder, or to the open folder's default when no
    // videos folder is found.
    waDossierFavori->OnDefault = [](QString &folder) {
        folder = VideosFolder();
        if (folder.isEmpty())
            folder = DossierOuvrirDefault();
        return true;
    };
    waDossierFavori->OnAfterApply = [this](const QString &folder) { box->PreferredFolder = folder; };

    box->OnOpenTestExtension = [](const QString &extension) { return boxOpenTestExtension(extension); };
    // The parent-folder value is the current tile's index; with no current tile the index is
    // negative and the prepare reports false.
    box->iaParentFolder->OnPrepare = [this](std::int32_t &value) {
        value = Bframe->CurrentIndex();
        return value >= 0;
    };
    AttachFileBoxHandlers();
}

void TMainForm::WireOptionsPage()
{
    TOptionsFrame *o = OptionsFrame;
    // The radio index is taken as a TSavePreferences value; an index outside 0..spNone, such as -1
    // for no choice, changes nothing.
    o->rgPrefs->OnClick = [this] {
        const int index = OptionsFrame->rgPrefs->ItemIndex();
        if (index >= 0 && index <= int(spNone))
            gp->SetMode(TSavePreferences(index));
    };
    // The check box starts from the setting's value, and a click by the user sets the value. When
    // the value is applied from elsewhere (preferences, scripts), the box follows under a
    // QSignalBlocker so that setting it fires none of its signals.
    o->cbUseprivateFilters->setChecked(baUsePrivateFilters->Value());
    connect(o->cbUseprivateFilters, &QCheckBox::clicked, this,
            [this](bool checked) { baUsePrivateFilters->SetValue(checked); });
    baUsePrivateFilters->OnAfterApply = [this](const bool &on) {
        const QSignalBlocker quiet(OptionsFrame->cbUseprivateFilters);
        OptionsFrame->cbUseprivateFilters->setChecked(on);
    };
    o->gbHWDecoder->OnClick = [this] { iaHWDecoder->SetValue(OptionsFrame->gbHWDecoder->ItemIndex()); };
    // The decoders report their choice back here, so the group box shows the index in use.
    decoders->OnShowHWDecoder = [this](int index) { OptionsFrame->gbHWDecoder->SetItemIndex(index); };
    connect(o->cbEnableCuvidDXVA, &QCheckBox::clicked, this,
            [this](bool checked) { baEnableCuvidDxva->SetValue(checked); });
    decoders->OnShowCuvidDxva = [this](bool on) {
        const QSignalBlocker quiet(OptionsFrame->cbEnableCuvidDXVA);
        OptionsFrame->cbEnableCuvidDXVA->setChecked(on);
    };
}

bool TMainForm::boxOpenTestExtension(const QString &lowerExtension)
{
    // The comparison is exact and case-sensitive, so the caller must pass the extension in lower
    // case; ".MP4" as given would be refused.
    return lowerExtension == QLatin1String(".mp4") || lowerExtension == QLatin1String(".lrf");
}

// ---- layout

TMainLayoutInput TMainForm::LayoutInput() const
{
    // Current measurements go to ComputeMainLayout; only the data frame's width is a fixed
    // constant.
    TMainLayoutInput in;
    in.ClientWidth = width();
    in.ClientHeight = height();
    in.VideoRight = m_videoRight;
    in.ViewBarHeight = ViewBar->height();
    in.StatusBarHeight = StatusBar->height();
    in.DataFrameWidth = kDataFrameWidth;
    in.BframeTop = Bframe->y();
    in.NavBarWidth = NavBar->width();
    in.NavBarHeight = NavBar->height();
    return in;
}

void TMainForm::UpdateLayout()
{
    // The view bar is placed first because LayoutInput reads its height.
    ViewBar->setGeometry(0, 0, width(), kViewBarHeight);
    const TMainLayout layout = ComputeMainLayout(LayoutInput());
    DataFrame->move(layout.DataFrame);
    VideoFrame->setGeometry(layout.VideoFrame);
    NavBar->move(layout.NavBar);
    GaugeVolume->move(layout.GaugeVolume);
    MuteBox->move(layout.MuteBox);
    // The tile view keeps its top and its width; only its left edge and its height change, and a
    // negative computed height is clamped to 0.
    Bframe->setGeometry(layout.BframeLeft, Bframe->y(), Bframe->width(), std::max(0, layout.BframeHeight));
    StatusBar->setGeometry(0, height() - StatusBar->height(), width(), StatusBar->height());
    // The application manager lays out its panels last, after every frame has its final place.
    am->LayoutPanels();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Before m_resizeAttached is set, only the two bars are kept aligned. After it, every resize
    // lays out the whole window and restarts the timer that redraws the picture once the window
    // keeps still.
    if (m_resizeAttached) {
        UpdateLayout();
        SizeMoveChanged();
    } else {
        // The bars stay aligned to the top and the bottom.
        ViewBar->setGeometry(0, 0, width(), kViewBarHeight);
        StatusBar->setGeometry(0, height() - StatusBar->height(), width(), StatusBar->height());
    }
}

void TMainForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A move changes no layout; it only restarts the redraw timer.
    if (m_resizeAttached)
        SizeMoveChanged();
}

void TMainForm::ApplyVideoSide(bool right)
{
    m_videoRight = right;
    // Both texts are read before the panel indices swap and are written back afterwards, so each
    // text keeps its role in its new place. With the video on the right, the count panel is panel
    // 0 and 320 wide. With the video on the left, panel 0 holds the state and spans width() - 324,
    // for example 1196 - 324 = 872.
    const QString stateText = StatusBar->PanelText(m_statePanel);
    const QString countText = StatusBar->PanelText(m_countPanel);
    if (right) {
        m_countPanel = 0;
        m_statePanel = 1;
        StatusBar->SetPanelWidth(0, 320);
    } else {
        m_statePanel = 0;
        m_countPanel = 1;
        StatusBar->SetPanelWidth(0, width() - 324);
    }
    StatusBar->SetPanelText(m_statePanel, stateText);
    StatusBar->SetPanelText(m_countPanel, countText);
    UpdateLayout();
}

// ---- status

void TMainForm::SetStatusMode(int mode)
{
    // Only a repaint is asked for; DrawStatusPanel reads the mode.
    m_statusMode = mode;
    StatusBar->update();
}

void TMainForm::SetStateText(const QString &text)
{
    StatusBar->SetPanelText(m_statePanel, text);
}

void TMainForm::DrawStatusPanel(QPainter &painter, int index, const QRect &rect)
{
    // On the state panel, mode 1 gives navy text and mode 2 a money-green background; any other
    // mode gives black on the button face. The count panel is drawn in italics, and any other
    // panel is not drawn here.
    QFont font = StatusBar->font();
    QColor text = Qt::black;
    QColor background = ColorToQColor(clBtnFace);
    if (index == m_statePanel) {
        if (m_statusMode == 1)
            text = ColorToQColor(clNavy);
        else if (m_statusMode == 2)
            background = ColorToQColor(clMoneyGreen);
        font.setItalic(false);
    } else if (index == m_countPanel) {
        font.setItalic(true);
    } else {
        return;
    }
    painter.fillRect(rect, background);
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, StatusBar->PanelText(index));
}

QString TMainForm::CountsText(int listed, int selected)
{
    if (selected == 0)
        return QStringLiteral("No file selected among %1").arg(listed);
    if (selected == 1)
        return QStringLiteral("One file selected among %1").arg(listed);
    // For example, 3 selected among 12 gives "3 files selected among 12".
    return QStringLiteral("%1 files selected among %2").arg(selected).arg(listed);
}

int TMainForm::SelectedCount() const
{
    return Bframe->SelectedCount();
}

void TMainForm::ShowPlayControls(bool show)
{
    // The gauge and the mute button stay hidden for a file without sound.
    NavBar->setVisible(show);
    // m_gaugeWanted is false after a video-only build, so a file without sound keeps the gauge and
    // the mute box hidden.
    GaugeVolume->setVisible(show && m_gaugeWanted);
    MuteBox->setVisible(show && m_gaugeWanted);
}

void TMainForm::UpdateCounts()
{
    const int listed = box->ListedCount();
    const int selected = SelectedCount();
    // When files are both listed and selected, the play controls follow m_playControlsWanted,
    // which only a finished step sets. Otherwise a message page is chosen: the welcome page for an
    // empty list, and the no-selection page when files are listed but none is selected.
    if (listed > 0 && selected > 0) {
        VideoFrame->labFileName->show();
        ShowPlayControls(m_playControlsWanted);
    } else {
        VideoFrame->ShowMessagePage(listed > 0 ? TVideoFrame::kNoSelection : TVideoFrame::kWelcome);
        VideoFrame->labFileName->hide();
        ShowPlayControls(false);
    }
    // The text goes to whichever panel is currently the count panel, which ApplyVideoSide may have
    // moved.
    StatusBar->SetPanelText(m_countPanel, CountsText(listed, selected));
}

} // namespace dd
