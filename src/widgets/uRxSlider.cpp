/*
 * Wraps QSlider so that only user changes reach OnChange: the programmatic setters raise
 * m_programmatic for the length of their call, and the valueChanged handler drops every change
 * seen while it is set.
 */
#include "uRxSlider.h"

#include <QScopedValueRollback>

namespace dd {

TRxSlider::TRxSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 100);
    SetIncrement(1);
    connect(this, &QAbstractSlider::valueChanged, this, &TRxSlider::ValueChanged);
}

void TRxSlider::SetValue(std::int32_t value)
{
    // The rollback restores the previous flag on return, so the valueChanged raised from inside
    // setValue is seen with the flag set.
    const QScopedValueRollback programmatic(m_programmatic, true);
    setValue(value);
}

void TRxSlider::SetMinValue(std::int32_t value)
{
    const QScopedValueRollback programmatic(m_programmatic, true);
    setMinimum(value);
}

void TRxSlider::SetMaxValue(std::int32_t value)
{
    const QScopedValueRollback programmatic(m_programmatic, true);
    setMaximum(value);
}

void TRxSlider::SetIncrement(std::int32_t increment)
{
    setSingleStep(increment);
    // One increment serves as both the single step and the page step.
    setPageStep(increment);
}

void TRxSlider::ValueChanged()
{
    if (!m_programmatic && OnChange)
        OnChange();
}

void TRxSlider::mousePressEvent(QMouseEvent *event)
{
    if (OnMouseDown)
        OnMouseDown();
    QSlider::mousePressEvent(event);
}

void TRxSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (OnMouseUp)
        OnMouseUp();
    QSlider::mouseReleaseEvent(event);
}

} // namespace dd
