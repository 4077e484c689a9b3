// The video manager: video format reports and the aspect they set, the two
// states with the message area, the decoder links in the preferences, and on
// real graphs the DV recording date and time code of the frame shown reaching
// the inlay and the DV manager.

#include "playback_support.h"

#include "uDVMan.h"
#include "uGraphBuilder.h"
#include "uPreferences.h"
#include "uSettingsHive.h"
#include "uVideoMan.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <thread>

using namespace dd;

namespace {

using test::WaitUntil;
// How long a wait for the manager's reports may take before it is a fault.
constexpr int kWaitMs = 5000;

class VideoMan : public ::testing::Test {
protected:
    // Builds a 200 x 300 host with a panel that fills it, then a raster-surface manager set to
    // show the text and DV codes, and gives it the panel as its window.
    void SetUp() override
    {
        test::InitGStreamer();
        host = std::make_unique<QWidget>();
        host->resize(200, 300);
        panel = new QWidget(host.get());
        panel->setGeometry(0, 0, 200, 300);
        man = std::make_unique<TVideoMan>(TVideoSurfaceKind::Raster, nullptr);
        man->CreateNew();
        // As loading the preferences applies them.
        man->caInsertTextOn->SetChecked(true);
        man->caInsertDVCodes->SetChecked(true);
        man->SetWindow(panel);
        host->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // navman exists only after Play. Stopping and resetting the graph first means no pipeline
        // is still running when the objects below are destroyed.
        if (navman) {
            navman->Stop();
            builder->ResetGraph();
        }
        // The builder holds a reference to *navman and uses the manager's renderer element, so it
        // is destroyed before both of them.
        builder.reset();
        navman.reset();
        man.reset();
        host.reset();
    }

    // Builds `fixture` with the manager's renderer and attaches it, paused
    // on its first picture.
    void Play(const char *fixture)
    {
        navman = std::make_unique<TDVMan>();
        // The builder renders into the manager's own renderer element, so the frames reach the
        // manager's surface.
        builder = std::make_unique<TGraphBuilder>(*navman, man->VideoRendererElement(), nullptr);
        builder->UseSystemDecoders();
        builder->VideoManagerWindow = man->Handle();
        builder->NavigationWindow = navman->Handle();
        builder->VideoDecoderMan = &man->DecoderMan();
        // The builder may call this on its own thread, so it only posts; the state changes when
        // this thread processes events.
        builder->OnVideoPresent = [this] { man->PostVideoReady(); };
        ASSERT_NE(builder->BuildGraph(test::FixturePath(fixture)), kBuildFailed);
        man->AttachGraph(builder.get());
        navman->Pause();
        // The graph counts as paused on its first picture only once the surface actually holds a
        // frame.
        ASSERT_TRUE(WaitUntil([&] { return man->Surface()->HasFrame(); }, kWaitMs));
    }

    // Delivers a format report to the manager's window synchronously, so its effects can be
    // checked right after the call.
    void Format(const TVideoData &data) { TMessageWindow::SendMessage(man->Handle(), WM_VID_FORMAT, 0, 0, data); }

