// Message windows: posting keeps order and copies the payload, sending blocks
// the calling thread until the main thread ran the handler, and nothing is
// delivered to (or waited for from) a receiver that is gone.
#include "uMessageWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace dd;

namespace {

// Runs the main thread's event loop until done() or the deadline passes.
template <typename Pred>
bool pumpUntil(Pred done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

struct Received {
    unsigned msg;
    std::uintptr_t wParam;
    std::string text;
    bool onMainThread;
};

} // namespace

TEST(MessageWindow, PostedMessagesArriveInOrderWithCopiedData)
{
    std::vector<Received> received;
    TMessageWindow window([&](TMessage &m) {
        const auto *text = std::any_cast<std::string>(&m.Data);
        received.push_back({m.Msg, m.WParam, text ? *text : std::string(),
                            QThread::currentThread() == qApp->thread()});
    });
    const TMessageHandle handle = window.Handle();
    ASSERT_NE(handle, 0u);

    constexpr int kCount = 200;
    std::unique_ptr<QThread> worker(QThread::create([handle] {
        for (int i = 0; i < kCount; ++i) {
            // The payload goes out of scope at once: only a copy may arrive.
            std::string payload = "item " + std::to_string(i);
            TMessageWindow::PostMessage(handle, WM_AUD_NOTIFY, static_cast<std::uintptr_t>(i), 0,
                                        payload);
        }
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    ASSERT_TRUE(pumpUntil([&] { return received.size() == kCount; }));

    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].msg, WM_AUD_NOTIFY);
        EXPECT_EQ(received[i].wParam, static_cast<std::uintptr_t>(i));
        EXPECT_EQ(received[i].text, "item " + std::to_string(i));
        EXPECT_TRUE(received[i].onMainThread);
    }
}

// A message window made off the main thread breaks the rule that handlers
// run there: the check names itself with its file and line, and the window
// is moved to the main thread, where its messages are then handled.
TEST(MessageWindow, OneMadeOnAWorkerThreadIsReportedAndMovedToTheMainThread)
{
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtCriticalMsg)
                logged << text;
        });
    bool handledOnMain = false;
    std::unique_ptr<TMessageWindow> window;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        window = std::make_unique<TMessageWindow>(
            [&](TMessage &) { handledOnMain = QThread::currentThread() == qApp->thread(); });
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("check failed:")) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains("uMessageWindow.cpp:")) << logged[0].toStdString();

    ASSERT_TRUE(TMessageWindow::PostMessage(window->Handle(), WM_AUD_NOTIFY, 0, 0));
    EXPECT_TRUE(pumpUntil([&] { return handledOnMain; }));
}

TEST(MessageWindow, MessagesForAGoneReceiverAreDropped)
{
    int handled = 0;
    auto window = std::make_unique<TMessageWindow>([&](TMessage &) { ++handled; });
    const TMessageHandle handle = window->Handle();
    ASSERT_TRUE(TMessageWindow::PostMessage(handle, WM_DV_CODE));
    window.reset(); // destroyed with the message still queued

    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
    EXPECT_FALSE(TMessageWindow::PostMessage(handle, WM_DV_CODE));
    EXPECT_EQ(TMessageWindow::SendMessage(handle, WM_DV_CODE), 0);
    EXPECT_FALSE(TMessageWindow::PostMessage(0, WM_DV_CODE));
    EXPECT_EQ(TMessageWindow::SendMessage(0, WM_DV_CODE), 0);

    // A new window never reuses the handle of the old one.
    TMessageWindow other([&](TMessage &) { ++handled; });
    EXPECT_NE(other.Handle(), handle);
}

