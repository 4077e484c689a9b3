// The main window's list of files: the scan's reports, choosing a file and
// loading it, emptying the list.
#include "mainPlayer.h"

#include "uAnimatedImage.h"
#include "uBlocsFrame.h"
#include "uColor.h"
#include "uDataVue.h"
#include "uKwFileBox.h"
#include "uLog.h"
#include "uStatusBar.h"
#include "uTableSource.h"
#include "uVideoFichier.h"
#include "uVideoFrame.h"
#include "uVideoMan.h"
#include "uTimerNavMan.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

namespace dd {

void TMainForm::AttachFileBoxHandlers()
{
    // Mode 2 paints the state panel on a money-green background in DrawStatusPanel for as long as
    // the scan runs.
    box->OnOpenStart = [this] { SetStatusMode(2); };
    // At the end of the scan the bar returns to its plain colour and mode 0, and the tiles and
    // counts are refreshed. Only then is a file given from outside chosen, because PlayAfterScan
    // searches the captions the scan has just listed.
    box->OnOpenEnd = [this] {
        StatusBar->SetColor(ColorToQColor(clBtnFace));
        SetStatusMode(0);
        SetStateText(QStringLiteral("Ready"));
        Bframe->Refresh();
        UpdateCounts();
        PlayAfterScan();
    };
    box->OnOpenFolderFound = [this](const QString &folder) {
        SetStateText(QStringLiteral("Scanning ") + folder);
        UpdateCounts();
    };
    // Each file found and each change of the count rewrites the count panel, so "No file selected
    // among N" keeps up with the scan.
    box->OnOpenFileFound = [this](TSRFichier *) {
        WriteLog(QStringLiteral("boxOpenFileFound: avant Bframe.update"));
        Bframe->RequestRefresh();
        UpdateCounts();
    };
    box->OnListCountChange = [this] {
        WriteLog(QStringLiteral("boxOpenListCount: avant Bframe.update"));
        Bframe->RequestRefresh();
        UpdateCounts();
    };
    // Emptying the list ends in naViderAfterApply, which resets the chosen file and the video
    // frame.
    box->naVider->OnAfterApply = [this] { naViderAfterApply(); };
}

void TMainForm::TileSelected(int row)
{
    // A choice made after a refused close: the program runs on.
    if (m_closing && isVisible() && !QApplication::activeModalWidget())
        m_closing = false;
    // A fresh record: a row that cannot be read leaves it empty, so the
    // file shown before is not loaded again under the new choice.
    auto record = std::make_unique<TVideoFichier>();
    // The source is closed again whether or not the row could be opened; ReadFrom runs only on a
    // successful open.
    TTableSource &source = box->Source();
    const bool read = source.Open(row, -1);
    if (read)
        record->ReadFrom(source);
    source.Close();
    m_currentVideo = std::move(record);
    if (read) {
        DataFrame->ShowRecord(*m_currentVideo);
    } else {
        WriteLog(QStringLiteral("Row %1 of the list cannot be read").arg(row));
        DataFrame->Clear();
    }
    // After a failed read the fresh record has empty strings here, so the frame holds no file.
    VideoFrame->SetCurrentFile(m_currentVideo->ListName, m_currentVideo->Caption);
    VideoFrame->SetPictureSize(m_currentVideo->Width, m_currentVideo->Height);
    UpdateCounts();
    // With an empty Caption, LoadCurrentFile shows the no-selection page instead of asking for a
    // build.
    LoadCurrentFile();
    VideoFrame->sbVideo->SetPanelText(0, m_currentVideo->Tome);
    VideoFrame->sbVideo->SetPanelText(1, m_currentVideo->Chapitre);
    VideoFrame->sbVideo->SetPanelText(2, m_currentVideo->Sequence);
}

// Each load first hides the picture, the external panel, the animation and the play controls; only
// FinishedStep of a successful build shows them again.
void TMainForm::LoadCurrentFile()
{
    m_pictureShown = false;
    VideoFrame->PanelVideo->hide();
    if (TPreviewForm *preview = vidman->PreviewForm(); preview && preview->PanelVideoExterne)
        preview->PanelVideoExterne->hide();
    VideoFrame->an->hide();
    m_playControlsWanted = false;
    ShowPlayControls(false);
    // The checks run in this order: an empty list shows the welcome page; no selected tile or an
    // empty Caption shows the no-selection page; a file present on disk starts a build; otherwise
    // the not-found page is shown. For example, 12 listed files, one selected and deleted from
    // disk, give kNotFound.
    if (box->Source().Count() == 0) {
        VideoFrame->ShowMessagePage(TVideoFrame::kWelcome);
    } else if (SelectedCount() == 0 || m_currentVideo->Caption.isEmpty()) {
        VideoFrame->ShowMessagePage(TVideoFrame::kNoSelection);
    } else if (QFileInfo::exists(m_currentVideo->Caption)) {
        VideoFrame->ShowLoading();
        RequestBuild(*m_currentVideo);
    } else {
        VideoFrame->ShowMessagePage(TVideoFrame::kNotFound);
    }
}

void TMainForm::naViderAfterApply()
{
    // A build under way is left: its finished step drops its graph.
    if (!m_building && !m_inStep) {
        // Stopping and releasing happen only outside a build and a step; ReleaseGraph itself also
        // refuses while m_building is set.
        navman->Stop();
        ReleaseGraph();
    }
    // An empty record makes StepGoesOn false for a build still running, so its finished step drops
    // the graph instead of showing it.
    m_currentVideo = std::make_unique<TVideoFichier>();
    m_pictureShown = false;
    VideoFrame->PanelVideo->hide();
    VideoFrame->SetCurrentFile(QString(), QString());
    DataFrame->Clear();
    VideoFrame->ShowMessagePage(TVideoFrame::kWelcome);
    m_playControlsWanted = false;
    ShowPlayControls(false);
    VideoFrame->labFileName->clear();
    // The three panels go back to their labels instead of a file's values.
    VideoFrame->sbVideo->SetPanelText(0, QStringLiteral("Tome"));
    VideoFrame->sbVideo->SetPanelText(1, QStringLiteral("Chapter"));
    VideoFrame->sbVideo->SetPanelText(2, QStringLiteral("Sequence"));
}

void TMainForm::PlayAfterScan()
{
    // The queued path is taken and cleared in one step, so a file from outside is chosen at most
    // once, even when it is not found below.
    const QString path = std::exchange(m_playAfterScan, QString());
    if (path.isEmpty() || m_closing)
        return;
    QStringList captions;
    box->GetListedCaptions(captions);
    // The match is exact; indexOf gives -1 for a path the scan did not list.
    const int row = int(captions.indexOf(path));
    if (row < 0)
        return;
    // Chosen as a click on its tile would.
    const QList<int> numeros = box->Source().Numeros(row, 1);
    Bframe->ClearSelection();
    if (!numeros.isEmpty())
        Bframe->Select(numeros.first());
    // The page starts at the first tile of the line holding the row. For example, row 7 with 3
    // columns gives 7 - 7 % 3 = 6. The ColCount test keeps the modulo away from zero.
    if (Bframe->ColCount() > 0)
        Bframe->ShowPage(row - row % Bframe->ColCount());
    // The record is then read, shown and loaded just as a click on the tile does.
    TileSelected(row);
}

} // namespace dd
