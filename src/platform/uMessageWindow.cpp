#include "uMessageWindow.h"

#include "uCheck.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <memory>

namespace dd {

namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The process-wide table of live receivers.  Posting looks the handle up and
// queues the event under the same lock the destructor takes, so an event is
// never queued for an object that is already being destroyed.
struct Registry {
    QMutex lock;
    QHash<TMessageHandle, TMessageWindow *> windows;
    TMessageHandle next = 1;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// What a sending thread waits on.  Released when the handler has run, or when
// the event is discarded unhandled (its receiver went away), so a sender never
// waits forever for a receiver that no longer exists.
struct SendState {
    QSemaphore done;
    std::intptr_t result = 0;
};

class MessageEvent : public QEvent {
public:
    MessageEvent(TMessage message, std::shared_ptr<SendState> send)
        : QEvent(kMessageEvent), message(std::move(message)), send(std::move(send))
    {
    }
    ~MessageEvent() override
    {
        if (send)
            send->done.release();
    }
    TMessage message;
    std::shared_ptr<SendState> send;
};

bool queue(TMessageHandle target, TMessage message, std::shared_ptr<SendState> send)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    TMessageWindow *window = r.windows.value(target, nullptr);
    if (!window)
        return false;
    QCoreApplication::postEvent(window, new MessageEvent(std::move(message), std::move(send)));
    return true;
}

} // namespace

TMessageWindow::TMessageWindow(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler))
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    m_handle = r.next++;
    if (r.next == 0)
        r.next = 1;
    r.windows.insert(m_handle, this);
    // Messages are delivered on the thread the object lives on, and handlers
    // must run on the main thread: one made elsewhere is moved there when it
    // can be (an object with a parent cannot).
    const QCoreApplication *app = QCoreApplication::instance();
    DD_CHECK(!app || thread() == app->thread(), if (!parent) moveToThread(app->thread()));
}

TMessageWindow::~TMessageWindow()
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    r.windows.remove(m_handle);
    // Events still queued for this object are deleted by QObject's destructor,
    // which releases any thread waiting in SendMessage.
}

void TMessageWindow::SetHandler(Handler handler)
{
    m_handler = std::move(handler);
}

bool TMessageWindow::PostMessage(TMessageHandle target, unsigned msg, std::uintptr_t wParam,
                                 std::intptr_t lParam, std::any data)
{
    if (target == 0)
        return false;
    return queue(target, TMessage{msg, wParam, lParam, std::move(data), 0}, nullptr);
}

std::intptr_t TMessageWindow::SendMessage(TMessageHandle target, unsigned msg, std::uintptr_t wParam,
                                          std::intptr_t lParam, std::any data)
{
    if (target == 0)
        return 0;
    TMessage message{msg, wParam, lParam, std::move(data), 0};
    {
        Registry &r = registry();
        QMutexLocker locker(&r.lock);
        TMessageWindow *window = r.windows.value(target, nullptr);
        if (!window)
            return 0;
        if (window->thread() == QThread::currentThread()) {
            locker.unlock();
            window->Dispatch(message);
            return message.Result;
        }
    }
    auto send = std::make_shared<SendState>();
    if (!queue(target, std::move(message), send))
        return 0;
    send->done.acquire();
    return send->result;
}

bool TMessageWindow::event(QEvent *e)
{
    if (e->type() != kMessageEvent)
        return QObject::event(e);
    auto *me = static_cast<MessageEvent *>(e);
    Dispatch(me->message);
    if (me->send)
        me->send->result = me->message.Result;
    return true;
}

void TMessageWindow::Dispatch(TMessage &message)
{
    if (m_handler)
        m_handler(message);
}

} // namespace dd
