#pragma once
// The results of a graph build, as the build thread reports them in the
// finished step and the graph builder returns them.

#include <cstdint>

namespace dd {

enum : std::uint8_t { kBuildVideoAudio = 1, kBuildVideoOnly = 2, kBuildAudioOnly = 3, kBuildFailed = 4 };

} // namespace dd
