// The video frame: its message pages, the picture's fitting and placement,
// and the disk named for a missing file.
#include "uAnimatedImage.h"
#include "uLinkEdit.h"
#include "uStatusBar.h"
#include "uVideoFrame.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dd;

// The expected pages lowercase the file name and turn each "<" into "<<>", in the drive as well
// (which keeps its case), while "&" passes through unchanged; kinds 8 and 9 take no name or drive.
TEST(VideoFrame, MessagePagesAreExactAndEscapeTheFileName)
{
    // Shared opening of the kind 1, 2 and 5 pages; kind 4 has its own grey heading, and kinds 8
    // and 9 start with three breaks instead of two.
    const std::string h1 = "<br><br><b><i><SIZE 14>No Vidéo</size></i></b><br><br>";
    struct {
        int kind;
        std::string text;
    } cases[] = {
        {8, "<br><br><br><b><i><SIZE 14>Welcome to DoDidove</size></i></b><br><br>"
            "Start by listing mp4 videos <br> then select one to view"},
        {9, "<br><br><br><b><i><SIZE 14>No Video has been selected</size></i></b><br><br>"
            "Select a video by clicking in the list opposite."},
        {1, h1 + "<b><color blue>a<<>b&c.mp4</color></b><br><br>cannot be read by DoDidove"
                 "<br>Check if all useful codecs are installed or if the video is corrupted"},
        {2, h1 + "<b><color navy>a<<>b&c.mp4</color></b><br><br>has only audio streams"},
        {4, "<br><br><b><i><SIZE 14><color Gray>Patience</color></size></i></b><br><br><color navy>"
            "a<<>b&c.mp4</size></color></b><br><br><color Gray>is being loaded</color>"},
        {5, h1 + "<b><color blue>a<<>b&c.mp4</color></b><br><br>is not found on your system<br>"
                 "Check if the disk /media/me/<<>DISK is connected<br>and has not changed Drive letter."},
    };
    for (const auto &c : cases) {
        // A failing case is reported with its kind number.
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(TVideoFrame::PageText(c.kind, QStringLiteral("A<B&C.MP4"), QStringLiteral("/media/me/<DISK"))
                      .toStdString(),
                  c.text);
    }
    // The name shows as written, a single "<" included.
    TLinkEdit edit;
    // Rendering through a TLinkEdit shows that the doubled "<<>" is displayed as one "<", so the
    // name "A<B.mp4" reads "a<b.mp4".
    edit.SetRichText(TVideoFrame::PageText(2, QStringLiteral("A<B.mp4"), QString()));
    EXPECT_TRUE(edit.ShownText().contains(QStringLiteral("a<b.mp4"))) << edit.ShownText().toStdString();
}

// Worked cases: 1920x1080 in 800x500 is limited by width, so the height is 800*1080/1920 = 450 and
// the top is 20 + (500-450)/2 = 45. In 1000x500 it is limited by height, so the width is
// 500*1920/1080 = 888.8, cut to 888, and the left is (1000-888)/2 = 56. A 0x0 picture takes the
// whole area, and a zero side gives a line centred in the other direction.
TEST(VideoFrame, PicturesFitTheirAreaKeepingTheirShape)
{
    struct {
        int w, h;
        QRect area, fitted;
    } cases[] = {
        {1920, 1080, QRect(10, 20, 800, 500), QRect(10, 45, 800, 450)},
        {1920, 1080, QRect(0, 0, 1000, 500), QRect(56, 0, 888, 500)},
        {640, 480, QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)},
        {0, 0, QRect(5, 5, 300, 200), QRect(5, 5, 300, 200)},
        {0, 480, QRect(0, 0, 300, 200), QRect(150, 0, 0, 200)},
        {640, 0, QRect(0, 0, 300, 200), QRect(0, 100, 300, 0)},
    };
    for (const auto &c : cases) {
        // A failure is labelled with width*10000 + height, for example 19201080.
        SCOPED_TRACE(c.w * 10000 + c.h);
        EXPECT_EQ(FitPicture(c.w, c.h, c.area), c.fitted);
    }
    // With false, the area's own offset (10,20) is left out, so the first case's (10,45) becomes
    // (0,25).
    EXPECT_EQ(FitPicture(1920, 1080, QRect(10, 20, 800, 500), false), QRect(0, 25, 800, 450));
}

