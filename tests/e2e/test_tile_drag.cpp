// Dragging tiles out of the tile view for real: a program showing the view
// over a real catalogue and a drop target program side by side under Xvfb,
// driven through XTEST.
#include "e2e_support.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace dd::e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kEventMs = 10000;

TEST(TileDrag, TwoSelectedTilesDroppedOnACopyTargetArriveAsTheirExactPaths)
{
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    TXvfb xvfb;
    TXConnection x;
    QString error;
    ASSERT_TRUE(xvfb.Start(error)) << error.toStdString();
    ASSERT_TRUE(x.Open(xvfb.Display(), error)) << error.toStdString();

    // Listed by name: the first two are the ones dragged.
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QStringList files = {dir.filePath(QStringLiteral("a clip #1 100%.mp4")),
                               dir.filePath(QString::fromUtf8("b 'Été' $HOME.mp4")),
                               dir.filePath(QStringLiteral("c other.mp4"))};
    for (const QString &file : files) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }

    TProgramRun view;
    TProgramRun target;
    ASSERT_TRUE(view.StartProgram(TestProgramPath(QStringLiteral("e2e_tile_view")),
                                  QStringList{dir.filePath(QStringLiteral("catalogue.db3"))} + files, xvfb.Display(),
                                  error))
        << error.toStdString();
    ASSERT_TRUE(target.StartProgram(TestProgramPath(QStringLiteral("e2e_drop_target")), {QStringLiteral("copy")},
                                    xvfb.Display(), error))
        << error.toStdString();
    const auto viewWindow = x.WaitForWindow(QStringLiteral("E2E tile view"), kStartMs);
    const auto targetWindow = x.WaitForWindow(QStringLiteral("E2E drop target"), kStartMs);
    ASSERT_TRUE(viewWindow && targetWindow) << view.StandardError().toStdString();
    ASSERT_TRUE(view.WaitForOutput("ready\n", kStartMs)) << view.StandardError().toStdString();
    ASSERT_TRUE(target.WaitForOutput("ready\n", kStartMs));
    ASSERT_TRUE(x.Activate(*viewWindow)) << x.LastError().toStdString();

    // Tiles are 20 pixels high from the top: a click on the first, a
    // Shift+click on the second.
    const QPoint first(60, 10);
    const QPoint second(60, 30);
    ASSERT_TRUE(x.Click(*viewWindow, first)) << x.LastError().toStdString();
    ASSERT_TRUE(view.WaitForOutput("select 0\nselected 1\n", kEventMs)) << view.StandardOutput().toStdString();
    ASSERT_TRUE(x.Click(*viewWindow, second, TMouseButton::Left, QStringLiteral("Shift")));
    ASSERT_TRUE(view.WaitForOutput("select 1\nselected 2\n", kEventMs)) << view.StandardOutput().toStdString();

    // Hold the button on the second tile, move past 10 pixels, then over
    // the target until it takes the drag, and let go there.
    const QPoint aim(150, 100);
    ASSERT_TRUE(x.ButtonDown(*viewWindow, second));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(x.MoveMouse(*viewWindow, second + QPoint(step * 5, step * 3)));
    for (int step = 0; step < 20 && !target.WaitForOutput("enter ", 300); ++step)
        ASSERT_TRUE(x.MoveMouse(*targetWindow, aim + QPoint(step, step)));
    ASSERT_TRUE(target.StandardOutput().contains("enter ")) << target.StandardOutput().toStdString();
    // A release before the view has heard that the target takes the drag
    // would cancel it: move on until the target is told of a later place.
    for (int step = 20; step < 40 && !target.WaitForOutput("over\n", 300); ++step)
        ASSERT_TRUE(x.MoveMouse(*targetWindow, aim + QPoint(step, step)));
    ASSERT_TRUE(target.StandardOutput().contains("over\n")) << target.StandardOutput().toStdString();
    ASSERT_TRUE(x.ButtonUp(*targetWindow, aim));

    ASSERT_TRUE(target.WaitForOutput("end\n", kEventMs)) << target.StandardOutput().toStdString();
    const QByteArray expected = "drop copy\nfile " + QUrl::fromLocalFile(files[0]).toEncoded() + "\nfile "
                              + QUrl::fromLocalFile(files[1]).toEncoded() + "\nend\n";
    EXPECT_TRUE(target.StandardOutput().contains(expected)) << target.StandardOutput().toStdString();
    // The drag chose nothing and left the selection.
    EXPECT_EQ(view.StandardOutput().count("select "), 2);
}

} // namespace
} // namespace dd::e2e
