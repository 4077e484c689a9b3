// The whole-program harness's real input: keys, chords, typed text, clicks,
// double clicks, drags and the wheel reach a program under Xvfb as its
// widgets see them, at the window-relative places given; waits end on what
// they wait for.
#include "e2e_support.h"

#include <gtest/gtest.h>

namespace dd::e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kEventMs = 10000;

class InputHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        QString error;
        ASSERT_TRUE(m_xvfb.Start(error)) << error.toStdString();
        ASSERT_TRUE(m_x.Open(m_xvfb.Display(), error)) << error.toStdString();
        ASSERT_TRUE(m_run.StartProgram(TestProgramPath(QStringLiteral("e2e_input_echo")), {}, m_xvfb.Display(), error))
            << error.toStdString();
        const auto window = m_x.WaitForWindow(QStringLiteral("E2E input echo"), kStartMs);
        ASSERT_TRUE(window.has_value()) << m_run.StandardError().toStdString();
        m_window = *window;
        ASSERT_TRUE(m_run.WaitForOutput("pad ", kStartMs));
        const QByteArray out = m_run.StandardOutput();
        const qsizetype at = out.indexOf("pad ");
        m_padTop = out.mid(at + 4, out.indexOf(',', at) - at - 4).toInt();
        ASSERT_GT(m_padTop, 0);
        ASSERT_TRUE(m_x.Activate(m_window)) << m_x.LastError().toStdString();
    }

    // A point of the pad in window coordinates.
    QPoint Pad(int x, int y) const { return QPoint(x, m_padTop + y); }

    // Waits for one printed line.
    void ExpectLine(const QString &line)
    {
        EXPECT_TRUE(m_run.WaitForOutput((line + QLatin1Char('\n')).toUtf8(), kEventMs))
            << "no line \"" << line.toStdString() << "\" in:\n" << m_run.StandardOutput().toStdString();
    }

    TXvfb m_xvfb;
    TXConnection m_x;
    TProgramRun m_run;
    unsigned long m_window = 0;
    int m_padTop = 0;
};

