#pragma once
// Helpers shared by the playback tests: GStreamer start-up, the fixture
// folder and raw frames as a decoder with its own buffer layout delivers
// them (each line longer than needed, noise in the padding, the strides and
// offsets in a video meta).

#include "uGstRef.h"

#include <gst/video/video.h>

#include <QString>

namespace dd::test {

// gst_init once per process and the notifier elements registered.
void InitGStreamer();
QString FixturePath(const char *name);

// Red left of `split`, blue from it on (limited-range BT.601 I420 or NV12).
TGstRef<GstSample> SplitFrame(GstVideoFormat format, int width, int height, int split, int padding = 24);

// Smooth gradients in luma and both chroma planes (I420 or NV12).
TGstRef<GstSample> GradientFrame(GstVideoFormat format, int width, int height, int padding);

} // namespace dd::test
