// The picture on screen: CPU per presented frame, frames dropped and the GUI
// thread's paint time, for the player's OpenGL and raster surfaces beside
// mpv's --vo=gpu and --vo=x11, measured in turn in the same run on an X
// server of 1920x1080 (a private Xvfb, or BENCH_DISPLAY):
//   - a 1080p30 H.264 clip played for 20 s after a 2 s warm-up, in a
//     1280x720 window and in full screen;
//   - CPU: user + system time of the whole process over the 20 s, divided
//     by the frames presented (painted with a new picture; mpv: frames shown
//     less those it dropped);
//   - dropped: frames decoded but never shown;
//   - paint p95: the 95th percentile of the time the GUI thread takes to
//     repaint and flush a window, or to draw and swap the OpenGL surface's
//     picture window (ours only);
//   - the extra CPU per frame with a two-line inlay on.
// Each figure is the median of N runs (3 by default), printed with the load
// average before the runs, and the ratios against mpv.
//
//   bench_screen MEDIA [--runs N] [--seconds S]     (bench/screen.sh)
//   bench_screen --measure MEDIA gl|raster window|full inlay|plain SECONDS
//                                                     (one run, child process)

#include "uDVMan.h"
#include "uGraphBuilder.h"
#include "uVideoMan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <vector>

using namespace dd;

namespace {

constexpr double kWarmupSeconds = 2.0;

// Sums user and system time of the whole process, every thread included, through
// getrusage(RUSAGE_SELF). Seconds and microseconds are added separately: utime 1 s 600000 µs plus
// stime 0 s 500000 µs gives 1 + 1.1 = 2.1 s.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Takes the vector by value, so sorting leaves the caller's values alone. It returns -1 on empty,
// which the report treats as no figure. With an even count it takes the upper middle value: of 4
// values, index 2.
double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nearest rank, truncated and clamped to the last element. With 40 samples, p = 0.95 gives index
// 38, the second largest; with 1 sample, index 0. An empty list gives -1, so a run with no timed
// paints prints paint95=-1.000.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// Times the repaints of top-level windows: the GUI thread paints every dirty
// widget of a window and flushes it while handling its update request.  The
// OpenGL surface draws the picture into a native child window of its own,
// which is drawn and swapped on its own update request (or expose): those
// are timed too.  A top-level widget's own window (QWidgetWindow) only hands
// the request on to the widget, so it is left out to count each paint once.
bool IsTimedPaint(QObject *receiver, QEvent *event)
{
    // Only update requests and exposes can be paints; every other event goes straight through.
    const QEvent::Type type = event->type();
    if (type != QEvent::UpdateRequest && type != QEvent::Expose)
        return false;
    // A widget counts only when it is a top-level window and the event is an update request; an
    // Expose sent to a widget is not timed.
    if (receiver->isWidgetType())
        return type == QEvent::UpdateRequest && static_cast<QWidget *>(receiver)->isWindow();
    // Non-widget receivers count when they are windows other than QWidgetWindow. This keeps each
    // top-level paint from being timed twice.
    return receiver->isWindowType() && !receiver->inherits("QWidgetWindow");
}

// Every event passes through notify, so overriding it times the paints of all windows without
// touching them. Measure's timers switch Recording on after the warm-up and off at the end, so
// start-up and shutdown paints are left out of PaintMs.
class TTimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool Recording = false;
    std::vector<double> PaintMs;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Recording is tested first, so IsTimedPaint is never called during the warm-up.
        const bool timed = Recording && IsTimedPaint(receiver, event);
        if (!timed)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        // Milliseconds with a fraction: 2,345,000 ns is stored as 2.345.
        PaintMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        return result;
    }
};

