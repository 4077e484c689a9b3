// Dragging files out for real: a drag source program and a drop target
// program side by side under Xvfb, driven through XTEST.  What the target
// receives, what Execute returns, and when OnDrop runs.
#include "e2e_support.h"

#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace dd::e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kEventMs = 10000;

// The source's pad and the target's window, in their own coordinates.
const QPoint kGrab(60, 60);
const QPoint kAim(150, 100);

class DropSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        QString error;
        ASSERT_TRUE(m_xvfb.Start(error)) << error.toStdString();
        ASSERT_TRUE(m_x.Open(m_xvfb.Display(), error)) << error.toStdString();
        // Names a drop must carry intact.
        m_files = {QDir(m_folder.path()).filePath(QStringLiteral("a clip #1 100%.mp4")),
                   QDir(m_folder.path()).filePath(QString::fromUtf8("Été\nà Kyōto 日本.mp4"))};
    }

    // Starts both programs and waits for their windows.
    void StartBoth(const QStringList &sourceArguments, const QStringList &targetArguments)
    {
        QString error;
        ASSERT_TRUE(m_source.StartProgram(TestProgramPath(QStringLiteral("e2e_drag_source")), sourceArguments,
                                          m_xvfb.Display(), error))
            << error.toStdString();
        ASSERT_TRUE(m_target.StartProgram(TestProgramPath(QStringLiteral("e2e_drop_target")), targetArguments,
                                          m_xvfb.Display(), error))
            << error.toStdString();
        const auto source = m_x.WaitForWindow(QStringLiteral("E2E drag source"), kStartMs);
        const auto target = m_x.WaitForWindow(QStringLiteral("E2E drop target"), kStartMs);
        ASSERT_TRUE(source && target) << m_source.StandardError().toStdString() << m_target.StandardError().toStdString();
        m_sourceWindow = *source;
        m_targetWindow = *target;
        ASSERT_TRUE(m_source.WaitForOutput("ready\n", kStartMs));
        ASSERT_TRUE(m_target.WaitForOutput("ready\n", kStartMs));
        ASSERT_TRUE(m_x.Activate(m_sourceWindow)) << m_x.LastError().toStdString();
    }

    // Presses on the source, moves into the target while holding the button
    // and waits until the target has accepted (the source hears the effect).
    void DragOntoTarget(const QByteArray &feedback)
    {
        ASSERT_TRUE(m_x.ButtonDown(m_sourceWindow, kGrab)) << m_x.LastError().toStdString();
        for (int step = 1; step <= 4; ++step)
            ASSERT_TRUE(m_x.MoveMouse(m_sourceWindow, kGrab + QPoint(step * 5, step * 3)));
        // Small moves over the target until it answers: each is a new
        // position the target is told about.
        for (int step = 0; step < 10 && !m_source.WaitForOutput(feedback, 300); ++step)
            ASSERT_TRUE(m_x.MoveMouse(m_targetWindow, kAim + QPoint(step, step)));
    }

    QString Out(TProgramRun &run) { return QString::fromUtf8(run.StandardOutput()); }

    static QByteArray FileLine(const QString &file)
    {
        return "file " + QUrl::fromLocalFile(file).toEncoded() + "\n";
    }

    TXvfb m_xvfb;
    TXConnection m_x;
    TProgramRun m_source;
    TProgramRun m_target;
    unsigned long m_sourceWindow = 0;
    unsigned long m_targetWindow = 0;
    QTemporaryDir m_folder;
    QStringList m_files;
};

