// The video window of the real program: the picture flipped by its key, the
// full-screen and external windows opened and closed by theirs, a DV file's
// recording date on the picture and a 16:9 DV file's shape.  The clip
// plays to its end, after which the player waits paused on its first
// picture, so the grabs compare still pictures.
#include "e2e_support.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace dd::e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kWindowMs = 15000;

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 40 && std::abs(qGreen(a) - qGreen(b)) <= 40 &&
           std::abs(qBlue(a) - qBlue(b)) <= 40;
}

// The pixels that differ between two grabs of the window: after a flip, the
// picture and nothing else.  Rows equal to their mirror drop out in pairs,
// so the rectangle keeps the picture's middle.
QRect ChangedRect(const QImage &a, const QImage &b)
{
    QRect rect;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!Near(a.pixel(x, y), b.pixel(x, y)))
                rect |= QRect(x, y, 1, 1);
    return rect;
}

// Pixels of `part` (inside `picture`) of the flipped grab that match no
// pixel of the unflipped grab mirrored top to bottom (a row either side is
// allowed for rounding).
int Unmirrored(const QImage &before, const QImage &flipped, const QRect &picture, const QRect &part)
{
    int count = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const int mirror = picture.top() + picture.bottom() - y;
            bool match = false;
            for (int d = -1; d <= 1 && !match; ++d) {
                const int my = mirror + d;
                match = my >= picture.top() && my <= picture.bottom() && Near(flipped.pixel(x, y), before.pixel(x, my));
            }
            count += match ? 0 : 1;
        }
    return count;
}

// The picture's rectangle in a grab of the window: the rows and the columns
// mostly made of strong colour (the test clips' colour bars fill the whole
// picture; the tool bar's icons and the coloured texts of the window are
// far shorter runs).
QRect PictureRect(const QImage &rgb)
{
    const auto strong = [&](int x, int y) {
        const QColor c = QColor::fromRgb(rgb.pixel(x, y));
        return c.hsvSaturation() > 120 && c.value() > 80;
    };
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        int count = 0;
        for (int x = 0; x < rgb.width(); ++x)
            count += strong(x, y) ? 1 : 0;
        if (count > 300) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    for (int x = 0; x < rgb.width(); ++x) {
        int count = 0;
        for (int y = 0; y < rgb.height(); ++y)
            count += strong(x, y) ? 1 : 0;
        if (count > 200) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    return top < 0 || left < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

class VideoProgram : public TProgramTest {
protected:
    // Starts the program on a copy of the fixture and waits until it rests
    // on the first picture after playing the clip once: a picture, then a
    // still window for longer than the whole clip lasts.
    std::optional<unsigned long> StartPaused(TProgramRun &run, const char *fixture, QImage &still,
                                             const QStringList &switches = {})
    {
        const QString clip = home.filePath(QLatin1String(fixture));
        QFile::copy(QStringLiteral(DODIDOVE_FIXTURES_DIR "/") + QLatin1String(fixture), clip);
        const auto window = StartMainWindow(run, switches + QStringList{clip}, {}, kStartMs);
        if (!window)
            return std::nullopt;
        if (!WaitUntil([&] { return ColourfulPixels(x.Grab(*window)) > 20000; }, kStartMs) ||
            !x.WaitForStable(*window, {}, 2500, 2 * kStartMs, &still)) {
            KeepShot(x.Grab(*window), "not_stopped");
            ADD_FAILURE() << "the clip did not play and stop; stderr:\n" << run.StandardError().toStdString();
            return std::nullopt;
        }
        if (!x.Activate(*window)) {
            ADD_FAILURE() << x.LastError().toStdString();
            return std::nullopt;
        }
        return window;
    }

    // Presses the chord and gives the settled window content.
    QImage Flipped(unsigned long window, const QImage &before)
    {
        QImage after;
        KeepShot(before, "before_flip");
        EXPECT_TRUE(x.PressKey(QStringLiteral("Ctrl+Alt+v") /* a capital would add Shift */)) << x.LastError().toStdString();
        EXPECT_TRUE(x.WaitForChange(window, {}, before, kWindowMs));
        EXPECT_TRUE(x.WaitForStable(window, {}, 500, kWindowMs, &after));
        KeepShot(after, "after_flip");
        return after.convertToFormat(QImage::Format_RGB32);
    }

    // The title of a window that appears, among the viewable ones (which
    // are listed in quotes).
    QString NewTitle(const QStringList &before)
    {
        QString title;
        WaitUntil(
            [&] {
                for (const QString &t : x.ViewableTitles())
                    if (!before.contains(t))
                        title = t.mid(1, t.size() - 2);
                return !title.isEmpty();
            },
            kWindowMs);
        return title;
    }

    QTemporaryDir home;
};

TEST_F(VideoProgram, FlipFullScreenAndExternalWindowFromTheirKeys)
{
    TProgramRun run;
    QImage still;
    const auto window = StartPaused(run, "h264_aac.mp4", still);
    ASSERT_TRUE(window);
    still = still.convertToFormat(QImage::Format_RGB32);

    // Ctrl+Alt+V: the previous picture mirrored top to bottom.
    const QImage flipped = Flipped(*window, still);
    const QRect picture = ChangedRect(still, flipped);
    ASSERT_GT(picture.width() * picture.height(), 20000) << "the flip changed nothing";
    EXPECT_LT(Unmirrored(still, flipped, picture, picture), picture.width() * picture.height() / 50);
    Flipped(*window, flipped);

    // Alt+Enter: a window with the screen's geometry; again: gone.
    const QStringList titles = x.ViewableTitles();
    ASSERT_TRUE(x.PressKey(QStringLiteral("Alt+Return"))) << x.LastError().toStdString();
    const QString fullTitle = NewTitle(titles);
    ASSERT_FALSE(fullTitle.isEmpty()) << "no full-screen window";
    const auto full = x.WaitForWindow(fullTitle, kWindowMs);
    ASSERT_TRUE(full) << fullTitle.toStdString() << " among " << x.ViewableTitles().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return x.Geometry(*full) == QRect(0, 0, 1280, 800); }, kWindowMs))
        << "full-screen geometry " << x.Geometry(*full).width() << "x" << x.Geometry(*full).height();
    ASSERT_TRUE(x.Activate(*full)) << x.LastError().toStdString();
    ASSERT_TRUE(x.PressKey(QStringLiteral("Alt+Return"))) << x.LastError().toStdString();
    EXPECT_TRUE(x.WaitForWindowGone(*full, kWindowMs));

    // Alt+Backspace: the external window.
    ASSERT_TRUE(x.Activate(*window)) << x.LastError().toStdString();
    ASSERT_TRUE(x.PressKey(QStringLiteral("Alt+BackSpace"))) << x.LastError().toStdString();
    const QString externalTitle = NewTitle(titles);
    ASSERT_FALSE(externalTitle.isEmpty()) << "no external window";
    const auto external = x.WaitForWindow(externalTitle, kWindowMs);
    ASSERT_TRUE(external);
    EXPECT_FALSE(x.Geometry(*external).isEmpty());
    EXPECT_FALSE(run.Crashed());
}