// One run of the player's video window, in this process.
int Measure(int argc, char **argv)
{
    // Needs argv[1..6]: --measure, media, output, size, inlay flag and seconds. Any word other
    // than gl, full or inlay selects raster, window or plain.
    if (argc < 7) {
        std::fprintf(stderr, "usage: bench_screen --measure MEDIA gl|raster window|full inlay|plain SECONDS\n");
        return 2;
    }
    const QString media = QString::fromLocal8Bit(argv[2]);
    const bool gl = QByteArray(argv[3]) == "gl";
    const bool full = QByteArray(argv[4]) == "full";
    const bool inlay = QByteArray(argv[5]) == "inlay";
    const double seconds = QByteArray(argv[6]).toDouble();
    // Qt sees only argv[0], so it never parses the benchmark's own arguments. qtArgc must outlive
    // app, because QApplication keeps a reference to it.
    int qtArgc = 1;
    TTimedApplication app(qtArgc, argv);
    gst_init(nullptr, nullptr);

    QWidget host;
    host.setWindowTitle(QStringLiteral("bench_screen"));
    // The window size of 1280x720 sits at the origin, and the panel fills it. Full screen is
    // reached below through caFullscreen, not through this geometry.
    host.setGeometry(0, 0, 1280, 720);
    auto *panel = new QWidget(&host);
    panel->setGeometry(host.rect());
    TVideoMan vidman(gl ? TVideoSurfaceKind::OpenGL : TVideoSurfaceKind::Raster, nullptr);
    vidman.CreateNew();
    vidman.SetWindow(panel);
    vidman.SetWinBorderWidth(0);
    vidman.SetFullBorderWidth(0);
    vidman.SetVideoReady();
    host.show();
    // The inlay text is fixed, so every inlay run draws the same two lines.
    if (inlay) {
        TInlayTemplates templates;
        templates.Lines[0] = QStringLiteral("15/06/2021 - 14:25:36");
        templates.Lines[1] = QStringLiteral("10:20:30:12");
        vidman.SetTemplates(templates);
        vidman.caInsertTextOn->SetChecked(true);
    }
    if (full)
        vidman.caFullscreen->SetChecked(true);

    TDVMan navman;
    TGraphBuilder builder(navman, vidman.VideoRendererElement(), nullptr);
    builder.UseSystemDecoders();
    builder.VideoManagerWindow = vidman.Handle();
    // On failure the child prints the reason and exits without a "cpu=" line, so RunChild drops
    // this run.
    if (builder.BuildGraph(media) == kBuildFailed) {
        std::fprintf(stderr, "bench_screen: %s\n", qPrintable(builder.FailureText()));
        return 1;
    }
    vidman.AttachGraph(&builder);
    navman.Run();

    double cpu0 = 0;
    int presented0 = 0, delivered0 = 0;
    // Counts 0 while there is no surface yet, so the baseline taken below can be 0.
    const auto presented = [&] { return vidman.Surface() ? vidman.Surface()->PresentedFrames() : 0; };
    // At the end of the warm-up, the CPU, presented and delivered baselines are taken and paint
    // timing starts. Every figure printed later is a difference from these.
    QTimer::singleShot(int(kWarmupSeconds * 1000), [&] {
        cpu0 = CpuSeconds();
        presented0 = presented();
        delivered0 = vidman.FramesDrawn();
        app.Recording = true;
    });
    // Both timers count from the same start, so the measured span is exactly `seconds`.
    QTimer::singleShot(int((kWarmupSeconds + seconds) * 1000), [&] {
        app.Recording = false;
        const double cpu = CpuSeconds() - cpu0;
        const int frames = presented() - presented0;
        // Frames counted by FramesDrawn but not presented; the value is clamped at 0. For example,
        // 620 delivered and 600 presented give 20 dropped.
        const int dropped = std::max(0, vidman.FramesDrawn() - delivered0 - frames);
        // A single line of key=value pairs, which ParseFigures reads in the parent. It is flushed
        // before quitting because stdout is a pipe.
        std::printf("cpu=%.4f frames=%d dropped=%d paint95=%.3f paints=%zu\n", cpu, frames, dropped,
                    Percentile(app.PaintMs, 0.95), app.PaintMs.size());
        std::fflush(stdout);
        app.quit();
    });
    app.exec();
    // Runs after the event loop returns: the pipeline is stopped, then the graph is reset.
    navman.Stop();
    builder.ResetGraph();
    return 0;
}

// The figures of one run. A value of -1 marks a missing CPU or paint figure. Frames and Dropped
// are doubles so that Median can take them.
struct TResult {
    double CpuMsPerFrame = -1;
    double Frames = 0;
    double Dropped = 0;
    double Paint95 = -1;
};