TEST_F(DropSource, TwoFilesDroppedOnACopyTargetArriveExactlyAndGiveZero)
{
    // The files are known only at the drop, as with the tile view; a look
    // at the data while the button is held finds none.
    StartBoth(QStringList{QStringLiteral("--fill-at-drop")} + m_files, {QStringLiteral("copy"), QStringLiteral("--peek")});
    DragOntoTarget("feedback 1\n");
    ASSERT_TRUE(m_target.WaitForOutput("peek 0\n", kEventMs)) << Out(m_target).toStdString();
    EXPECT_FALSE(m_source.StandardOutput().contains("ondrop"));
    ASSERT_TRUE(m_x.ButtonUp(m_targetWindow, kAim));

    ASSERT_TRUE(m_source.WaitForOutput("result 0\n", kEventMs)) << Out(m_source).toStdString();
    EXPECT_TRUE(m_source.StandardOutput().contains("ondrop copy\n"));
    ASSERT_TRUE(m_target.WaitForOutput("end\n", kEventMs)) << Out(m_target).toStdString();
    const QByteArray received = m_target.StandardOutput();
    for (const char *format : {"text/uri-list", "x-special/gnome-copied-files", "text/plain"})
        EXPECT_TRUE(received.contains(format)) << format;
    EXPECT_TRUE(received.contains("drop copy\n" + FileLine(m_files[0]) + FileLine(m_files[1]) + "end\n"))
        << received.toStdString();
}

TEST_F(DropSource, ADropInsideTheProgramGetsTheFilesMadeAtTheDrop)
{
    StartBoth(QStringList{QStringLiteral("--fill-at-drop"), QStringLiteral("--own-target")} + m_files,
              {QStringLiteral("copy")});
    ASSERT_TRUE(m_x.Drag(m_sourceWindow, kGrab, m_sourceWindow, QPoint(230, 100), TMouseButton::Left, {}, 20, 30));
    ASSERT_TRUE(m_source.WaitForOutput("result 0\n", kEventMs)) << Out(m_source).toStdString();
    EXPECT_TRUE(m_source.StandardOutput().contains("ondrop copy\nown " + FileLine(m_files[0]) + "own "
                                                   + FileLine(m_files[1]) + "own end\n"))
        << Out(m_source).toStdString();
}

TEST_F(DropSource, EscapeDuringTheDragGivesThreeWithoutOnDrop)
{
    StartBoth(m_files, {QStringLiteral("copy"), QStringLiteral("--peek")});
    DragOntoTarget("feedback 1\n");
    ASSERT_TRUE(m_x.PressKey(QStringLiteral("Escape"))) << m_x.LastError().toStdString();
    ASSERT_TRUE(m_source.WaitForOutput("result 3\n", kEventMs)) << Out(m_source).toStdString();
    ASSERT_TRUE(m_x.ButtonUp(m_targetWindow, kAim));
    EXPECT_FALSE(m_source.StandardOutput().contains("ondrop"));
    // The target's window stays without a drop.
    EXPECT_FALSE(m_target.WaitForOutput("drop", 500));
}

TEST_F(DropSource, AMoveOnlyTargetRefusesACopyDragWhichGivesThree)
{
    StartBoth(QStringList{QStringLiteral("--types"), QStringLiteral("copy")} + m_files, {QStringLiteral("move")});
    ASSERT_TRUE(m_x.Drag(m_sourceWindow, kGrab, m_targetWindow, kAim, TMouseButton::Left, {}, 20, 30));
    ASSERT_TRUE(m_source.WaitForOutput("result 3\n", kEventMs)) << Out(m_source).toStdString();
    EXPECT_FALSE(m_source.StandardOutput().contains("ondrop"));
    EXPECT_FALSE(m_target.StandardOutput().contains("enter"));
    EXPECT_FALSE(m_target.StandardOutput().contains("drop"));
}

TEST_F(DropSource, ClearingContinueDropHandsTheTargetNothingAndGivesThree)
{
    StartBoth(QStringList{QStringLiteral("--cancel-drop"), QStringLiteral("--types"), QStringLiteral("copy,move")}
                  + m_files,
              {QStringLiteral("move")});
    DragOntoTarget("feedback 2\n");
    ASSERT_TRUE(m_x.ButtonUp(m_targetWindow, kAim));
    ASSERT_TRUE(m_source.WaitForOutput("result 3\n", kEventMs)) << Out(m_source).toStdString();
    EXPECT_TRUE(m_source.StandardOutput().contains("ondrop move\n"));
    ASSERT_TRUE(m_target.WaitForOutput("end\n", kEventMs)) << Out(m_target).toStdString();
    EXPECT_TRUE(m_target.StandardOutput().contains("drop move\nend\n")) << Out(m_target).toStdString();
}

} // namespace
} // namespace dd::e2e
