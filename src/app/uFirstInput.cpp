/*
 * Watches the whole application through an event filter, runs its action on the first spontaneous
 * input event, then removes itself. m_done records that this has happened, so the destructor does
 * not remove the filter a second time.
 */
#include "uFirstInput.h"

#include <QCoreApplication>
#include <QEvent>

namespace dd {

TFirstInput::TFirstInput(std::function<void()> action, QObject *parent) : QObject(parent), m_action(std::move(action))
{
    QCoreApplication::instance()->installEventFilter(this);
}

TFirstInput::~TFirstInput()
{
    // At shutdown the application object may already be gone.
    if (!m_done && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TFirstInput::IsInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

bool TFirstInput::eventFilter(QObject *watched, QEvent *event)
{
    // Synthesised events (a widget shown under the pointer gets a motion
    // from the toolkit) are not the user's.
    if (!m_done && IsInput(*event) && event->spontaneous()) {
        // The flag is set and the filter removed before the action runs, so input the action
        // itself causes cannot fire it again.
        m_done = true;
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_action)
            m_action();
    }
    // The filter only observes; every event goes on unchanged.
    return QObject::eventFilter(watched, event);
}

} // namespace dd