    std::unique_ptr<QWidget> host;
    QWidget *panel = nullptr;
    std::unique_ptr<TVideoMan> man;
    std::unique_ptr<TDVMan> navman;
    std::unique_ptr<TGraphBuilder> builder;
};

TEST_F(VideoMan, FormatReportsTellTheFormatAndSetTheAspectOnceAVideoIsReady)
{
    QStringList texts;
    int records = 0;
    man->OnNotifyVideoFormat = [&](const QString &text) { texts << text; };
    man->OnNotifyVideoData = [&](const TVideoData &) { ++records; };
    TVideoData data;
    data.DescribedName = QStringLiteral("DV 4:3");
    data.SizeText = QStringLiteral("720 x 576");
    data.AspectKind = TAspectKind::Other;
    data.AspectX = 40;
    data.AspectY = 33;
    Format(data);
    // The report is still passed on, but the aspect is set only once the video is ready.
    EXPECT_EQ(man->AspectSize(), QSize()) << "no video is ready yet";
    man->SetVideoReady();
    Format(data);
    EXPECT_EQ(man->AspectSize(), QSize(40, 33));
    // With a blank name the text is just the size text. Aspect kind None takes the width and the
    // height without its sign, 720 x 576.
    data.DescribedName = QStringLiteral("  ");
    data.AspectKind = TAspectKind::None;
    data.Width = 720;
    data.Height = -576;
    Format(data);
    EXPECT_EQ(man->AspectSize(), QSize(720, 576));
    EXPECT_EQ(texts, (QStringList{"DV 4:3 - 720 x 576", "DV 4:3 - 720 x 576", "720 x 576"}));
    // All three reports are counted, including the one made before the video was ready.
    EXPECT_EQ(records, 3);
    EXPECT_EQ(man->LastVideoData(), data);
}

TEST_F(VideoMan, TheNoVideoMessageSitsUnderThePictureUntilAVideoIsReady)
{
    TLinkEdit *area = man->MessageArea();
    QLabel *image = man->MessageImage();
    EXPECT_EQ(area->parentWidget(), panel);
    EXPECT_TRUE(area->isVisible());
    EXPECT_TRUE(image->isVisible());
    // These are the rectangles MessageGeometry gives for a 200 x 300 control with a 32-high
    // message.
    EXPECT_EQ(area->geometry(), QRect(8, 260, 184, 32));
    EXPECT_EQ(image->pos(), QPoint(4, 34));
    EXPECT_EQ(image->size(), QSize(192, 192));
    EXPECT_EQ(area->ShownText().trimmed(), QStringLiteral("No video stream has been connected"));
    EXPECT_FALSE(man->Surface()->Scene().ShowPicture);

    man->OnNoVideoStream = [] { return QStringLiteral("<b>Nothing</b> yet"); };
    man->RedrawVideo();
    // The callback's rich text is shown with its markup removed.
    EXPECT_EQ(area->ShownText().trimmed(), QStringLiteral("Nothing yet"));
    panel->resize(16, 300);
    QApplication::processEvents();
    // At 16 pixels wide the message area hides, while the image stays visible.
    EXPECT_FALSE(area->isVisible()) << "too narrow for the message";
    EXPECT_TRUE(image->isVisible());

    // The build thread only posts; the state changes on this thread.
    std::thread([this] { man->PostVideoReady(); }).join();
    // Posting from another thread changes nothing until this thread processes its events.
    EXPECT_EQ(man->VideoState(), TVideoState::NoVideo);
    QApplication::processEvents();
    EXPECT_EQ(man->VideoState(), TVideoState::VideoReady);
    EXPECT_FALSE(area->isVisible());
    EXPECT_FALSE(image->isVisible());
    EXPECT_TRUE(man->Surface()->Scene().ShowPicture);
}

TEST_F(VideoMan, UserVideoLinksAreStoredInTheirOwnSectionAfterTheActions)
{
    QTemporaryDir dir;
    TSettingsHive hive(dir.filePath(QStringLiteral("hive.db3")));
    const QString program = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(program);
    TDecoderLinks &links = DecoderLists().UserVideoLinks;
    // A registered decoder record, linked below to MPEG-2 video so that there is one user link to
    // save.
    TFilterRec *record = DecoderLists().AddRecord(classids::VideoDecoder, QStringLiteral("LAV Video Decoder"),
                                                  kRegisteredFilter);
    links.SetLink(guids::MediaTypeVideo, guids::SubtypeMpeg2Video, TGuid{}, record);
    {
        TQuorlaPreferences gp;
        gp.SetHive(&hive);
        gp.SetProgramFolder(program);
        gp.SetMode(spPortable);
        ASSERT_TRUE(gp.OpenSection(QStringLiteral("mainform")));
        man->caKeepAspectratio->SetChecked(false);
        EXPECT_TRUE(man->SaveListToPrefs(gp));
        gp.CloseSection();
    }
    // The links are cleared after saving, so the load below must be what restores them.
    links.Clear();
    QFile ini(program + QStringLiteral("/DoDidove.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Two leading bytes are skipped and the rest is read as UTF-16.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(ini.readAll().constData() + 2));
    EXPECT_TRUE(text.contains(QStringLiteral("[mainform\\VideoDecoders\\dc0]"))) << text.toStdString();

    TQuorlaPreferences gp;
    gp.SetHive(&hive);
    gp.SetProgramFolder(program);
    gp.SetMode(spPortable);
    ASSERT_TRUE(gp.OpenSection(QStringLiteral("mainform")));
    // The box is set to true before loading, so reading back false shows the saved value was
    // loaded.
    man->caKeepAspectratio->SetChecked(true);
    EXPECT_TRUE(man->LoadListFromPrefs(gp));
    EXPECT_FALSE(man->caKeepAspectratio->Checked());
    ASSERT_EQ(links.Count(), 1);
    EXPECT_EQ(links[0].Record, record);
    EXPECT_EQ(links[0].SubType, guids::SubtypeMpeg2Video);
    links.Clear();
}

TEST_F(VideoMan, ADVFileShowsTheRecordingDateAndTimeCodeOfTheFrameShown)
{
    QStringList codes;
    Play("pal_dv.avi");
    // Set after Play, so it gathers the codes reported from the frame step onwards.
    navman->OnDVcode = [&](const QString &date, const QString &timecode) { codes << date + u'|' + timecode; };
    EXPECT_EQ(man->VideoState(), TVideoState::VideoReady);
    ASSERT_TRUE(WaitUntil([&] { return man->ShowsDVFile(); }, kWaitMs));
    const QString date = DVDateText(QDateTime(QDate(2021, 6, 15), QTime(14, 25, 36)));
    const TInlayLines &lines = man->InlayLines();
    EXPECT_TRUE(lines[0].Visible);
    EXPECT_EQ(lines[0].Text, date);
    EXPECT_TRUE(lines[1].Visible);
    EXPECT_EQ(lines[1].Text, QStringLiteral("10:20:30:12"));
    EXPECT_GT(lines[0].Y, 0.5f) << "in the lower part of the picture";
    EXPECT_FALSE(lines[2].Visible);
    EXPECT_FALSE(man->Surface()->Scene().InlayBounds.isEmpty());

    // One frame on: the time code of that frame.
    navman->Graph().StepFrame(man->VideoRenderer()->Sink());
    ASSERT_TRUE(WaitUntil([&] { return man->InlayLines()[1].Text == QStringLiteral("10:20:30:13"); }, kWaitMs))
        << man->InlayLines()[1].Text.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return codes.contains(date + QStringLiteral("|10:20:30:13")); }, kWaitMs))
        << codes.join(u',').toStdString();

