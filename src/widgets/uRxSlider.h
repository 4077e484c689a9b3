#pragma once
// TRxSlider: the horizontal slider of the navigation bar and of the volume.
//
// Value, MinValue, MaxValue and Increment (the step of the arrow keys, of a
// click beside the handle and of a wheel notch) are integers.  Changes made
// by the program (SetValue, and SetMinValue / SetMaxValue pulling the value
// into the range) raise nothing; a change the user makes (dragging the
// handle, clicking beside it, keys, the wheel) raises OnChange once the
// value has changed, with Value already the new one.  OnMouseDown and
// OnMouseUp are raised for a button pressed and released anywhere on the
// slider, before the slider itself handles it: the navigation stops
// following the playing position between them.
//
// User-interface thread only.

#include <QSlider>

#include <cstdint>
#include <functional>

namespace dd {

class TRxSlider : public QSlider {
    Q_OBJECT
public:
    // Range 0 ... 100, Increment 1.
    explicit TRxSlider(QWidget *parent = nullptr);

    std::int32_t Value() const { return value(); }
    void SetValue(std::int32_t value);
    std::int32_t MinValue() const { return minimum(); }
    void SetMinValue(std::int32_t value);
    std::int32_t MaxValue() const { return maximum(); }
    void SetMaxValue(std::int32_t value);
    std::int32_t Increment() const { return singleStep(); }
    void SetIncrement(std::int32_t increment);

    std::function<void()> OnChange;
    std::function<void()> OnMouseDown;
    std::function<void()> OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void ValueChanged();

    // Set while the program changes the value or the range.
    bool m_programmatic = false;
};

} // namespace dd
