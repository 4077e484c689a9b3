#pragma once
// TSceneDetector: finds where one camcorder recording ends and the next
// begins in a DV stream, frame by frame.
//
// A boundary between two consecutive frames has a cause: 2 the recording
// date jumps (both frames dated, more than kDateGapMs apart), 3 the video
// format changes, 5 a date begins, 6 a date ends (the lowest code wins).
// Cause 0 is the start of the stream, reported at once.  A boundary is a
// candidate (the previous frame ends the old scene, the current one starts
// the new) until the new scene has lasted kMinSceneMs, converted to frames
// with the frame rate; then its end and its start are reported.  While it
// waits, a further boundary with a lower cause restarts the candidate when
// its frame still differs from the end of the old scene (format, or date by
// more than kDateGapMs); a frame that matches the old scene again drops it.
// Scenes that only grow long (cause 7) are not detected.
//
// Pure logic; one instance per stream; any single thread.

#include "uDVCodes.h"
#include "uFormatNames.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace dd {

class TSceneDetector {
public:
    static constexpr double kDateGapMs = 2000;
    static constexpr double kMinSceneMs = 1000;

    enum : std::uint8_t {
        kCauseStreamStart = 0,
        kCauseDateJump = 2,
        kCauseFormat = 3,
        kCauseDateBegins = 5,
        kCauseDateEnds = 6,
    };

    // A scene boundary: its end (`Start` false) or its start, the frame's
    // record (SceneCause set) and its stream time (ns, -1 when unknown).
    struct TMark {
        bool Start = true;
        TDVframeData Frame;
        std::int64_t StreamTimeNs = -1;
    };

    // A new run: the next frame is the first one seen.  At the start of the
    // stream (`streamStart`) it is reported as a scene start (cause 0);
    // after a seek nothing is known about the frames before it.
    void Reset(bool streamStart);
    // Feeds one frame with its format record, stream time and the average
    // time per frame (100 ns; 0 when unknown: 25 frames per second are
    // assumed); returns the marks this frame confirms, ends before starts.
    std::vector<TMark> Frame(const TDVframeData &dv, const TVideoData &video, std::int64_t streamTimeNs,
                             std::int64_t avgTimePerFrame);

private:
    struct TFrameRef {
        TDVframeData Dv;
        TVideoData Video;
        std::int64_t StreamTimeNs = -1;
    };
    struct TCandidate {
        TFrameRef End;
        TFrameRef Start;
        std::uint8_t Cause = 0;
        int Frames = 0;
    };
    static std::uint8_t Cause(const TFrameRef &previous, const TFrameRef &current);
    static bool Differs(const TFrameRef &scene, const TFrameRef &current);

    std::optional<TFrameRef> m_previous;
    bool m_streamStart = true;
    std::optional<TCandidate> m_candidate;
};

} // namespace dd
