// The navigation manager on a real graph (25 fps fixture, 2 s): frame steps
// both ways land on the exact frame (forward by a step event, backwards by
// one seek and then from the decoded-frame cache it fills), the clamps at both ends, the typed
// position, the busy guards, and what is ignored while a graph is built.

#include "playback_support.h"

#include "uMacro.h"
#include "uNavBar.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace dd;
using namespace dd::test;

namespace {

constexpr std::int64_t kFrameNs = 40'000'000; // 25 frames per second

class Navigation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(player.Open("h264_aac.mp4"), kBuildVideoAudio); }

    // Runs `action` and waits for its picture.
    void Apply(TCustomAbstractAction *action)
    {
        action->Execute();
        player.Settle();
    }

    // The frame shown (an accurate seek clips its frame's time stamp to a
    // point inside the frame).
    std::int64_t Shown() { return player.ShownNs() / kFrameNs; }

    TTestPlayer player;
    TTimerNavman &nav = player.Navman();
};

TEST_F(Navigation, FrameStepsLandOnTheExactFrameBothWaysAndBackStepsComeFromTheCache)
{
    ASSERT_EQ(nav.FrameDuration(), 400'000);
    ASSERT_EQ(Shown(), 0);
    for (int i = 1; i <= 12; ++i) {
        Apply(nav.naAvanceFrame);
        ASSERT_EQ(Shown(), i) << "step " << i;
        EXPECT_EQ(nav.Stepper().LastWay(), TFrameStepper::TWay::Step);
    }
    EXPECT_EQ(nav.PositionText(), QStringLiteral("0:00:00:12"));
    // The first step back is an accurate seek while the cache fills behind
    // it; the next ones wait for the fill or find their frame kept.
    const int seeks = nav.Graph().SeekCount();
    for (int i = 11; i >= 2; --i) {
        Apply(nav.naReculeFrame);
        ASSERT_EQ(Shown(), i) << "back to " << i;
        const TFrameStepper::TWay way = nav.Stepper().LastWay();
        if (i == 11)
            EXPECT_EQ(way, TFrameStepper::TWay::Seek);
        else
            EXPECT_TRUE(way == TFrameStepper::TWay::Cache || way == TFrameStepper::TWay::Fill) << "back to " << i;
    }
    EXPECT_EQ(nav.Graph().SeekCount(), seeks + 1) << "only the first back-step seeks the graph";
    EXPECT_EQ(nav.Stepper().Cache().FillCount(), 1);
    EXPECT_EQ(nav.PositionText(), QStringLiteral("0:00:00:02"));
    // Forward again inside the cached stretch, then past the graph's frame.
    for (int i = 3; i <= 13; ++i) {
        Apply(nav.naAvanceFrame);
        ASSERT_EQ(Shown(), i) << "forward to " << i;
    }
    EXPECT_EQ(nav.Stepper().LastWay(), TFrameStepper::TWay::Step);
    // Ten frames back, then playing resumes from the frame shown.
    Apply(nav.naRecule10Frames);
    EXPECT_EQ(Shown(), 3);
    nav.caPlay->SetChecked(true);
    ASSERT_TRUE(WaitUntil([&] { return player.ShownNs() >= 8 * kFrameNs; }, 5000));
    nav.caPlay->SetChecked(false);
    EXPECT_TRUE(nav.Stepper().Cache().Count() == 0) << "the cache goes when the graph runs";
}

TEST_F(Navigation, ClampsKeepBothEndsAndTheEndIsTwoFramesBeforeTheDuration)
{
    ASSERT_GT(nav.Duration(), 0);
    const std::int64_t end = nav.Duration() - 2 * nav.FrameDuration();
    std::vector<std::int64_t> targets;
    nav.onAbsolutePosition = [&](std::int64_t rt) { targets.push_back(rt); };
    Apply(nav.naAvanceFin);
    Apply(nav.naAvance10Minutes);
    Apply(nav.naRecule10Minutes);
    Apply(nav.naReculeFrame);
    EXPECT_EQ(targets, (std::vector<std::int64_t>{end, end, 0, 0}));
    Apply(nav.naAvanceFin);
    EXPECT_EQ(Shown(), end / 400'000);
    // Without scenes the scene actions go to the ends.
    Apply(nav.naReculeScene);
    EXPECT_EQ(Shown(), 0);
    Apply(nav.naAvanceScene);
    EXPECT_EQ(Shown(), end / 400'000);
}

TEST_F(Navigation, TypedPositionShowsTheFrameOfTwentyFiveStepsAndMovesTheFocusOn)
{
    QWidget form;
    QLineEdit edit(&form);
    QLineEdit other(&form);
    nav.SetPositionEdit(&edit);
    form.show();
    edit.setFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(nav.UpdateEdit()) << "typing: no updates";
    edit.setText(QStringLiteral("0:00:01:00"));
    QTest::keyClick(&edit, Qt::Key_Return);
    player.Settle();
    WaitUntil([&] { return !edit.hasFocus(); }, 2000);
    EXPECT_EQ(Shown(), 25);
    EXPECT_FALSE(edit.hasFocus());
    EXPECT_TRUE(nav.UpdateEdit());
    EXPECT_EQ(edit.text(), QStringLiteral("0:00:01:00"));
    EXPECT_EQ(nav.waStrPosition->Value(), QStringLiteral("0:00:01:00"));
    nav.SetPositionEdit(nullptr);
}

TEST_F(Navigation, ASeekAskedForWhileOneRunsIsDropped)
{
    int raised = 0;
    nav.onAbsolutePosition = [&](std::int64_t) {
        if (++raised == 1)
            nav.SeekTo(10'000'000);
    };
    nav.SeekTo(4'000'000);
    player.Settle();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Shown(), 10);
}

TEST_F(Navigation, WhileAGraphIsBuiltUserOperationsAreIgnoredButTheStepsOwnCallsRun)
{
    int seeks = 0;
    nav.onAbsolutePosition = [&](std::int64_t) { ++seeks; };
    nav.SetBuilding(true);
    nav.naAvanceSeconde->Execute();
    nav.waStrPosition->SetValue(QStringLiteral("0:00:01:00"));
    EXPECT_EQ(seeks, 0);
    {
        TGrapheMan::TBuildStep step(nav);
        nav.naAvanceSeconde->Execute();
    }
    EXPECT_EQ(seeks, 1);
    nav.SetBuilding(false);
    EXPECT_TRUE(nav.WaitForBuild(0));
}

TEST_F(Navigation, TheBarsButtonsDispatchOnShiftAndRecordTheActionTheyRan)
{
    TNavBar bar;
    nav.SetNavBar(&bar);
    bar.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.PlayBtn->Action(), nav.caPlay);
    EXPECT_EQ(bar.AvanceLowBtn->toolTip(), nav.naAvanceLow->Hint());
    EXPECT_EQ(bar.DureeLab->text(), QStringLiteral("0:00:02:00"));
    EXPECT_EQ(bar.tb->MaxValue(), (nav.Duration() - nav.FrameDuration()) / 1024);
    StartMacroLines();
    QTest::mouseClick(bar.AvanceLowBtn, Qt::LeftButton, Qt::ShiftModifier);
    player.Settle();
    QTest::mouseClick(bar.AvanceLowBtn, Qt::LeftButton, Qt::NoModifier);
    player.Settle();
    EXPECT_EQ(StopMacroLines(), (QStringList{QStringLiteral("    Avance10Frames;"), QStringLiteral("    AvanceFrame;")}));
    EXPECT_EQ(Shown(), 11);
    EXPECT_EQ(bar.CurrentEdit->text(), QStringLiteral("0:00:00:11"));
    EXPECT_EQ(bar.tb->Value(), 11 * 400'000 / 1024);
    // The user moves the slider: a seek to its place.
    bar.tb->setFocus();
    QTest::keyClick(bar.tb, Qt::Key_Home);
    player.Settle();
    EXPECT_EQ(Shown(), 0);
    nav.SetNavBar(nullptr);
    EXPECT_EQ(nav.Slider(), nullptr);
    EXPECT_EQ(nav.PositionEdit(), nullptr);
}

} // namespace

namespace {

TEST(NavigationScenes, CamcorderScenesFoundWhilePlayingAreTheSceneStops)
{
    TTestPlayer player;
    TTimerNavman &nav = player.Navman();
    ASSERT_EQ(player.Open("two_scenes.dv"), kBuildVideoAudio);
    EXPECT_EQ(nav.Scenes(), (std::vector<std::int64_t>{0})) << "only the first picture has played";
    // Play past the join (at 1 s) until the second recording has lasted the
    // minimum scene length.
    nav.caPlay->SetChecked(true);
    ASSERT_TRUE(WaitUntil([&] { return nav.Scenes().size() >= 2; }, 8000));
    nav.caPlay->SetChecked(false);
    EXPECT_EQ(nav.Scenes(), (std::vector<std::int64_t>{0, 25}));
    nav.naReculeDebut->Execute();
    player.Settle();
    nav.naAvanceScene->Execute();
    player.Settle();
    EXPECT_EQ(player.ShownNs() / kFrameNs, 25);
    nav.naReculeScene->Execute();
    player.Settle();
    EXPECT_EQ(player.ShownNs() / kFrameNs, 0);
    // Opened again in the same session, the file keeps its scenes.
    ASSERT_EQ(player.Open("h264_aac.mp4"), kBuildVideoAudio);
    EXPECT_FALSE(nav.ScenesInUse());
    ASSERT_EQ(player.Open("two_scenes.dv"), kBuildVideoAudio);
    EXPECT_EQ(nav.Scenes(), (std::vector<std::int64_t>{0, 25}));
}

} // namespace
