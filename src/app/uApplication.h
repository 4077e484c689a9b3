#pragma once
// TApplication: the program's application object.  An error escaping an
// event handler (a step, a close, a timer) cannot cross Qt's event loop: it
// is caught here, written to the log and shown to the user, and the event
// counts as handled.  The handler for errors of actions the user runs
// (menus, buttons, shortcuts) is installed here too.

#include <QApplication>
#include <functional>

namespace dd {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Writes the error to the log and shows it in a message box (through the
    // dialog service).  A second error while the box is open is only logged.
    static void ShowError(const QString &message);
    // Runs `work`; an error escaping it is shown as ShowError does.  False
    // when an error was caught.
    static bool RunGuarded(const std::function<void()> &work);
};

} // namespace dd
