/*
 * Implements TSceneDetector's per-frame state machine: m_previous holds the last frame seen and
 * m_candidate a boundary that has not yet been confirmed. Each frame is classified against the
 * previous one by Cause, which decides whether the candidate is started, replaced, dropped or
 * kept. The candidate's frames are counted, and once it has lasted kMinSceneMs an end mark and a
 * start mark are returned. Reset clears both, so the next frame is treated as the first one.
 */
#include "uSceneDetector.h"

#include <cmath>

namespace dd {

namespace {

// RecDate differences are in days; for example, a gap of 0.0001 day is 8,640 ms, above kDateGapMs.
constexpr double kMsPerDay = 86'400'000.0;

double DateGapMs(const TDVframeData &a, const TDVframeData &b)
{
    return std::fabs(a.RecDate - b.RecDate) * kMsPerDay;
}

} // namespace

void TSceneDetector::Reset(bool streamStart)
{
    m_previous.reset();
    m_candidate.reset();
    m_streamStart = streamStart;
}

std::uint8_t TSceneDetector::Cause(const TFrameRef &previous, const TFrameRef &current)
{
    // The tests run in order of cause code, so the lowest code wins when several apply, for
    // example a date jump together with a format change.
    if (previous.Dv.DateValid && current.Dv.DateValid && DateGapMs(previous.Dv, current.Dv) > kDateGapMs)
        return kCauseDateJump;
    if (VideoFormatChanged(current.Video, previous.Video))
        return kCauseFormat;
    if (!previous.Dv.DateValid && current.Dv.DateValid)
        return kCauseDateBegins;
    if (previous.Dv.DateValid && !current.Dv.DateValid)
        return kCauseDateEnds;
    return 0;
}

bool TSceneDetector::Differs(const TFrameRef &scene, const TFrameRef &current)
{
    // A date that appears or disappears always counts as a difference; the gap is measured only
    // when both frames are dated.
    if (VideoFormatChanged(current.Video, scene.Video) || scene.Dv.DateValid != current.Dv.DateValid)
        return true;
    return scene.Dv.DateValid && DateGapMs(scene.Dv, current.Dv) > kDateGapMs;
}

std::vector<TSceneDetector::TMark> TSceneDetector::Frame(const TDVframeData &dv, const TVideoData &video,
                                                         std::int64_t streamTimeNs, std::int64_t avgTimePerFrame)
{
    std::vector<TMark> marks;
    const TFrameRef current{dv, video, streamTimeNs};
    // The first frame after Reset has nothing to compare with; it yields a start mark only when
    // the run began at the stream start.
    if (!m_previous) {
        if (m_streamStart) {
            TMark start{true, dv, streamTimeNs};
            start.Frame.SceneCause = kCauseStreamStart;
            marks.push_back(start);
        }
        m_previous = current;
        return marks;
    }
    const std::uint8_t cause = Cause(*m_previous, current);
    if (!m_candidate) {
        if (cause != 0)
            m_candidate = TCandidate{*m_previous, current, cause, 0};
    } else if (cause != 0 && cause < m_candidate->Cause && Differs(m_candidate->End, current)) {
        m_candidate->Start = current;
        m_candidate->Cause = cause;
        m_candidate->Frames = 0;
    } else if (!Differs(m_candidate->End, current)) {
        // The current frame matches the old scene's end again, so the change was too short to
        // count as a boundary.
        m_candidate.reset(); // back to the old scene: no boundary
    }
    if (m_candidate) {
        // The frame that opened the candidate is counted as its first frame.
        ++m_candidate->Frames;
        // For example, 333,667 (100 ns) gives 33.3667 ms and ceil(1000 / 33.3667) = 30 frames; an
        // unknown rate gives 40 ms and 25 frames.
        const double frameMs = (avgTimePerFrame > 0 ? double(avgTimePerFrame) : 400'000.0) / 10'000.0;
        const int minFrames = int(std::ceil(kMinSceneMs / frameMs));
        if (m_candidate->Frames >= minFrames) {
            TMark end{false, m_candidate->End.Dv, m_candidate->End.StreamTimeNs};
            TMark start{true, m_candidate->Start.Dv, m_candidate->Start.StreamTimeNs};
            // Both marks carry the candidate's cause, and the end mark is pushed before the start
            // mark.
            end.Frame.SceneCause = start.Frame.SceneCause = m_candidate->Cause;
            marks.push_back(end);
            marks.push_back(start);
            m_candidate.reset();
        }
    }
    m_previous = current;
    return marks;
}

} // namespace dd
