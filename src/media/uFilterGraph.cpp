#include "uFilterGraph.h"

#include "uAudioRenderer.h"
#include "uGstIterate.h"

#include <QByteArray>
#include <QTimer>
#include <cmath>
#include <utility>

namespace dd {

namespace {

// Messages of the graph's own window.
enum : unsigned { kGraphEndOfStream = 1, kGraphError = 2, kGraphAsyncDone = 3, kGraphStepDone = 4 };

std::int64_t NowMs()
{
    return g_get_monotonic_time() / 1000;
}

constexpr const char *kFilterObjectKey = "dd-filter-object";

constexpr GstClockTime ToNanoseconds(std::int64_t units)
{
    return units < 0 ? 0 : GstClockTime(units) * 100;
}

constexpr std::int64_t ToUnits(gint64 ns)
{
    return ns < 0 ? 0 : ns / 100;
}

bool IsRealSink(GstElement *e)
{
    return GST_OBJECT_FLAG_IS_SET(e, GST_ELEMENT_FLAG_SINK) && !GST_IS_BIN(e);
}

} // namespace

EGraphError::EGraphError(const QString &text, HRESULT code)
    : std::runtime_error(QStringLiteral("%1 ($%2).").arg(text).arg(quint32(code), 0, 16).toStdString()),
      m_code(code)
{
}

QString ResultText(HRESULT hr)
{
    switch (hr) {
    case S_OK: return QStringLiteral("The operation completed successfully");
    case E_FAIL: return QStringLiteral("Unspecified error");
    case E_POINTER: return QStringLiteral("Invalid pointer");
    case E_UNEXPECTED: return QStringLiteral("Catastrophic failure");
    case E_INVALIDARG: return QStringLiteral("The parameter is incorrect");
    case VFW_E_NOT_CONNECTED: return QStringLiteral("The operation cannot be performed because the pins are not connected");
    case VFW_E_NOT_FOUND: return QStringLiteral("An object or name was not found");
    case VFW_E_TYPE_NOT_ACCEPTED: return QStringLiteral("This media type is not accepted");
    default: return QStringLiteral("Error 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
    }
}

TGstRef<GstPad> InputPin(GstElement *filter)
{
    return filter ? TGstRef<GstPad>::Adopt(gst_element_get_static_pad(filter, "sink")) : TGstRef<GstPad>{};
}

TGstRef<GstPad> OutputPin(GstElement *filter)
{
    return filter ? TGstRef<GstPad>::Adopt(gst_element_get_static_pad(filter, "src")) : TGstRef<GstPad>{};
}

// ---- TFilterObject

HRESULT TFilterObject::PrepareInput(GstPad *, GstCaps *)
{
    return S_OK;
}

TFilterObject *TFilterObject::Of(GstElement *element)
{
    return element ? static_cast<TFilterObject *>(g_object_get_data(G_OBJECT(element), kFilterObjectKey)) : nullptr;
}

void TFilterObject::Attach(GstElement *element, TFilterObject *object)
{
    g_object_set_data_full(G_OBJECT(element), kFilterObjectKey, object,
                           [](gpointer p) { delete static_cast<TFilterObject *>(p); });
}

// ---- TFilterGraph

namespace {

// A graph may be the first GStreamer object of the process (a tool, a test):
// initialise the library before the pipeline is made.  Idempotent.
GstElement *NewPipeline(const char *name)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    return gst_pipeline_new(name);
}

} // namespace

TFilterGraph::TFilterGraph(const char *name)
    : m_pipeline(TGstRef<GstElement>::Sink(NewPipeline(name))),
      m_window(std::make_unique<TMessageWindow>([this](TMessage &m) { HandleMessage(m); }))
{
    const TGstRef<GstBus> bus = TGstRef<GstBus>::Adopt(gst_element_get_bus(m_pipeline.Get()));
    gst_bus_set_sync_handler(bus.Get(), &TFilterGraph::BusSync, this, nullptr);
}

TFilterGraph::~TFilterGraph()
{
    gst_element_set_state(m_pipeline.Get(), GST_STATE_NULL);
    const TGstRef<GstBus> bus = TGstRef<GstBus>::Adopt(gst_element_get_bus(m_pipeline.Get()));
    gst_bus_set_sync_handler(bus.Get(), nullptr, nullptr, nullptr);
}

GstBusSyncReply TFilterGraph::BusSync(GstBus *, GstMessage *message, gpointer self)
{
    auto *graph = static_cast<TFilterGraph *>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        TMessageWindow::PostMessage(graph->m_window->Handle(), kGraphEndOfStream);
        break;
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_STEP_DONE: {
        const bool step = GST_MESSAGE_TYPE(message) == GST_MESSAGE_STEP_DONE;
        if (!step && GST_MESSAGE_SRC(message) != GST_OBJECT(graph->m_pipeline.Get()))
            break;
        if (!step)
            TMessageWindow::PostMessage(graph->m_window->Handle(), kGraphAsyncDone);
        // The operation in flight is done from now on, whenever the main
        // thread gets to its report.
        const int kind = int(step ? TOperation::Step : TOperation::Seek);
        if (graph->m_inFlightKind == kind && (!step || gst_message_get_seqnum(message) == graph->m_stepSeqnum)) {
            if (step) {
                gboolean eos = FALSE;
                gst_message_parse_step_done(message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &eos);
                graph->m_stepAtEnd = eos != FALSE;
            }
            const int generation = graph->m_generation;
            graph->m_completed = generation;
            TMessageWindow::PostMessage(graph->m_window->Handle(), kGraphStepDone, std::uintptr_t(generation));
        }
        break;
    }
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const QString text = QString::fromUtf8(error ? error->message : "stream error");
        g_clear_error(&error);
        g_free(debug);
        {
            std::lock_guard lock(graph->m_errorLock);
            graph->m_lastError = text;
        }
        TMessageWindow::PostMessage(graph->m_window->Handle(), kGraphError, 0, 0, text);
        break;
    }
    default:
        break;
    }
    // A bus watch would never fire without the GLib main loop: drop them all.
    // A dropped message is the handler's to release; each holds its source
    // (an element or a pad), so a message kept would keep that alive.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void TFilterGraph::HandleMessage(TMessage &message)
{
    if (message.Msg == kGraphEndOfStream) {
        if (OnGraphComplete)
            OnGraphComplete(S_OK);
    } else if (message.Msg == kGraphError) {
        const auto *text = std::any_cast<QString>(&message.Data);
        if (OnError)
            OnError(text ? *text : QString());
    } else if (message.Msg == kGraphAsyncDone) {
        ApplyStartRate();
    } else if (message.Msg == kGraphStepDone) {
        OperationDone(int(message.WParam));
    }
}

