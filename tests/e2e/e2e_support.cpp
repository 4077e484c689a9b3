/*
 * Starts a private Xvfb server, talks to it through Xlib, and launches the program under test on
 * it with a throwaway home, so tests drive real windows. TXvfb forks the server and learns its
 * display number through a pipe. TXConnection opens that display, finds windows by title, captures
 * them and asks them to close. TProgramRun starts a program with an environment pointed at that
 * display and its own folders, and collects its output. The fixture runs them in that order:
 * server, then connection, then program. X errors go to a global code instead of ending the
 * process.
 */
#include "e2e_support.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Xlib last: its macros (None, Bool, Status, ...) clash with Qt's names.
#include "e2e_xlib_p.h"

namespace dd::e2e {

// A window that disappears between listing and reading raises an X error;
// the default handler would end the test process, so errors are only noted.
int g_lastXError = 0;

namespace {

// Interval shared by the window search and the output and exit waits, so a wait overshoots its
// deadline by at most about one interval.
constexpr int kPollMs = 50;

// Installed process-wide by Open; returning 0 lets Xlib carry on after the error. Only the latest
// code is kept, so callers reset g_lastXError before the request they check, as SendClose does.
int RecordXError(Display *, XErrorEvent *event)
{
    g_lastXError = event->error_code;
    return 0;
}

// Closes a pipe end on every return path of TXvfb::Start; setting fd to -1 hands the descriptor
// off so it is not closed twice.
struct TFdCloser {
    int fd = -1;
    ~TFdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Polls with WNOHANG instead of blocking, so a server that ignores a signal cannot hang Stop.
// ECHILD counts as done: the child was already reaped, or was never ours.
bool ReapWithin(pid_t pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // 0 means still running; the exit status is discarded.
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

} // namespace

// DODIDOVE_BINARY_DIR is a string literal fixed at build time, joined with the file name by
// literal concatenation.
QString ProgramPath()
{
    return QStringLiteral(DODIDOVE_BINARY_DIR "/dodidove");
}

QString TestProgramPath(const QString &name)
{
    return QStringLiteral(DODIDOVE_BINARY_DIR "/tests/") + name;
}

bool XvfbInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

// --- TXvfb ---------------------------------------------------------------

TXvfb::~TXvfb()
{
    Stop();
}

bool TXvfb::Start(QString &error, int timeoutMs)
{
    // An empty result means no Xvfb on PATH; the check is repeated here so Start also fails
    // cleanly when called without XvfbInstalled.
    const QByteArray xvfb = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
    if (xvfb.isEmpty()) {
        error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    int fds[2];
    // O_CLOEXEC keeps both ends out of any other program this process starts; the child clears the
    // flag on the write end alone before exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    TFdCloser readEnd{fds[0]};
    TFdCloser writeEnd{fds[1]};

    // Everything the child needs is prepared before fork: only
    // async-signal-safe calls may run between fork and exec.
    const QByteArray fdText = QByteArray::number(fds[1]);
    const QByteArray screenText =
        QByteArray::number(m_screen.width()) + 'x' + QByteArray::number(m_screen.height()) + "x24";
    const char *argv[] = {xvfb.constData(), "-displayfd", fdText.constData(),
                          "-screen", "0", screenText.constData(), "-nolisten", "tcp",
                          "-br", "-nocursor", nullptr};
    // Opened before fork so the child only has to dup2 it. It is closed in the parent on every
    // path after fork, and O_CLOEXEC keeps the original out of Xvfb, which inherits only the dup2
    // copies.
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (devNull >= 0)
            ::close(devNull);
        error = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Child branch: redirect output, keep the write end open across exec, then exec. Exit code 127
    // marks a failed exec; the parent then sees EOF on the pipe and reports that Xvfb ended.
    if (pid == 0) {
        // The server's own chatter (keymap warnings) stays out of the test log.
        if (devNull >= 0) {
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        ::fcntl(fds[1], F_SETFD, 0); // the write end survives exec
        ::execv(argv[0], const_cast<char *const *>(argv));
        ::_exit(127);
    }
    if (devNull >= 0)
        ::close(devNull);
    m_pid = pid;
    ::close(writeEnd.fd);
    writeEnd.fd = -1;

    // Xvfb writes the display number and a newline once it accepts clients.
    QByteArray number;
    QDeadlineTimer deadline(timeoutMs);
    // Data may arrive in pieces, so bytes are collected until the newline; "3\n" in one read or
    // "3" then "\n" both end here.
    while (!number.endsWith('\n')) {
        pollfd pfd{readEnd.fd, POLLIN, 0};
        // Recomputed every pass, so interrupted or partial reads never stretch the total wait past
        // timeoutMs.
        const int remaining = int(deadline.remainingTime());
        if (remaining <= 0) {
            error = QStringLiteral("Xvfb did not report a display within %1 ms").arg(timeoutMs);
            Stop();
            return false;
        }
        const int ready = ::poll(&pfd, 1, remaining);
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[32];
        // When poll timed out (ready == 0) nothing is read and the loop goes back to the deadline
        // check, which then fails.
        const ssize_t got = ready > 0 ? ::read(readEnd.fd, buffer, sizeof buffer) : 0;
        // A readable pipe that yields no bytes is EOF: the server exited, or exec failed, before
        // it wrote a display number.
        if (ready > 0 && got <= 0) {
            error = QStringLiteral("Xvfb ended before reporting a display");
            Stop();
            return false;
        }
        if (got > 0)
            number.append(buffer, got);
    }
    bool ok = false;
    // trimmed drops the newline: "3\n" gives 3 and Display() returns ":3".
    const int display = number.trimmed().toInt(&ok);
    if (!ok) {
        error = QStringLiteral("Xvfb reported an unreadable display \"%1\"").arg(QString::fromLatin1(number));
        Stop();
        return false;
    }
    m_display = QStringLiteral(":%1").arg(display);
    return true;
}

void TXvfb::Stop()
{
    // Makes Stop idempotent, so calling it from ~TXvfb after a failed or explicit Stop does
    // nothing.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    if (!ReapWithin(m_pid, 5000)) {
        ::kill(m_pid, SIGKILL);
        ReapWithin(m_pid, 5000);
    }
    m_pid = -1;
    m_display.clear();
}

// --- TXConnection --------------------------------------------------------

TXConnection::TXConnection() : m_impl(std::make_unique<TImpl>()) {}

TXConnection::~TXConnection()
{
    // Null when Open was never called or failed.
    if (m_impl->display)
        XCloseDisplay(m_impl->display);
}

bool TXConnection::Open(const QString &display, QString &error)
{
    // Set before the display opens, so errors during the first window queries are already caught.
    XSetErrorHandler(RecordXError);
    m_impl->display = XOpenDisplay(display.toLocal8Bit().constData());
    if (!m_impl->display) {
        error = QStringLiteral("cannot open X display %1").arg(display);
        return false;
    }
    return true;
}

std::optional<unsigned long> TXConnection::WaitForWindow(const QString &title, int timeoutMs)
{
    // Without a connection every query below returns its empty result.
    if (!m_impl->display)
        return std::nullopt;
    QDeadlineTimer deadline(timeoutMs);
    // do-while checks the window list at least once, even when timeoutMs is 0 or already used up.
    do {
        for (Window window : m_impl->All()) {
            if (m_impl->Viewable(window) && m_impl->Title(window) == title)
                return window;
        }
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

QStringList TXConnection::ViewableTitles()
{
    QStringList titles;
    if (!m_impl->display)
        return titles;
    for (Window window : m_impl->All()) {
        if (m_impl->Viewable(window))
            titles << QStringLiteral("\"%1\"").arg(m_impl->Title(window));
    }
    return titles;
}

QImage TXConnection::Screenshot(unsigned long window)
{
    if (!m_impl->display)
        return {};
    XWindowAttributes attributes;
    // XGetWindowAttributes fails on a window that has gone; a zero-sized window has nothing to
    // capture, and both give a null image.
    if (!XGetWindowAttributes(m_impl->display, window, &attributes) || attributes.width <= 0
        || attributes.height <= 0)
        return {};
    XImage *image = XGetImage(m_impl->display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result;
    // Any other pixel layout takes the slower path below, which reads each pixel through XGetPixel
    // and the visual's masks.
    if (image->bits_per_pixel == 32 && image->depth >= 24) {
        // 24-bit TrueColor in 32-bit pixels is 0x00RRGGBB, QImage's RGB32.
        result = QImage(reinterpret_cast<const uchar *>(image->data), image->width, image->height,
                        image->bytes_per_line, QImage::Format_RGB32)
                     .copy();
    } else {
        result = QImage(image->width, image->height, QImage::Format_RGB32);
        const unsigned long redMask = image->red_mask;
        const unsigned long greenMask = image->green_mask;
        const unsigned long blueMask = image->blue_mask;
        // Scales a masked field to 0..255. For a 16-bit visual's red mask 0xF800: shift 11, max
        // 31, and a field of 16 gives 16*255/31 = 131.
        auto channel = [](unsigned long pixel, unsigned long mask) {
            // Required before __builtin_ctzl, whose result is undefined for 0; a channel missing
            // from the visual reads as 0.
            if (!mask)
                return 0;
            const int shift = __builtin_ctzl(mask);
            const unsigned long max = mask >> shift;
            return int(((pixel & mask) >> shift) * 255 / max);
        };
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                result.setPixel(x, y, qRgb(channel(pixel, redMask), channel(pixel, greenMask),
                                           channel(pixel, blueMask)));
            }
        }
    }
    // Freed only after copy() above, because the fast path's QImage first wraps the XImage's own
    // buffer.
    XDestroyImage(image);
    return result;
}

bool TXConnection::SendClose(unsigned long window)
{
    if (!m_impl->display)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // False as the only-if-exists argument creates the atom if no client has interned it yet, so
    // the message is always well formed.
    event.xclient.message_type = XInternAtom(m_impl->display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_impl->display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Reset so the check below sees only errors caused by this send, such as BadWindow for a
    // window that has gone.
    g_lastXError = 0;
    const Status sent = XSendEvent(m_impl->display, window, False, NoEventMask, &event);
    // Forces the request to the server and waits, so any error has reached RecordXError before
    // g_lastXError is read.
    XSync(m_impl->display, False);
    return sent != 0 && g_lastXError == 0;
}

// --- TProgramRun ---------------------------------------------------------

TProgramRun::TProgramRun() = default;

TProgramRun::~TProgramRun()
{
    // kill then wait, so QProcess is never destroyed while its child still runs; after 5 s the
    // destructor gives up waiting.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void TProgramRun::SetEnvironment(const QString &name, const QString &value)
{
    // Applied in order after the defaults in StartProgram, so a later entry with the same name
    // wins over an earlier one and over the defaults.
    m_environment.append({name, value});
}

bool TProgramRun::Start(const QStringList &arguments, const QString &display, QString &error)
{
    return StartProgram(ProgramPath(), arguments, display, error);
}

bool TProgramRun::StartProgram(const QString &program, const QStringList &arguments, const QString &display,
                               QString &error)
{
    // QTemporaryDir is created with the object; an invalid one means the folder could not be made.
    if (!m_home.isValid()) {
        error = QStringLiteral("cannot create a temporary home: %1").arg(m_home.errorString());
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test process itself runs offscreen; the program must use the X server.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    if (display.isEmpty())
        environment.remove(QStringLiteral("DISPLAY"));
    else
        environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral(".local/state")));
    // One plugin registry for every run of the build: a fresh home would
    // have GStreamer scan all its plugins again at each start, seconds of
    // CPU on a loaded machine before the first file can be built.
    if (!environment.contains(QStringLiteral("GST_REGISTRY")))
        environment.insert(QStringLiteral("GST_REGISTRY"),
                           QStringLiteral(DODIDOVE_BINARY_DIR "/e2e-gstreamer-registry.bin"));
    // Keep the program away from the desktop session of whoever runs the tests.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    // Applied last so SetEnvironment and SetHome override the temporary folders above; the working
    // directory stays the temporary home either way.
    for (const auto &[name, value] : std::as_const(m_environment))
        environment.insert(name, value);
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_home.path());
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000)) {
        error = QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString());
        return false;
    }
    return true;
}

bool TProgramRun::WaitForOutput(const QByteArray &text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Output gathered by earlier calls stays in m_stdout, so text printed before this call
        // also matches.
        m_stdout += m_process.readAllStandardOutput();
        m_stderr += m_process.readAllStandardError();
        if (m_stdout.contains(text))
            return true;
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        // Blocks for at most kPollMs and returns early when new output arrives.
        m_process.waitForReadyRead(kPollMs);
    }
}

bool TProgramRun::WaitForExit(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Drain the pipes while waiting so a chatty program never blocks on them.
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_process.waitForFinished(kPollMs);
        m_stdout += m_process.readAllStandardOutput();
        m_stderr += m_process.readAllStandardError();
    }
    // One more read after the loop picks up what was written just before the process ended.
    m_stdout += m_process.readAllStandardOutput();
    m_stderr += m_process.readAllStandardError();
    return m_process.state() == QProcess::NotRunning;
}

