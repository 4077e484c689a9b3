// The inlay: outline copies, where the lines go, what is smoothed, the key
// colour and transparency of the overlay, and lines composed from templates.

#include "uInlayTemplates.h"
#include "uVideoInlay.h"

#include <QDateTime>
#include <QSet>
#include <gtest/gtest.h>

using namespace dd;

namespace {

TEST(VideoInlay, OutlineCopiesAreTheSquareCornersOutsideTheDiamond)
{
    EXPECT_TRUE(OutlineOffsets(0).empty());
    EXPECT_TRUE(OutlineOffsets(-3).empty());
    const std::vector<QPoint> one = OutlineOffsets(1);
    // Width 1 keeps the corners of the 3 x 3 square, the points where |x| + |y| is 2, outside the
    // diamond |x| + |y| <= 1.
    EXPECT_EQ(QSet<QPoint>(one.begin(), one.end()), (QSet<QPoint>{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}));
    const std::vector<QPoint> two = OutlineOffsets(2);
    // Width 2: the 5 x 5 square less the diamond |x| + |y| <= 2 leaves 8 points with sum 3 and 4
    // with sum 4, so 12.
    EXPECT_EQ(two.size(), 12u);
    for (const QPoint &p : two) {
        const int sum = std::abs(p.x()) + std::abs(p.y());
        EXPECT_TRUE(sum == 3 || sum == 4) << p.x() << "," << p.y();
    }
    // A huge width is drawn at the cap, so a line never takes millions of
    // copies.
    EXPECT_EQ(OutlineOffsets(100000).size(), OutlineOffsets(kMaxDrawnBorderWidth).size());
}

TEST(VideoInlay, LinesArePlacedByAlignmentRunningPositionAndOffset)
{
    // Every text 101 x 20.
    const auto measure = [](const QString &) { return QSize(101, 20); };
    TInlayLines lines;
    lines[0] = {"centred", 0.5f, 0.1f, true, false, iaCenter};
    lines[1] = {"under it", 0.0f, 0.0f, true, true, iaLeft};   // relative, y 0: right under
    lines[2] = {"hidden", 0.0f, 0.0f, false, true, iaLeft};    // skipped, height not counted
    lines[3] = {"right", 0.25f, 0.05f, true, true, iaRight};   // relative: adds 0.05 h
    lines[4] = {"reset", 0.0f, 0.5f, true, false, iaLeft};     // absolute: back to 0.5 h
    // The position 100, 200 is in ten-thousandths of the picture size; the border width 2 is added
    // to both coordinates of every line.
    const std::vector<TPlacedLine> placed = PlaceInlayLines(lines, QSize(1000, 500), TPoint{100, 200}, 2, measure);
    ASSERT_EQ(placed.size(), 4u);
    // Offsets: position 100/10000 of 1000 = 10, 200/10000 of 500 = 10; border 2.
    EXPECT_EQ(placed[0].Line, 0);
    // Centred: x is 0.5 of 1000, less half the 101 width, which is 50. y is 0.1 of 500, which is
    // 50.
    EXPECT_EQ(placed[0].At, QPoint(10 + (500 - 50) + 2, 10 + 50 + 2));
    // Relative with y 0: it starts at the previous line's 50 plus its height of 20, so 70.
    EXPECT_EQ(placed[1].At, QPoint(10 + 0 + 2, 10 + 70 + 2));
    EXPECT_EQ(placed[2].Line, 3);
    EXPECT_EQ(placed[2].At, QPoint(10 + (250 - 101) + 2, 10 + 90 + 25 + 2));
    // An absolute line ignores the running y and starts again at 0.5 of 500, which is 250.
    EXPECT_EQ(placed[3].At, QPoint(10 + 2, 10 + 250 + 2));

    // Halves round to the even neighbour: 0.5 x 5 = 2.5 -> 2, 0.5 x 3 = 1.5 -> 2.
    TInlayLines halves;
    halves[0] = {"a", 0.5f, 0.5f, true, false, iaLeft};
    // Both sizes land on 2, so an exact half rounds to even, not up.
    EXPECT_EQ(PlaceInlayLines(halves, QSize(5, 5), TPoint{}, 0, measure)[0].At, QPoint(2, 2));
    EXPECT_EQ(PlaceInlayLines(halves, QSize(3, 3), TPoint{}, 0, measure)[0].At, QPoint(2, 2));
}

// Colours in `image` other than the key, the text's and the outline's: the
// blends that smoothing leaves.
int BlendedPixels(const QImage &image, const QList<QRgb> &plain)
{
    // Setting the alpha byte before the lookup matches a pixel to the plain list whatever alpha
    // the image stores.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!plain.contains(image.pixel(x, y) | 0xFF000000u))
                ++count;
    return count;
}

TEST(VideoInlay, TheOutlineIsNeverSmoothedAndTheTextOnlyWithAnOutline)
{
    TInlayLines lines;
    lines[0] = {"Smooth 12:34", 0.0f, 0.1f, true, false, iaLeft};
    TInlaySettings settings;
    settings.Font.Name = QStringLiteral("DejaVu Sans");
    settings.Font.Size = 24;
    settings.Font.Color = clYellow;
    settings.BorderColor = clBlack;
    settings.TransparentColor = clFuchsia;
    const QList<QRgb> plain{qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(0, 0, 0)};
    const QSize size(320, 80);

    settings.AntiAliasing = true;
    settings.BorderWidth = 0;
    // With no outline, anti-aliasing on still leaves only the key, text and outline colours.
    EXPECT_EQ(BlendedPixels(DrawInlayBitmap(lines, settings, size), plain), 0) << "no outline: no smoothing";
    settings.AntiAliasing = false;
    settings.BorderWidth = 2;
    // An outline with smoothing off also leaves no blended colours.
    EXPECT_EQ(BlendedPixels(DrawInlayBitmap(lines, settings, size), plain), 0) << "anti-aliasing off";
    settings.AntiAliasing = true;
    // Only with both an outline and smoothing do blended pixels appear, and they come from the
    // text, since the outline is drawn unsmoothed.
    EXPECT_GT(BlendedPixels(DrawInlayBitmap(lines, settings, size), plain), 0) << "the text is smoothed";
}

TEST(VideoInlay, OverlayKeysOutTheBackgroundAndAppliesTheClampedTransparency)
{
    QImage bitmap(10, 6, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 0, 255));
    bitmap.setPixel(3, 2, qRgb(255, 255, 0));
    bitmap.setPixel(6, 4, qRgb(0, 0, 0));
    QRect bounds;
    // A transparency of 0.5 gives alpha 128. The key-coloured pixels become fully transparent, and
    // the bounds span only the two non-key pixels, (3,2) to (6,4).
    QImage overlay = InlayOverlay(bitmap, clFuchsia, 0.5, bounds);
    EXPECT_EQ(qAlpha(overlay.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(overlay.pixel(3, 2)), 128);
    EXPECT_EQ(bounds, QRect(QPoint(3, 2), QPoint(6, 4)));
    overlay = InlayOverlay(bitmap, clFuchsia, 7.0, bounds);
    EXPECT_EQ(overlay.pixel(3, 2), qRgba(255, 255, 0, 255)) << "above 1 is opaque";
    overlay = InlayOverlay(bitmap, clFuchsia, -1.0, bounds);
    EXPECT_EQ(qAlpha(overlay.pixel(3, 2)), 0) << "below 0 is invisible";
    // At alpha 0 nothing is visible, so the bounds come back empty.
    EXPECT_TRUE(bounds.isEmpty());
}

TEST(InlayTemplates, PlaceholdersTakeTheirInputOrTheirFallback)
{
    TInlayTemplates t;
    t.DateFormats[1] = QStringLiteral("yyyy-MM-dd HH:mm");
    t.NoDates[1] = QStringLiteral("no date");
    t.NoTimecode = QStringLiteral("no code");
    t.NoPosition = QStringLiteral("no position");
    t.RecDateFormats[1] = QStringLiteral("dd/MM/yyyy");
    t.NoRecDates[1] = QStringLiteral("no recording");
    t.NoName = QStringLiteral("no name");
    t.NoFileName = QStringLiteral("nf");
    t.NoFolder = QStringLiteral("np");
    t.NoExtension = QStringLiteral("ne");

    TInlayInputs present;
    present.DatePresent = true;
    present.Date = 44362.6011111; // 2021-06-15 14:25:36
    // The offset is added in days, so %D and %d read 2021-06-16 in the format of index 1.
    present.DateOffset = 1;       // a day later
    present.TimecodePresent = true;
    present.Timecode = QStringLiteral("10:20:30:12");
    present.PositionPresent = true;
    present.Position = QStringLiteral("0:00:01:05");
    present.RecDatePresent = true;
    present.RecDate = 43830.0; // 2019-12-31
    present.NamePresent = true;
    present.Name = QStringLiteral("Holidays");
    present.FilePresent = true;
    present.FileName = QStringLiteral("/media/tapes/2021 summer.tape.avi");

    struct TCase {
        const char *templ;
        const char *withInputs;
        const char *without;
    };
    // %F gives the name without only its last suffix ("2021 summer.tape"), %E gives ".avi", and %P
    // keeps the trailing slash. A % not followed by a placeholder letter is copied as it is, so
    // %%T gives "%" then the time code.
    const TCase cases[] = {
        {"%D", "2021-06-16 14:25", "no date"},
        {"%d | %T", "2021-06-16 14:25 | 10:20:30:12", "no date | no code"},
        {"at %s", "at 0:00:01:05", "at no position"},
        {"%R", "31/12/2019", "no recording"},
        {"%N: %F%E in %P", "Holidays: 2021 summer.tape.avi in /media/tapes/", "no name: nfne in np"},
        {"100% sure %", "100% sure %", "100% sure %"},
        {"%%T", "%10:20:30:12", "%no code"},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(ComposeInlayLine(QString::fromLatin1(c.templ), 1, t, present), QString::fromLatin1(c.withInputs))
            << c.templ;
        // A default TInlayInputs has every Present flag false, so each placeholder takes its
        // fallback text.
        EXPECT_EQ(ComposeInlayLine(QString::fromLatin1(c.templ), 1, t, TInlayInputs{}), QString::fromLatin1(c.without))
            << c.templ;
    }
    // A replacing text is not read again for placeholders.
    TInlayInputs tricky;
    tricky.NamePresent = true;
    tricky.Name = QStringLiteral("%T");
    // The name replaces %N as "%T" and is not expanded a second time.
    EXPECT_EQ(ComposeInlayLine(QStringLiteral("%N"), 0, t, tricky), QStringLiteral("%T"));
}

} // namespace
