// The file drag source without a real drag (those run under Xvfb in
// tests/e2e): the data it hands over, the formats it offers, its image
// rules, the clipboard variants, and a drag where none can run.
#include "uDropSourceW.h"
#include "uImageModules.h"
#include "uShell.h"

#include <QApplication>
#include <QClipboard>
#include <QUrl>

#include <gtest/gtest.h>

namespace dd {
namespace {

// Paths that need URI escaping: the first has spaces, '#' and '%', the second has non-ASCII
// letters and a newline inside the name, so every format below must carry them without loss.
const QStringList kFiles = {QStringLiteral("/videos/a clip #1 100%.mp4"),
                            QString::fromUtf8("/videos/Été\nà Kyōto.mp4")};

// Builds the expected text/uri-list payload: each file as an encoded file URL followed by CRLF,
// the last one included.
QByteArray UriList(const QStringList &files)
{
    QByteArray list;
    for (const QString &file : files)
        list += QUrl::fromLocalFile(file).toEncoded() + "\r\n";
    return list;
}

// A copy offers the URI list, the GNOME copied-files form (the operation word, then one URL per
// line with no trailing newline), and plain text of the paths joined by '\n'; reading the files
// back from the data must return the original list.
TEST(DropSourceData, FilesAreHandedOverAsTheDesktopReadsThem)
{
    TDropFileSourceW source;
    source.Files = kFiles;
    const std::unique_ptr<QMimeData> copy = source.Render(dtCopy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->data(QStringLiteral("text/uri-list")), UriList(kFiles));
    EXPECT_EQ(FileListFromMimeData(copy.get()), kFiles);
    EXPECT_EQ(copy->data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + QUrl::fromLocalFile(kFiles[0]).toEncoded() + "\n" + QUrl::fromLocalFile(kFiles[1]).toEncoded());
    EXPECT_EQ(copy->text(), kFiles.join(u'\n'));
    // A move is pasted as a cut.
    EXPECT_TRUE(source.Render(dtMove)->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("cut\n"));

    // With no files there is nothing to render, so Render gives null rather than empty data.
    source.Files.clear();
    EXPECT_EQ(source.Render(dtCopy), nullptr);
}

// The mapped-names format is offered only when there is one name for each file. With one name for
// two files it is missing from both Formats and the rendered data. With two names it holds the
// UTF-8 names joined by '\n'.
TEST(DropSourceData, MappedNamesAreOfferedOnlyOnePerFile)
{
    TDropFileSourceW source;
    source.Files = kFiles;
    const QString map = TDropFileSourceW::MappedNamesFormat();
    EXPECT_EQ(source.Formats(), FileListMimeFormats());
    source.MappedNames = {QStringLiteral("first.mp4")};
    EXPECT_FALSE(source.Formats().contains(map));
    EXPECT_FALSE(source.Render(dtCopy)->hasFormat(map));
    source.MappedNames << QString::fromUtf8("deuxième.mp4");
    EXPECT_TRUE(source.Formats().contains(map));
    EXPECT_EQ(source.Render(dtCopy)->data(map), QString::fromUtf8("first.mp4\ndeuxième.mp4").toUtf8());
}

// Defaults are no image, hot spot (16, 16) and copy as the only drag type. An index set while no
// list is held does not stay: after SetImages it reads 0. An index equal to Count is out of range
// and leaves 5 in place. An index of -1, an empty list or a null list all hide the image.
TEST(DropSourceData, ImagesFollowTheirRules)
{
    TDropFileSourceW source;
    EXPECT_FALSE(source.ShowImage());
    EXPECT_EQ(source.ImageHotSpotX, 16);
    EXPECT_EQ(source.ImageHotSpotY, 16);
    EXPECT_TRUE(source.Dragtypes == TDragTypes{dtCopy});
    const std::shared_ptr<TImageList> images = AcquireQuorlaImages();
    source.SetImageIndex(3);
    source.SetImages(images.get());
    EXPECT_TRUE(source.ShowImage());
    EXPECT_EQ(source.ImageIndex(), 0);
    source.SetImageIndex(5);
    EXPECT_EQ(source.ImageIndex(), 5);
    source.SetImageIndex(images->Count()); // beyond the list: ignored
    EXPECT_EQ(source.ImageIndex(), 5);
    EXPECT_TRUE(source.ShowImage());
    source.SetImageIndex(-1);
    EXPECT_FALSE(source.ShowImage());
    TImageList empty;
    source.SetImages(&empty);
    EXPECT_FALSE(source.ShowImage());
    source.SetImages(nullptr);
    EXPECT_FALSE(source.ShowImage());
}

// With no files both clipboard calls return false and leave the clipboard as it was, which the
// earlier text shows.
TEST(DropSourceData, TheClipboardVariantsPutCopiesOrMovesAndNothingWithoutFiles)
{
    TDropFileSourceW source;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_FALSE(source.CopyToClipboard());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

    source.Files = kFiles;
    ASSERT_TRUE(source.CopyToClipboard());
    EXPECT_EQ(ReadClipboardFiles(), kFiles);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\n"));
    // A cut puts the same files and changes only the operation word from copy to cut.
    ASSERT_TRUE(source.CutToClipboard());
    EXPECT_EQ(ReadClipboardFiles(), kFiles);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("cut\n"));
}

// When no drag can run, Execute returns 3 whether or not any drag type is allowed. OnDrop is never
// called and no drag object is left behind.
TEST(DropSourceData, WhereNoDragCanRunExecuteGivesThreeWithoutOnDrop)
{
    TDropFileSourceW source;
    source.Files = kFiles;
    int drops = 0;
    source.OnDrop = [&](TDropSource *, TDragType, bool &) { ++drops; };
    EXPECT_EQ(source.Execute(), 3);
    source.Dragtypes = TDragTypes{};
    EXPECT_EQ(source.Execute(), 3);
    EXPECT_EQ(drops, 0);
    EXPECT_EQ(source.CurrentDrag(), nullptr);
}

} // namespace
} // namespace dd
