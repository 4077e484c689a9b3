// dodidove-probe: opens a media file the way a build does before any decoder
// (filesrc + decodebin exposing the compressed streams), puts a notifier
// element after each demuxed stream and a sink that drops the buffers, plays
// the file to its end without decoding, and prints every message the
// notifiers post, in the order they are handled, with the records' fields.
// Then, per stream, the media type the notifier accepted and (for video) the
// last DV record.
//
// usage: dodidove-probe [--silent] FILE
//        dodidove-probe --play FILE   (builds and plays as the player does;
//                                      see uProbePlay.h)
//   --silent   leave the notifiers switched off (they must post nothing)
// Exit status: 0 at the end of the stream, 1 when the file does not play,
// 2 for a usage error, 3 when the file does not end within the time limit.

#include "uCapsMediaType.h"
#include "uAudioNotifier.h"
#include "uDVCodes.h"
#include "uFormatNames.h"
#include "uGstRef.h"
#include "uMessageWindow.h"
#include "uProbePlay.h"
#include "uSplitterSource.h"
#include "uVideoNotifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

using namespace dd;

namespace {

constexpr int kMaxStreams = 8;
constexpr int kTimeLimitMs = 60'000;

QByteArray Quoted(const QString &text)
{
    QByteArray out = "\"";
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += '\\';
        out += QString(c).toUtf8();
    }
    return out + "\"";
}

QByteArray DateFromDays(double days)
{
    if (days <= 0)
        return "none";
    const double whole = std::floor(days);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    const QTime time = QTime(0, 0).addMSecs(static_cast<int>(std::lround((days - whole) * 86'400'000.0)));
    return (date.toString(Qt::ISODate) + u'T' + time.toString(u"hh:mm:ss")).toLatin1();
}

void PrintVideoData(int stream, const TVideoData &d)
{
    std::printf("WM_VID_FORMAT stream=%d valid=%d width=%d height=%d bitcount=%d avgtimeperframe=%lld "
                "formatname=%s aspect=%dx%d display=%dx%d framerate=%.3f sizetext=%s aspectkind=%d "
                "describedname=%s\n",
                stream, int(d.Valid), d.Width, d.Height, d.BitCount, static_cast<long long>(d.AvgTimePerFrame),
                Quoted(d.FormatName).constData(), d.AspectX, d.AspectY, d.DisplayWidth, d.DisplayHeight,
                d.FrameRate, Quoted(d.SizeText).constData(), int(d.AspectKind), Quoted(d.DescribedName).constData());
}

void PrintAudioData(int stream, std::uintptr_t kind, const TAudioData &d)
{
    std::printf("WM_AUD_NOTIFY stream=%d kind=%u name=%s channels=%d bits=%d rate=%d bitrate=%d description=%s\n",
                stream, unsigned(kind), Quoted(d.Name).constData(), d.Channels, d.BitsPerSample, d.SamplesPerSec,
                d.BitRate, Quoted(d.Description).constData());
}

void PrintDV(int stream, const char *label, const TDVframeData &dv)
{
    std::printf("%s stream=%d frame=%d analysed=%d system=%d datevalid=%d date=%s earliest=%s datetext=%s "
                "timecodevalid=%d timecode=%d:%02d:%02d:%02d timecodetext=%s\n",
                label, stream, dv.FrameNumber, int(dv.Analysed), int(dv.System), int(dv.DateValid),
                DateFromDays(dv.RecDate).constData(), DateFromDays(dv.EarliestDate).constData(),
                Quoted(dv.DateText).constData(), int(dv.TimecodeValid), dv.Hours, dv.Minutes, dv.Seconds,
                dv.Frames, Quoted(dv.TimecodeText).constData());
}

// One demuxed stream: the receivers its notifier posts to, and the notifier.
struct TStream {
    std::unique_ptr<TMessageWindow> videoManager;
    std::unique_ptr<TMessageWindow> navigationManager;
    std::unique_ptr<TMessageWindow> audioManager;
    TGstRef<GstElement> notifier; // set by the streaming thread under TProbe::lock
    bool video = false;
};

struct TProbe {
    TGstRef<GstElement> pipeline;
    bool silent = false;
    std::mutex lock;
    std::vector<std::unique_ptr<TStream>> streams; // all made on the main thread up front
    int used = 0;                                  // under lock
};

GstPadProbeReturn DropBuffers(GstPad *, GstPadProbeInfo *, gpointer)
{
    return GST_PAD_PROBE_DROP;
}

// decodebin: keep demuxers and parsers, expose a stream as soon as a decoder
// would be plugged, so the pads carry compressed data.
int AutoplugSelect(GstElement *, GstPad *, GstCaps *, GstElementFactory *factory, gpointer)
{
    enum { TRY = 0, EXPOSE = 1 };
    const char *klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    return klass && std::strstr(klass, "Decoder") ? EXPOSE : TRY;
}

