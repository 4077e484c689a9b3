/*
 * Manages one decoding branch of a graph: upstream filter, decoder, an optional frames notifier
 * and the downstream filter. It lets the user step through the decoders that can take the branch's
 * stream. AttachBranch records the branch that the build made. Each NextDecoder call stops the
 * graph, holds the branch's buffers, removes the decoder and calls Try. Try builds a new
 * TDecoderBin whose site refuses the decoders of matching built-in links and the decoders already
 * used in this round. NextDecoder then restores the position and run state. When nothing connects,
 * the round starts again, and as a last resort Restore puts the previous decoder back. The record
 * in use is written into the user links for the stream's media type.
 */
#include "uDecoderMan.h"

#include "uCapsMediaType.h"
#include "uGrapheMan.h"

#include <QDebug>

namespace dd {

namespace {

// A null GUID in a link acts as a wildcard: a built-in link with a null subtype fits every subtype
// of its major type.
bool Fits(const TGuid &linkValue, const TGuid &value)
{
    return linkValue.IsNull() || linkValue == value;
}

// Only the first structure is examined; null or empty caps count as not raw, so they take the
// decoder path.
bool IsRawCaps(GstCaps *caps)
{
    if (!caps || gst_caps_is_empty(caps))
        return false;
    const GstStructure *s = gst_caps_get_structure(caps, 0);
    return gst_structure_has_name(s, "audio/x-raw") || gst_structure_has_name(s, "video/x-raw");
}

// Installed for buffers only, so events such as the flush still pass while the branch is held.
GstPadProbeReturn DropBuffers(GstPad *, GstPadProbeInfo *, gpointer)
{
    return GST_PAD_PROBE_DROP;
}

} // namespace

TDecoderMan::TDecoderMan(TDecoderLinks &builtinLinks, TDecoderLinks &userLinks, TFilterRec *noDecoder, bool video,
                         TFilterRec *framesNotifier)
    : m_builtinLinks(builtinLinks), m_userLinks(userLinks), m_noDecoder(noDecoder), m_framesNotifier(framesNotifier),
      m_video(video)
{
}

// The decoder was built elsewhere, so m_ownDecoder is false and DetachBranch leaves it in the
// graph. m_mediaType stays empty until NextDecoder reads the stream's caps.
void TDecoderMan::AttachBranch(TGrapheMan &navman, GstElement *upstream, GstElement *decoder, GstElement *downstream)
{
    m_navman = &navman;
    m_upstream = TGstRef<GstElement>::Ref(upstream);
    m_decoder = TGstRef<GstElement>::Ref(decoder);
    m_downstream = TGstRef<GstElement>::Ref(downstream);
    m_ownDecoder = false;
    m_notifierInserted = false;
    m_mediaType = {};
    // A new stream starts a new round; the decoder the build chose is the
    // first one of it.
    m_used.clear();
    // A pass-through bin or a bin without a decoder adds no class id to the round.
    if (const TDecoderBin *bin = TDecoderBin::FromElement(decoder);
        bin && !bin->DecoderName().isEmpty() && bin->DecoderName() != u"identity")
        m_used << FactoryClassId(bin->DecoderName()).ToString();
}

void TDecoderMan::DetachBranch()
{
    if (m_navman) {
        TFilterGraph &graph = m_navman->Graph();
        // The hold probe lives on the upstream element's output pin, so it must be removed before
        // the reference to that element is dropped.
        if (m_hold) {
            if (const TGstRef<GstPad> out = OutputPin(m_upstream.Get()))
                gst_pad_remove_probe(out.Get(), m_hold);
            m_hold = 0;
        }
        // Only a decoder this manager created is taken out of the graph here.
        if (m_ownDecoder && graph.Contains(m_decoder.Get()))
            graph.RemoveFilter(m_decoder.Get());
        if (m_notifierInserted && m_framesNotifier)
            m_framesNotifier->RemoveFromGraph();
    }
    m_navman = nullptr;
    m_upstream.Reset();
    m_decoder.Reset();
    m_downstream.Reset();
    m_ownDecoder = false;
    m_notifierInserted = false;
}

// The comparison ignores case; E_FAIL makes the decoder bin skip that candidate.
HRESULT TDecoderMan::SelectedFilter(const QString &classId) const
{
    return m_exclusions.contains(classId, Qt::CaseInsensitive) ? E_FAIL : S_OK;
}

void TDecoderMan::AddExclusion(const QString &classId)
{
    if (!m_exclusions.contains(classId, Qt::CaseInsensitive))
        m_exclusions << classId;
}

// Needs m_navman to be set. The decoder is removed from the graph whether or not this manager
// created it; a caller that wants it back must hold its own reference, as NextDecoder does with
// previous.
void TDecoderMan::RemoveDecoder()
{
    TFilterGraph &graph = m_navman->Graph();
    const TGstRef<GstPad> out = OutputPin(m_upstream.Get());
    graph.Disconnect(out.Get());
    if (m_notifierInserted && m_framesNotifier && m_framesNotifier->Instance()) {
        graph.Disconnect(InputPin(m_framesNotifier->Instance()).Get());
        graph.Disconnect(OutputPin(m_framesNotifier->Instance()).Get());
    }
    if (m_decoder) {
        graph.Disconnect(OutputPin(m_decoder.Get()).Get());
        if (graph.Contains(m_decoder.Get()))
            graph.RemoveFilter(m_decoder.Get());
    }
    // The pins left of the branch: a direct connection to the downstream
    // filter is undone too.
    graph.Disconnect(InputPin(m_downstream.Get()).Get());
    m_decoder.Reset();
    m_ownDecoder = false;
}

// The exclusions are rebuilt on each call: the records of built-in links that fit the media type,
// plus every class id already used in the round. m_trialState 2 tells NextDecoder that the current
// record came from a trial.
bool TDecoderMan::Try()
{
    m_trialState = 2;
    m_exclusions.clear();
    for (int i = 0; i < m_builtinLinks.Count(); ++i) {
        const TDecoderLink &link = m_builtinLinks[i];
        if (link.Record && Fits(link.MajorType, m_mediaType.MajorType) && Fits(link.SubType, m_mediaType.SubType) &&
            Fits(link.FormatType, m_mediaType.FormatType))
            AddExclusion(link.Record->ClassId.ToString());
    }
    // The decoders already used in this round stay out, or the best one
    // would come back at every step.
    for (const QString &used : m_used)
        AddExclusion(used);

    TFilterGraph &graph = m_navman->Graph();
    const TGstRef<GstPad> out = OutputPin(m_upstream.Get());
    const TGstRef<GstPad> in = InputPin(m_downstream.Get());
    const TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_pad_get_current_caps(out.Get()));
    // Without caps nothing is changed in the graph and m_siteSet stays false.
    if (!out || !in || !caps)
        return false;