bool TFilterGraph::InFlight() const
{
    if (m_inFlight == TOperation::None || NowMs() - m_inFlightSinceMs >= kOperationTimeoutMs)
        return false;
    if (m_completed != m_generation)
        return true;
    // A reported step waits for the sink's next frame.
    return m_inFlight == TOperation::Step && !m_stepAtEnd && m_stepShown && m_stepShown() <= m_stepShownBefore;
}

bool TFilterGraph::OperationBusy() const
{
    return InFlight() || OperationPending();
}

void TFilterGraph::StartOperation(TOperation kind)
{
    m_inFlight = kind;
    m_inFlightSinceMs = NowMs();
    ++m_generation;
    m_inFlightKind = int(kind);
    m_stepAtEnd = false;
}

void TFilterGraph::ClearOperations()
{
    m_inFlight = TOperation::None;
    m_inFlightKind = 0;
    m_pendingSeekNs = -1;
    m_pendingSteps = 0;
    m_pendingStepSink.Reset();
    m_pendingStepShown = nullptr;
    m_stepShown = nullptr;
}

void TFilterGraph::CatchUp()
{
    if (m_inFlight != TOperation::None && !InFlight())
        OperationDone(m_generation);
}

void TFilterGraph::OperationDone(int generation)
{
    // A report of an operation that was superseded meanwhile changes nothing.
    if (m_inFlight == TOperation::None || generation != m_generation)
        return;
    if (InFlight()) {
        // Reported, but the frame is not there yet: look again shortly.
        QTimer::singleShot(1, m_window.get(), [this, generation] { OperationDone(generation); });
        return;
    }
    if (m_inFlight == TOperation::Seek && NowMs() - m_inFlightSinceMs < kOperationTimeoutMs)
        m_lastSeekMs = NowMs() - m_inFlightSinceMs;
    m_inFlight = TOperation::None;
    m_stepShown = nullptr;
    m_inFlightKind = 0;
    if (m_pendingSeekNs >= 0) {
        const std::int64_t target = std::exchange(m_pendingSeekNs, -1);
        SeekNanoseconds(target);
        return;
    }
    if (m_pendingSteps > 0) {
        const int frames = std::exchange(m_pendingSteps, 0);
        const TGstRef<GstElement> sink = std::move(m_pendingStepSink);
        StepFrame(sink.Get(), frames, std::exchange(m_pendingStepShown, nullptr));
        return;
    }
    if (OnOperationDone)
        OnOperationDone();
}