bool TProgramRun::Signal(int signalNumber)
{
    const qint64 pid = m_process.processId();
    // processId() is 0 once the program has finished, so no signal reaches a reused pid.
    return pid > 0 && ::kill(pid_t(pid), signalNumber) == 0;
}

int TProgramRun::ExitCode() const
{
    return m_process.exitCode();
}

bool TProgramRun::Crashed() const
{
    return m_process.exitStatus() == QProcess::CrashExit;
}

QByteArray TProgramRun::StandardOutput()
{
    // Appends unread output before returning, so the result holds everything printed so far,
    // including what the waits collected.
    m_stdout += m_process.readAllStandardOutput();
    return m_stdout;
}

QByteArray TProgramRun::StandardError()
{
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}

qsizetype NonBlackPixels(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qsizetype count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // Only the RGB bits are compared; the alpha byte of RGB32 is always 0xff, so
            // 0xff000000 counts as black.
            if ((line[x] & 0x00ffffff) != 0)
                ++count;
        }
    }
    return count;
}

qsizetype ColourfulPixels(const QImage &image)
{
    qsizetype count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = QColor::fromRgb(line[x]);
            // A pure red pixel (saturation 255, value 255) counts; any grey has saturation 0 and
            // never does.
            if (c.hsvSaturation() > 120 && c.value() > 80)
                ++count;
        }
    }
    return count;
}

