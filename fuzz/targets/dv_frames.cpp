// DV frame analysis on one frame: the system vote, the 16:9 rule, the
// recording date and time code packs and the DIF structure check, through
// the type-2 path (video info) and the type-1 path (interleaved DV).
//
// Input: a mode byte, a byte for the year the two-digit years are read
// against, then the frame's bytes, repeated until the frame is full (a seed
// of half a DIF sequence then gives every sequence the same header, packs
// and audio blocks).  Mode bits 0-1: the frame length (144000, 120000, a
// length a little off either, or just the input); bit 2: type 1.

#include "uDVCodes.h"

#include <cstdlib>
#include <vector>

using namespace dd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint8_t mode = data[0];
    const int currentYear = 1990 + data[1];
    const std::uint8_t *payload = data + 2;
    const std::size_t payloadSize = size - 2;

    std::size_t length = 0;
    switch (mode & 3) {
    case 0: length = kDVFrameSize625; break;
    case 1: length = kDVFrameSize525; break;
    case 2: length = (mode & 8 ? kDVFrameSize625 : kDVFrameSize525) + (mode >> 4) - 8; break;
    case 3: length = payloadSize; break;
    }
    // Exactly the frame's size on the heap, so reading past it is caught.
    std::vector<std::uint8_t> frame(length);
    for (std::size_t k = 0; k < length; ++k)
        frame[k] = payload[k % payloadSize];

    TVideoData video;
    TDVframeData dv;
    const bool analysed = mode & 4 ? AnalyseDVType1(frame, video, dv, currentYear)
                                   : AnalyseDV(frame, video, dv, currentYear);
    if (analysed) {
        // A voted system is written into all ten sequences' headers.
        if (dv.System != DV_SYSTEM_UNKNOWN && VoteSystem(frame) != dv.System)
            std::abort();
        if (dv.TimecodeValid && (dv.Minutes > 59 || dv.Seconds > 59))
            std::abort();
    }
    for (int system : {int(DV_SYSTEM_625_50), int(DV_SYSTEM_525_60), 3})
        CheckDIF(frame, system);
    for (int sequence : {-1, 0, 9, 11, 12}) {
        ReadRecDate(frame, sequence, currentYear);
        ReadTimecode(frame, sequence);
    }
    return 0;
}
