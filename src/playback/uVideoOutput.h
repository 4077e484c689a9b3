#pragma once
// Which video surface the program uses, chosen once at start-up (before the
// graph builder is made, since the renderer's output follows it):
//   - DODIDOVE_VIDEO_OUTPUT=gl or =raster decides when set;
//   - otherwise OpenGL when an OpenGL 2.0 / OpenGL ES 2.0 context can be made
//     and its renderer is a GPU's; raster where no context can be made or the
//     renderer draws in software (llvmpipe, softpipe, swrast): there the
//     raster surface, fed frames already scaled by the pipeline, costs less
//     CPU per frame than uploading and converting on a software GPU.
// No context is made (so no OpenGL driver is loaded, which on a software
// renderer keeps tens of megabytes of compiler code resident for nothing)
// when the override says raster, or when the machine has no GPU device node
// and no override asks for OpenGL: every renderer there draws in software.
// The choice and GL_RENDERER are logged.
//
// User-interface thread, after the QApplication exists.

#include "uVideoRenderer.h"
#include "uVideoSurface.h"

#include <QString>
#include <QStringList>

namespace dd {

struct TVideoOutputChoice {
    TVideoSurfaceKind Kind = TVideoSurfaceKind::Raster;
    // The context's GL_RENDERER; empty when no context could be made.
    QString GLRenderer;
    // Why this kind, in words for the log.
    QString Reason;
    // The renderer output the surface wants.
    TVideoOutput Output() const
    {
        return Kind == TVideoSurfaceKind::OpenGL ? TVideoOutput::Planar : TVideoOutput::BGRx;
    }
};

// The choice, made at the first call and kept for the process.
const TVideoOutputChoice &VideoOutputChoice();

// The choice made from these facts (what VideoOutputChoice decides with):
// the override's text (empty when unset), whether a context was made and
// its renderer.
TVideoOutputChoice ChooseVideoOutput(const QString &override, bool contextMade, const QString &glRenderer);

// Whether a context must be made to choose: not when the override says
// raster, nor without a GPU device node (`gpuDevices`, the names of
// GpuDeviceNodes()) unless the override asks for OpenGL.
bool OpenGLProbeNeeded(const QString &override, const QStringList &gpuDevices);

// The device nodes through which a GPU renders: /dev/dri/renderD*, and
// /dev/nvidia0... for a driver without a render node.
QStringList GpuDeviceNodes();

// True for the renderers that draw on the CPU.
bool IsSoftwareGLRenderer(const QString &glRenderer);

} // namespace dd
