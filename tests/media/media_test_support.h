#pragma once
// Helpers shared by the media tests: GStreamer start-up, media types built
// field by field, and the fixture folder.

#include "uMediaTypes.h"

#include <QString>
#include <cstdint>

namespace dd::test {

// gst_init once per process and the notifier elements registered.
void InitGStreamer();

QString FixturePath(const char *name);

// A video type with a video info 2 block.
TMediaType VideoInfo2Type(const TGuid &subtype, int width, int height, std::uint32_t aspectX,
                          std::uint32_t aspectY, std::int64_t avgTimePerFrame = 400000,
                          std::uint32_t compression = 0);
// A video type with a video info block.
TMediaType VideoInfoType(const TGuid &subtype, int width, int height, std::int64_t avgTimePerFrame = 400000,
                         std::uint32_t compression = 0);
TMediaType WaveType(std::uint16_t tag, int channels, int rate, int bits, std::uint32_t avgBytesPerSec);

} // namespace dd::test
