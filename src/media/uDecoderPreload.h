#pragma once
// The first build in a process would pay for loading the decoders' plugin
// (about 100 ms for libav, which registers hundreds of decoders).
// PreloadDecoders loads it on a background thread instead, once per process:
// the program calls it at start-up, after its window is shown.  A second call
// does nothing; a build that starts meanwhile waits for the load inside the
// framework (plugin loading is serialised there) and then finds it done.
//
// Any thread.  GStreamer is initialised first when nobody has done it yet.

namespace dd {

void PreloadDecoders();
// Waits up to `timeoutMs` for the load started by PreloadDecoders; false
// when it was never started or has not finished in time.
bool WaitForDecoderPreload(int timeoutMs);

} // namespace dd
