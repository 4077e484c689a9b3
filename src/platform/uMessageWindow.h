#pragma once
// Message windows: the hidden per-manager receivers of the program's private
// messages.  A TMessageWindow lives on the main thread; any thread may post to
// it (queued, order kept) or send to it (the calling thread blocks until the
// main thread has run the handler).  Receivers are named by a handle looked up
// in a process-wide table, so a message for a receiver that is gone is dropped
// and never dereferenced.

#include <QObject>
#include <any>
#include <cstdint>
#include <functional>

namespace dd {

// The program's private message numbers (one numbering for the whole program).
enum : unsigned {
    WM_VID_SNAPSHOT = 0x2401,
    WM_VID_FORMAT = 0x2403,
    WM_AUD_NOTIFY = 0x2404,
    WM_DV_CODE = 0x240A,
    WM_VID_DVCODE = 0x240C,
    WM_DV_SCENE = 0x240D,
    WM_VID_POSITIONTEXT = 0x241A,
    WM_NAV_POSITIONTEXT = 0x2420,
    WM_NAV_FRAMEDURATION = 0x2421,
    WM_BUILD_FINISHED = 3027,
    WM_BUILD_START = 3029,
};

using TMessageHandle = std::uint32_t; // 0 names no receiver

struct TMessage {
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    // A copy of the record a sender hands over with the message (a posted
    // message must never carry the address of memory the sender may free).
    std::any Data;
    std::intptr_t Result = 0;
};

class TMessageWindow : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(TMessage &)>;

    // Must be created on the main thread.  The handler runs on the main thread.
    explicit TMessageWindow(Handler handler, QObject *parent = nullptr);
    ~TMessageWindow() override;

    TMessageHandle Handle() const { return m_handle; }
    void SetHandler(Handler handler);

    // Queue a message; false when no receiver has this handle.  Any thread.
    static bool PostMessage(TMessageHandle target, unsigned msg, std::uintptr_t wParam = 0,
                            std::intptr_t lParam = 0, std::any data = {});
    // Run the receiver's handler on the main thread and return its Result; the
    // calling thread waits.  From the main thread the handler runs at once.
    // Returns 0 when no receiver has this handle (or it goes away meanwhile).
    // A main thread that waits for a thread which may be blocked here must
    // either keep processing events or destroy the receiver first: destroying
    // it releases every waiting sender.
    static std::intptr_t SendMessage(TMessageHandle target, unsigned msg, std::uintptr_t wParam = 0,
                                     std::intptr_t lParam = 0, std::any data = {});

protected:
    bool event(QEvent *e) override;

private:
    void Dispatch(TMessage &message);

    Handler m_handler;
    TMessageHandle m_handle = 0;
};

} // namespace dd