// Splits on single spaces. Only pairs with a non-empty key before '=' are kept, a later duplicate
// key overwrites an earlier one, and a non-numeric value becomes 0. "cpu=1.2 frames=600" gives
// {cpu: 1.2, frames: 600}.
std::map<QString, double> ParseFigures(const QByteArray &line)
{
    std::map<QString, double> figures;
    for (const QByteArray &pair : line.trimmed().split(' ')) {
        const int eq = int(pair.indexOf('='));
        if (eq > 0)
            figures[QString::fromLatin1(pair.left(eq))] = pair.mid(eq + 1).toDouble();
    }
    return figures;
}

// Runs one configuration on the given display, with Qt forced onto xcb. Our child prints its
// figures on stdout; mpv's script writes them to figuresFile. That file is removed after reading,
// so a failed mpv run can't reuse the previous run's figures.
std::optional<TResult> RunChild(const QString &program, const QStringList &arguments, const QString &display,
                                const QString &figuresFile, double seconds)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, arguments);
    // The margin of 30 s over the measured span covers start-up, the 2 s warm-up and the build of
    // the graph.
    if (!child.waitForFinished(int((seconds + 30) * 1000))) {
        // Its figures still count when it printed them before it stopped
        // answering.
        child.kill();
        child.waitForFinished(3000);
        std::fprintf(stderr, "bench_screen: %s did not exit (killed)\n", qPrintable(program));
    }
    QByteArray line = child.readAllStandardOutput();
    // When a figures file is given, its contents replace the child's stdout as the text that is
    // searched.
    if (!figuresFile.isEmpty()) {
        QFile file(figuresFile);
        line = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QFile::remove(figuresFile);
    }
    QByteArray figureLine;
    // If several lines start with "cpu=", the last one wins.
    for (const QByteArray &l : line.split('\n'))
        if (l.startsWith("cpu="))
            figureLine = l;
    const std::map<QString, double> f = ParseFigures(figureLine);
    // A run is rejected when it has no cpu figure or no presented frames, which also keeps the
    // division below away from zero.
    if (!f.count(QStringLiteral("cpu")) || f.at(QStringLiteral("frames")) <= 0) {
        std::fprintf(stderr, "bench_screen: no figures from %s: %s\n%s\n", qPrintable(program), line.constData(),
                     child.readAllStandardError().right(2000).constData());
        return std::nullopt;
    }
    TResult r;
    r.Frames = f.at(QStringLiteral("frames"));
    // For example, 1.8 s of CPU over 600 frames gives 3.0 ms per frame.
    r.CpuMsPerFrame = f.at(QStringLiteral("cpu")) * 1000.0 / r.Frames;
    // mpv's line has no paint95, so its runs keep -1 and the report leaves that column blank.
    r.Dropped = f.count(QStringLiteral("dropped")) ? f.at(QStringLiteral("dropped")) : 0;
    r.Paint95 = f.count(QStringLiteral("paint95")) ? f.at(QStringLiteral("paint95")) : -1;
    return r;
}

// mpv's figures over the same window, from a script of its own: CPU time of
// the process (os.clock), frames shown and dropped.
const char *const kMpvScript = R"(
local out = mp.get_opt("bench-out")
local warm = tonumber(mp.get_opt("bench-warmup"))
local len = tonumber(mp.get_opt("bench-seconds"))
local function drops()
    return (mp.get_property_number("frame-drop-count", 0) or 0) +
           (mp.get_property_number("decoder-frame-drop-count", 0) or 0)
end
mp.add_timeout(warm, function()
    local c0 = os.clock()
    local f0 = mp.get_property_number("estimated-frame-number", 0)
    local d0 = drops()
    mp.add_timeout(len, function()
        local cpu = os.clock() - c0
        local d = drops() - d0
        local f = mp.get_property_number("estimated-frame-number", 0) - f0 - d
        local file = io.open(out, "w")
        file:write(string.format("cpu=%.4f frames=%d dropped=%d\n", cpu, f, d))
        file:close()
        mp.command("quit")
    end)
end)
)";