    // The site lambda applies the exclusions only while m_siteSet is true; outside this call it
    // admits every candidate.
    m_siteSet = true;
    bool connected = false;
    // Raw data needs no decoder: upstream is linked straight to downstream, and the record in use
    // becomes m_noDecoder.
    if (IsRawCaps(caps.Get())) {
        connected = graph.ConnectDirect(out.Get(), in.Get()) == S_OK;
        if (connected)
            m_current = m_noDecoder;
    } else {
        TDecoderPolicy policy;
        policy.Video = m_video;
        // Decoders from the private plugin folder are left out of the registry candidates.
        policy.ExcludedFolder = DecoderLists().PrivateFolder();
        policy.SelectedFilter = [this](const QString &classId) {
            return m_siteSet ? SelectedFilter(classId) : S_OK;
        };
        TGstRef<GstElement> filter = TDecoderBin::Create(policy);
        const QString base = m_video ? QStringLiteral("Video decoder") : QStringLiteral("Audio decoder");
        HRESULT hr = filter ? graph.AddFilterNumbered(filter.Get(), base) : E_FAIL;
        if (hr == S_OK)
            hr = graph.ConnectDirect(out.Get(), InputPin(filter.Get()).Get());
        // When a frames notifier is configured, it sits between the decoder and downstream, and it
        // is added to the graph if it is not there yet.
        GstElement *notifier = m_framesNotifier ? m_framesNotifier->Instance() : nullptr;
        if (hr == S_OK && notifier) {
            if (!graph.Contains(notifier))
                m_framesNotifier->AddToGraph(graph);
            hr = graph.ConnectDirect(OutputPin(filter.Get()).Get(), InputPin(notifier).Get());
            if (hr == S_OK) {
                m_notifierInserted = true;
                hr = graph.ConnectDirect(OutputPin(notifier).Get(), in.Get());
            }
        } else if (hr == S_OK) {
            hr = graph.ConnectDirect(OutputPin(filter.Get()).Get(), in.Get());
        }
        if (hr == S_OK) {
            gst_element_sync_state_with_parent(filter.Get());
            if (notifier)
                gst_element_sync_state_with_parent(notifier);
            // The factory the bin actually chose joins the round, so the next step skips it. Its
            // record is found, or created, with the registered kind.
            const QString factory = TDecoderBin::FromElement(filter.Get())->DecoderName();
            const TGuid classId = FactoryClassId(factory);
            if (!m_used.contains(classId.ToString()))
                m_used << classId.ToString();
            const QString name = FactoryLongName(factory);
            TDecoderLists &lists = DecoderLists();
            TFilterRec *record = lists.FindRecord(classId, name, kRegisteredFilter);
            m_current = record ? record : lists.AddRecord(classId, name, kRegisteredFilter);
            m_decoder = filter;
            m_ownDecoder = true;
            connected = true;
        } else if (filter) {
            graph.Disconnect(out.Get());
            if (notifier) {
                graph.Disconnect(InputPin(notifier).Get());
                graph.Disconnect(OutputPin(notifier).Get());
            }
            if (graph.Contains(filter.Get()))
                graph.RemoveFilter(filter.Get());
        }
    }
    m_siteSet = false;
    // On success the user link for this media type points at the record in use, which is
    // m_noDecoder for a raw stream.
    if (connected && m_current)
        m_userLinks.SetLink(m_mediaType.MajorType, m_mediaType.SubType, m_mediaType.FormatType, m_current);
    return connected;
}

