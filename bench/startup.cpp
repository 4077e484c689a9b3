// Start-up, idle and close figures of the player beside mpv's, measured in
// the same run on a private X server:
//   - time from exec to the main window mapped, and to its first paint;
//   - resident memory 2 s after start, with an empty catalogue and with one
//     of 10,000 rows;
//   - CPU time used while idle for 10 s;
//   - time from the close request (the window manager's WM_DELETE_WINDOW)
//     to the end of the process;
//   - resident memory after the first of 20 files is shown and after the
//     20th: the player lists a folder of 20 clips, the first tile is
//     clicked and Down chooses the next file once the log says the current
//     one is shown; mpv plays the same 20 files one second each and is
//     measured once it is idle again.
// mpv runs as `mpv --idle=yes --force-window=yes`.  The root window is
// painted magenta, so a window shows magenta until it paints itself.
//
//   bench_startup [DODIDOVE] [--runs N]     (bench/startup.sh installs mpv)

#include "uBaseCommon.h"
#include "uSettingsHive.h"
#include "uSqlite.h"
#include "uVideoFichier.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <vector>

using namespace dd;

namespace {

constexpr unsigned long kMagenta = 0xFF00FF;
constexpr int kTimeoutMs = 30000;

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long RssKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// User + system CPU time of the process, in milliseconds.
double CpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold blanks) in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

class TServer {
public:
    ~TServer()
    {
        if (m_display)
            XCloseDisplay(m_display);
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(3000);
        }
    }
    bool Start()
    {
        for (int number = 140; number < 200; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_name = QStringLiteral(":%1").arg(number);
            m_xvfb.start(QStringLiteral("Xvfb"), {m_name, QStringLiteral("-screen"), QStringLiteral("0"),
                                                  QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                  QStringLiteral("tcp"), QStringLiteral("-nocursor")});
            if (!m_xvfb.waitForStarted(5000))
                return false;
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 10000 && !(m_display = XOpenDisplay(m_name.toLatin1().constData())))
                QThread::msleep(20);
            if (!m_display)
                return false;
            // A request on a window that went away or was unmapped meanwhile
            // fails; the wait that made it tries again.
            XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
            const Window root = DefaultRootWindow(m_display);
            XSetWindowBackground(m_display, root, kMagenta);
            XClearWindow(m_display, root);
            XSelectInput(m_display, root, SubstructureNotifyMask);
            XSync(m_display, False);
            return true;
        }
        return false;
    }
    QString Name() const { return m_name; }
    Display *X() const { return m_display; }

    // The first top-level window mapped after now; nullopt on timeout.
    std::optional<Window> WaitForMap(int timeoutMs, const QProcess &process)
    {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < timeoutMs && process.state() != QProcess::NotRunning) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect)
                    return event.xmap.window;
            }
            pollfd pfd{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&pfd, 1, 5);
        }
        return std::nullopt;
    }
    // The viewable top-level window with the largest area: the program's
    // window as it stands now (a window that takes an OpenGL surface after
    // it was mapped is made anew, and the first one mapped is gone).
    Window Current(Window fallback)
    {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        Window best = fallback;
        long bestArea = 0;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable &&
                    !a.override_redirect && long(a.width) * a.height > bestArea) {
                    best = children[i];
                    bestArea = long(a.width) * a.height;
                }
            }
            XFree(children);
        }
        return best;
    }
    // Until the window holds no magenta on five lines across it.  Reading
    // a few lines keeps the probe cheap: the X server shares the machine
    // with the program it watches.
    bool WaitForPaint(Window window, int timeoutMs)
    {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < timeoutMs) {
            window = Current(window);
            XWindowAttributes attributes;
            // A window briefly unmapped (the program may hide and show it
            // again while it restores its bounds) cannot be read.
            bool painted = XGetWindowAttributes(m_display, window, &attributes) && attributes.width > 0 &&
                           attributes.map_state == IsViewable;
            for (int line = 1; painted && line <= 5; ++line) {
                const int y = attributes.height * line / 6;
                XImage *image = XGetImage(m_display, window, 0, y, attributes.width, 1, AllPlanes, ZPixmap);
                if (!image) {
                    painted = false;
                    break;
                }
                for (int x = 2; x < attributes.width && painted; x += 8)
                    painted = (XGetPixel(image, x, 0) & 0xFFFFFF) != kMagenta;
                XDestroyImage(image);
            }
            if (painted)
                return true;
            QThread::msleep(3);
        }
        return false;
    }
    // A click of the left button at `position` in the window.
    void Click(Window window, QPoint position)
    {
        window = Current(window);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), position.x(), position.y(), &x, &y,
                              &child);
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }
    void PressKey(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }
    QString Title(Window window)
    {
        window = Current(window);
        XTextProperty property{};
        QString title;
        if (XGetTextProperty(m_display, window, &property, XInternAtom(m_display, "_NET_WM_NAME", False)) &&
            property.value) {
            title = QString::fromUtf8(reinterpret_cast<const char *>(property.value), int(property.nitems));
            XFree(property.value);
        }
        return title;
    }
    void SendClose(Window window)
    {
        window = Current(window);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
        // Drop the events of this run.
        while (XPending(m_display)) {
            XEvent skipped;
            XNextEvent(m_display, &skipped);
        }
    }

