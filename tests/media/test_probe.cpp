// Real streams through dodidove-probe: the notifiers between a real
// splitter and a dropping sink, and what they post.

#include "media_test_support.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dd {
namespace {

// One printed line: its tag and its key=value fields (quoted values
// unescaped).
struct TLine {
    QString tag;
    QMap<QString, QString> fields;
    // A missing key gives an empty string rather than failing.
    QString operator[](const char *key) const { return fields.value(QString::fromLatin1(key)); }
};

// Takes the text before the first space as the tag (the whole line if there is no space), then
// reads key=value pairs. A quoted value ends at the next quote that no backslash escapes, caps
// takes the rest of the line, and any other value ends at the next space. For example `DV stream=0
// x="a b"` gives tag DV with stream "0" and x "a b".
TLine ParseLine(const QString &text)
{
    TLine line;
    int i = text.indexOf(u' ');
    line.tag = text.left(i < 0 ? text.size() : i);
    while (i >= 0 && i < text.size()) {
        // Skips any run of spaces between fields.
        while (i < text.size() && text[i] == u' ')
            ++i;
        const int eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i);
        QString value;
        i = eq + 1;
        if (i < text.size() && text[i] == u'"') {
            for (++i; i < text.size() && text[i] != u'"'; ++i) {
                if (text[i] == u'\\' && i + 1 < text.size())
                    ++i;
                value += text[i];
            }
            // Steps past the closing quote; if it is missing, i passes the end and the loop stops.
            ++i;
        } else if (key == u"caps") {
            value = text.mid(i); // the caps text runs to the end of the line
            i = text.size();
        } else {
            const int end = text.indexOf(u' ', i);
            // The last unquoted value has no space after it: a length of -1 takes the rest, and i
            // becomes -1, which ends the loop.
            value = text.mid(i, end < 0 ? -1 : end - i);
            i = end;
        }
        // A repeated key replaces the earlier value.
        line.fields.insert(key, value);
    }
    return line;
}

struct TProbeRun {
    // Stays -1 when the program is missing, times out or crashes.
    int exitCode = -1;
    QString errors;
    std::vector<TLine> lines;

    // A stream of -1 matches every line; a line without a stream field reads as stream 0.
    std::vector<TLine> Tagged(const char *tag, int stream = -1) const
    {
        std::vector<TLine> out;
        for (const TLine &l : lines)
            if (l.tag == QLatin1String(tag) && (stream < 0 || l["stream"].toInt() == stream))
                out.push_back(l);
        return out;
    }
};