// Returns the name of the newly connected record, or an empty string when no new decoder could be
// connected.
QString TDecoderMan::NextDecoder()
{
    if (!m_navman)
        return {};
    TFilterGraph &graph = m_navman->Graph();
    const TGstRef<GstPad> out = OutputPin(m_upstream.Get());
    const TGstRef<GstPad> in = InputPin(m_downstream.Get());
    if (!out || !in)
        return {};
    if (const TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_pad_get_current_caps(out.Get())))
        m_mediaType = MediaTypeFromCaps(caps.Get());
    else
        return {}; // nothing has reached the branch: no stream to decode yet

    // The decoder filter may have replaced a decoder that failed on the
    // stream's first data: both are used in this round.
    if (const TDecoderBin *bin = TDecoderBin::FromElement(m_decoder.Get())) {
        // Decoders that the bin replaced internally, and the one it ended with, all count as used,
        // so the next step does not offer them again.
        QStringList names = bin->FailedDecoders();
        names << bin->DecoderName();
        for (const QString &name : names) {
            const QString classId = FactoryClassId(name).ToString();
            if (!name.isEmpty() && name != u"identity" && !m_used.contains(classId))
                m_used << classId;
        }
    }

    // The run state and position are read before Stop, so playback can resume where it was.
    const bool wasRunning = graph.State() == TFilterState::Running;
    std::int64_t position = 0;
    graph.GetCurrentPosition(position);
    try {
        m_navman->Stop();
    } catch (const EGraphError &e) {
        qWarning().noquote() << "Next decoder: the graph does not stop:" << e.what();
        return {};
    }
    // What the step began with, put back when no decoder connects.
    const TGstRef<GstElement> previous = m_decoder;
    TFilterRec *const previousRecord = m_current;
    const bool previousOwn = m_ownDecoder;
    const bool previousNotifier = m_notifierInserted;
    // Only a record chosen by an earlier Try loses its user link; the link is put back at the end
    // if the previous decoder is restored.
    const bool linkRemoved = m_trialState == 2 && m_current;
    if (linkRemoved) {
        AddExclusion(m_current->ClassId.ToString());
        m_userLinks.RemoveLink(m_mediaType.MajorType, m_mediaType.SubType, m_mediaType.FormatType);
    }

    // Hold the branch's data while its decoder changes (a sample reaching an
    // unconnected pin would end the stream with an error), and release the
    // streaming thread that waits in the paused renderer, so the decoder can
    // stop.
    if (!m_hold)
        m_hold = gst_pad_add_probe(out.Get(), GST_PAD_PROBE_TYPE_BUFFER, DropBuffers, nullptr, nullptr);
    gst_pad_push_event(out.Get(), gst_event_new_flush_start());
    RemoveDecoder();

    // Round restart example: with decoders A and B, a branch using A gets B. The next step finds
    // both used, Try fails, the used list is cleared, and A connects again unless a built-in link
    // excludes it.
    bool connected = Try();
    if (!connected) {
        // Every decoder has had its turn: start the round again.
        m_exclusions.clear();
        m_used.clear();
        m_trialState = 0;
        connected = Try();
    }
    if (!connected) {
        qWarning() << "Next decoder: no other decoder connects the stream; the one in use stays";
        // If the old decoder cannot be reconnected either, the function returns with the graph
        // stopped and the hold probe still in place.
        if (!Restore(previous, previousRecord, previousOwn, previousNotifier)) {
            qWarning() << "Next decoder: the decoder in use does not connect again";
            return {}; // the branch stays held: its data is dropped
        }
        if (linkRemoved && m_current)
            m_userLinks.SetLink(m_mediaType.MajorType, m_mediaType.SubType, m_mediaType.FormatType, m_current);
    }
    // The hold is released before the seek, so the new decoder receives data from the restored
    // position.
    gst_pad_remove_probe(out.Get(), m_hold);
    m_hold = 0;

    // Start the data again from where it was: the flush reaches every
    // branch, the new decoder gets the stream from a key frame.
    graph.SetPositions(position);
    if (wasRunning)
        m_navman->Run();
    else
        m_navman->Pause();
    if (!connected)
        return {};
    // For a raw stream this is the name of the no-decoder record.
    return m_current ? m_current->Name : QString();
}