// A DV file shows its recording date and time code in the lower left of the
// picture; the command-line switch of the video manager's action that turns
// them off takes them away, and leaves the rest of the window as it was.
TEST_F(VideoProgram, DVRecordingDateInTheLowerLeftUntilTurnedOff)
{
    QImage withDate, without;
    for (const bool on : {true, false}) {
        TProgramRun run;
        const auto window = StartPaused(run, "dv_pal.mp4", on ? withDate : without,
                                        on ? QStringList{} : QStringList{QStringLiteral("-insertdvcodes")});
        ASSERT_TRUE(window);
        // A close by signal asks nothing, so the next run finds its own window.
        ASSERT_TRUE(run.Signal(SIGTERM));
        ASSERT_TRUE(run.WaitForExit(kStartMs));
        EXPECT_FALSE(run.Crashed()) << run.StandardError().toStdString();
    }
    KeepShot(withDate, "dv_date_on");
    KeepShot(without, "dv_date_off");
    withDate = withDate.convertToFormat(QImage::Format_RGB32);
    without = without.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(withDate.size(), without.size());

    const QRect picture = PictureRect(without);
    ASSERT_GT(picture.width(), 300);
    EXPECT_NEAR(double(picture.width()) / picture.height(), 4.0 / 3.0, 0.04);
    EXPECT_EQ(PictureRect(withDate), picture);
    const QRect date = ChangedRect(withDate, without);
    ASSERT_GT(date.width() * date.height(), 4000) << "no recording date on the picture";
    EXPECT_TRUE(picture.contains(date));
    EXPECT_LT(date.center().x(), picture.center().x());
    EXPECT_GT(date.top(), picture.center().y());
}

// A DV file flagged 16:9 fills a 16:9 rectangle, where the same file's 4:3
// sibling fills a 4:3 one (above).
TEST_F(VideoProgram, WideDVShowsAWidePicture)
{
    TProgramRun run;
    QImage still;
    ASSERT_TRUE(StartPaused(run, "dv_wide.mp4", still));
    KeepShot(still, "dv_wide");
    const QRect picture = PictureRect(still.convertToFormat(QImage::Format_RGB32));
    ASSERT_GT(picture.width(), 300);
    EXPECT_NEAR(double(picture.width()) / picture.height(), 16.0 / 9.0, 0.05);
}

} // namespace
} // namespace dd::e2e