TEST(MessageWindow, CrossThreadSendBlocksUntilHandledAndReturnsResult)
{
    std::vector<unsigned> order;
    std::atomic<bool> handlerDone{false};
    TMessageWindow window([&](TMessage &m) {
        order.push_back(m.Msg);
        if (m.Msg == WM_BUILD_START) {
            // Give the sender every chance to run on if it did not wait.
            QThread::msleep(50);
            m.Result = static_cast<std::intptr_t>(m.WParam) * 2 + m.LParam;
            if (const auto *text = std::any_cast<std::string>(&m.Data))
                m.Result += static_cast<std::intptr_t>(text->size());
            handlerDone = true;
        }
    });
    const TMessageHandle handle = window.Handle();

    std::intptr_t result = -1;
    bool doneWhenReturned = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        TMessageWindow::PostMessage(handle, WM_VID_FORMAT);
        TMessageWindow::PostMessage(handle, WM_AUD_NOTIFY);
        result = TMessageWindow::SendMessage(handle, WM_BUILD_START, 20, 1, std::string("abc"));
        doneWhenReturned = handlerDone;
    }));
    worker->start();
    // The main thread sits in processEvents, as it does during long work.
    ASSERT_TRUE(pumpUntil([&] { return worker->isFinished(); }));
    worker->wait();

    EXPECT_EQ(result, 20 * 2 + 1 + 3);
    EXPECT_TRUE(doneWhenReturned);
    // Posts made before the send are handled before it.
    EXPECT_EQ(order, (std::vector<unsigned>{WM_VID_FORMAT, WM_AUD_NOTIFY, WM_BUILD_START}));
}

TEST(MessageWindow, SenderIsReleasedWhenTheReceiverIsDestroyed)
{
    bool handled = false;
    auto window = std::make_unique<TMessageWindow>([&](TMessage &m) {
        handled = true;
        m.Result = 7;
    });
    const TMessageHandle handle = window->Handle();

    std::atomic<std::intptr_t> result{-1};
    std::unique_ptr<QThread> worker(QThread::create(
        [&] { result = TMessageWindow::SendMessage(handle, WM_BUILD_FINISHED); }));
    worker->start();
    // Let the send reach the queue, then destroy the receiver without ever
    // running the event loop.
    QThread::msleep(200);
    window.reset();

    ASSERT_TRUE(worker->wait(5000)) << "the sender still waits for a receiver that is gone";
    EXPECT_EQ(result.load(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(handled);
}

TEST(MessageWindow, SendFromTheMainThreadRunsAtOnce)
{
    std::vector<unsigned> order;
    TMessageWindow window([&](TMessage &m) {
        order.push_back(m.Msg);
        m.Result = 42;
    });
    TMessageWindow::PostMessage(window.Handle(), WM_VID_SNAPSHOT);
    // No event loop runs: the handler is called directly, ahead of the
    // message that is still queued.
    EXPECT_EQ(TMessageWindow::SendMessage(window.Handle(), WM_NAV_POSITIONTEXT), 42);
    EXPECT_EQ(order, std::vector<unsigned>{WM_NAV_POSITIONTEXT});
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<unsigned>{WM_NAV_POSITIONTEXT, WM_VID_SNAPSHOT}));
}

TEST(MessageWindow, ManyThreadsSendingConcurrentlyAllGetTheirOwnResult)
{
    TMessageWindow window([](TMessage &m) { m.Result = static_cast<std::intptr_t>(m.WParam) + 1000; });
    const TMessageHandle handle = window.Handle();
    constexpr int kThreads = 4;
    constexpr int kSends = 100;
    std::atomic<int> wrong{0};
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back(QThread::create([&, t] {
            for (int i = 0; i < kSends; ++i) {
                const auto w = static_cast<std::uintptr_t>(t * kSends + i);
                if (TMessageWindow::SendMessage(handle, WM_NAV_FRAMEDURATION, w)
                    != static_cast<std::intptr_t>(w) + 1000)
                    ++wrong;
            }
        }));
        workers.back()->start();
    }
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(workers.begin(), workers.end(), [](auto &w) { return w->isFinished(); });
    }));
    for (auto &w : workers)
        w->wait();
    EXPECT_EQ(wrong.load(), 0);
}
