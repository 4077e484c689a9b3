// The audio manager: volume steps and clamps, mute keeping the level while
// the graph stays silent, the level read back from the graph, and the audio
// notifier's two reports.

#include "uAudioMan.h"
#include "uAudioNotifier.h"
#include "uGaugeVolume.h"
#include "uTimerNavMan.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace dd;

namespace {

// Each test gets a fresh navigation manager and audio manager, with the audio manager attached to
// the manager's graph.
class Audio : public ::testing::Test {
protected:
    void SetUp() override
    {
        navman.CreateNew();
        audman.CreateNew();
        audman.AttachGraph(&navman);
        // `shown` holds the last value passed to OnVolume; -1 means none was passed yet.
        audman.OnVolume = [this](int v) { shown = v; };
    }
    int GraphVolume() { return navman.Graph().Volume(); }

    TTimerNavman navman;
    TAudioMan audman;
    int shown = -1;
};

struct TVolumeCase {
    int start;
    const char *action; // "inc", "dec" or a value to set
    int volume;
};

TEST_F(Audio, StepsAndValuesAreClampedToTheScale)
{
    // 9500 plus a step clamps at 10000, and 300 minus a step clamps at 0. 5000 plus a step gives
    // 6000, so a step is 1000. Set values outside 0..10000 are clamped as well.
    const TVolumeCase cases[] = {
        {9500, "inc", 10000}, {300, "dec", 0}, {5000, "inc", 6000}, {5000, "12000", 10000}, {5000, "-5", 0},
    };
    for (const TVolumeCase &c : cases) {
        audman.iaVolume->SetValue(c.start);
        const QString action = QString::fromLatin1(c.action);
        if (action == u"inc")
            audman.naIncVolume->Execute();
        else if (action == u"dec")
            audman.naDecVolume->Execute();
        else
            audman.iaVolume->SetValue(action.toInt());
        // Each case checks the level in all three places: the manager, the graph and the OnVolume
        // callback.
        EXPECT_EQ(audman.Volume(), c.volume) << c.start << " " << c.action;
        EXPECT_EQ(GraphVolume(), c.volume);
        EXPECT_EQ(shown, c.volume);
    }
}

TEST_F(Audio, MutedTheGraphIsSilentAndTheLevelStillMoves)
{
    TGaugeVolume gauge;
    audman.SetAudioGauge(&gauge);
    audman.iaVolume->SetValue(4000);
    // Muted, the graph is at 0 while the level still moves. 4000 plus one step gives 5000 on the
    // manager, the callback and the gauge, and unmuting puts 5000 on the graph.
    audman.caMute->SetChecked(true);
    EXPECT_EQ(GraphVolume(), 0);
    audman.naIncVolume->Execute();
    EXPECT_EQ(audman.Volume(), 5000);
    EXPECT_EQ(shown, 5000);
    EXPECT_EQ(gauge.Progress(), 5000);
    EXPECT_EQ(GraphVolume(), 0);
    audman.caMute->SetChecked(false);
    EXPECT_EQ(GraphVolume(), 5000);
}

TEST_F(Audio, TheLevelIsReadBackFromTheGraphUnlessMuted)
{
    audman.iaVolume->SetValue(3000);
    navman.Graph().SetVolume(7000); // changed by another way in
    // Unmuted, Volume() follows the graph's value rather than the last value set.
    EXPECT_EQ(audman.Volume(), 7000);
    audman.caMute->SetChecked(true);
    EXPECT_EQ(audman.Volume(), 7000) << "muted: the graph's 0 is not the level";
}

TEST_F(Audio, NotifierReportsRaiseTheFormatTextAndTheRecord)
{
    QString text;
    TAudioData record;
    audman.OnNotifyAudioFormat = [&](const QString &t) { text = t; };
    audman.OnNotifyAudioData = [&](const TAudioData &d) { record = d; };
    TAudioData data;
    data.Description = QStringLiteral("AAC 96 kb/s 48000 Hz stereo");
    data.BitRate = 96000;
    // Both messages carry the same record. The first code raises OnNotifyAudioFormat with its
    // Description, and the second raises OnNotifyAudioData. processEvents delivers them before the
    // checks.
    TMessageWindow::PostMessage(audman.Handle(), WM_AUD_NOTIFY, TAudioNotifier::kNotifyFormatText, 0, data);
    TMessageWindow::PostMessage(audman.Handle(), WM_AUD_NOTIFY, TAudioNotifier::kNotifyData, 0, data);
    QCoreApplication::processEvents();
    EXPECT_EQ(text, data.Description);
    EXPECT_EQ(record.BitRate, 96000);
}

} // namespace
