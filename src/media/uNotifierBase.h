#pragma once
// What the two notifier elements share: the accepted media type (its three
// GUIDs, null until the first connection), the active and first-sample
// switches, and the type checks of caps negotiation.
//
// Threads: the type checks and the records run on the element's streaming
// thread; the switches and window handles are set by the main thread before
// streaming and read by the streaming thread (atomics); the accessors that
// copy a record out may be called from any thread (under m_lock).

#include "uGstRef.h"
#include "uHResult.h"
#include "uMediaTypes.h"
#include "uMessageWindow.h"

#include <gst/base/gstbasetransform.h>

#include <atomic>
#include <mutex>

namespace dd {

class TNotifierBase {
public:
    explicit TNotifierBase(GstBaseTransform *element) : m_element(element) {}
    TNotifierBase(const TNotifierBase &) = delete;
    TNotifierBase &operator=(const TNotifierBase &) = delete;

    // S_OK when each of the offered type's GUIDs equals the stored one or the
    // stored one is null; E_FAIL otherwise.
    HRESULT CheckInputType(const TMediaType &offered) const;
    // S_OK when input and output share major type and subtype, else
    // VFW_E_TYPE_NOT_ACCEPTED.
    static HRESULT CheckTransform(const TMediaType &input, const TMediaType &output);
    // Position 0: the input's connection type (S_OK) when the input has caps;
    // VFW_S_NO_MORE_ITEMS for a later position or an unconnected input;
    // E_INVALIDARG for a negative one.
    HRESULT GetMediaType(int position, TMediaType &mediaType) const;

    // The three GUIDs stored from the last connection (null before it).
    TMediaType AcceptedType() const;
    bool Active() const { return m_active; }

protected:
    // Stores the GUIDs of the type just connected (the format block is kept
    // too, for GetMediaType).  Caller holds m_lock.
    void StoreConnectionType(const TMediaType &mediaType);
    // The type of the input pad's current caps; empty when it has none.
    TMediaType InputConnectionType() const;

    GstBaseTransform *m_element; // not owned: the element owns this object
    mutable std::mutex m_lock;
    TGuid m_majorType; // under m_lock
    TGuid m_subType;
    TGuid m_formatType;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_firstSample{false};
};

// Registers both notifier elements with the process's element registry
// (once; later calls only answer).  gst_init must have run.  True when both
// factories are available.
bool RegisterNotifierElements();

// A new notifier element chosen by its class id (the video or the audio
// notifier's); null for any other id.
TGstRef<GstElement> CreateNotifierByClassId(const TGuid &classId, const char *name = nullptr);

} // namespace dd
