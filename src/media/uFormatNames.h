#pragma once
// The format records the notifier elements fill, and how a media type becomes
// one: GetVideoData / VideoFormatName / FinishVideoData for video,
// GetAudioData for audio.  Pure functions of their arguments; any thread.

#include "uMediaTypes.h"

#include <QString>
#include <cstdint>

namespace dd {

enum class TAspectKind : std::uint8_t { Ratio4x3 = 0, Ratio16x9 = 1, None = 2, Other = 3 };

struct TVideoData {
    bool Valid = false;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t BitCount = 0;
    std::int64_t AvgTimePerFrame = 0; // 100-ns units
    QString FormatName;
    std::int32_t AspectX = 0; // 0 when the source gives none
    std::int32_t AspectY = 0;
    std::int32_t DisplayWidth = 0;
    std::int32_t DisplayHeight = 0;
    double FrameRate = 0; // frames per second
    QString SizeText;
    TAspectKind AspectKind = TAspectKind::None;
    QString DescribedName; // format name and aspect

    friend bool operator==(const TVideoData &, const TVideoData &) = default;
};

// True when the fields a viewer shows differ: display size, bit count, frame
// rate, time per frame, format name or aspect.  (The notifier reports the
// format again only then.)
bool VideoFormatChanged(const TVideoData &a, const TVideoData &b);

struct TAudioData {
    QString Name; // empty in this design
    std::int32_t Channels = 0;
    std::int32_t BitsPerSample = 0;
    std::int32_t SamplesPerSec = 0;
    std::int32_t BitRate = 0; // bits per second
    QString Description;

    friend bool operator==(const TAudioData &, const TAudioData &) = default;
};

// The video format record for a connection type; not valid when the type has
// no format block of a known form (or the block is too short for it).
TVideoData GetVideoData(const TMediaType &mediaType);

// The stream's format name: a FourCC subtype's text (DV subtypes renamed),
// an uncompressed RGB subtype's name, else from the format block.
QString VideoFormatName(const TMediaType &mediaType);

// Recomputes the derived values of `data` from its width, height, time per
// frame, format name and aspect: aspect kind (reducing an odd aspect), the
// described name, frame rate, display size and size text.
void FinishVideoData(TVideoData &data);

// Fills `data` from a wave format block and answers true; answers false and
// leaves `data` as it was when the type carries no wave format (or a block
// shorter than 18 bytes).
bool GetAudioData(const TMediaType &mediaType, TAudioData &data);

} // namespace dd