// media/me exists and DISK does not, so the walk stops at DISK. Under "gone", that folder is the
// first one missing.
TEST(VideoFrame, TheDiskOfAMissingFileIsTheFirstFolderThatIsNotThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("media/me")));
    EXPECT_EQ(TVideoFrame::DriveOf(dir.filePath("media/me/DISK/videos/clip.mp4")), dir.filePath("media/me/DISK"));
    EXPECT_EQ(TVideoFrame::DriveOf(dir.filePath("gone/clip.mp4")), dir.filePath("gone"));
    // Every folder there, the file deleted: the disk is the mount point.
    const QString mount = TVideoFrame::DriveOf(dir.filePath("media/me/clip.mp4"));
    EXPECT_FALSE(mount.isEmpty());
    // The drive is only required to be a non-empty prefix of the existing folder, whatever mount
    // point the temporary folder is on.
    EXPECT_TRUE(dir.filePath("media/me").startsWith(mount)) << mount.toStdString();
}

TEST(VideoFrame, PagesReplaceThePictureAndTheLoadingPageAnimates)
{
    TVideoFrame frame;
    frame.resize(800, 600);
    frame.show();
    // The second path's folder /nowhere does not exist, so it becomes the drive named on the
    // not-found page.
    frame.SetCurrentFile(QStringLiteral("Clip.mp4"), QStringLiteral("/nowhere/Clip.mp4"));
    frame.PanelVideo->show();
    // A message page takes the place of the picture, so PanelVideo is hidden even though it was
    // just shown.
    frame.ShowMessagePage(TVideoFrame::kNotFound);
    EXPECT_FALSE(frame.PanelVideo->isVisible());
    EXPECT_TRUE(frame.rxVue->isVisible());
    EXPECT_FALSE(frame.an->isVisible());
    EXPECT_TRUE(frame.rxVue->ShownText().contains(QStringLiteral("Check if the disk /nowhere is connected")));

    frame.ShowLoading();
    EXPECT_EQ(frame.CurrentPage(), TVideoFrame::kLoading);
    EXPECT_TRUE(frame.an->isVisible());
    // Only the loading page makes an visible and Active; the not-found page left it hidden.
    EXPECT_TRUE(frame.an->Active());
    // Right above the message, centred on it.
    EXPECT_EQ(frame.an->geometry().bottom() + 1, frame.rxVue->y());
    // The horizontal offset works out to (480 - 89) / 2 = 195 pixels from rxVue's left edge.
    EXPECT_EQ(frame.an->x(), frame.rxVue->x() + (480 - 89) / 2);
}

TEST(VideoFrame, ResizePlacesThePictureTheMessageAndTheChapterBar)
{
    TVideoFrame frame;
    frame.SetPictureSize(1920, 1080);
    frame.resize(900, 700);
    frame.show();
    const QRect area = frame.VideoArea();
    // For 900x700 the area runs from (16,66) to (883,664). It is inset 16 on the left and right,
    // 66 at the top and 19+16 at the bottom.
    EXPECT_EQ(area, QRect(QPoint(16, 66), QPoint(900 - 16 - 1, 700 - 19 - 16 - 1)));
    EXPECT_EQ(frame.PanelVideo->geometry(), FitPicture(1920, 1080, area));
    // The message is centred in the area: ((16+884-480)/2, (66+665-180)/2) = (210, 275).
    EXPECT_EQ(frame.rxVue->pos(), QPoint((16 + 884 - 480) / 2, (66 + 665 - 180) / 2));
    EXPECT_EQ(frame.sbVideo->PanelWidth(0), 900 / 3);
    EXPECT_EQ(frame.sbVideo->PanelWidth(1), 900 / 3);
    EXPECT_EQ(frame.sbVideo->PanelText(0), QStringLiteral("Tome"));
    EXPECT_EQ(frame.sbVideo->PanelText(2), QStringLiteral("Sequence"));
    // Panels 0 and 1 each take 900/3 = 300 pixels, and the last panel ends 2 pixels short of the
    // right edge, at 898.
    EXPECT_EQ(frame.sbVideo->PanelRect(2).right(), 900 - 2);
}
