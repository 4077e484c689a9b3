/*
 * Picks the video surface kind once per process. It reads the override variable and uses the GPU
 * device nodes to decide whether an OpenGL context is worth making. If so, it probes one, then
 * passes the facts to ChooseVideoOutput, whose result is logged and cached. ChooseVideoOutput,
 * OpenGLProbeNeeded and IsSoftwareGLRenderer depend only on their arguments, so the decision can
 * be exercised without a display; only ProbeContext and GpuDeviceNodes look at the system.
 */
#include "uVideoOutput.h"

#include <QDebug>
#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace dd {

namespace {

const char *const kOverrideVariable = "DODIDOVE_VIDEO_OUTPUT";

// Makes a context as the OpenGL surface would and reads its renderer.
bool ProbeContext(QString &renderer)
{
    QOpenGLContext context;
    if (!context.create())
        return false;
    const QSurfaceFormat format = context.format();
    // OpenGL 2.0 or OpenGL ES 2.0 at least: the surface's shaders need them.
    if (format.majorVersion() < 2)
        return false;
    // The offscreen surface takes the context's actual format so that makeCurrent can pair the
    // two; a surface that cannot be created fails the probe like a missing context.
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    // glGetString may return null; the renderer then stays empty, which IsSoftwareGLRenderer does
    // not count as software.
    const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    renderer = text ? QString::fromUtf8(text) : QString();
    context.doneCurrent();
    return true;
}

} // namespace

bool IsSoftwareGLRenderer(const QString &glRenderer)
{
    for (const char *name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (glRenderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

TVideoOutputChoice ChooseVideoOutput(const QString &override, bool contextMade, const QString &glRenderer)
{
    TVideoOutputChoice choice;
    choice.GLRenderer = contextMade ? glRenderer : QString();
    // Surrounding blanks and case are ignored, so " GL " counts as gl.
    const QString wanted = override.trimmed().toLower();
    // The branches are tried in order, so a recognised override beats the probe; Kind keeps its
    // Raster default in every branch that does not set it.
    if (wanted == QLatin1String("gl") && contextMade) {
        choice.Kind = TVideoSurfaceKind::OpenGL;
        choice.Reason = QStringLiteral("%1=gl").arg(QLatin1String(kOverrideVariable));
    } else if (wanted == QLatin1String("gl")) {
        choice.Reason = QStringLiteral("%1=gl, but no OpenGL context can be made").arg(QLatin1String(kOverrideVariable));
    } else if (wanted == QLatin1String("raster")) {
        choice.Reason = QStringLiteral("%1=raster").arg(QLatin1String(kOverrideVariable));
    } else if (!contextMade) {
        choice.Reason = QStringLiteral("no OpenGL 2.0 context can be made");
    } else if (IsSoftwareGLRenderer(glRenderer)) {
        choice.Reason = QStringLiteral("the OpenGL renderer draws in software");
    } else {
        choice.Kind = TVideoSurfaceKind::OpenGL;
        choice.Reason = QStringLiteral("an OpenGL renderer is available");
    }
    // Any other override text falls through to the automatic choice with a note appended; for
    // "vulkan" the note quotes the untrimmed text.
    if (!wanted.isEmpty() && wanted != QLatin1String("gl") && wanted != QLatin1String("raster"))
        choice.Reason += QStringLiteral(" (%1=%2 is neither gl nor raster)").arg(QLatin1String(kOverrideVariable), override);
    return choice;
}

bool OpenGLProbeNeeded(const QString &override, const QStringList &gpuDevices)
{
    const QString wanted = override.trimmed().toLower();
    // raster never probes, even with a GPU; gl always probes, so a failing context shows up in the
    // reason.
    if (wanted == QLatin1String("raster"))
        return false;
    return wanted == QLatin1String("gl") || !gpuDevices.isEmpty();
}

QStringList GpuDeviceNodes()
{
    QStringList nodes;
    for (const QString &name : QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System))
        nodes << QStringLiteral("/dev/dri/") + name;
    // The pattern keeps numbered nodes such as nvidia0 and skips names like nvidiactl.
    for (const QString &name : QDir(QStringLiteral("/dev")).entryList({QStringLiteral("nvidia[0-9]*")}, QDir::System))
        nodes << QStringLiteral("/dev/") + name;
    return nodes;
}

const TVideoOutputChoice &VideoOutputChoice()
{
    // A function-local static is initialised once, at the first call, thread-safely by the
    // language rules; later calls return the same object.
    static const TVideoOutputChoice choice = [] {
        const QString override = qEnvironmentVariable(kOverrideVariable);
        if (!OpenGLProbeNeeded(override, GpuDeviceNodes())) {
            TVideoOutputChoice c = ChooseVideoOutput(override, false, QString());
            // Said in place of "no context can be made": none was tried.
            if (override.trimmed().toLower() != QLatin1String("raster"))
                c.Reason.replace(QStringLiteral("no OpenGL 2.0 context can be made"),
                                 QStringLiteral("no GPU device node, so OpenGL would draw in software"));
            qInfo().noquote() << "Video output: raster -" << c.Reason << "- GL_RENDERER: not asked";
            return c;
        }
        QString renderer;
        const bool made = ProbeContext(renderer);
        const TVideoOutputChoice c = ChooseVideoOutput(override, made, renderer);
        qInfo().noquote() << "Video output:" << (c.Kind == TVideoSurfaceKind::OpenGL ? "OpenGL" : "raster") << "-"
                          << c.Reason << "- GL_RENDERER:" << (made ? renderer : QStringLiteral("none"));
        return c;
    }();
    return choice;
}

} // namespace dd
