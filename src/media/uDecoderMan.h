#pragma once
// TDecoderMan: the decoder manager of the video or the audio manager.  It is
// given the built-in and the user link lists of its kind, the no-decoder
// record and, for video, the given-instance record of the frames notifier.
//
// The build tells it the branch of the current graph (the filter before the
// decoder, the decoder, the filter after it); NextDecoder then replaces the
// decoder in use by the next one the machine offers for the stream:
//   - the graph stops (its data held at the branch), the current decoder is
//     excluded and its user link removed, the decoder leaves the graph;
//   - a try connects the two filters again through a new decoder filter whose
//     candidates the manager's SelectedFilter screens (the graph's site): the
//     class ids of the built-in links that fit the stream's type and of the
//     decoders already used in this round are refused;
//   - when no decoder is left the round starts over (exclusions cleared,
//     trial state 0) and the best decoder serves again;
//   - the decoder found gets a user link from the stream's type (stored with
//     the preferences) and the frames notifier is put after it; the graph
//     restarts from the current position, running again when it was;
//   - when no decoder connects at all, the one the step began with is put
//     back (with its user link) and the graph resumes as the step began.
// Without a branch (no graph built, or the kind absent from the file) the
// step does nothing.
//
// Main thread, except AttachBranch, which the build thread calls while the
// main thread leaves the graph alone.

#include "uDecoders.h"

namespace dd {

class TGrapheMan;

class TDecoderMan {
public:
    TDecoderMan(TDecoderLinks &builtinLinks, TDecoderLinks &userLinks, TFilterRec *noDecoder, bool video,
                TFilterRec *framesNotifier = nullptr);
    TDecoderMan(const TDecoderMan &) = delete;
    TDecoderMan &operator=(const TDecoderMan &) = delete;

    bool Video() const { return m_video; }

    // The branch source output -> `upstream` -> `decoder` -> `downstream` of
    // the graph just built (`decoder` is the filter of the slot's record).
    void AttachBranch(TGrapheMan &navman, GstElement *upstream, GstElement *decoder, GstElement *downstream);
    // Once the graph is down (set to NULL) for a reset: the manager forgets
    // the branch and takes out of the graph the filters its steps put in.
    void DetachBranch();
    bool HasBranch() const { return m_navman != nullptr; }

    // The graph builder's callback: S_OK unless `classId` (registry form) is
    // in the exclusion list, then E_FAIL.
    HRESULT SelectedFilter(const QString &classId) const;
    HRESULT CreatedFilter() const { return S_OK; }

    // One step (see the top of this file).  The name of the decoder now in
    // use; empty when there is no branch or no other decoder could be
    // connected (the previous one then serves on).
    QString NextDecoder();

    // The record of the decoder in use after a step (the no-decoder record
    // for a stream that needs none); null before the first step.
    TFilterRec *CurrentDecoder() const { return m_current; }
    // The decoder filter in the graph (null for a direct connection).
    GstElement *DecoderFilter() const { return m_decoder.Get(); }
    int TrialState() const { return m_trialState; }
    const QStringList &Exclusions() const { return m_exclusions; }
    const TMediaType &MediaType() const { return m_mediaType; }

private:
    bool Try();
    // Puts back the decoder the step began with (null: a direct connection)
    // between the branch's filters.
    bool Restore(const TGstRef<GstElement> &decoder, TFilterRec *record, bool own, bool notifierInserted);
    void AddExclusion(const QString &classId);
    void RemoveDecoder();

    TDecoderLinks &m_builtinLinks;
    TDecoderLinks &m_userLinks;
    TFilterRec *m_noDecoder;
    TFilterRec *m_framesNotifier;
    bool m_video;

    TGrapheMan *m_navman = nullptr;
    TGstRef<GstElement> m_upstream;
    TGstRef<GstElement> m_downstream;
    TGstRef<GstElement> m_decoder;     // the filter between them, when any
    TFilterRec *m_current = nullptr;
    TMediaType m_mediaType;
    QStringList m_exclusions; // class ids, registry form, no duplicates
    QStringList m_used;       // decoders used in this round
    int m_trialState = 0;
    bool m_siteSet = false;
    bool m_ownDecoder = false;       // m_decoder was made by a step
    bool m_notifierInserted = false; // the frames notifier is in the branch
    gulong m_hold = 0;               // the probe holding the branch's data
};

} // namespace dd
