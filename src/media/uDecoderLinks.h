#pragma once
// Decoder links: which decoder record serves a media type (major type,
// subtype, format type).  A type occurs at most once in a list.  A user list
// is stored in an open preferences section ("VideoDecoders" or
// "AudioDecoders", opened by the caller) as one subsection "dc<index>" per
// link with the strings "majortype", "subtype", "formattype",
// "decoderguid", "name" and the Boolean "Private".

#include "uMediaTypes.h"

#include <vector>

namespace dd {

class IPreferences;
class TDecoderLists;
class TFilterRec;

struct TDecoderLink {
    TGuid MajorType;
    TGuid SubType;
    TGuid FormatType;
    TFilterRec *Record = nullptr; // owned by the process-wide record list
};

class TDecoderLinks {
public:
    int Count() const { return int(m_links.size()); }
    const TDecoderLink &operator[](int i) const { return m_links[std::size_t(i)]; }

    int IndexOfType(const TGuid &major, const TGuid &sub, const TGuid &format) const;
    // Replaces the record of the type's link, or appends a link.
    void SetLink(const TGuid &major, const TGuid &sub, const TGuid &format, TFilterRec *record);
    void RemoveLink(const TGuid &major, const TGuid &sub, const TGuid &format);
    void Clear() { m_links.clear(); }

    // Reads every "dc..." subsection; the record is found in `lists` (same
    // class id, name and kind) or created there.  Unreadable entries are
    // skipped.  False when the section cannot be listed.
    bool LoadFromPrefs(IPreferences &prefs, TDecoderLists &lists);
    // Writes "dc<i>" for every link i whose record is not a given instance
    // (the numbers keep the list indexes).  Stale subsections stay.
    bool SaveToPrefs(IPreferences &prefs) const;

private:
    std::vector<TDecoderLink> m_links;
};

} // namespace dd