// Runs a private 1920x1080 Xvfb for the session. The destructor terminates it only if it is
// running, so an unused TXvfb does nothing.
class TXvfb {
public:
    ~TXvfb()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(3000);
        }
    }
    QString Start()
    {
        // Tries display numbers 160 to 219 and skips any with a lock file. If Xvfb fails to start,
        // Start returns empty instead of trying the next number.
        for (int number = 160; number < 220; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            const QString name = QStringLiteral(":%1").arg(number);
            m_process.start(QStringLiteral("Xvfb"), {name, QStringLiteral("-screen"), QStringLiteral("0"),
                                                    QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                                    QStringLiteral("tcp"), QStringLiteral("-nocursor")});
            if (!m_process.waitForStarted(5000))
                return {};
            QElapsedTimer wait;
            wait.start();
            // Polls every 20 ms, for up to 10 s, for the server's socket before handing the name
            // out.
            while (wait.elapsed() < 10000 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                QThread::msleep(20);
            QThread::msleep(300);
            return name;
        }
        // An empty name means no display; Orchestrate then reports that there is no X server.
        return {};
    }

private:
    QProcess m_process;
};

// The first field of /proc/loadavg, the 1-minute average, or -1 when the file can't be read.
double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

int Orchestrate(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 3;
    double seconds = 20;
    // The flags may come anywhere after the media path, but each needs a value after it. Both
    // values are clamped to at least 1.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--seconds"))
            seconds = std::max(1.0, args[i + 1].toDouble());
    }
    if (args.isEmpty() || !QFile::exists(args[0])) {
        std::fprintf(stderr, "usage: bench_screen MEDIA [--runs N] [--seconds S]\n");
        return 2;
    }
    const QString media = args[0];
    TXvfb xvfb;
    // BENCH_DISPLAY takes precedence; Xvfb is started only when it is unset or empty.
    QString display = qEnvironmentVariable("BENCH_DISPLAY");
    if (display.isEmpty())
        display = xvfb.Start();
    if (display.isEmpty()) {
        std::fprintf(stderr, "bench_screen: no X server (install xvfb or set BENCH_DISPLAY)\n");
        return 1;
    }
    // The mpv configurations and their ratios appear only when mpv is on PATH.
    const bool haveMpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("bench.lua"));
    {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(kMpvScript);
    }
    // One figures path is shared by all mpv runs; RunChild deletes the file after each one.
    const QString figures = dir.filePath(QStringLiteral("figures.txt"));
    const QString self = QCoreApplication::applicationFilePath();
    const QString secondsText = QString::number(seconds);

    struct TConfig {
        QString Name;
        bool Mpv;
        QStringList Arguments;
    };
    std::vector<TConfig> configs;
    // The window size gets ours gl and raster, both again with the inlay, then mpv gpu and x11.
    // Full screen gets the same without the inlay: 10 configurations with mpv. Their names are the
    // keys of results, medians and ratio.
    for (const char *size : {"window", "full"}) {
        const bool full = QByteArray(size) == "full";
        for (const char *output : {"gl", "raster"})
            configs.push_back({QStringLiteral("ours %1 %2").arg(QLatin1String(output), QLatin1String(size)), false,
                               {QStringLiteral("--measure"), media, QLatin1String(output), QLatin1String(size),
                                QStringLiteral("plain"), secondsText}});
        if (!full)
            for (const char *output : {"gl", "raster"})
                configs.push_back({QStringLiteral("ours %1 %2 inlay").arg(QLatin1String(output), QLatin1String(size)),
                                   false,
                                   {QStringLiteral("--measure"), media, QLatin1String(output), QLatin1String(size),
                                    QStringLiteral("inlay"), secondsText}});
        if (haveMpv)
            for (const char *vo : {"gpu", "x11"})
                configs.push_back(
                    {QStringLiteral("mpv %1 %2").arg(QLatin1String(vo), QLatin1String(size)), true,
                     {QStringLiteral("--no-config"), QStringLiteral("--vo=%1").arg(QLatin1String(vo)),
                      // its gpu output refuses a software renderer unless told
                      QStringLiteral("--gpu-sw"),
                      QStringLiteral("--hwdec=no"), QStringLiteral("--ao=null"), QStringLiteral("--really-quiet"),
                      full ? QStringLiteral("--fs") : QStringLiteral("--geometry=1280x720+0+0"),
                      QStringLiteral("--script=%1").arg(script),
                      QStringLiteral("--script-opts=bench-out=%1,bench-warmup=%2,bench-seconds=%3")
                          .arg(figures)
                          .arg(kWarmupSeconds)
                          .arg(seconds),
                      media}});
    }

    std::printf("bench_screen: %s, %d runs of %.0f s after %.0f s, display %s (1920x1080)\n", qPrintable(media),
                runs, seconds, kWarmupSeconds, qPrintable(display));
    std::printf("load average before the runs: %.2f\n", LoadAverage());
    if (!haveMpv)
        std::printf("mpv is not installed: no reference\n");
    std::fflush(stdout);
    std::map<QString, std::vector<TResult>> results;
    // Runs is the outer loop, so each configuration's runs are spread across the session and see
    // much the same load. A failed run adds nothing, and its configuration's median comes from the
    // runs that remain.
    for (int run = 0; run < runs; ++run)
        for (const TConfig &config : configs) {
            const auto r = config.Mpv ? RunChild(QStringLiteral("mpv"), config.Arguments, display, figures, seconds)
                                      : RunChild(self, config.Arguments, display, QString(), seconds);
            if (r)
                results[config.Name].push_back(*r);
        }
    std::printf("load average after the runs: %.2f\n\n", LoadAverage());

    std::map<QString, TResult> medians;
    std::printf("%-26s %14s %9s %9s %14s\n", "", "CPU ms/frame", "frames", "dropped", "paint p95 ms");
    for (const TConfig &config : configs) {
        const std::vector<TResult> &list = results[config.Name];
        if (list.empty()) {
            std::printf("%-26s (no figures)\n", qPrintable(config.Name));
            continue;
        }
        // Takes the median of one TResult field, chosen by member pointer, over this
        // configuration's runs.
        const auto median = [&](double TResult::*field) {
            std::vector<double> values;
            for (const TResult &r : list)
                values.push_back(r.*field);
            return Median(values);
        };
        // Each field's median is taken on its own, so one row can combine figures from different
        // runs.
        TResult m{median(&TResult::CpuMsPerFrame), median(&TResult::Frames), median(&TResult::Dropped),
                  median(&TResult::Paint95)};
        medians[config.Name] = m;
        std::printf("%-26s %14.2f %9.0f %9.0f", qPrintable(config.Name), m.CpuMsPerFrame, m.Frames, m.Dropped);
        // The paint column is printed only for our rows; mpv rows carry -1.
        if (m.Paint95 >= 0)
            std::printf(" %14.2f", m.Paint95);
        std::printf("\n");
    }
    std::printf("\n");
    // Prints a ratio only when both configurations have medians. A ratio is our CPU per frame over
    // mpv's, for example 3.0 / 2.5 = 1.20x.
    const auto ratio = [&](const QString &ours, const QString &theirs, const char *target) {
        if (!medians.count(ours) || !medians.count(theirs))
            return;
        const TResult &a = medians[ours];
        const TResult &b = medians[theirs];
        std::printf("%-22s / %-16s CPU %.2fx (target <= %s), dropped %.0f vs %.0f\n", qPrintable(ours),
                    qPrintable(theirs), a.CpuMsPerFrame / b.CpuMsPerFrame, target, a.Dropped, b.Dropped);
    };
    for (const char *size : {"window", "full"}) {
        ratio(QStringLiteral("ours gl %1").arg(QLatin1String(size)), QStringLiteral("mpv gpu %1").arg(QLatin1String(size)),
              "1.0");
        ratio(QStringLiteral("ours raster %1").arg(QLatin1String(size)),
              QStringLiteral("mpv x11 %1").arg(QLatin1String(size)), "1.0");
    }
    // The cost of the inlay is measured in window size only, as the median CPU per frame with the
    // inlay minus without: 3.40 - 3.10 prints +0.30.
    for (const char *output : {"gl", "raster"}) {
        const QString plain = QStringLiteral("ours %1 window").arg(QLatin1String(output));
        if (medians.count(plain) && medians.count(plain + QStringLiteral(" inlay")))
            std::printf("inlay on, %-6s: %+.2f CPU ms per frame\n", output,
                        medians[plain + QStringLiteral(" inlay")].CpuMsPerFrame - medians[plain].CpuMsPerFrame);
    }
    std::printf("paint p95 target: under 8 ms\n");
    return 0;
}

} // namespace

// The orchestrator re-runs this same program with --measure as the first argument for each of our
// runs; any other first argument starts the orchestrator.
int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--measure")
        return Measure(argc, argv);
    return Orchestrate(argc, argv);
}
