#pragma once
// TSignalPipe: turns SIGTERM, SIGINT and SIGHUP into a call on the main
// thread.  The signal handler only writes the signal number into a pipe (the
// one thing it may safely do); a socket notifier on the main thread reads it
// and raises OnSignal, where the program closes its window as a user would.
// One instance per process.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace dd {

class TSignalPipe : public QObject {
    Q_OBJECT
public:
    explicit TSignalPipe(QObject *parent = nullptr);
    // Restores the default dispositions and closes the pipe.
    ~TSignalPipe() override;

    // Installs the handlers; false (with the reason on standard error) when
    // the pipe or a handler could not be set up.
    bool Install();

    // Main thread, once per signal received.
    std::function<void(int signalNumber)> OnSignal;

private:
    void ReadPipe();

    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_installed = false;
};

} // namespace dd