TProbeRun RunProbe(const QStringList &arguments)
{
    TProbeRun run;
    const QString program = QStringLiteral(DODIDOVE_BINARY_DIR "/dodidove-probe");
    if (!QFile::exists(program)) {
        // The message comes back with exitCode -1, so a test's exit-code assertion prints it.
        run.errors = QStringLiteral("dodidove-probe is not built");
        return run;
    }
    QProcess process;
    // Arguments go over as a list and not through a shell, so each one arrives unchanged.
    process.start(program, arguments);
    if (!process.waitForFinished(90'000)) {
        // Kills a run that takes more than 90 s and waits so the process is reaped.
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("dodidove-probe did not finish");
        return run;
    }
    // A crash counts as -1, whatever exit code was reported.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    // Every non-empty output line is parsed; error output is kept whole for failure messages.
    for (const QString &text : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        run.lines.push_back(ParseLine(text));
    return run;
}

TProbeRun Probe(const char *fixture)
{
    return RunProbe({test::FixturePath(fixture)});
}

// The index of the stream whose caps start with `prefix`, -1 if none.
int StreamOf(const TProbeRun &run, const char *prefix)
{
    // The first STREAM line whose caps match wins.
    for (const TLine &l : run.Tagged("STREAM"))
        if (l["caps"].startsWith(QLatin1String(prefix)))
            return l["stream"].toInt();
    return -1;
}

TEST(Probe, DVStreamsReportFormatAndCodes)
{
    struct {
        const char *fixture;
        const char *firstDescribed;
        const char *lastDescribed;
        const char *lastSize;
        const char *duration;
        const char *earliest;
        const char *lastTimecode;
    } cases[] = {
        {"pal.dv", "dvsd - DV Type 2", "dvsd - DV Type 2 (4x3)", "720x540", "400000", "2021-06-15T14:25:36",
         "10:20:32:11"},
        {"pal_dv.avi", "dvsd - DV Type 2", "dvsd - DV Type 2 (4x3)", "720x540", "400000", "2021-06-15T14:25:36",
         "10:20:32:11"},
        {"wide.dv", "dvsd - DV Type 2", "dvsd - DV Type 2 (16x9)", "720x405", "400000", "2022-03-04T05:06:07",
         "0:00:11:24"},
        {"ntsc.dv", "dvsd - DV Type 2", "dvsd - DV Type 2 (4x3)", "720x540", "333667", "2019-12-31T23:59:58",
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const TProbeRun run = Probe(c.fixture);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const int video = StreamOf(run, "video/x-dv");
        ASSERT_GE(video, 0);
        const auto durations = run.Tagged("WM_NAV_FRAMEDURATION", video);
        // Each video stream reports its frame duration exactly once.
        ASSERT_EQ(durations.size(), 1u);
        EXPECT_EQ(durations[0]["duration"], QLatin1String(c.duration));
        const auto formats = run.Tagged("WM_VID_FORMAT", video);
        ASSERT_EQ(formats.size(), 2u); // as the caps say, then as the first frame says
        EXPECT_EQ(formats[0]["describedname"], QLatin1String(c.firstDescribed));
        EXPECT_EQ(formats[0]["width"], QLatin1String("720"));
        // The first format's average frame time matches the frame duration.
        EXPECT_EQ(formats[0]["avgtimeperframe"], QLatin1String(c.duration));
        EXPECT_EQ(formats[1]["describedname"], QLatin1String(c.lastDescribed));
        EXPECT_EQ(formats[1]["sizetext"], QLatin1String(c.lastSize));

        const auto dv = run.Tagged("DV", video);
        ASSERT_EQ(dv.size(), 1u);
        EXPECT_EQ(dv[0]["analysed"], QLatin1String("1"));
        EXPECT_EQ(dv[0]["datevalid"], QLatin1String("1"));
        EXPECT_EQ(dv[0]["earliest"], QLatin1String(c.earliest));
        EXPECT_EQ(dv[0]["timecodevalid"], QLatin1String("1"));
        if (c.lastTimecode) {
            EXPECT_EQ(dv[0]["timecodetext"], QLatin1String(c.lastTimecode));
        }
    }
}

TEST(Probe, Mpeg2SequenceHeaderGivesTheAspect)
{
    const TProbeRun run = Probe("mpeg2_ac3.mpg");
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const int video = StreamOf(run, "video/mpeg");
    ASSERT_GE(video, 0);
    const auto formats = run.Tagged("WM_VID_FORMAT", video);
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0]["aspectkind"], QLatin1String("2"));
    EXPECT_EQ(formats[0]["formatname"], QLatin1String("MPEG2"));
    EXPECT_EQ(formats[1]["describedname"], QLatin1String("MPEG2 (16x9)"));
    // A 16:9 display at a width of 720 is 720 * 9 / 16 = 405 lines high.
    EXPECT_EQ(formats[1]["display"], QLatin1String("720x405"));
}

TEST(Probe, CompressedStreamsPostOnceAndAudioThreeThenNine)
{
    struct {
        const char *fixture;
        const char *described; // null: no video
        const char *duration;
        int audioStreams;
        const char *audioDescription; // the last report's
        // Only the AC-3 case expects two pairs.
        int audioReports = 1;         // pairs of 3 and 9 per stream
    } cases[] = {
        // The bit rate of compressed audio comes from the stream's tags;
        // the AC-3 parser tags it after the first sample, which reports the
        // format again.
        {"h264_aac.mp4", "avc1 (4x3)", "400000", 1, " 48000 Hz 96 Kbit/s stereo"},
        {"h265_aac.mp4", "HEVC (4x3)", "400000", 1, " 48000 Hz 96 Kbit/s stereo"},
        {"ntsc_2997.mp4", "avc1 (4x3)", "333667", 1, " 48000 Hz 96 Kbit/s stereo"},
        {"h264_pcm.mov", "avc1 (4x3)", "400000", 1, " 48000 Hz 16 bits  1536 Kbit/s stereo"},
        {"h264_ac3.ts", "avc1 (4x3)", "400000", 1, " 48000 Hz 128 Kbit/s stereo", 2},
        {"two_audio.mp4", "avc1 (4x3)", "400000", 2, " 48000 Hz 96 Kbit/s stereo"},
        {"video_only.mp4", "avc1 (4x3)", "400000", 0, nullptr},
        {"audio_only.m4a", nullptr, nullptr, 1, " 48000 Hz 96 Kbit/s stereo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const TProbeRun run = Probe(c.fixture);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        if (c.described) {
            // No stream filter is used; the cases with video each have one video stream.
            const auto durations = run.Tagged("WM_NAV_FRAMEDURATION");
            ASSERT_EQ(durations.size(), 1u);
            EXPECT_EQ(durations[0]["duration"], QLatin1String(c.duration));
            const auto formats = run.Tagged("WM_VID_FORMAT");
            // Unlike DV and MPEG-2, this video reports its format only once.
            ASSERT_EQ(formats.size(), 1u);
            EXPECT_EQ(formats[0]["describedname"], QLatin1String(c.described));
        } else {
            EXPECT_TRUE(run.Tagged("WM_VID_FORMAT").empty());
            EXPECT_TRUE(run.Tagged("WM_NAV_FRAMEDURATION").empty());
        }
        const auto audio = run.Tagged("WM_AUD_NOTIFY");
        // For example two_audio gives 2 * 2 * 1 = 4 lines and h264_ac3 gives 2 * 1 * 2 = 4.
        ASSERT_EQ(audio.size(), std::size_t(2 * c.audioStreams * c.audioReports));
        // Reports are grouped by the stream field's text; the last description seen per stream is
        // the one checked.
        QMap<QString, QStringList> kindsPerStream;
        QMap<QString, QString> lastPerStream;
        for (const TLine &l : audio) {
            kindsPerStream[l["stream"]] << l["kind"];
            lastPerStream[l["stream"]] = l["description"];
        }
        QStringList pairs;
        for (int i = 0; i < c.audioReports; ++i)
            pairs << QStringLiteral("3") << QStringLiteral("9");
        for (const QStringList &kinds : kindsPerStream)
            EXPECT_EQ(kinds, pairs);
        for (const QString &description : lastPerStream)
            EXPECT_EQ(description, QLatin1String(c.audioDescription));
    }
}

TEST(Probe, SilentNotifiersPostNothing)
{
    for (const char *fixture : {"pal.dv", "h264_aac.mp4"}) {
        SCOPED_TRACE(fixture);
        const TProbeRun run = RunProbe({QStringLiteral("--silent"), test::FixturePath(fixture)});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        for (const TLine &l : run.lines)
            EXPECT_FALSE(l.tag.startsWith(u"WM_")) << l.tag.toStdString();
        EXPECT_FALSE(run.Tagged("TYPE").empty()); // the streams did flow
    }
}

TEST(Probe, BadInputFailsCleanlyOddNamesPlay)
{
    // Damaged, empty and unindexed files and a missing path must each end with exit code 1 and the
    // program's error prefix.
    for (const char *fixture : {"random.mp4", "empty.mp4", "cut_noindex.mp4", "no such file.mp4"}) {
        SCOPED_TRACE(fixture);
        const TProbeRun run = Probe(fixture);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.startsWith(u"dodidove-probe: ")) << run.errors.toStdString();
        EXPECT_TRUE(run.Tagged("WM_VID_FORMAT").empty());
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name holds an apostrophe, double quotes, $HOME and a newline; since no shell is used,
    // nothing is expanded.
    const QString odd = dir.filePath(QStringLiteral("it's \"$HOME\"\nclip.mp4"));
    ASSERT_TRUE(QFile::copy(test::FixturePath("h264_aac.mp4"), odd));
    const TProbeRun run = RunProbe({odd});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Tagged("WM_VID_FORMAT").size(), 1u);

    // With no arguments at all, the expected exit code is 2.
    EXPECT_EQ(RunProbe({}).exitCode, 2);
}

} // namespace
} // namespace dd
