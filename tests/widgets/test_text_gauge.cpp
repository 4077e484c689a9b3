// The text gauge: values and their texts, the range checks, what each kind
// draws (pixel probes of the painted control), the text shown in the exact
// inverse of the colours beneath, when it repaints, and the volume preset.
#include "uGaugeVolume.h"
#include "uOneIntegerFormat.h"
#include "uTextGauges.h"
#include "uWidgetError.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace dd {
namespace {

// RGB forms of the blue, white and gray that Gauge sets, for comparing against painted pixels.
// kAlert is the alert fill colour as painted.
const QColor kFore(0, 0, 255);
const QColor kBack(255, 255, 255);
const QColor kControl(128, 128, 128);
const QColor kAlert(0xEE, 0xA2, 0xA2);

// A gauge with colours easy to tell apart, no text, W x H.
std::unique_ptr<TTextGauge> Gauge(TGaugeKind kind, int w, int h, TGaugeBorderStyle border = bsSingle)
{
    auto gauge = std::make_unique<TTextGauge>();
    gauge->resize(w, h);
    // ShowText is off so the pixel probes see only fills and frame. Alert value 1000 lies above
    // the 0 to 100 range the pie, needle and vertical tests use, so they draw in the fore colour.
    gauge->SetGaugeKind(kind);
    gauge->SetBorderStyle(border);
    gauge->SetForeColor(clBlue);
    gauge->SetBackColor(clWhite);
    gauge->SetColor(clGray);
    gauge->SetShowText(false);
    gauge->SetAlertValue(1000);
    return gauge;
}

QImage Shot(TTextGauge &gauge)
{
    // Converting to RGB32 makes every pixel opaque, so comparisons with the opaque colour
    // constants hold.
    return gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor At(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

TEST(TextGauge, ValuesTextsAndTheRange)
{
    TTextGauge gauge;
    EXPECT_EQ(gauge.size(), QSize(100, 100));
    EXPECT_EQ(gauge.Caption(), QStringLiteral("%d"));
    EXPECT_EQ(gauge.GaugeKind(), gkHorizontalBar);
    EXPECT_EQ(gauge.TextKind(), tkValueDone);
    EXPECT_EQ(QColorToColor(gauge.CurrentForeColor()), clMoneyGreen);

    gauge.SetMaxValue(10000);
    // Progress is clamped into the range: 12000 becomes 10000 and -5 becomes 0.
    gauge.SetProgress(12000);
    EXPECT_EQ(gauge.Progress(), 10000);
    gauge.SetProgress(-5);
    EXPECT_EQ(gauge.Progress(), 0);

    // PercentDone is the truncated done share whatever the text kind. With a maximum of 10000,
    // 2999 gives 29, 255 gives 2 and 42 gives 0. The remaining kinds show 100 minus that share, or
    // the maximum minus the value: 20% and 2000 for 8000.
    const struct {
        std::int32_t progress;
        TTextKind kind;
        const char *caption;
        const char *text;
        int percent;
    } cases[] = {
        {8000, tkPercentDone, "%d", "80%", 80},
        {8000, tkPercentRemaining, "%d", "20%", 80},
        {8000, tkValueDone, "%d", "8000", 80},
        {8000, tkValueRemaining, "%d", "2000", 80},
        {2999, tkPercentDone, "%d", "29%", 29},          // truncated
        {42, tkValueDone, "Vol %5d", "Vol    42", 0},
        {42, tkValueDone, "[%-4d]", "[42  ]", 0},
        {255, tkValueDone, "%x %%", "FF %", 2},
        {7, tkValueDone, "%0:d/%0:d", "7/7", 0},
        {7, tkValueDone, "%s", "%s", 0},                 // not a format of one integer:
        {7, tkValueDone, "%d of %d", "%d of %d", 0},     // drawn as it stands
        {7, tkValueDone, "%.2f", "%.2f", 0},
        {7, tkValueDone, "100%", "100%", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        gauge.SetProgress(c.progress);
        gauge.SetTextKind(c.kind);
        gauge.SetCaption(QString::fromUtf8(c.caption));
        EXPECT_EQ(gauge.Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(gauge.PercentDone(), c.percent);
        // The image is discarded; the call only paints with the current caption.
        Shot(gauge); // a bad caption paints without throwing
    }
    // With custom text the caption is drawn literally even when it is a valid one-integer format.
    gauge.SetCustomText(true);
    gauge.SetCaption(QStringLiteral("%d files"));
    EXPECT_EQ(gauge.Text(), QStringLiteral("%d files"));

    // An empty range: 0 %, nothing filled.
    gauge.SetMinValue(10000);
    // Raising the minimum to equal the maximum leaves a zero span, which reports 0 %.
    EXPECT_EQ(gauge.PercentDone(), 0);
}

TEST(TextGauge, AnUpsideDownRangeIsRefusedAndChangesNothingExceptWhileLoading)
{
    TTextGauge gauge;
    gauge.SetMaxValue(500);
    gauge.SetProgress(300);
    try {
        // The minimum must stay at least one below the maximum of 500; the message gives the
        // allowed span down to -2147483647.
        gauge.SetMinValue(501);
        FAIL() << "no error";
    } catch (const EInvalidOperation &e) {
        EXPECT_STREQ(e.what(), "Value must be between -2147483647 and 499");
    }
    try {
        // Likewise the maximum must stay at least one above the minimum of 0, hence the lower
        // bound of 1.
        gauge.SetMaxValue(-1);
        FAIL() << "no error";
    } catch (const EInvalidOperation &e) {
        EXPECT_STREQ(e.what(), "Value must be between 1 and 2147483647");
    }
    EXPECT_EQ(gauge.MinValue(), 0);
    EXPECT_EQ(gauge.MaxValue(), 500);
    EXPECT_EQ(gauge.Progress(), 300);

    // A stored form sets the minimum before the maximum.
    gauge.SetLoading(true);
    // While loading the range checks are off, so the minimum of 1000 can be set before the maximum
    // though 1000 exceeds the current 500. After loading, progress 300 is pulled up to the new
    // minimum.
    gauge.SetMinValue(1000);
    gauge.SetMaxValue(2000);
    gauge.SetLoading(false);
    EXPECT_EQ(gauge.MinValue(), 1000);
    EXPECT_EQ(gauge.MaxValue(), 2000);
    EXPECT_EQ(gauge.Progress(), 1000);
}

TEST(TextGauge, BarsFillTheirShareInTheAlertColourPastTheAlertValue)
{
    // 80 % of a 102-pixel bar with a border: the drawing is 100 x 18 from
    // (1, 1); the fill ends at x = share(101, 80) = 80, exclusive.
    auto gauge = Gauge(gkHorizontalBar, 102, 20);
    gauge->SetMaxValue(10000);
    // Progress 8000 under a done kind is above the 7000 alert value, so the fill uses the alert
    // colour.
    gauge->SetAlertValue(7000);
    gauge->SetTextKind(tkPercentDone);
    gauge->SetProgress(8000);
    QImage shot = Shot(*gauge);
    EXPECT_EQ(At(shot, 1, 1), kAlert);
    EXPECT_EQ(At(shot, 79, 18), kAlert);
    EXPECT_EQ(At(shot, 80, 10), kBack);
    EXPECT_EQ(At(shot, 100, 18), kBack);
    // The single border is one black pixel on each side: columns 0 and 101, row 19.
    EXPECT_EQ(At(shot, 0, 10), QColor(Qt::black)); // the frame
    EXPECT_EQ(At(shot, 101, 10), QColor(Qt::black));
    EXPECT_EQ(At(shot, 50, 19), QColor(Qt::black));

    // Below the alert value: the fore colour.  The remaining kinds alert
    // below it instead.
    gauge->SetProgress(6000);
    EXPECT_EQ(At(Shot(*gauge), 10, 10), kFore);
    gauge->SetTextKind(tkValueRemaining);
    // For tkValueRemaining, 6000 lies below 7000, which is an alert for the remaining kinds.
    EXPECT_EQ(At(Shot(*gauge), 10, 10), kAlert);

    // A vertical bar at 100 % without a border leaves the top row.
    auto vertical = Gauge(gkVerticalBar, 20, 50, bsNone);
    // Without a border the drawing is the full 20 x 50. At 100 % the fill starts at row 1, leaving
    // row 0 in the back colour.
    vertical->SetProgress(100);
    shot = Shot(*vertical);
    EXPECT_EQ(At(shot, 10, 0), kBack);
    EXPECT_EQ(At(shot, 10, 1), kFore);
    EXPECT_EQ(At(shot, 10, 49), kFore);
    vertical->SetProgress(50);
    shot = Shot(*vertical);
    EXPECT_EQ(At(shot, 10, 25), kBack); // h = 25: rows 26 ... 50
    EXPECT_EQ(At(shot, 10, 26), kFore);

    // Text alone: the back colour.
    auto text = Gauge(gkText, 40, 20);
    text->SetProgress(100);
    // A text-only gauge draws no fill, so its middle keeps the back colour.
    EXPECT_EQ(At(Shot(*text), 20, 10), kBack);
}

TEST(TextGauge, APieGrowsClockwiseFromTwelveAndANeedlePointsAlongItsShare)
{
    auto pie = Gauge(gkPie, 101, 101);
    const QPoint centre(50, 50);
    // The four probe points sit 20 pixels along each diagonal, one per quadrant. At 25 % only the
    // upper-right quarter is filled.
    const QPoint upperRight = centre + QPoint(20, -20);
    const QPoint upperLeft = centre + QPoint(-20, -20);
    const QPoint lowerRight = centre + QPoint(20, 20);
    const QPoint lowerLeft = centre + QPoint(-20, 20);
    pie->SetProgress(0);
    QImage shot = Shot(*pie);
    EXPECT_EQ(At(shot, upperRight.x(), upperRight.y()), kBack);
    // The corner lies outside the ellipse and shows the control's own gray.
    EXPECT_EQ(At(shot, 2, 2), kControl); // outside the ellipse
    pie->SetProgress(25);
    shot = Shot(*pie);
    EXPECT_EQ(At(shot, upperRight.x(), upperRight.y()), kFore);
    EXPECT_EQ(At(shot, upperLeft.x(), upperLeft.y()), kBack);
    EXPECT_EQ(At(shot, lowerRight.x(), lowerRight.y()), kBack);
    EXPECT_EQ(At(shot, lowerLeft.x(), lowerLeft.y()), kBack);
    pie->SetProgress(60);
    shot = Shot(*pie);
    EXPECT_EQ(At(shot, lowerRight.x(), lowerRight.y()), kFore);
    // 60 % is 216 degrees clockwise from twelve. The probe at (45, 70) lies about 194 degrees
    // round, so it is filled.
    EXPECT_EQ(At(shot, lowerLeft.x() + 15, lowerLeft.y()), kFore); // just past six o'clock
    EXPECT_EQ(At(shot, upperLeft.x(), upperLeft.y()), kBack);
    pie->SetProgress(100);
    shot = Shot(*pie);
    for (const QPoint &p : {upperRight, upperLeft, lowerRight, lowerLeft})
        EXPECT_EQ(At(shot, p.x(), p.y()), kFore) << p.x() << "," << p.y();

    // The needle: from the middle of the bottom up at 50 %, to the left at
    // a small share.
    auto needle = Gauge(gkNeedle, 101, 51);
    // At 50 % the needle is vertical along column 50, while column 45 beside it stays in the back
    // colour.
    needle->SetProgress(50);
    shot = Shot(*needle);
    for (int y = 5; y < 45; y += 5) {
        EXPECT_EQ(At(shot, 50, y), kFore) << y;
        EXPECT_EQ(At(shot, 45, y), kBack) << y;
    }
    EXPECT_EQ(At(shot, 2, 2), kControl); // outside the half ellipse
    // 10 % of a half circle is 18 degrees. The needle from (50, 49) to (2, 34) crosses column 20
    // near row 40, and a one-pixel line lights exactly one row there.
    needle->SetProgress(10);
    shot = Shot(*needle);
    EXPECT_EQ(At(shot, 50, 20), kBack);
    // 18 degrees above the left: from (50, 49) to (2, 34).
    int onColumn = 0;
    for (int y = 30; y < 45; ++y)
        onColumn += At(shot, 20, y) == kFore;
    EXPECT_EQ(onColumn, 1);
    EXPECT_EQ(At(shot, 2, 34), kFore);
}

TEST(TextGauge, TheTextIsTheExactInverseOfWhatIsBeneath)
{
    auto gauge = Gauge(gkHorizontalBar, 120, 30);
    gauge->SetForeColor(TColor(0x00306090));
    // Fore and back colours are chosen so that their inverses differ from both and from the frame,
    // making any inverted text pixel clear to spot.
    gauge->SetBackColor(TColor(0x00E0F0C0));
    gauge->SetProgress(50);
    QFont font = gauge->font();
    font.setPixelSize(20);
    gauge->setFont(font);
    const QImage plain = Shot(*gauge);
    gauge->SetShowText(true);
    gauge->SetCaption(QStringLiteral("%d%%"));
    const QImage text = Shot(*gauge);
    int inverted = 0;
    int invertedOnFill = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // Only the low 24 bits are compared, so alpha cannot make pixels differ.
            const QRgb before = plain.pixel(x, y) & 0xFFFFFF;
            const QRgb after = text.pixel(x, y) & 0xFFFFFF;
            if (before == after)
                continue;
            // Every changed pixel must be the exact bitwise inverse of the plain shot. The ASSERT
            // stops the test at the first pixel that is not.
            ASSERT_EQ(after, before ^ 0xFFFFFF) << x << "," << y;
            // Only inside the drawing rectangle.
            EXPECT_TRUE(QRect(1, 1, 118, 28).contains(x, y)) << x << "," << y;
            ++inverted;
            // At 50 % the columns left of 60 lie on the fill, so a count above zero shows the text
            // crosses the fill's end.
            invertedOnFill += x < 60;
        }
    }
    EXPECT_GT(inverted, 20);
    EXPECT_GT(invertedOnFill, 0); // "50%" straddles the end of the fill
}

// Counts the paints a widget receives.
struct TPaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning false lets every event, paints included, reach the gauge unchanged.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST(TextGauge, RepaintsWhenThePercentTheTextOrTheAlertStateChange)
{
    TTextGauge gauge;
    gauge.SetMaxValue(10000);
    gauge.SetAlertValue(5020);
    gauge.SetTextKind(tkPercentDone);
    gauge.SetProgress(5000);
    TPaintCounter counter;
    gauge.installEventFilter(&counter);
    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    // Pending events are flushed first and the counter zeroed, so only paints caused by the change
    // are counted.
    auto paintsAfter = [&](auto change) {
        QApplication::processEvents();
        counter.paints = 0;
        change();
        QApplication::processEvents();
        return counter.paints;
    };
    // Still 50 %, same text, no alert: stored, not repainted.
    EXPECT_EQ(paintsAfter([&] { gauge.SetProgress(5010); }), 0);
    EXPECT_EQ(gauge.Progress(), 5010);
    // Still 50 %, but now past the alert value.
    EXPECT_GT(paintsAfter([&] { gauge.SetProgress(5050); }), 0);
    // The value text changes with every value.
    gauge.SetTextKind(tkValueDone);
    EXPECT_GT(paintsAfter([&] { gauge.SetProgress(5060); }), 0);
    EXPECT_GT(paintsAfter([&] { gauge.SetCaption(QStringLiteral("%d!")); }), 0);
    // Setting the caption it already has causes no repaint.
    EXPECT_EQ(paintsAfter([&] { gauge.SetCaption(QStringLiteral("%d!")); }), 0);
}

TEST(GaugeVolume, IsANeedleOverTheVolumeThatNeverAlerts)
{
    TGaugeVolume volume;
    EXPECT_EQ(volume.size(), QSize(48, 20));
    EXPECT_EQ(volume.GaugeKind(), gkNeedle);
    EXPECT_EQ(volume.MinValue(), 0);
    EXPECT_EQ(volume.MaxValue(), 10000);
    EXPECT_EQ(volume.TextKind(), tkPercentDone);
    EXPECT_EQ(volume.BorderStyle(), bsNone);
    EXPECT_EQ(volume.BackColor(), clWhite);
    EXPECT_EQ(volume.font().family(), QStringLiteral("Arial"));
    volume.SetProgress(10000);
    EXPECT_EQ(volume.Text(), QStringLiteral("100%"));
    // At the maximum of 10000 the fore colour is still the button-shadow colour, with no alert
    // colour.
    EXPECT_EQ(volume.CurrentForeColor(), ColorToQColor(clBtnShadow));
    EXPECT_FALSE(volume.grab().isNull());
}

TEST(GaugeCaptionFormat, FormatsOneIntegerOrNothing)
{
    const struct {
        const char *format;
        std::int32_t value;
        const char *text; // nullptr: refused
    } cases[] = {
        {"%d", -42, "-42"},
        {"%.4d", -42, "-0042"},
        {"[%6.3d]", 7, "[   007]"},
        {"[%-6d]", 7, "[7     ]"},
        {"%x", -1, "FFFFFFFF"},
        {"%U", -1, "4294967295"},
        {"%D%%", 5, "5%"},
        {"no specifier", 5, "no specifier"},
        {"%", 5, nullptr},
        {"%*d", 5, nullptr},
        {"%1:d", 5, nullptr},
        {"%d%d", 5, nullptr},
        {"%e", 5, nullptr},
        {"%p", 5, nullptr},
        {"%5", 5, nullptr},
        {"%99999999999d", 5, nullptr},
    };
    for (const auto &c : cases) {
        // nullopt means refused. Lone "%", "*" widths, floating or pointer types, a missing type
        // and an overflowing width are all refused.
        const std::optional<QString> text = FormatOneInteger(QString::fromLatin1(c.format), c.value);
        if (c.text)
            EXPECT_EQ(text, std::optional<QString>(QString::fromLatin1(c.text))) << c.format;
        else
            EXPECT_FALSE(text.has_value()) << c.format;
    }
}

} // namespace
} // namespace dd
