// The data view: the record's text in both views, the companion flags, the
// Exif panel switching views through its setting, and names and values that
// look like mark-up shown as they stand.

#include "uDataVue.h"
#include "uExifText.h"
#include "uLinkEdit.h"
#include "uScriptAction.h"
#include "uVideoFichier.h"
#include "uWndComponent.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace dd;

namespace {

TEST(DataVue, ShowsTheNameTheBodyAndTheCompanionFlags)
{
    struct Case {
        bool scn, srt;
        const char *flags;
    };
    // The flags field is eight characters wide: "scn" fills the first three and "srt" the last
    // three, with blanks for an absent flag.
    const Case cases[] = {
        {false, false, "        "},
        {true, false, "scn     "},
        {false, true, "     srt"},
        {true, true, "scn  srt"},
    };
    TDataVue view;
    TVideoFichier record;
    record.ListName = QStringLiteral("clip.mp4");
    // Lines in the tool's padded "Tag : value" form, as SummaryText and FullText read them.
    record.Exif = {QStringLiteral("ExifTool Version Number         : 12.57"),
                   QStringLiteral("File Name                       : clip.mp4"),
                   QStringLiteral("Create Date                     : 2021:03:04 05:06:07"),
                   QStringLiteral("Image Width                     : 64")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        record.HasScn = c.scn;
        record.HasSrt = c.srt;
        view.ShowRecord(record);
        const QString flags = QString::fromLatin1(c.flags);
        EXPECT_EQ(TDataVue::Flags(c.scn, c.srt), flags);
        // Both views share the same header (name) and footer (flags). Only the body differs,
        // summary in one and full list in the other.
        EXPECT_EQ(view.leLimitedExif->RichText(),
                  "<br><b><color Black><Size 10>clip.mp4</Size></b></color><br center>" + SummaryText(record.Exif)
                      + "<br><color Gray>" + flags + "</color><br center>");
        EXPECT_EQ(view.leFullExif->RichText(),
                  "<br><b><color Black><Size 10>clip.mp4</Size></b></color><br center>" + FullText(record.Exif)
                      + "<br><color Gray>" + flags + "</color><br center>");
        EXPECT_TRUE(view.leFullExif->toPlainText().contains(flags));
    }
    // The full list: the date keeps its colons; the tool's own line and the
    // file name line are left out.
    const QString full = view.leFullExif->toPlainText();
    EXPECT_TRUE(full.contains(QStringLiteral("Create Date:   2021:03:04 05:06:07")));
    EXPECT_FALSE(full.contains(QStringLiteral("12.57")));
    EXPECT_FALSE(full.contains(QStringLiteral("File Name")));
    // This record has no Encoder line, so the summary shows "---" in its place.
    EXPECT_TRUE(view.leLimitedExif->toPlainText().contains(QStringLiteral("Encoder:        ---")));

    // Clear empties both views, header and footer included.
    view.Clear();
    EXPECT_TRUE(view.leLimitedExif->toPlainText().isEmpty());
    EXPECT_TRUE(view.leFullExif->toPlainText().isEmpty());
}

TEST(DataVue, NamesAndValuesThatLookLikeMarkUpShowAsTheyStand)
{
    TDataVue view;
    TVideoFichier record;
    record.ListName = QStringLiteral("a<b>c <x.mp4");
    record.Exif = {QStringLiteral("Comment                         : <none> </color> <br>"),
                   QStringLiteral("Encoder                         : Lavf <59>")};
    view.ShowRecord(record);
    const QString full = view.leFullExif->toPlainText();
    EXPECT_TRUE(full.contains(QStringLiteral("a<b>c <x.mp4"))) << full.toStdString();
    EXPECT_TRUE(full.contains(QStringLiteral("Comment:   <none> </color> <br>"))) << full.toStdString();
    // This record sets neither companion flag, so the footer has no "scn".
    EXPECT_FALSE(full.contains(QStringLiteral("scn")));
    const QString summary = view.leLimitedExif->toPlainText();
    EXPECT_TRUE(summary.contains(QStringLiteral("Encoder:   Lavf <59>"))) << summary.toStdString();
    // "<" is doubled to "<<>" and the NUL character is dropped.
    EXPECT_EQ(MarkupLiteral(QStringLiteral("x<y") + QChar(0) + QStringLiteral("z")), QStringLiteral("x<<>yz"));
}

TEST(DataVue, TheExifPanelTogglesTheSettingWhichChoosesTheView)
{
    TKwActionList list;
    // The action list is the action's parent and so owns it.
    auto *showFull = new TCheckAction(QStringLiteral("caShowFullExif"), &list);
    TDataVue view;
    view.show();
    // After attaching, a click on ExifPanel toggles showFull, and showFull's state picks the view.
    view.AttachShowFullExif(showFull);
    const auto expectView = [&](bool full) {
        EXPECT_EQ(view.leFullExif->isVisible(), full);
        EXPECT_EQ(view.leLimitedExif->isVisible(), !full);
        EXPECT_EQ(view.ExifPanel->toolTip(), full ? "Click to display the summarized Exif"
                                                  : "Click to display the full Exif");
        // The panel is light blue while the summary shows and clBtnFace while the full list shows.
        EXPECT_EQ(view.ExifPanel->palette().color(QPalette::Window),
                  full ? ColorToQColor(clBtnFace) : QColor(166, 202, 240));
    };
    expectView(false);
    QTest::mouseClick(view.ExifPanel, Qt::LeftButton);
    EXPECT_TRUE(showFull->Checked());
    expectView(true);
    QTest::mouseClick(view.ExifPanel, Qt::LeftButton);
    EXPECT_FALSE(showFull->Checked());
    expectView(false);
    // Loading the preferences applies the stored value the same way.
    showFull->SetChecked(true);
    expectView(true);
}

} // namespace