QString TFilterGraph::LastErrorText() const
{
    std::lock_guard lock(m_errorLock);
    return m_lastError;
}

std::vector<TGstRef<GstElement>> TFilterGraph::Children() const
{
    std::vector<TGstRef<GstElement>> out;
    GST_OBJECT_LOCK(m_pipeline.Get());
    for (GList *l = GST_BIN_CHILDREN(m_pipeline.Get()); l; l = l->next)
        out.push_back(TGstRef<GstElement>::Ref(GST_ELEMENT(l->data)));
    GST_OBJECT_UNLOCK(m_pipeline.Get());
    return out;
}

std::vector<TGstRef<GstElement>> TFilterGraph::Sinks() const
{
    std::vector<TGstRef<GstElement>> out;
    ForEachIterated<GstElement>(
        gst_bin_iterate_recurse(GST_BIN(m_pipeline.Get())),
        [&](GstElement *e) {
            if (IsRealSink(e))
                out.push_back(TGstRef<GstElement>::Ref(e));
            return true;
        },
        [&] { out.clear(); });
    return out;
}

HRESULT TFilterGraph::AddFilterNumbered(GstElement *filter, const QString &name)
{
    HRESULT hr = AddFilter(filter, name);
    for (int counter = 1; hr == VFW_S_DUPLICATE_NAME; ++counter)
        hr = AddFilter(filter, QStringLiteral("%1_%2").arg(name).arg(counter));
    return hr;
}

HRESULT TFilterGraph::AddFilter(GstElement *filter, const QString &name)
{
    if (!filter)
        return E_POINTER;
    const QByteArray utf8 = name.toUtf8();
    if (GstElement *taken = gst_bin_get_by_name(GST_BIN(m_pipeline.Get()), utf8.constData())) {
        gst_object_unref(taken);
        return VFW_S_DUPLICATE_NAME;
    }
    if (GST_OBJECT_PARENT(filter))
        return E_FAIL; // already in a graph
    gst_object_set_name(GST_OBJECT(filter), utf8.constData());
    // gst_bin_add takes a reference of its own (the floating one was sunk by
    // whoever created the filter).
    if (!gst_bin_add(GST_BIN(m_pipeline.Get()), GST_ELEMENT(gst_object_ref(filter)))) {
        gst_object_unref(filter);
        return E_FAIL;
    }
    gst_object_unref(filter);
    if (TAudioRenderer *audio = TAudioRenderer::FromElement(filter))
        audio->SetVolume(m_volume);
    return S_OK;
}

HRESULT TFilterGraph::RemoveFilter(GstElement *filter)
{
    if (!filter)
        return E_POINTER;
    if (!Contains(filter))
        return VFW_E_NOT_FOUND;
    gst_element_set_locked_state(filter, FALSE);
    gst_element_set_state(filter, GST_STATE_NULL);
    return gst_bin_remove(GST_BIN(m_pipeline.Get()), filter) ? S_OK : E_FAIL;
}

GstElement *TFilterGraph::FindFilterByName(const QString &name) const
{
    GstElement *e = gst_bin_get_by_name(GST_BIN(m_pipeline.Get()), name.toUtf8().constData());
    if (e)
        gst_object_unref(e); // the graph keeps it
    return e;
}

