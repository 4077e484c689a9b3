#pragma once
// Runs an action once, at the first input the user gives the program: a
// key, a button, a wheel turn, a pointer motion or a drag coming in.  A
// window that merely appears under a resting pointer (an enter event) or
// gets the focus is not input.  Used for work the first use will need but
// an untouched window does not (the decoders' plugins).
//
// User-interface thread.

#include <QObject>

#include <functional>

namespace dd {

class TFirstInput : public QObject {
public:
    // Watches the whole application from now on; `action` runs at most once.
    explicit TFirstInput(std::function<void()> action, QObject *parent = nullptr);
    ~TFirstInput() override;

    bool Done() const { return m_done; }

    // True for the events that count as the user's input.
    static bool IsInput(const QEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_action;
    bool m_done = false;
};

} // namespace dd
