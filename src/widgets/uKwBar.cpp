/*
 * Keeps the bar's child controls laid out in one row. Child events collect widget children into a
 * list of guarded pointers and put an event filter on each one. After that, resize and show events
 * of the bar, and show, hide, move and resize events of a child, call AlignControls, which sorts
 * the list and then calls Arrange. Arrange moves and resizes children itself, and their own events
 * then come back through the filter. The m_arranging flag blocks that re-entry, and m_ordering
 * keeps AlignControls from ordering inside itself. The property setters go through Store, which
 * writes the field and arranges without reordering.
 */
#include "uKwBar.h"

#include <QChildEvent>
#include <QEvent>

#include <algorithm>

namespace dd {

TKwSeparator::TKwSeparator(QWidget *parent) : QWidget(parent)
{
    // No background of its own: the parent shows through.
    setAutoFillBackground(false);
}

TKwBar::TKwBar(QWidget *parent) : QWidget(parent) {}

namespace {

// Stores a property and arranges the bar at once.
template <typename T>
void Store(T &field, T value, TKwBar &bar)
{
    field = value;
    // A setter never changes the order of the controls, only their positions and sizes.
    bar.Arrange();
}

} // namespace

void TKwBar::SetButtonHeight(int height)
{
    Store(m_buttonHeight, height, *this);
}

void TKwBar::SetButtonWidth(int width)
{
    Store(m_buttonWidth, width, *this);
}

void TKwBar::SetButtonMargin(int margin)
{
    Store(m_buttonMargin, margin, *this);
}

void TKwBar::SetButtonTop(int top)
{
    Store(m_buttonTop, top, *this);
}

void TKwBar::SetButtonSpacing(int spacing)
{
    Store(m_buttonSpacing, spacing, *this);
}

void TKwBar::SetButtonMinWidth(int width)
{
    Store(m_buttonMinWidth, width, *this);
}

void TKwBar::SetAlignment(TKwBarAlignment alignment)
{
    Store(m_alignment, alignment, *this);
}

void TKwBar::SetAutosize(bool autosize)
{
    Store(m_autosize, autosize, *this);
}

void TKwBar::SetAutoSeparation(bool autoSeparation)
{
    Store(m_autoSeparation, autoSeparation, *this);
}

QList<QWidget *> TKwBar::Controls() const
{
    QList<QWidget *> controls;
    // Leaves out controls that were destroyed (the QPointer is null) and any whose parent is no
    // longer the bar.
    for (const QPointer<QWidget> &control : m_controls)
        if (control && control->parentWidget() == this)
            controls.append(control.data());
    return controls;
}

void TKwBar::AlignControls()
{
    // A nested AlignControls skips the sort, but it still calls Arrange, which guards itself.
    if (!m_ordering) {
        m_ordering = true;
        Order();
        m_ordering = false;
    }
    Arrange();
}

void TKwBar::Order()
{
    // Null entries are dropped first because the comparator dereferences both of the pointers it
    // compares.
    m_controls.removeIf([](const QPointer<QWidget> &control) { return control.isNull(); });
    // Equal left edges keep their child order. For example, edges 10, 0 and 10 for A, B and C give
    // B, A, C.
    std::stable_sort(m_controls.begin(), m_controls.end(),
                     [](const QPointer<QWidget> &a, const QPointer<QWidget> &b) { return a->x() < b->x(); });
}

void TKwBar::Arrange()
{
    const QList<QWidget *> controls = Controls();
    // Returns when re-entered from the Move or Resize events that its own setGeometry and move
    // calls raise, and when there is nothing to place.
    if (m_arranging || controls.isEmpty())
        return;
    m_arranging = true;
    const int spacing = m_buttonSpacing;
    const int margin = m_buttonMargin;
    // Starting at 2M - S cancels the spacing counted after the last control. With M = 4, S = 2 and
    // widths 30 and 20, Total = 6 + 32 + 22 = 60, which is 4 + 30 + 2 + 20 + 4.
    int total = 2 * margin - spacing;
    int fixed = 2 * margin - spacing;
    int separators = 0;
    for (QWidget *control : controls) {
        if (control->isHidden())
            continue;
        total += control->width() + spacing;
        if (qobject_cast<TKwSeparator *>(control))
            ++separators;
        else
            fixed += control->width() + spacing;
    }
    // For example, a bar 200 wide with Fixed = 140 and two separators gives each separator 30.
    if (m_autoSeparation && separators > 0) {
        // Wider controls than bar would give a negative width: none instead.
        const int share = qMax(0, (width() - fixed) / separators);
        for (QWidget *control : controls) {
            if (!qobject_cast<TKwSeparator *>(control))
                continue;
            if (!control->isHidden())
                total += share - control->width();
            control->resize(share, control->height());
        }
    }
    int x = margin;
    if (m_alignment == taRightJustify)
        x = width() - total;
    else if (m_alignment == taCenter)
        x = (width() - total) / 2;
    for (QWidget *control : controls) {
        // A hidden control keeps its y and size and takes no room, so X stays where it is.
        if (control->isHidden()) {
            control->move(x, control->y());
            continue;
        }
        // ButtonMinWidth widens narrow controls only here; Total above counted their widths as
        // they were.
        const int controlWidth = qMax(control->width(), m_buttonMinWidth);
        control->setGeometry(x, m_buttonTop, controlWidth, m_buttonHeight);
        x += controlWidth + spacing;
    }
    // Here x lies one spacing past the last right edge, so the new width is that edge + S + M.
    if (m_autosize)
        resize(x + margin, 2 * m_buttonTop + m_buttonHeight);
    m_arranging = false;
}

bool TKwBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Adding a child does not arrange; its later show, move or resize event does, through the
        // filter. The contains check keeps a child from being listed twice.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
            if (!m_controls.contains(child)) {
                m_controls.append(child);
                child->installEventFilter(this);
            }
        }
        break;
    case QEvent::ChildRemoved: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // Matches by raw QObject address and drops any null entries in the same pass.
        m_controls.removeIf([child](const QPointer<QWidget> &control) {
            return control.isNull() || static_cast<QObject *>(control.data()) == child;
        });
        child->removeEventFilter(this);
        AlignControls();
        break;
    }
    case QEvent::Show:
        // Arranging on show picks up any changes made while the bar was hidden.
        AlignControls();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TKwBar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize:
        // The m_arranging test skips the events that Arrange's own calls cause; the parent test
        // ignores widgets that no longer belong to the bar.
        if (!m_arranging && static_cast<QWidget *>(watched)->parentWidget() == this)
            AlignControls();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TKwBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The Autosize resize inside Arrange can come back here; the inner Arrange then returns at
    // once because m_arranging is set.
    AlignControls();
}

} // namespace dd