TEST_F(InputHarness, KeysAndChordsArriveWithTheirModifiers)
{
    const struct {
        const char *chord;
        const char *seen;
    } cases[] = {
        {"F5", "F5"},
        {"Ctrl+Shift+Home", "Ctrl+Shift+Home"},
        {"Alt+Return", "Alt+Return"},
        {"Enter", "Return"},
        {"KP_Enter", "Num+Enter"},
        {"KP_Add", "Num++"},
        {"ctrl+PageDown", "Ctrl+PgDown"},
        {"Ctrl+A", "Ctrl+Shift+A"}, // a capital is typed with Shift
        {"Esc", "Esc"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(m_x.PressKey(QString::fromLatin1(c.chord))) << c.chord << ": " << m_x.LastError().toStdString();
        ExpectLine(QStringLiteral("key ") + QString::fromLatin1(c.seen));
    }
    // A key held across other keys.
    ASSERT_TRUE(m_x.KeyDown(QStringLiteral("Shift")));
    ASSERT_TRUE(m_x.PressKey(QStringLiteral("Left")));
    ASSERT_TRUE(m_x.KeyUp(QStringLiteral("Shift")));
    ExpectLine(QStringLiteral("key Shift+Left"));

    for (const char *bad : {"Ctrl+Nonsense", "Hyper+a", "", "Ctrl+"}) {
        EXPECT_FALSE(m_x.PressKey(QString::fromLatin1(bad))) << bad;
        EXPECT_FALSE(m_x.LastError().isEmpty()) << bad;
    }
}

TEST_F(InputHarness, TypedTextArrivesWholeWithCharactersTheKeyboardLacks)
{
    const QRect field(0, 0, 400, m_padTop);
    const QImage before = m_x.Grab(m_window, field);
    ASSERT_FALSE(before.isNull());
    const QString text = QString::fromUtf8("Añ é+?日$\"'#%");
    ASSERT_TRUE(m_x.TypeText(text)) << m_x.LastError().toStdString();
    ExpectLine(QStringLiteral("text ") + text);
    EXPECT_TRUE(m_x.WaitForChange(m_window, field, before, kEventMs));
    // The borrowed key codes went back: plain keys still type themselves.
    ASSERT_TRUE(m_x.TypeText(QStringLiteral("z")));
    ExpectLine(QStringLiteral("text ") + text + QStringLiteral("z"));
}

TEST_F(InputHarness, ClicksDragsAndTheWheelLandWhereTheyAreAimed)
{
    ASSERT_TRUE(m_x.Click(m_window, Pad(10, 20)));
    ExpectLine(QStringLiteral("press Left 10,20"));
    ExpectLine(QStringLiteral("release Left 10,20"));
    ASSERT_TRUE(m_x.Click(m_window, Pad(30, 40), TMouseButton::Right, QStringLiteral("Ctrl+Shift")));
    ExpectLine(QStringLiteral("press Right 30,40 Ctrl+Shift"));
    ASSERT_TRUE(m_x.DoubleClick(m_window, Pad(50, 60)));
    ExpectLine(QStringLiteral("double Left 50,60"));

    ASSERT_TRUE(m_x.Drag(m_window, Pad(100, 100), Pad(300, 150), TMouseButton::Left, QStringLiteral("Alt")));
    ExpectLine(QStringLiteral("press Left 100,100 Alt"));
    ExpectLine(QStringLiteral("release Left 300,150 Alt"));
    // The pointer travelled with the button held: a busy program may fold
    // some of the moves together, but not all of them into the release.
    {
        const QByteArray out = m_run.StandardOutput();
        const qsizetype press = out.indexOf("press Left 100,100 Alt");
        const qsizetype release = out.indexOf("release Left 300,150 Alt");
        const QByteArray between = out.mid(press, release - press);
        EXPECT_GE(between.count("\nmove "), 2) << out.toStdString();
    }

    ASSERT_TRUE(m_x.ButtonDown(m_window, Pad(5, 5)));
    ASSERT_TRUE(m_x.MoveMouse(m_window, Pad(6, 9)));
    // Qt folds motion events that are queued together into the last one, so
    // the release, which moves first, waits until this move has been seen.
    ExpectLine(QStringLiteral("move 6,9"));
    ASSERT_TRUE(m_x.ButtonUp(m_window, Pad(7, 9)));
    ExpectLine(QStringLiteral("release Left 7,9"));

    ASSERT_TRUE(m_x.Wheel(m_window, Pad(20, 30), 1));
    ExpectLine(QStringLiteral("wheel 0,120 20,30"));
    ASSERT_TRUE(m_x.Wheel(m_window, Pad(20, 30), -1));
    ExpectLine(QStringLiteral("wheel 0,-120 20,30"));
    ASSERT_TRUE(m_x.Wheel(m_window, Pad(20, 30), 1, Qt::Horizontal));
    ExpectLine(QStringLiteral("wheel 120,0 20,30"));
}

TEST_F(InputHarness, WaitsEndOnWhatTheyWaitForOrOnTheirBound)
{
    // The field's cursor blinks; the pad never changes.
    const QRect field(0, 0, 400, m_padTop);
    QImage settled;
    ASSERT_TRUE(m_x.WaitForStable(m_window, field, 200, kEventMs, &settled));
    EXPECT_TRUE(m_x.WaitForChange(m_window, field, settled, kEventMs));
    const QRect pad(0, m_padTop, 400, 200);
    const QImage still = m_x.Grab(m_window, pad);
    EXPECT_FALSE(m_x.WaitForChange(m_window, pad, still, 300));

    ASSERT_TRUE(m_x.SendClose(m_window));
    EXPECT_TRUE(m_x.WaitForWindowGone(m_window, kEventMs));
    EXPECT_TRUE(m_run.WaitForExit(kEventMs));
    EXPECT_EQ(m_run.ExitCode(), 0);
    EXPECT_FALSE(m_x.MoveMouse(m_window, QPoint(1, 1)));
    EXPECT_FALSE(m_x.LastError().isEmpty());
}

} // namespace
} // namespace dd::e2e