void PadAdded(GstElement *, GstPad *pad, gpointer data)
{
    auto *probe = static_cast<TProbe *>(data);
    const TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad));
    const char *name = caps ? gst_structure_get_name(gst_caps_get_structure(caps.Get(), 0)) : "";
    const bool video = g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/");
    const bool audio = g_str_has_prefix(name, "audio/");

    TStream *stream = nullptr;
    int index = -1;
    {
        std::lock_guard lock(probe->lock);
        if ((video || audio) && probe->used < kMaxStreams) {
            index = probe->used++;
            stream = probe->streams[index].get();
        }
    }
    if (!stream) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, DropBuffers, nullptr, nullptr);
        return;
    }
    gchar *capsText = caps ? gst_caps_to_string(caps.Get()) : g_strdup("");
    std::printf("STREAM stream=%d caps=%s\n", index, capsText);
    std::fflush(stdout);
    g_free(capsText);

    TGstRef<GstElement> notifier = video ? TVideoNotifier::Create() : TAudioNotifier::Create();
    if (!probe->silent) {
        if (auto *v = TVideoNotifier::FromElement(notifier.Get())) {
            v->SetFrameDurationNotify(true);
            v->SetNavigationWindow(stream->navigationManager->Handle());
            v->SetManagerWindow(stream->videoManager->Handle());
            v->SetNotify(true);
        } else if (auto *a = TAudioNotifier::FromElement(notifier.Get())) {
            a->SetManagerWindow(stream->audioManager->Handle());
            a->SetNotify(true);
        }
    }
    GstElement *queue = gst_element_factory_make("queue", nullptr);
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    // The bin takes the floating references of queue and sink; the notifier
    // keeps one reference of ours as well.
    gst_bin_add_many(GST_BIN(probe->pipeline.Get()), queue, GST_ELEMENT(gst_object_ref(notifier.Get())), sink,
                     nullptr);
    gst_element_link_many(queue, notifier.Get(), sink, nullptr);
    for (GstElement *e : {sink, notifier.Get(), queue})
        gst_element_sync_state_with_parent(e);
    const TGstRef<GstPad> queueSink = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(queue, "sink"));
    if (gst_pad_link(pad, queueSink.Get()) != GST_PAD_LINK_OK)
        std::fprintf(stderr, "dodidove-probe: cannot link stream %d\n", index);
    {
        std::lock_guard lock(probe->lock);
        stream->video = video;
        stream->notifier = std::move(notifier);
    }
}

void PrintSummary(TProbe &probe)
{
    std::lock_guard lock(probe.lock);
    for (int i = 0; i < probe.used; ++i) {
        TStream &s = *probe.streams[i];
        if (!s.notifier)
            continue;
        TMediaType type;
        const TNotifierBase *base = s.video ? static_cast<const TNotifierBase *>(TVideoNotifier::FromElement(s.notifier.Get()))
                                            : TAudioNotifier::FromElement(s.notifier.Get());
        const HRESULT hr = base->GetMediaType(0, type);
        const TMediaType accepted = base->AcceptedType();
        std::printf("TYPE stream=%d hr=0x%08X major=%s subtype=%s format=%s formatsize=%zu\n", i, unsigned(hr),
                    accepted.MajorType.ToString().toLatin1().constData(),
                    accepted.SubType.ToString().toLatin1().constData(),
                    accepted.FormatType.ToString().toLatin1().constData(), type.Format.size());
        if (auto *v = TVideoNotifier::FromElement(s.notifier.Get())) {
            PrintDV(i, "DV", v->CurrentDVData());
            const int slot = v->DVRingIndex();
            if (slot > 0)
                std::printf("RING stream=%d slot=%d frame=%d\n", i, slot, v->DVRingEntry(slot).Data.FrameNumber);
        }
    }
}

