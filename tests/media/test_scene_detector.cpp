// The camcorder scene detector on sequences of frame records: a date jump
// confirmed after the minimum scene length, a jump that comes back is no
// scene, a lower cause restarts the candidate, and no stream-start scene
// after a seek.

#include "uSceneDetector.h"

#include <gtest/gtest.h>

using namespace dd;

namespace {

constexpr double kSecond = 1.0 / 86'400.0; // of a day
constexpr std::int64_t kFrame = 400'000;    // 25 fps
constexpr std::int64_t kFrameNs = 40'000'000;

TDVframeData Dated(double date)
{
    TDVframeData dv;
    dv.DateValid = date > 0;
    dv.RecDate = date;
    return dv;
}

TVideoData Video()
{
    TVideoData v;
    v.Valid = true;
    v.Width = 720;
    v.Height = 576;
    v.AvgTimePerFrame = kFrame;
    return v;
}

// Feeds frames with the given dates (0: none) and returns "s<frame>" and
// "e<frame>" for each mark, with the cause.
std::vector<std::string> Feed(TSceneDetector &detector, const std::vector<double> &dates, int firstFrame = 0)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const int frame = firstFrame + int(i);
        for (const auto &mark : detector.Frame(Dated(dates[i]), Video(), frame * kFrameNs, kFrame))
            out.push_back((mark.Start ? "s" : "e") + std::to_string(mark.StreamTimeNs / kFrameNs) + "/" +
                          std::to_string(mark.Frame.SceneCause));
    }
    return out;
}

std::vector<double> Frames(double date, int frames, double step = 0)
{
    std::vector<double> v;
    for (int i = 0; i < frames; ++i)
        v.push_back(date > 0 ? date + i * step : 0);
    return v;
}

std::vector<double> operator+(std::vector<double> a, const std::vector<double> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SceneDetector, ADateJumpIsASceneOnceTheNewSceneLastedASecond)
{
    TSceneDetector d;
    d.Reset(true);
    const double a = 44'000.5, b = a + 3600 * kSecond;
    // 24 frames of the new recording are not yet a second: nothing.
    EXPECT_EQ(Feed(d, Frames(a, 30, kSecond / 25) + Frames(b, 24)), (std::vector<std::string>{"s0/0"}));
    // The 25th confirms the boundary between frames 29 and 30.
    EXPECT_EQ(Feed(d, Frames(b, 5), 54), (std::vector<std::string>{"e29/2", "s30/2"}));
}

TEST(SceneDetector, AJumpThatComesBackIsNoScene)
{
    TSceneDetector d;
    d.Reset(false);
    const double a = 44'000.5;
    EXPECT_TRUE(Feed(d, Frames(a, 10) + Frames(a + 10 * kSecond, 5) + Frames(a + kSecond, 60)).empty());
}

TEST(SceneDetector, ADateJumpRestartsACandidateOfAHigherCause)
{
    TSceneDetector d;
    d.Reset(false);
    const double a = 44'000.5, b = a + 600 * kSecond;
    // The date ends (cause 6) for 5 frames, then another recording's date
    // begins (cause 5, lower, and unlike the old scene): the new scene starts
    // there.
    EXPECT_EQ(Feed(d, Frames(a, 10) + Frames(0, 5) + Frames(b, 30)), (std::vector<std::string>{"e9/5", "s15/5"}));
    // A format change first (cause 3), then a date jump (cause 2) restarts it.
    TSceneDetector f;
    f.Reset(false);
    std::vector<std::string> marks;
    for (int i = 0; i < 40; ++i) {
        TVideoData v = Video();
        if (i >= 10)
            v.DisplayWidth = 360;
        const double date = i < 15 ? a : b;
        for (const auto &m : f.Frame(Dated(date), v, i * kFrameNs, kFrame))
            marks.push_back((m.Start ? "s" : "e") + std::to_string(m.StreamTimeNs / kFrameNs) + "/" +
                            std::to_string(m.Frame.SceneCause));
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"e9/2", "s15/2"}));
}

} // namespace