// Puts back the decoder the step started with. A null decoder means the branch was a direct link,
// which is relinked. The state fields change only on success.
bool TDecoderMan::Restore(const TGstRef<GstElement> &decoder, TFilterRec *record, bool own, bool notifierInserted)
{
    TFilterGraph &graph = m_navman->Graph();
    const TGstRef<GstPad> out = OutputPin(m_upstream.Get());
    const TGstRef<GstPad> in = InputPin(m_downstream.Get());
    if (!decoder) {
        if (graph.ConnectDirect(out.Get(), in.Get()) != S_OK)
            return false;
        m_current = record;
        return true;
    }
    gchar *name = gst_object_get_name(GST_OBJECT(decoder.Get()));
    const QString filterName = QString::fromUtf8(name ? name : "");
    g_free(name);
    // The element is added under its old name first, and under a numbered name when that name is
    // refused.
    HRESULT hr = graph.AddFilter(decoder.Get(), filterName);
    if (hr != S_OK)
        hr = graph.AddFilterNumbered(decoder.Get(), m_video ? QStringLiteral("Video decoder")
                                                            : QStringLiteral("Audio decoder"));
    // The decoder filter already holds the decoder for this stream: its
    // input is linked as it stands (a second preparation is refused).
    if (hr == S_OK)
        hr = gst_pad_link(out.Get(), InputPin(decoder.Get()).Get()) == GST_PAD_LINK_OK ? S_OK
                                                                                     : VFW_E_TYPE_NOT_ACCEPTED;
    // The notifier goes back in only if it was in the branch before.
    GstElement *notifier = notifierInserted && m_framesNotifier ? m_framesNotifier->Instance() : nullptr;
    if (hr == S_OK && notifier) {
        if (!graph.Contains(notifier))
            m_framesNotifier->AddToGraph(graph);
        hr = graph.ConnectDirect(OutputPin(decoder.Get()).Get(), InputPin(notifier).Get());
        if (hr == S_OK)
            hr = graph.ConnectDirect(OutputPin(notifier).Get(), in.Get());
    } else if (hr == S_OK) {
        hr = graph.ConnectDirect(OutputPin(decoder.Get()).Get(), in.Get());
    }
    if (hr != S_OK)
        return false;
    // The re-added elements follow the graph's current state, which is stopped at this point of
    // NextDecoder.
    gst_element_sync_state_with_parent(decoder.Get());
    if (notifier)
        gst_element_sync_state_with_parent(notifier);
    m_decoder = decoder;
    m_current = record;
    m_ownDecoder = own;
    m_notifierInserted = notifier != nullptr;
    return true;
}

} // namespace dd