private:
    QProcess m_xvfb;
    QString m_name;
    Display *m_display = nullptr;
};

struct TFigures {
    std::vector<double> mappedMs, paintedMs, rssKb, cpuMs, closeMs;
};

// One run: start, wait for the window and its paint, idle, close.
bool RunOnce(TServer &server, const QString &program, const QStringList &arguments,
             const QProcessEnvironment &environment, bool idleCpu, TFigures &figures)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return false;
    const std::optional<Window> window = server.WaitForMap(kTimeoutMs, process);
    if (!window) {
        std::fprintf(stderr, "bench_startup: %s mapped no window\n", qPrintable(program));
        return false;
    }
    figures.mappedMs.push_back(clock.nsecsElapsed() / 1e6);
    if (server.WaitForPaint(*window, kTimeoutMs))
        figures.paintedMs.push_back(clock.nsecsElapsed() / 1e6);

    // Idle: 2 s after the start, then 10 s of CPU.
    while (clock.elapsed() < 2000)
        QThread::msleep(10);
    figures.rssKb.push_back(double(RssKb(process.processId())));
    if (idleCpu) {
        const double before = CpuMs(process.processId());
        QThread::sleep(10);
        figures.cpuMs.push_back(CpuMs(process.processId()) - before);
    }

    QElapsedTimer closing;
    closing.start();
    server.SendClose(*window);
    if (!process.waitForFinished(kTimeoutMs)) {
        std::fprintf(stderr, "bench_startup: %s did not end after the close\n", qPrintable(program));
        process.kill();
        process.waitForFinished(3000);
        return false;
    }
    figures.closeMs.push_back(closing.nsecsElapsed() / 1e6);
    return true;
}

// Polls until `done` or the time is out.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = kTimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

qsizetype LogCount(const QString &log, const QByteArray &text)
{
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count(text) : 0;
}

constexpr int kTwentyFiles = 20;

struct TGrowth {
    std::vector<double> firstKb, lastKb;
    std::vector<double> perFileKb; // the player: after each file shown
};

bool EndProcess(TServer &server, Window window, QProcess &process)
{
    server.SendClose(window);
    if (process.waitForFinished(kTimeoutMs))
        return true;
    process.kill();
    process.waitForFinished(3000);
    return false;
}

