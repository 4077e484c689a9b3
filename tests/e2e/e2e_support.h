#pragma once
// Whole-program test support: a private X server (Xvfb), the real dodidove
// binary started on it with a temporary home, and the few Xlib operations a
// test needs on the program's windows (find by title, screenshot, close).
//
// Every object cleans up in its destructor, so a failing assertion that
// returns early never leaves an X server or a program running.  All calls
// are made from the test's thread.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <sys/types.h>

namespace dd::e2e {

// The built program under test.
QString ProgramPath();

// True when the Xvfb executable is on the PATH.
bool XvfbInstalled();

// One Xvfb process on a display number it picks itself (-displayfd), with a
// black root window so that an undrawn window reads as black.
class TXvfb {
public:
    TXvfb() = default;
    ~TXvfb();
    TXvfb(const TXvfb &) = delete;
    TXvfb &operator=(const TXvfb &) = delete;

    // Starts the server and waits until it accepts clients.  On failure
    // returns false and sets `error`.
    bool Start(QString &error, int timeoutMs = 15000);
    // ":N" once started, empty before.
    QString Display() const { return m_display; }
    // Terminates the server (SIGTERM, then SIGKILL after a grace period).
    void Stop();

private:
    pid_t m_pid = -1;
    QString m_display;
};

// A connection to an X display; closed by the destructor.
class TXConnection {
public:
    TXConnection();
    ~TXConnection();
    TXConnection(const TXConnection &) = delete;
    TXConnection &operator=(const TXConnection &) = delete;

    bool Open(const QString &display, QString &error);

    // Waits until a viewable window with exactly this title exists (the
    // UTF-8 _NET_WM_NAME, else WM_NAME) and returns its id; nullopt on
    // timeout.
    std::optional<unsigned long> WaitForWindow(const QString &title, int timeoutMs);
    // Titles of every viewable window, for failure messages.
    QStringList ViewableTitles();
    // The window's current content; a null image when it cannot be read.
    QImage Screenshot(unsigned long window);
    // Asks the window to close as a window manager does: a WM_PROTOCOLS
    // client message carrying WM_DELETE_WINDOW.
    bool SendClose(unsigned long window);

private:
    struct TImpl;
    std::unique_ptr<TImpl> m_impl;
};

// The real program, started with DISPLAY set and HOME, XDG_CONFIG_HOME and
// XDG_DATA_HOME in a temporary folder, so a test never reads or writes the
// user's settings.  Killed by the destructor when still running.
class TProgramRun {
public:
    TProgramRun();
    ~TProgramRun();
    TProgramRun(const TProgramRun &) = delete;
    TProgramRun &operator=(const TProgramRun &) = delete;

    // `display` may be empty for runs that need no X server (--version).
    bool Start(const QStringList &arguments, const QString &display, QString &error);
    // Waits for the program to end; false on timeout.
    bool WaitForExit(int timeoutMs);
    int ExitCode() const;
    bool Crashed() const;
    QByteArray StandardOutput();
    QByteArray StandardError();
    QString Home() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
};

// Number of pixels that are not pure black.
qsizetype NonBlackPixels(const QImage &image);

} // namespace dd::e2e
