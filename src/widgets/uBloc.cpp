/*
 * Gives every tile the shared selection flag and turns Qt's mouse events into the three OnMouse
 * callbacks. Each callback gets the button, the buttons held, the modifiers and the screen
 * position, and each event is accepted so it stops at the tile. TBorderBloc keeps its frame
 * filling the tile and its inner panel inset, and repaints the frame whenever the flag is set.
 */
#include "uBloc.h"

#include "uColor.h"

#include <QMouseEvent>

namespace dd {

TBloc::TBloc(QWidget *parent)
    : QFrame(parent)
{
}

void TBloc::SetSelected(bool selected)
{
    m_selected = selected;
}

int TBloc::GetNumero() const
{
    return -1;
}

void TBloc::LoadFrom(TBlocsSource &)
{
}

// A child control that leaves a press or a move unused passes it on to its
// parent, so the presses and moves on the children all arrive here.
void TBloc::mousePressEvent(QMouseEvent *event)
{
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->buttons(), event->modifiers(),
                    event->globalPosition().toPoint());
    // Accepted whether or not a handler is set, so the press never reaches the view behind the
    // tile.
    event->accept();
}

void TBloc::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove)
        OnMouseMove(this, Qt::NoButton, event->buttons(), event->modifiers(), event->globalPosition().toPoint());
    event->accept();
}

void TBloc::mouseReleaseEvent(QMouseEvent *event)
{
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->buttons(), event->modifiers(), event->globalPosition().toPoint());
    event->accept();
}

TBorderBloc::TBorderBloc(QWidget *parent)
    : TBloc(parent)
    , BorderShape(new QFrame(this))
    , InnerPanel(new QWidget(this))
{
    BorderShape->setAutoFillBackground(true);
    // Paints the starting workspace colour; inside this constructor the call runs TBorderBloc's
    // override.
    SetSelected(false);
}

void TBorderBloc::SetSelected(bool selected)
{
    TBloc::SetSelected(selected);
    QPalette palette = BorderShape->palette();
    // Only the Window role changes; auto-fill makes the frame paint it.
    palette.setColor(QPalette::Window, ColorToQColor(selected ? TColor(clYellow) : TColor(clAppWorkSpace)));
    BorderShape->setPalette(palette);
}

void TBorderBloc::resizeEvent(QResizeEvent *event)
{
    TBloc::resizeEvent(event);
    BorderShape->setGeometry(rect());
    // A 100 x 60 tile gives an inner panel at (4, 4), 92 x 52.
    InnerPanel->setGeometry(rect().adjusted(4, 4, -4, -4));
}

} // namespace dd
