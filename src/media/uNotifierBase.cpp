/*
 * Implements the pieces the video and audio notifier elements share: the media-type checks of caps
 * negotiation, the record of the accepted type, and registering or creating either element.
 * CheckInputType compares an offered type with the three stored GUIDs and treats a null GUID as a
 * wildcard, so before any connection has been stored every type passes. GetMediaType and
 * InputConnectionType read the sink pad's current caps each time they are called and convert them
 * with MediaTypeFromCaps. StoreConnectionType copies only the three GUIDs and relies on its caller
 * to hold m_lock; the accessors here take the lock themselves.
 */
#include "uNotifierBase.h"

#include "uAudioNotifier.h"
#include "uCapsMediaType.h"
#include "uGstRef.h"
#include "uVideoNotifier.h"

namespace dd {

namespace {

// A null stored GUID accepts anything: with a stored video major type and null subtype and format
// type, every video subtype is accepted.
bool MatchesOrNull(const TGuid &stored, const TGuid &offered)
{
    return stored.IsNull() || stored == offered;
}

} // namespace

HRESULT TNotifierBase::CheckInputType(const TMediaType &offered) const
{
    std::lock_guard lock(m_lock);
    // All three GUIDs must pass; a single mismatch gives E_FAIL, and the format block is never
    // compared.
    if (MatchesOrNull(m_majorType, offered.MajorType) && MatchesOrNull(m_subType, offered.SubType) &&
        MatchesOrNull(m_formatType, offered.FormatType))
        return S_OK;
    return E_FAIL;
}

HRESULT TNotifierBase::CheckTransform(const TMediaType &input, const TMediaType &output)
{
    // Format types and blocks are not compared, so a change of format alone with the same major
    // type and subtype still passes.
    if (input.MajorType == output.MajorType && input.SubType == output.SubType)
        return S_OK;
    return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TNotifierBase::GetMediaType(int position, TMediaType &mediaType) const
{
    // Only one type is offered, at position 0; negative positions are invalid and higher ones end
    // the enumeration.
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    const TGstRef<GstCaps> caps =
        TGstRef<GstCaps>::Adopt(gst_pad_get_current_caps(GST_BASE_TRANSFORM_SINK_PAD(m_element)));
    // An input without negotiated caps has no type to offer, which is reported as the end of the
    // list rather than as an error.
    if (!caps)
        return VFW_S_NO_MORE_ITEMS;
    mediaType = MediaTypeFromCaps(caps.Get());
    return S_OK;
}

TMediaType TNotifierBase::AcceptedType() const
{
    std::lock_guard lock(m_lock);
    // Only the GUIDs are filled in; the returned type's format block is always empty.
    TMediaType type;
    type.MajorType = m_majorType;
    type.SubType = m_subType;
    type.FormatType = m_formatType;
    return type;
}

void TNotifierBase::StoreConnectionType(const TMediaType &mediaType)
{
    m_majorType = mediaType.MajorType;
    m_subType = mediaType.SubType;
    m_formatType = mediaType.FormatType;
}

TMediaType TNotifierBase::InputConnectionType() const
{
    const TGstRef<GstCaps> caps =
        TGstRef<GstCaps>::Adopt(gst_pad_get_current_caps(GST_BASE_TRANSFORM_SINK_PAD(m_element)));
    return caps ? MediaTypeFromCaps(caps.Get()) : TMediaType{};
}

bool RegisterNotifierElements()
{
    // The function-local static runs the lambda once, and the language makes that initialisation
    // thread-safe; later calls return the first result, so a failed registration is never retried.
    static const bool registered = [] {
        const bool video = gst_element_register(nullptr, TVideoNotifier::kFactoryName, GST_RANK_NONE,
                                                TVideoNotifier::ElementType());
        const bool audio = gst_element_register(nullptr, TAudioNotifier::kFactoryName, GST_RANK_NONE,
                                                TAudioNotifier::ElementType());
        return video && audio;
    }();
    return registered;
}

// A class id that belongs to neither notifier gives an empty reference.
TGstRef<GstElement> CreateNotifierByClassId(const TGuid &classId, const char *name)
{
    if (classId == TVideoNotifier::kClassId)
        return TVideoNotifier::Create(name);
    if (classId == TAudioNotifier::kClassId)
        return TAudioNotifier::Create(name);
    return {};
}

} // namespace dd