// The player: the folder listed, the first tile clicked, Down for each next
// file once the log says the current one is shown.
bool RunTwentyFiles(TServer &server, const QString &program, const QString &folder, const QString &home,
                    const QProcessEnvironment &environment, TGrowth &growth)
{
    const QString log = home + QStringLiteral("/.local/state/dodidove/DoDidove.txt");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {folder});
    if (!process.waitForStarted(10000))
        return false;
    const std::optional<Window> window = server.WaitForMap(kTimeoutMs, process);
    if (!window)
        return false;
    bool ok = WaitFor([&] { return LogCount(log, "boxOpenFileFound") >= kTwentyFiles; });
    // The tiles are drawn at the next refresh.
    QThread::msleep(1000);
    for (int shown = 0; ok && shown < kTwentyFiles; ++shown) {
        if (shown == 0)
            server.Click(*window, QPoint(150, 355));
        else
            server.PressKey(XK_Down);
        ok = WaitFor([&] { return LogCount(log, "Shown ") > shown; });
        QThread::msleep(1000);
        growth.perFileKb.push_back(double(RssKb(process.processId())));
        if (shown == 0)
            growth.firstKb.push_back(growth.perFileKb.back());
    }
    if (ok) {
        QThread::msleep(1000);
        growth.lastKb.push_back(double(RssKb(process.processId())));
    } else {
        std::fprintf(stderr, "bench_startup: the player showed %lld of %d files\n",
                     static_cast<long long>(LogCount(log, "Shown ")), kTwentyFiles);
    }
    return EndProcess(server, *window, process) && ok;
}

// mpv: the 20 files, one second each, then idle.
bool RunTwentyFilesMpv(TServer &server, const QString &mpv, const QStringList &files,
                       const QProcessEnvironment &environment, TGrowth &growth)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(mpv, QStringList{QStringLiteral("--idle=yes"), QStringLiteral("--force-window=yes"),
                                   QStringLiteral("--no-config"), QStringLiteral("--ao=null"),
                                   QStringLiteral("--end=1"), QStringLiteral("--really-quiet")} +
                           files);
    if (!process.waitForStarted(10000))
        return false;
    const std::optional<Window> window = server.WaitForMap(kTimeoutMs, process);
    if (!window)
        return false;
    bool ok = WaitFor([&] { return server.Title(*window).contains(QStringLiteral("clip_00")); });
    QThread::msleep(1000);
    growth.firstKb.push_back(double(RssKb(process.processId())));
    ok = ok && WaitFor([&] { return server.Title(*window).startsWith(QStringLiteral("No file")); }, 120000);
    QThread::msleep(1000);
    if (ok)
        growth.lastKb.push_back(double(RssKb(process.processId())));
    return EndProcess(server, *window, process) && ok;
}

// A home where the player finds a preferences store (so closing asks
// nothing) and, when rows > 0, a catalogue of that many listed files.
bool PrepareHome(const QString &home, int rows)
{
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    InstallSettingsHive(std::make_unique<TSettingsHive>());
    const bool stored = SettingsHive().OpenKey(QStringLiteral("Software\\Vantrel\\DoDidove"), true) != nullptr;
    InstallSettingsHive(nullptr);
    if (!stored || rows == 0)
        return stored;
    TBaseCommon common;
    if (!common.OpenDatabase(TBaseCommon::DefaultDatabaseFile()))
        return false;
    TSqliteTransaction transaction(*common.Db());
    for (int i = 0; i < rows; ++i) {
        TVideoFichier record;
        record.Folder = QStringLiteral("/home/user/Videos/%1/").arg(2000 + i % 25);
        record.ListName = QStringLiteral("clip_%1.mp4").arg(i, 6, 10, QLatin1Char('0'));
        record.Extension = QStringLiteral(".mp4");
        record.Caption = record.Folder + record.ListName;
        record.Listed = 1;
        record.Width = 1920;
        record.Height = 1080;
        record.Insert();
    }
    transaction.Commit();
    return true;
}