const char *const kUsage = "usage: dodidove-probe [--silent] FILE\n"
                           "       dodidove-probe --play FILE\n"
                           "Plays FILE through the notifier elements and prints what they report.\n"
                           "  --silent  leave the notifiers switched off\n"
                           "  --play    build and play FILE as the player does\n"
                           "Exit status: 0 at the end of the stream, 1 when the file does not play,\n"
                           "2 for a usage error, 3 when the file does not end within the time limit.\n";

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    gst_init(&argc, &argv);
    if (app.arguments().value(1) == u"--play")
        return RunProbePlay(app.arguments().mid(2));

    TProbe probe;
    QString path;
    const QStringList args = app.arguments().mid(1);
    bool usageError = false;
    for (const QString &arg : args) {
        if (arg == u"--silent")
            probe.silent = true;
        else if (path.isEmpty() && !arg.startsWith(u"-"))
            path = arg;
        else
            usageError = true;
    }
    if (usageError || path.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!RegisterNotifierElements()) {
        std::fprintf(stderr, "dodidove-probe: cannot register the notifier elements\n");
        return 1;
    }

    for (int i = 0; i < kMaxStreams; ++i) {
        auto stream = std::make_unique<TStream>();
        stream->videoManager = std::make_unique<TMessageWindow>([i](TMessage &m) {
            if (const auto *d = std::any_cast<TVideoData>(&m.Data))
                PrintVideoData(i, *d);
        });
        stream->navigationManager = std::make_unique<TMessageWindow>([i](TMessage &m) {
            // The navigation window also gets the DV scenes: only the frame
            // duration is printed.
            if (m.Msg == WM_NAV_FRAMEDURATION)
                std::printf("WM_NAV_FRAMEDURATION stream=%d duration=%u\n", i, unsigned(m.WParam));
        });
        stream->audioManager = std::make_unique<TMessageWindow>([i](TMessage &m) {
            if (const auto *d = std::any_cast<TAudioData>(&m.Data))
                PrintAudioData(i, m.WParam, *d);
        });
        probe.streams.push_back(std::move(stream));
    }

    probe.pipeline = TGstRef<GstElement>::Sink(gst_pipeline_new("Filtergraph"));
    GstElement *source = gst_element_factory_make("filesrc", nullptr);
    GstElement *decodebin = gst_element_factory_make("decodebin", nullptr);
    if (!probe.pipeline || !source || !decodebin) {
        std::fprintf(stderr, "dodidove-probe: GStreamer elements missing\n");
        return 1;
    }
    // The file name goes to filesrc as bytes: any name the file system holds.
    g_object_set(source, "location", QFile::encodeName(path).constData(), nullptr);
    g_signal_connect(decodebin, "autoplug-select", G_CALLBACK(AutoplugSelect), nullptr);
    g_signal_connect(decodebin, "pad-added", G_CALLBACK(PadAdded), &probe);
    gst_bin_add_many(GST_BIN(probe.pipeline.Get()), source, decodebin, nullptr);
    gst_element_link(source, decodebin);

    int status = 3;
    const TGstRef<GstBus> bus = TGstRef<GstBus>::Adopt(gst_element_get_bus(probe.pipeline.Get()));
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        while (GstMessage *raw = gst_bus_pop_filtered(bus.Get(), GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
            const TGstRef<GstMessage> message = TGstRef<GstMessage>::Adopt(raw);
            if (GST_MESSAGE_TYPE(raw) == GST_MESSAGE_ERROR) {
                GError *error = nullptr;
                gst_message_parse_error(raw, &error, nullptr);
                std::fprintf(stderr, "dodidove-probe: %s\n", error ? error->message : "error");
                g_clear_error(&error);
                status = 1;
            } else {
                status = 0;
            }
            app.quit();
            return;
        }
        // The splitter can swallow the error of a file it cannot read (it
        // comes while the splitter is still setting up the demuxer): a file
        // that gives no stream within the graph's own watchdog has failed.
        const bool noStream = [&] {
            std::lock_guard lock(probe.lock);
            return probe.used == 0;
        }();
        if (noStream && elapsed.elapsed() > TSplitterSource::kWatchdogMs) {
            std::fprintf(stderr, "dodidove-probe: no stream found within %d ms\n", TSplitterSource::kWatchdogMs);
            status = 1;
            app.quit();
            return;
        }
        if (elapsed.elapsed() > kTimeLimitMs) {
            std::fprintf(stderr, "dodidove-probe: no end of stream within %d ms\n", kTimeLimitMs);
            app.quit();
        }
    });
    poll.start(10);
    if (gst_element_set_state(probe.pipeline.Get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // The bus says why (no such file, no permission, ...).
        const TGstRef<GstMessage> error =
            TGstRef<GstMessage>::Adopt(gst_bus_pop_filtered(bus.Get(), GST_MESSAGE_ERROR));
        GError *detail = nullptr;
        if (error)
            gst_message_parse_error(error.Get(), &detail, nullptr);
        std::fprintf(stderr, "dodidove-probe: the file does not open: %s\n",
                     detail ? detail->message : "unknown error");
        g_clear_error(&detail);
        status = 1;
    } else {
        app.exec();
    }
    // Messages posted before the end are handled before the summary.
    QCoreApplication::sendPostedEvents();
    if (status == 0)
        PrintSummary(probe);
    gst_element_set_state(probe.pipeline.Get(), GST_STATE_NULL);
    std::fflush(stdout);
    return status;
}
