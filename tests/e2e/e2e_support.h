#pragma once
// Whole-program test support: a private X server (Xvfb), the real dodidove
// binary (or a test program) started on it with a temporary home, the Xlib
// operations a test needs on the program's windows (find by title,
// screenshot, close), real keyboard and mouse input through the XTEST
// extension, and bounded waits.
//
// Every object cleans up in its destructor, so a failing assertion that
// returns early never leaves an X server or a program running.  All calls
// are made from the test's thread.
//
// A typical test:
//
//     TXvfb xvfb;
//     QString error;
//     ASSERT_TRUE(xvfb.Start(error)) << error.toStdString();
//     TXConnection x;
//     ASSERT_TRUE(x.Open(xvfb.Display(), error)) << error.toStdString();
//     TProgramRun run;
//     ASSERT_TRUE(run.Start({}, xvfb.Display(), error)) << error.toStdString();
//     const auto window = x.WaitForWindow(QStringLiteral("DoDidove 1.0.0 en"), 30000);
//     ASSERT_TRUE(window);
//     ASSERT_TRUE(x.Activate(*window)) << x.LastError().toStdString();
//     const QRect tools(0, 0, 400, 41);
//     const QImage before = x.Grab(*window, tools);
//     ASSERT_TRUE(x.PressKey(QStringLiteral("F12"))) << x.LastError().toStdString();
//     ASSERT_TRUE(x.WaitForChange(*window, tools, before, 5000));
//     ASSERT_TRUE(x.Click(*window, QPoint(19, 23)));
//     ASSERT_TRUE(x.SendClose(*window));
//     ASSERT_TRUE(run.WaitForExit(15000));
//
// Input.  XTEST injects events at the X server's devices, exactly as a real
// keyboard and mouse would: they go through pointer and keyboard grabs (a
// drag in progress, an open menu) and to whichever window X routes them.
// Mouse positions are given relative to the top-left corner of the window
// passed in (a window id from WaitForWindow), converted to screen
// coordinates at the moment of the call.  There is no window manager on the
// server: a window has the keyboard focus when Activate gave it, or while
// the pointer is over it.  Each call returns once the X server has taken
// the events (XSync), not when the program has handled them: follow an
// action with a wait on what it should change (WaitForChange, the program's
// output, its exit).
//
// Key names.  A key is named by its X keysym name, as xev prints it:
// "Return", "KP_Enter", "Escape", "Home", "Prior" (Page Up), "Next" (Page
// Down), "Left", "F5", "a", "space", "plus", "minus", "KP_Add",
// "KP_Subtract", "BackSpace", "Delete".  Some usual spellings are accepted
// as well: "Enter" (Return), "Esc", "PageUp", "PageDown", "Del", "Ins",
// "Backspace", "Space", "Tab", "Plus", "Minus".  A chord joins modifiers and
// one key with "+": "Ctrl+Shift+Home", "Alt+Return", "Ctrl+v".  Modifier
// names: "Ctrl", "Shift", "Alt", "Super" (any case).  A key whose symbol
// sits on the shifted level of its key ("A", "question", "plus" on a US
// layout) is typed with Shift held, as a user would type it; so "Ctrl+A"
// reaches the program as Ctrl+Shift+A.  A symbol the server's keyboard map
// lacks ("eacute", a Unicode character) is typed through a spare key code
// mapped to it for the moment.
//
// Waits.  Every wait polls with a bound and reports false on timeout; none
// waits for a fixed time.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace dd::e2e {

// The built program under test.
QString ProgramPath();
// A test-only program by name: every tests/e2e/programs/<name>.cpp becomes
// the executable <name>, linked with the widgets layer and built before the
// whole-program tests.  Start it with TProgramRun::StartProgram.
QString TestProgramPath(const QString &name);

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

    // The screen's size in pixels (before Start; 1280 x 800 by default).
    void SetScreenSize(QSize size) { m_screen = size; }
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
    QSize m_screen{1280, 800};
};

