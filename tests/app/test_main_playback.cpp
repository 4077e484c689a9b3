// The main window playing real files offscreen: the finished step for each
// build result, the picture turned for an upside-down recording, a build
// whose file the user left before it finished, and the chosen file's
// metadata in the data view.
#include "app_support.h"
#include "mainPlayer.h"
#include "uAnimatedImage.h"
#include "uBaseCommon.h"
#include "uTimerNavMan.h"
#include "uAudioMan.h"
#include "uBlocsFrame.h"
#include "uDataVue.h"
#include "uGaugeVolume.h"
#include "uGraphBuilder.h"
#include "uImageModules.h"
#include "uKwButtons.h"
#include "uKwFileBox.h"
#include "uLinkEdit.h"
#include "uNavBar.h"
#include "uPreferences.h"
#include "uSqlite.h"
#include "uStatusBar.h"
#include "uVideoFichier.h"
#include "uVideoFrame.h"
#include "uVideoMan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "support/wait_until.h"

using namespace dd;

namespace {

constexpr int kBuildMs = 30000;

bool WaitUntil(const std::function<bool()> &done, int timeoutMs = kBuildMs)
{
    return test::WaitUntil(done, timeoutMs);
}

class MainPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TMainForm>();
        form->gp->SetProgramFolder(home.Path(QStringLiteral("program")));
        base = std::make_unique<TBaseCommon>();
        form->SetBaseCommon(base.get());
        form->show();
        QCoreApplication::processEvents();
        QDir().mkpath(home.Path(QStringLiteral("clips")));
    }
    void TearDown() override
    {
        base.reset();
        form.reset();
    }

    // A copy of the fixture under `name`, given to the window as from the
    // command line: scanned, listed and played.
    QString Give(const char *fixture, const QString &name)
    {
        const QString path = home.Path(QStringLiteral("clips/") + name);
        QFile::copy(QStringLiteral(DODIDOVE_FIXTURES_DIR "/") + QLatin1String(fixture), path);
        form->OpenFromOutside({path});
        return path;
    }
    // Until the finished step of the current file has run.
    bool WaitForFinishedStep()
    {
        return WaitUntil([&] {
            return !form->Building() && form->box->ListedCount() > 0
                   && (form->StatusMode() == 1 || form->VideoFrame->CurrentPage() == TVideoFrame::kFailed);
        });
    }
    QString StateText() const { return form->StatusBar->PanelText(form->StatePanel()); }

    test::TTemporaryHome home;
    TScriptedDialogService dialogs;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TBaseCommon> base;
};

struct TStepCase {
    const char *fixture;
    const char *name;
    int result;      // 0 when nothing is shown
    bool picture;    // the video panel shows
    bool gauge;      // the volume gauge shows
    int page;        // the message page in front, 0 for none
};

} // namespace

TEST_F(MainPlayback, TheFinishedStepShowsWhatEachBuildResultAllows)
{
    const TStepCase cases[] = {
        {"h264_aac.mp4", "both.mp4", kBuildVideoAudio, true, true, 0},
        {"video_only.mp4", "silent.mp4", kBuildVideoOnly, true, false, 0},
        {"audio_only.m4a", "sound.mp4", kBuildAudioOnly, false, true, TVideoFrame::kAudioOnly},
        {"random.mp4", "noise.mp4", 0, false, false, TVideoFrame::kFailed},
    };
    for (const TStepCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Give(c.fixture, QLatin1String(c.name));
        ASSERT_TRUE(WaitUntil([&] { return form->CurrentVideo().Caption == path; })) << "never chosen";
        ASSERT_TRUE(WaitForFinishedStep());
        EXPECT_EQ(form->VideoFrame->PanelVideo->isVisible(), c.picture);
        EXPECT_EQ(form->GaugeVolume->isVisible(), c.gauge);
        EXPECT_EQ(form->MuteBtn->isVisibleTo(form.get()), c.gauge);
        EXPECT_EQ(form->NavBar->isVisible(), c.result != 0);
        EXPECT_FALSE(form->VideoFrame->an->isVisible());
        EXPECT_EQ(form->VideoFrame->rxVue->isVisible(), c.page != 0);
        if (c.page) {
            EXPECT_EQ(form->VideoFrame->CurrentPage(), c.page);
        }
        if (c.result) {
            EXPECT_EQ(form->ShownResult(), c.result);
            EXPECT_EQ(form->StatusMode(), 1);
            EXPECT_EQ(StateText(), path);
        } else {
            // A failed build leaves the loading state and touches nothing.
            EXPECT_EQ(form->StatusMode(), 2);
            EXPECT_EQ(StateText(), QStringLiteral("Loading ") + path);
        }
    }
}