bool TFilterGraph::Contains(GstElement *filter) const
{
    return filter && GST_OBJECT_PARENT(filter) == GST_OBJECT(m_pipeline.Get());
}

int TFilterGraph::FilterCount() const
{
    return int(Children().size());
}

namespace {

// The fixed caps that will arrive at a pad that `output` feeds: its own when
// it has them, else those of the pin that feeds the filter of `output`
// (pass-through filters such as the notifiers carry their input on).
TGstRef<GstCaps> UpstreamCaps(GstPad *output)
{
    TGstRef<GstPad> pad = TGstRef<GstPad>::Ref(output);
    for (int hop = 0; pad && hop < 8; ++hop) {
        if (GstCaps *caps = gst_pad_get_current_caps(pad.Get()))
            return TGstRef<GstCaps>::Adopt(caps);
        if (GST_IS_GHOST_PAD(pad.Get())) {
            pad = TGstRef<GstPad>::Adopt(gst_ghost_pad_get_target(GST_GHOST_PAD(pad.Get())));
            continue;
        }
        const TGstRef<GstElement> owner = TGstRef<GstElement>::Adopt(gst_pad_get_parent_element(pad.Get()));
        if (!owner)
            break;
        const TGstRef<GstPad> input = InputPin(owner.Get());
        if (!input)
            break;
        pad = TGstRef<GstPad>::Adopt(gst_pad_get_peer(input.Get()));
    }
    // Not yet known: ask the pad what it can give.
    GstCaps *caps = gst_pad_query_caps(output, nullptr);
    if (caps && !gst_caps_is_fixed(caps)) {
        gst_caps_unref(caps);
        return {};
    }
    return TGstRef<GstCaps>::Adopt(caps);
}

} // namespace