void Print(const char *what, const TFigures &ours, const TFigures &mpv, std::vector<double> TFigures::*field,
           const char *unit, double scale = 1.0)
{
    const double a = Median(ours.*field) * scale;
    const double b = Median(mpv.*field) * scale;
    if (b > 0)
        std::printf("%-40s %10.1f %s   mpv %10.1f %s   ratio %.2f\n", what, a, unit, b, unit, a / b);
    else
        std::printf("%-40s %10.1f %s   mpv          -\n", what, a, unit);
}

// The twenty files' figures: medians over the turns, and each turn's
// resident memory after files 1, 2, 5, 10, 15 and 20.
int PrintGrowth(const TGrowth &twenty, const TGrowth &reference, const std::vector<TGrowth> &turns, int runs)
{
    const auto mb = [](const std::vector<double> &kb) { return Median(kb) / 1024; };
    std::vector<double> grew, grewReference;
    for (std::size_t i = 0; i < twenty.lastKb.size(); ++i)
        grew.push_back(twenty.lastKb[i] - twenty.firstKb[i]);
    for (std::size_t i = 0; i < reference.lastKb.size() && i < reference.firstKb.size(); ++i)
        grewReference.push_back(reference.lastKb[i] - reference.firstKb[i]);
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("twenty files, median of %d turns; load at the end: %s", runs,
                load.open(QIODevice::ReadOnly) ? load.readLine().constData() : "?\n");
    std::printf("RSS with the 1st of 20 files shown         %10.1f MB   mpv %10.1f MB\n", mb(twenty.firstKb),
                mb(reference.firstKb));
    std::printf("RSS after the 20th file                    %10.1f MB   mpv %10.1f MB\n", mb(twenty.lastKb),
                mb(reference.lastKb));
    for (const TGrowth &turn : turns) {
        std::printf("RSS of the player after files 1, 2, 5, 10, 15, 20:");
        for (const int n : {1, 2, 5, 10, 15, 20})
            if (n <= int(turn.perFileKb.size()))
                std::printf(" %.1f", turn.perFileKb[std::size_t(n - 1)] / 1024);
        std::printf(" MB\n");
    }
    std::printf("growth over 20 files                       %10.1f MB   mpv %10.1f MB\n", mb(grew),
                mb(grewReference));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The bench fills a catalogue (actions need the GUI application object)
    // but shows nothing itself.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 5;
    const int runsAt = int(args.indexOf(QStringLiteral("--runs")));
    if (runsAt >= 0 && runsAt + 1 < args.size()) {
        runs = std::max(1, args[runsAt + 1].toInt());
        args.remove(runsAt, 2);
    }
    // Only the twenty files (each way `runs` times), for a look at the growth.
    const bool growthOnly = args.removeAll(QStringLiteral("--growth-only")) > 0;
    const QString program = args.value(0, QStringLiteral(DODIDOVE_BINARY_DIR "/dodidove"));
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));

    TServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "bench_startup: no X server (Debian package xvfb)\n");
        return 1;
    }
    QTemporaryDir emptyHome, fullHome, mpvHome;
    if (!PrepareHome(emptyHome.path(), 0) || !PrepareHome(fullHome.path(), 10000)) {
        std::fprintf(stderr, "bench_startup: cannot prepare the homes\n");
        return 1;
    }
    auto environment = [&](const QString &home) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("QT_QPA_PLATFORM"));
        e.insert(QStringLiteral("DISPLAY"), server.Name());
        e.insert(QStringLiteral("HOME"), home);
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        e.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        e.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        return e;
    };

    // The first start in a fresh home builds the caches (GStreamer's plugin
    // registry, fontconfig, mpv's shader cache): shown apart, not counted.
    TFigures coldOurs, coldReference;
    bool ok = RunOnce(server, program, {}, environment(emptyHome.path()), false, coldOurs) &&
              RunOnce(server, program, {}, environment(fullHome.path()), false, coldOurs);
    if (ok && !mpv.isEmpty() && !growthOnly)
        ok = RunOnce(server, mpv, {QStringLiteral("--idle=yes"), QStringLiteral("--force-window=yes"),
                                   QStringLiteral("--no-config"), QStringLiteral("--ao=null")},
                     environment(mpvHome.path()), false, coldReference);
    TFigures ours, oursFull, reference;
    // Turn by turn, so both see the same machine load.
    for (int i = 0; i < runs && ok && !growthOnly; ++i) {
        ok = RunOnce(server, program, {}, environment(emptyHome.path()), i == 0, ours);
        ok = ok && RunOnce(server, program, {}, environment(fullHome.path()), false, oursFull);
        if (ok && !mpv.isEmpty())
            ok = RunOnce(server, mpv, {QStringLiteral("--idle=yes"), QStringLiteral("--force-window=yes"),
                                       QStringLiteral("--no-config"), QStringLiteral("--ao=null")},
                         environment(mpvHome.path()), i == 0, reference);
    }
    if (!ok) {
        std::fprintf(stderr, "bench_startup: a run did not map its window or did not end\n");
        return 1;
    }

    // Twenty files in turn, once each way.
    QTemporaryDir clips, mpvTwentyHome;
    QStringList files;
    const QString clip = QStringLiteral(DODIDOVE_BINARY_DIR "/fixtures/h264_aac.mp4");
    for (int i = 0; i < kTwentyFiles; ++i) {
        files << clips.filePath(QStringLiteral("clip_%1.mp4").arg(i, 2, 10, QLatin1Char('0')));
        QFile::copy(clip, files.last());
    }
    if (!QFile::exists(clip)) {
        std::fprintf(stderr, "bench_startup: %s is missing (build the fixtures target)\n", qPrintable(clip));
        return 1;
    }
    // Each of the `runs` turns in a fresh home (a catalogue of the same 20
    // rows each time), the player and mpv turn by turn.
    TGrowth twenty, twentyReference;
    std::vector<TGrowth> turns;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir turnHome;
        TGrowth turn;
        if (!PrepareHome(turnHome.path(), 0) ||
            !RunTwentyFiles(server, program, clips.path(), turnHome.path(), environment(turnHome.path()), turn)) {
            std::fprintf(stderr, "bench_startup: the twenty files run did not end well\n");
            return 1;
        }
        twenty.firstKb.push_back(turn.firstKb.front());
        twenty.lastKb.push_back(turn.lastKb.front());
        turns.push_back(turn);
        if (!mpv.isEmpty() &&
            !RunTwentyFilesMpv(server, mpv, files, environment(mpvTwentyHome.path()), twentyReference)) {
            std::fprintf(stderr, "bench_startup: mpv's twenty files run did not end well\n");
            return 1;
        }
    }

    if (mpv.isEmpty())
        std::printf("mpv is not installed: no reference figures (bench/startup.sh installs it)\n");
    if (growthOnly)
        return PrintGrowth(twenty, twentyReference, turns, runs);
    std::printf("first start in a fresh home: window painted after %.1f ms (mpv %.1f ms)\n",
                coldOurs.paintedMs.empty() ? -1.0 : coldOurs.paintedMs.front(),
                coldReference.paintedMs.empty() ? -1.0 : coldReference.paintedMs.front());
    std::printf("median of %d runs (mpv --idle=yes --force-window=yes)\n", runs);
    Print("exec to window mapped", ours, reference, &TFigures::mappedMs, "ms");
    Print("exec to first paint", ours, reference, &TFigures::paintedMs, "ms");
    Print("idle RSS 2 s after start, empty catalogue", ours, reference, &TFigures::rssKb, "MB", 1.0 / 1024);
    Print("idle RSS 2 s after start, 10,000 rows", oursFull, reference, &TFigures::rssKb, "MB", 1.0 / 1024);
    Print("CPU while idle for 10 s", ours, reference, &TFigures::cpuMs, "ms");
    Print("close to exit", ours, reference, &TFigures::closeMs, "ms");
    return PrintGrowth(twenty, twentyReference, turns, runs);
}