TEST_F(MainPlayback, AnUpsideDownRecordingTurnsBothFlipsOnAndTheNextFileTurnsThemOff)
{
    const QString path = Give("h264_aac.mp4", QStringLiteral("clip.mp4"));
    ASSERT_TRUE(WaitUntil([&] { return form->CurrentVideo().Caption == path; }));
    ASSERT_TRUE(WaitForFinishedStep());
    EXPECT_FALSE(form->vidman->caFlipVertical->Checked());
    for (int rotation : {180, 90, 0}) {
        SCOPED_TRACE(rotation);
        form->box->Database()->Exec(QByteArray("UPDATE VideoFichiers SET Rotation = " + QByteArray::number(rotation))
                                        .constData());
        form->TileSelected(0);
        ASSERT_TRUE(WaitForFinishedStep());
        EXPECT_EQ(form->CurrentVideo().Rotation, rotation);
        // Other turns than a half turn are shown as recorded.
        EXPECT_EQ(form->vidman->caFlipVertical->Checked(), rotation == 180);
        EXPECT_EQ(form->vidman->caFlipHorizontal->Checked(), rotation == 180);
    }
}

TEST_F(MainPlayback, ABuildForAFileTheUserLeftShowsNothing)
{
    const QString path = Give("h264_aac.mp4", QStringLiteral("clip.mp4"));
    // The list is emptied while the build runs: the step must come after.
    ASSERT_TRUE(WaitUntil([&] { return form->Building(); }));
    form->box->naVider->Execute();
    ASSERT_TRUE(WaitUntil([&] { return !form->Building(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ShownResult(), 0);
    EXPECT_EQ(form->VideoFrame->CurrentPage(), TVideoFrame::kWelcome);
    EXPECT_TRUE(form->VideoFrame->rxVue->isVisible());
    EXPECT_FALSE(form->VideoFrame->PanelVideo->isVisible());
    EXPECT_FALSE(form->GaugeVolume->isVisible());
    // Its graph went with it.
    EXPECT_EQ(form->navman->Graph().FilterCount(), 0);
    EXPECT_NE(StateText(), path);
}

TEST_F(MainPlayback, TheDataViewShowsTheChosenFilesMetadataUntilTheListIsEmptied)
{
    EXPECT_TRUE(form->DataFrame->isVisible());
    EXPECT_EQ(form->DataFrame->pos(), QPoint(2, 43));
    const QString path = Give("h264_aac.mp4", QStringLiteral("Clip <b>.mp4"));
    ASSERT_TRUE(WaitUntil([&] { return form->CurrentVideo().Caption == path; }));
    const QString summary = form->DataFrame->leLimitedExif->ShownText();
    EXPECT_TRUE(summary.contains(QStringLiteral("clip <b>.mp4"), Qt::CaseInsensitive)) << summary.toStdString();
    // The tool's own lines, read by the scan, with their values.
    EXPECT_TRUE(summary.contains(QRegularExpression(QStringLiteral("Image Width:\\s+\\d+")))) << summary.toStdString();
    EXPECT_TRUE(form->DataFrame->leLimitedExif->isVisible());
    EXPECT_FALSE(form->DataFrame->leFullExif->isVisible());

    // The window's setting chooses the full list.
    form->caShowFullExif->SetChecked(true);
    EXPECT_TRUE(form->DataFrame->leFullExif->isVisible());
    EXPECT_FALSE(form->DataFrame->leLimitedExif->isVisible());
    EXPECT_TRUE(form->DataFrame->leFullExif->ShownText().contains(QStringLiteral("MIME Type")));

    // The data view follows the list to the right of the video.
    form->caVideoRight->SetChecked(false);
    EXPECT_EQ(form->DataFrame->pos(), QPoint(form->width() - TMainForm::kDataFrameWidth - 2, 43));
    EXPECT_EQ(form->Bframe->x(), form->DataFrame->x());

    ASSERT_TRUE(WaitForFinishedStep());
    form->box->naVider->Execute();
    EXPECT_TRUE(form->DataFrame->leLimitedExif->ShownText().trimmed().isEmpty());
    EXPECT_TRUE(form->DataFrame->leFullExif->ShownText().trimmed().isEmpty());
}

TEST_F(MainPlayback, TheNavigationBarDrivesTheFileShownWhichStartsSilentlyAndAsPlayWas)
{
    const QString path = Give("h264_aac.mp4", QStringLiteral("clip.mp4"));
    ASSERT_TRUE(WaitUntil([&] { return form->CurrentVideo().Caption == path; }));
    ASSERT_TRUE(WaitForFinishedStep());
    // Centred under the video, the gauge 60 pixels left of it and 48 below
    // its top.
    const QRect video = form->VideoFrame->geometry();
    EXPECT_TRUE(form->NavBar->isVisible());
    EXPECT_EQ(form->NavBar->pos(),
              QPoint(video.x() + (video.width() - form->NavBar->width()) / 2, video.y() + video.height()));
    EXPECT_EQ(form->GaugeVolume->pos(), form->NavBar->pos() + QPoint(-60, 48));
    // Play was off: the first picture, paused at the start, with the sound
    // as it was.
    EXPECT_FALSE(form->navman->caPlay->Checked());
    EXPECT_FALSE(form->audman->caMute->Checked());
    EXPECT_EQ(form->NavBar->CurrentEdit->text(), QStringLiteral("0:00:00:00"));
    // Both format texts.
    ASSERT_TRUE(WaitUntil([&] { return !form->VideoFrame->labFileName->text().endsWith(QLatin1String(" - ")); }))
        << form->VideoFrame->labFileName->text().toStdString();

    // A frame forward from the bar's button moves the position text.
    QTest::mouseClick(form->NavBar->AvanceLowBtn, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form->NavBar->CurrentEdit->text() == QLatin1String("0:00:00:01"); }))
        << form->NavBar->CurrentEdit->text().toStdString();

    // The sound's button lies centred under the gauge, beside the bar, and
    // shows which way the sound is; a click puts it off.
    const QRect gauge = form->GaugeVolume->geometry();
    const QRect mute = form->MuteBox->geometry();
    EXPECT_TRUE(form->MuteBtn->isVisibleTo(form.get()));
    EXPECT_EQ(mute.center().x(), gauge.center().x());
    EXPECT_GT(mute.top(), gauge.bottom());
    EXPECT_LE(mute.bottom(), form->NavBar->geometry().bottom());
    EXPECT_FALSE(mute.intersects(form->NavBar->geometry()));
    const auto shows = [&](int image) {
        return form->MuteBtn->icon().cacheKey() == form->audman->Images()->Icon(image).cacheKey();
    };
    EXPECT_TRUE(shows(kpSoundOn));
    QTest::mouseClick(form->MuteBtn, Qt::LeftButton);
    EXPECT_TRUE(form->audman->caMute->Checked());
    EXPECT_TRUE(shows(kpMuted));

    // Play and mute on: the next file starts playing, still muted after.
    form->navman->caPlay->SetChecked(true);
    form->TileSelected(0);
    ASSERT_TRUE(WaitForFinishedStep());
    EXPECT_TRUE(form->navman->caPlay->Checked());
    EXPECT_TRUE(form->audman->caMute->Checked());
    ASSERT_TRUE(WaitUntil([&] { return form->NavBar->CurrentEdit->text() > QLatin1String("0:00:00:05"); }))
        << "it does not play";

    // The end of the media: play off, back at the start.
    form->GraphCompleted();
    EXPECT_FALSE(form->navman->caPlay->Checked());
    ASSERT_TRUE(WaitUntil([&] { return form->NavBar->CurrentEdit->text() == QLatin1String("0:00:00:00"); }));
}