    // Unchecking the DV codes hides the date line and empties the inlay bounds straight away,
    // without another frame.
    man->caInsertDVCodes->SetChecked(false);
    EXPECT_FALSE(man->InlayLines()[0].Visible);
    EXPECT_TRUE(man->Surface()->Scene().InlayBounds.isEmpty());
    man->caInsertDVCodes->SetChecked(true);
    EXPECT_TRUE(man->InlayLines()[0].Visible);
}

TEST_F(VideoMan, OtherFilesShowNoInlayAndTheDecoderStepIsTold)
{
    Play("h264_aac.mp4");
    QApplication::processEvents();
    EXPECT_FALSE(man->ShowsDVFile());
    for (const TInlayLine &line : man->InlayLines())
        EXPECT_FALSE(line.Visible) << line.Text.toStdString();
    // Text insertion stays checked, yet a file that is not DV shows no inlay line.
    EXPECT_TRUE(man->caInsertTextOn->Checked());
    EXPECT_TRUE(man->Surface()->Scene().InlayBounds.isEmpty());

    QString told = QStringLiteral("(not told)");
    man->OnNotifyVideoDecoder = [&](const QString &name) { told = name; };
    // Moving to the next video decoder reports a name through OnNotifyVideoDecoder, replacing the
    // "(not told)" marker.
    man->naNextDecoderVideo->Execute();
    EXPECT_FALSE(told.isEmpty());
    EXPECT_NE(told, QStringLiteral("(not told)"));
}

} // namespace
