// The slider: the program's changes stay silent, the user's are reported,
// and the mouse going down and up anywhere on it is told before the slider
// acts on it.
#include "uRxSlider.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace dd {
namespace {

struct TSliderFixture {
    // The maximum of 1000000 and step of 50000 set in the constructor make each key press or page
    // click move by exactly 50000.
    TRxSlider slider;
    QStringList events;

    TSliderFixture()
    {
        slider.resize(300, 24);
        slider.SetMaxValue(1000000);
        slider.SetIncrement(50000);
        // Each change event records Value() at the time of the call, so the string carries the
        // value after the change.
        slider.OnChange = [this] { events << QStringLiteral("change %1").arg(slider.Value()); };
        slider.OnMouseDown = [this] { events << QStringLiteral("down"); };
        slider.OnMouseUp = [this] { events << QStringLiteral("up"); };
        slider.show();
    }

    // Builds the handle rectangle from the active style with the slider's current range and value,
    // so a press at its centre lands on the handle whatever style is in use.
    QPoint Handle()
    {
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider.MinValue();
        option.maximum = slider.MaxValue();
        option.sliderPosition = slider.Value();
        option.sliderValue = slider.Value();
        return slider.style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
            .center();
    }
};

TEST(RxSlider, ChangesByTheProgramAreSilent)
{
    TSliderFixture f;
    f.slider.SetValue(500000);
    // Lowering the maximum below 500000 clamps the value to 400000, and OnChange stays silent.
    f.slider.SetMaxValue(400000); // pulls the value into the range
    f.slider.SetMinValue(10);
    EXPECT_EQ(f.slider.Value(), 400000);
    EXPECT_EQ(f.slider.MinValue(), 10);
    EXPECT_EQ(f.slider.Increment(), 50000);
    EXPECT_TRUE(f.events.isEmpty()) << f.events.join(QStringLiteral(", ")).toStdString();
}

TEST(RxSlider, ChangesByTheUserAreReportedWithTheNewValue)
{
    TSliderFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.slider));
    f.slider.setFocus();
    // Right arrow moves by Increment: 0 becomes 50000.
    QTest::keyClick(&f.slider, Qt::Key_Right);
    EXPECT_EQ(f.events, QStringList{QStringLiteral("change 50000")});

    // A click beside the handle: down, one step, up.
    f.events.clear();
    // With the handle near the left at 50000, x = 280 lies to its right. The click moves one step
    // to 100000, with "down" before the change and "up" last.
    QTest::mouseClick(&f.slider, Qt::LeftButton, {}, QPoint(280, 12));
    // Extra events may come between. Only the first, the second (or second to last) and the last
    // are checked.
    ASSERT_GE(f.events.size(), 3);
    EXPECT_EQ(f.events.first(), QStringLiteral("down"));
    EXPECT_EQ(f.events.at(1), QStringLiteral("change 100000"));
    EXPECT_EQ(f.events.last(), QStringLiteral("up"));

    // Dragging the handle to the right end.
    f.events.clear();
    const QPoint handle = f.Handle();
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, handle);
    // The move is sent as a raw event whose buttons argument holds the left button, so the slider
    // sees a drag past the right end at x = 299.
    QMouseEvent move(QEvent::MouseMove, QPointF(299, handle.y()), f.slider.mapToGlobal(QPointF(299, handle.y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.slider, &move);
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, QPoint(299, handle.y()));
    ASSERT_GE(f.events.size(), 3);
    EXPECT_EQ(f.events.first(), QStringLiteral("down"));
    // The change just before "up" must reach the maximum. Intermediate changes during the drag are
    // allowed.
    EXPECT_EQ(f.events.at(f.events.size() - 2), QStringLiteral("change 1000000"));
    EXPECT_EQ(f.events.last(), QStringLiteral("up"));
}

} // namespace
} // namespace dd