HRESULT TFilterGraph::ConnectDirect(GstPad *output, GstPad *input)
{
    if (!output || !input)
        return E_POINTER;
    if (gst_pad_is_linked(output) || gst_pad_is_linked(input))
        return E_FAIL;
    const TGstRef<GstElement> target = TGstRef<GstElement>::Adopt(gst_pad_get_parent_element(input));
    if (TFilterObject *object = TFilterObject::Of(target.Get()); object && object->WantsInputCaps()) {
        const TGstRef<GstCaps> caps = UpstreamCaps(output);
        if (!caps)
            return VFW_E_TYPE_NOT_ACCEPTED;
        const HRESULT hr = object->PrepareInput(input, caps.Get());
        if (Failed(hr))
            return hr;
    }
    return gst_pad_link(output, input) == GST_PAD_LINK_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TFilterGraph::Disconnect(GstPad *pin)
{
    if (!pin)
        return E_POINTER;
    const TGstRef<GstPad> peer = TGstRef<GstPad>::Adopt(gst_pad_get_peer(pin));
    if (!peer)
        return S_FALSE;
    const bool ok = GST_PAD_IS_SRC(pin) ? gst_pad_unlink(pin, peer.Get()) : gst_pad_unlink(peer.Get(), pin);
    return ok ? S_OK : E_FAIL;
}

void TFilterGraph::DisconnectAll()
{
    if (gst_element_set_state(m_pipeline.Get(), GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE)
        throw EGraphError(ResultText(E_FAIL), E_FAIL);
    m_stopped = true;
    ClearOperations();
    for (const auto &child : Children()) {
        // Locked filters (a splitter still holding its pads) follow the graph.
        gst_element_set_locked_state(child.Get(), FALSE);
        gst_element_set_state(child.Get(), GST_STATE_NULL);
        bool disconnected = true;
        ForEachSourcePad(child.Get(), [&](GstPad *pad) { return disconnected = !Failed(Disconnect(pad)); });
        if (!disconnected)
            throw EGraphError(ResultText(E_FAIL), E_FAIL);
    }
}

void TFilterGraph::RemoveAll()
{
    if (gst_element_set_state(m_pipeline.Get(), GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE)
        throw EGraphError(ResultText(E_FAIL), E_FAIL);
    m_stopped = true;
    ClearOperations();
    for (const auto &child : Children()) {
        if (Failed(RemoveFilter(child.Get())))
            throw EGraphError(ResultText(E_FAIL), E_FAIL);
    }
    std::lock_guard lock(m_errorLock);
    m_lastError.clear();
}

HRESULT TFilterGraph::ChangeState(GstState target)
{
    const bool wasStopped = m_stopped;
    const GstStateChangeReturn ret = gst_element_set_state(m_pipeline.Get(), target);
    if (ret == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    m_stopped = false;
    for (const auto &child : Children())
        if (TFilterObject *object = TFilterObject::Of(child.Get()))
            object->GraphStarting();
    // A rate chosen while stopped is applied once the data flows: at once
    // when the graph has its data already, otherwise when it reports its
    // preroll.  The caller never waits for it.
    if (wasStopped && m_rate != 1.0) {
        m_rateOnStart = true;
        ApplyStartRate();
    }
    return S_OK;
}

void TFilterGraph::ApplyStartRate()
{
    if (!m_rateOnStart || m_stopped)
        return;
    // The current state, without waiting: a graph that has not prerolled
    // yet comes back here with its preroll's report.
    GST_OBJECT_LOCK(m_pipeline.Get());
    const GstState current = GST_STATE(m_pipeline.Get());
    const GstState pending = GST_STATE_PENDING(m_pipeline.Get());
    GST_OBJECT_UNLOCK(m_pipeline.Get());
    if (current < GST_STATE_PAUSED || (current == GST_STATE_PAUSED && pending == GST_STATE_PAUSED))
        return;
    m_rateOnStart = false;
    if (m_rate == 1.0)
        return;
    gint64 pos = 0;
    gst_element_query_position(m_pipeline.Get(), GST_FORMAT_TIME, &pos);
    if (FlushingSeek(m_rate, pos))
        StartOperation(TOperation::Seek);
}

HRESULT TFilterGraph::Play()
{
    return ChangeState(GST_STATE_PLAYING);
}

HRESULT TFilterGraph::Pause()
{
    return ChangeState(GST_STATE_PAUSED);
}

HRESULT TFilterGraph::Stop()
{
    GstState current = GST_STATE_NULL;
    gst_element_get_state(m_pipeline.Get(), &current, nullptr, 0);
    const GstState pending = GST_STATE_PENDING(m_pipeline.Get());
    // A graph that has run stays paused underneath (see the header).
    const GstState target =
        (current >= GST_STATE_PAUSED || pending >= GST_STATE_PAUSED) ? GST_STATE_PAUSED : GST_STATE_READY;
    if (gst_element_set_state(m_pipeline.Get(), target) == GST_STATE_CHANGE_FAILURE) {
        const QString text = LastErrorText();
        throw EGraphError(text.isEmpty() ? ResultText(E_FAIL) : text, E_FAIL);
    }
    m_stopped = true;
    m_rateOnStart = false;
    ClearOperations();
    return S_OK;
}

HRESULT TFilterGraph::GetState(int timeoutMs, TFilterState &state)
{
    GstState current = GST_STATE_NULL;
    if (m_stopped) {
        // Stopping needs no data: it is done once asked for, even while the
        // paused elements underneath still finish a preroll.
        state = TFilterState::Stopped;
        return S_OK;
    }
    const GstStateChangeReturn ret =
        gst_element_get_state(m_pipeline.Get(), &current, nullptr, GstClockTime(timeoutMs) * GST_MSECOND);
    // During a change (or a flushing seek, which loses the state for a while)
    // the state shown is the one the graph is heading for.
    const GstState shown = ret == GST_STATE_CHANGE_ASYNC ? GST_STATE_TARGET(m_pipeline.Get()) : current;
    if (shown <= GST_STATE_READY)
        state = TFilterState::Stopped;
    else
        state = shown == GST_STATE_PLAYING ? TFilterState::Running : TFilterState::Paused;
    if (ret == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    if (ret == GST_STATE_CHANGE_ASYNC)
        return VFW_S_STATE_INTERMEDIATE;
    if (current >= GST_STATE_PAUSED) {
        // A demuxing bin may report its change done before the sinks behind
        // it have their first sample: ask each sink, waiting for it within
        // what is left of the time-out (a sink that prerolls ends the wait at
        // once, so the caller's polling never adds a poll's granularity).
        const gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
        for (const auto &sink : Sinks()) {
            const gint64 left = std::max<gint64>(0, deadline - g_get_monotonic_time());
            if (gst_element_get_state(sink.Get(), nullptr, nullptr, GstClockTime(left) * GST_USECOND) ==
                GST_STATE_CHANGE_ASYNC)
                return VFW_S_STATE_INTERMEDIATE;
        }
    }
    return S_OK;
}

TFilterState TFilterGraph::State()
{
    TFilterState state = TFilterState::Stopped;
    GetState(0, state);
    return state;
}

HRESULT TFilterGraph::GetCapabilities(unsigned &capabilities)
{
    capabilities = 0;
    TGstRef<GstQuery> query = TGstRef<GstQuery>::Adopt(gst_query_new_seeking(GST_FORMAT_TIME));
    if (!gst_element_query(m_pipeline.Get(), query.Get()))
        return E_FAIL;
    gboolean seekable = FALSE;
    gst_query_parse_seeking(query.Get(), nullptr, &seekable, nullptr, nullptr);
    capabilities = AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    if (seekable)
        capabilities |= AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards;
    return S_OK;
}

HRESULT TFilterGraph::GetCurrentPosition(std::int64_t &position)
{
    gint64 ns = 0;
    if (!gst_element_query_position(m_pipeline.Get(), GST_FORMAT_TIME, &ns))
        return E_FAIL;
    position = ToUnits(ns);
    return S_OK;
}

HRESULT TFilterGraph::GetDuration(std::int64_t &duration)
{
    gint64 ns = 0;
    if (!gst_element_query_duration(m_pipeline.Get(), GST_FORMAT_TIME, &ns) || ns < 0)
        return E_FAIL;
    duration = ToUnits(ns);
    return S_OK;
}

bool TFilterGraph::FlushingSeek(double rate, std::int64_t positionNs)
{
    ++m_seekCount;
    return gst_element_seek(m_pipeline.Get(), rate, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                            std::max<std::int64_t>(0, positionNs), GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
}

HRESULT TFilterGraph::SetPositions(std::int64_t position)
{
    return SeekNanoseconds(gint64(ToNanoseconds(position)));
}

bool TFilterGraph::CutsOff() const
{
    if (m_inFlight != TOperation::Seek || m_pendingSteps > 0 || !InFlight())
        return false;
    // A seek's length is read from the last one that ran to its end; one
    // that has no such reference is taken as long.
    if (m_lastSeekMs < 0)
        return true;
    const std::int64_t left = m_lastSeekMs - (NowMs() - m_inFlightSinceMs);
    return left > m_cutOffMarginMs;
}

HRESULT TFilterGraph::SeekNanoseconds(std::int64_t position)
{
    CatchUp();
    position = std::max<std::int64_t>(0, position);
    const bool cutOff = OperationBusy() && CutsOff();
    if (OperationBusy() && !cutOff) {
        // The latest target replaces one not yet started; steps waiting
        // behind the operation are superseded too.
        m_pendingSeekNs = position;
        m_pendingSteps = 0;
        m_pendingStepSink.Reset();
        m_pendingStepShown = nullptr;
        return S_OK;
    }
    if (cutOff) {
        // The seek in flight would still run for a while: the newer target
        // flushes it away.  Its report, should it come while the new seek is
        // issued, is not taken for the new one's.
        m_pendingSeekNs = -1;
        m_inFlightKind = 0;
        ++m_generation;
        ++m_cutOffs;
    }
    if (!FlushingSeek(m_rate, position)) {
        m_inFlight = TOperation::None;
        return E_FAIL;
    }
    // A graph that has not prerolled reports nothing for the seek.
    if (!m_stopped || GST_STATE(m_pipeline.Get()) >= GST_STATE_PAUSED) {
        StartOperation(TOperation::Seek);
        ReportIfSettled();
    }
    return S_OK;
}

void TFilterGraph::ReportIfSettled()
{
    // The seek flushed the sinks before it returned, so the graph has lost
    // its state; settled again already means the new picture prerolled while
    // the seek was being issued, and its report may have gone unheeded.
    GstState current = GST_STATE_NULL;
    GstState pending = GST_STATE_VOID_PENDING;
    if (gst_element_get_state(m_pipeline.Get(), &current, &pending, 0) != GST_STATE_CHANGE_SUCCESS ||
        current < GST_STATE_PAUSED)
        return;
    const int generation = m_generation;
    m_completed = generation;
    TMessageWindow::PostMessage(m_window->Handle(), kGraphStepDone, std::uintptr_t(generation));
}

HRESULT TFilterGraph::SetRate(double rate)
{
    if (rate <= 0)
        return E_INVALIDARG;
    if (rate == m_rate)
        return S_OK;
    m_rate = rate;
    GstState current = GST_STATE_NULL;
    gst_element_get_state(m_pipeline.Get(), &current, nullptr, 0);
    if (m_stopped || current < GST_STATE_PAUSED) {
        // Applied by the next start, once (see ChangeState).
        return S_OK;
    }
    gint64 pos = 0;
    if (!gst_element_query_position(m_pipeline.Get(), GST_FORMAT_TIME, &pos) || pos < 0)
        pos = 0;
    if (!FlushingSeek(rate, pos))
        return E_FAIL;
    StartOperation(TOperation::Seek);
    return S_OK;
}

HRESULT TFilterGraph::StepFrame(GstElement *videoSink, int frames, std::function<int()> framesShown)
{
    if (!videoSink || frames < 1)
        return E_POINTER;
    CatchUp();
    if (OperationBusy()) {
        if (m_pendingSeekNs >= 0)
            return S_FALSE;
        m_pendingSteps += frames;
        m_pendingStepSink = TGstRef<GstElement>::Ref(videoSink);
        m_pendingStepShown = std::move(framesShown);
        return S_OK;
    }
    const int shownBefore = framesShown ? framesShown() : 0;
    // The sink drops its current sample and prerolls on the next one.  It may
    // report the step on its streaming thread before the event call returns:
    // the step is in flight before it is sent, and only its own report (the
    // event's sequence number) ends it.
    GstEvent *step = gst_event_new_step(GST_FORMAT_BUFFERS, guint64(frames), 1.0, TRUE, FALSE);
    m_stepSeqnum = gst_event_get_seqnum(step);
    m_stepShown = std::move(framesShown);
    m_stepShownBefore = shownBefore;
    StartOperation(TOperation::Step);
    if (!gst_element_send_event(videoSink, step)) {
        m_inFlight = TOperation::None;
        m_inFlightKind = 0;
        m_stepShown = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

void TFilterGraph::RemoveReferenceClock()
{
    for (const auto &sink : Sinks())
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink.Get()), "sync"))
            g_object_set(sink.Get(), "sync", FALSE, nullptr);
    m_clockRemoved = true;
}

void TFilterGraph::RestoreReferenceClock()
{
    gint64 pos = -1;
    gst_element_query_position(m_pipeline.Get(), GST_FORMAT_TIME, &pos);
    for (const auto &sink : Sinks())
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink.Get()), "sync"))
            g_object_set(sink.Get(), "sync", TRUE, nullptr);
    m_clockRemoved = false;
    // The running time moved on without the clock: start again from the
    // current frame so that the sinks and the clock agree.
    if (pos >= 0 && FlushingSeek(m_rate, pos))
        StartOperation(TOperation::Seek);
}

bool TFilterGraph::OperationPending() const
{
    return m_pendingSeekNs >= 0 || m_pendingSteps > 0;
}

void TFilterGraph::SetVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 10000);
    ApplyVolume();
}

void TFilterGraph::ApplyVolume()
{
    for (const auto &child : Children())
        if (TAudioRenderer *audio = TAudioRenderer::FromElement(child.Get()))
            audio->SetVolume(m_volume);
}

void TFilterGraph::DumpGraph(const char *name)
{
    if (m_graphEdit && qEnvironmentVariableIsSet("GST_DEBUG_DUMP_DOT_DIR"))
        GST_DEBUG_BIN_TO_DOT_FILE(GST_BIN(m_pipeline.Get()), GST_DEBUG_GRAPH_SHOW_ALL, name);
}

} // namespace dd