void KeepShot(const QImage &image, const char *name)
{
    const QString folder = qEnvironmentVariable("DODIDOVE_E2E_SHOTS");
    // Without the variable nothing is written; a failed save is ignored so it cannot fail the
    // test.
    if (!folder.isEmpty())
        image.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}


// Only queues variables; they take effect at the next Start and override the run's own temporary
// folders.
void TProgramRun::SetHome(const QString &home)
{
    SetEnvironment(QStringLiteral("HOME"), home);
    SetEnvironment(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    SetEnvironment(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    SetEnvironment(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    SetEnvironment(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
}

QString StoredPreferences(const QString &home)
{
    // Only XDG_CONFIG_HOME is redirected; HOME stays this run's own temporary folder. The empty
    // display removes DISPLAY, since the query needs no X server.
    TProgramRun reg;
    reg.SetEnvironment(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    QString error;
    if (!reg.StartProgram(QStringLiteral(DODIDOVE_BINARY_DIR "/dodidove-reg"),
                          {QStringLiteral("query"), QStringLiteral("HKCU\\Software\\Vantrel\\DoDidove\\mainform")},
                          QString(), error) ||
        !reg.WaitForExit(15000) || reg.ExitCode() != 0)
        return {};
    return QString::fromUtf8(reg.StandardOutput());
}

void TProgramTest::SetUp()
{
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    QString error;
    // Must come before Start, which reads the size into the server's -screen argument.
    xvfb.SetScreenSize(screen);
    // ASSERT_TRUE returns from SetUp on failure, and gtest then skips the test body, so no test
    // runs without a server and connection.
    ASSERT_TRUE(xvfb.Start(error)) << error.toStdString();
    ASSERT_TRUE(x.Open(xvfb.Display(), error)) << error.toStdString();
}

std::optional<unsigned long> TProgramTest::StartMainWindow(TProgramRun &run, const QStringList &arguments,
                                                           const QString &home, int timeoutMs)
{
    // An empty home keeps the run's own temporary folder.
    if (!home.isEmpty())
        run.SetHome(home);
    QString error;
    if (!run.Start(arguments, xvfb.Display(), error)) {
        // ADD_FAILURE is non-fatal: the test is marked failed, but control returns to the caller,
        // which must check the nullopt.
        ADD_FAILURE() << error.toStdString();
        return std::nullopt;
    }
    const auto window = x.WaitForWindow(kMainCaption, timeoutMs);
    if (!window)
        ADD_FAILURE() << "no main window; stderr:\n" << run.StandardError().toStdString();
    return window;
}

} // namespace dd::e2e