enum class TMouseButton { Left = 1, Middle = 2, Right = 3 };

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
    // The window's client area in screen coordinates; empty when unknown.
    QRect Geometry(unsigned long window);
    // A part of the window's current content (window coordinates; an empty
    // region is the whole window), null when it cannot be read.
    QImage Grab(unsigned long window, const QRect &region = {});

    // --- Input (XTEST).  Each returns false and sets LastError() when the
    // --- key or window is unknown or the server refused the events.

    // Raises the window, gives it the keyboard focus and waits (up to
    // timeoutMs) until X reports the focus there.
    bool Activate(unsigned long window, int timeoutMs = 5000);
    // Presses and releases a key or a chord ("Ctrl+Shift+Home").
    bool PressKey(const QString &chord);
    // Holds / lets go of one key or modifier ("Shift", "Escape").
    bool KeyDown(const QString &key);
    bool KeyUp(const QString &key);
    // Types every character of `text` as a user would (Shift where the
    // layout needs it; characters without a key through a spare key code,
    // kept borrowed until the next typing or key press, so wait for the text
    // to arrive before that). "\n" is typed as Return, "\t" as Tab.
    bool TypeText(const QString &text);

    // Moves the pointer to `position` in `window`.
    bool MoveMouse(unsigned long window, QPoint position);
    // Moves there, holds `modifiers` ("Ctrl+Shift", may be empty), presses
    // and releases the button `count` times (2: a double click), lets go
    // of the modifiers.
    bool Click(unsigned long window, QPoint position, TMouseButton button = TMouseButton::Left,
               const QString &modifiers = {}, int count = 1);
    bool DoubleClick(unsigned long window, QPoint position, TMouseButton button = TMouseButton::Left,
                     const QString &modifiers = {})
    {
        return Click(window, position, button, modifiers, 2);
    }
    // Moves there and presses / releases the button only: with MoveMouse
    // between them, a drag of any shape (say, Escape while holding).
    bool ButtonDown(unsigned long window, QPoint position, TMouseButton button = TMouseButton::Left);
    bool ButtonUp(unsigned long window, QPoint position, TMouseButton button = TMouseButton::Left);
    // Presses the button at `from` in `fromWindow`, moves in `steps` equal
    // steps (stepMs apart) to `to` in `toWindow` while holding it, and lets
    // go there; `modifiers` are held throughout.  The first step is a few
    // pixels, so the program sees a start of drag before the long move.
    bool Drag(unsigned long fromWindow, QPoint from, unsigned long toWindow, QPoint to,
              TMouseButton button = TMouseButton::Left, const QString &modifiers = {}, int steps = 12,
              int stepMs = 20);
    bool Drag(unsigned long window, QPoint from, QPoint to, TMouseButton button = TMouseButton::Left,
              const QString &modifiers = {})
    {
        return Drag(window, from, window, to, button, modifiers);
    }
    // Turns the wheel by `clicks` notches over `position`: positive away
    // from the user (up, or left when horizontal), negative toward.
    bool Wheel(unsigned long window, QPoint position, int clicks,
               Qt::Orientation orientation = Qt::Vertical);

    // Why the last input call failed.
    QString LastError() const;

    // --- Waits

    // Until the region (see Grab) differs from `before`; the new content in
    // `after` when given.  False on timeout.
    bool WaitForChange(unsigned long window, const QRect &region, const QImage &before, int timeoutMs,
                       QImage *after = nullptr);
    // Until the region has stayed the same for quietMs (animations and late
    // paints are over); the settled content in `settled` when given.
    bool WaitForStable(unsigned long window, const QRect &region, int quietMs, int timeoutMs,
                       QImage *settled = nullptr);
    // Until the window is unmapped or destroyed.
    bool WaitForWindowGone(unsigned long window, int timeoutMs);

    struct TImpl;

private:
    std::unique_ptr<TImpl> m_impl;
};

// Polls `condition` (every 20 ms) until it is true; false when timeoutMs
// passed first.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs);

// The real program (or a test program), started with DISPLAY set and HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME in a temporary folder, so
// a test never reads or writes the user's settings.  Killed by the destructor when still
// running.
class TProgramRun {
public:
    TProgramRun();
    ~TProgramRun();
    TProgramRun(const TProgramRun &) = delete;
    TProgramRun &operator=(const TProgramRun &) = delete;

    // Sets a variable of the program's environment (before Start).
    void SetEnvironment(const QString &name, const QString &value);
    // Runs the program with HOME and the XDG folders in `home` rather than
    // in a temporary folder of its own, so that several runs share their
    // preferences and catalogue (before Start).
    void SetHome(const QString &home);
    // `display` may be empty for runs that need no X server (--version).
    bool Start(const QStringList &arguments, const QString &display, QString &error);
    // Runs another program the same way (TestProgramPath).
    bool StartProgram(const QString &program, const QStringList &arguments, const QString &display,
                      QString &error);
    // Until the standard output so far contains `text`; false on timeout or
    // when the program ended without writing it.
    bool WaitForOutput(const QByteArray &text, int timeoutMs);
    // Waits for the program to end; false on timeout.
    bool WaitForExit(int timeoutMs);
    // Sends a signal to the running program; false when it is not running.
    bool Signal(int signalNumber);
    int ExitCode() const;
    bool Crashed() const;
    // The running program's process id, 0 when it is not running.
    qint64 ProcessId() const { return m_process.processId(); }
    QByteArray StandardOutput();
    QByteArray StandardError();
    QString Home() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QList<QPair<QString, QString>> m_environment;
};

// Number of pixels that are not pure black.
qsizetype NonBlackPixels(const QImage &image);
// Pixels of strong colour: the test clips' pictures have plenty, the
// window's own greys, cream pages and black video background none.
qsizetype ColourfulPixels(const QImage &image);
// Keeps the image as NAME.png for a look when DODIDOVE_E2E_SHOTS names a
// folder.
void KeepShot(const QImage &image, const char *name);

// The program's main window caption.
inline const QString kMainCaption = QStringLiteral("DoDidove 1.0.0 en");

// The values the program stored for its main window in the settings hive
// under `home`, as dodidove-reg's "query" prints them; empty when nothing
// was stored.
QString StoredPreferences(const QString &home);

// The fixture of a whole-program test: skipped when Xvfb is not installed,
// otherwise a private X server (xvfb) and a connection to it (x).
class TProgramTest : public ::testing::Test {
protected:
    // Starts the server with its screen `screen` pixels large.
    void SetUp() override;
    // Starts the program with `arguments` (in `home` when given, see
    // TProgramRun::SetHome) and waits for its main window; on failure
    // records it and returns nullopt.
    std::optional<unsigned long> StartMainWindow(TProgramRun &run, const QStringList &arguments = {},
                                                 const QString &home = {}, int timeoutMs = 30000);

    QSize screen{1280, 800};
    TXvfb xvfb;
    TXConnection x;
};

} // namespace dd::e2e
