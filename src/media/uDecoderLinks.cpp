/*
 * Keeps an ordered list of decoder links, each tying one (major, subtype, format) GUID triple to a
 * decoder record, with the triple unique in the list. SetLink and RemoveLink both find a triple
 * through IndexOfType. LoadFromPrefs merges the saved links into the list and resolves each record
 * against the shared TDecoderLists, so links saved with the same class id, name and kind share one
 * record. SaveToPrefs writes the links back.
 */
#include "uDecoderLinks.h"

#include "uDecoders.h"
#include "uPrefsInterface.h"

#include <QDebug>

namespace dd {

// Linear search that needs all three GUIDs to match exactly; it returns -1 when no link has the
// triple.
int TDecoderLinks::IndexOfType(const TGuid &major, const TGuid &sub, const TGuid &format) const
{
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        const TDecoderLink &l = m_links[i];
        if (l.MajorType == major && l.SubType == sub && l.FormatType == format)
            return int(i);
    }
    return -1;
}

// An existing link keeps its position, so the indexes of the other links do not move.
void TDecoderLinks::SetLink(const TGuid &major, const TGuid &sub, const TGuid &format, TFilterRec *record)
{
    const int i = IndexOfType(major, sub, format);
    if (i >= 0)
        m_links[std::size_t(i)].Record = record;
    else
        m_links.push_back(TDecoderLink{major, sub, format, record});
}

void TDecoderLinks::RemoveLink(const TGuid &major, const TGuid &sub, const TGuid &format)
{
    const int i = IndexOfType(major, sub, format);
    if (i >= 0)
        m_links.erase(m_links.begin() + i);
}

// The list is not cleared first: a saved link replaces the record of an existing link with the
// same type, and every other saved link is appended.
bool TDecoderLinks::LoadFromPrefs(IPreferences &prefs, TDecoderLists &lists)
{
    QStringList names;
    if (!prefs.GetKeyNames(names))
        return false;
    for (const QString &name : names) {
        if (!prefs.OpenSection(name))
            continue;
        const auto major = TGuid::FromString(prefs.ReadString(QStringLiteral("majortype"), {}));
        const auto sub = TGuid::FromString(prefs.ReadString(QStringLiteral("subtype"), {}));
        const auto format = TGuid::FromString(prefs.ReadString(QStringLiteral("formattype"), {}));
        const bool isPrivate = prefs.ReadBool(QStringLiteral("Private"), false);
        const QString recordName = prefs.ReadString(QStringLiteral("name"), {});
        const auto classId = TGuid::FromString(prefs.ReadString(QStringLiteral("decoderguid"), {}));
        prefs.CloseSection();
        // A single unreadable GUID drops the whole entry, while the other entries still load.
        if (!major || !sub || !format || !classId) {
            qWarning().noquote() << "Decoder link" << name << "skipped: a GUID cannot be read";
            continue;
        }
        const std::uint8_t kind = isPrivate ? kPrivateFilter : kRegisteredFilter;
        TFilterRec *record = lists.FindRecord(*classId, recordName, kind);
        if (!record)
            record = lists.AddRecord(*classId, recordName, kind);
        SetLink(*major, *sub, *format, record);
    }
    return true;
}

bool TDecoderLinks::SaveToPrefs(IPreferences &prefs) const
{
    bool ok = true;
    // The subsection number is the list index, so skipped links leave gaps: with link 1 a given
    // instance, links 0 and 2 are written as dc0 and dc2.
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        const TDecoderLink &l = m_links[i];
        if (!l.Record || l.Record->Kind == kGivenInstance)
            continue;
        // A section that cannot be opened makes the result false, but the remaining links are
        // still written.
        if (!prefs.OpenSection(QStringLiteral("dc%1").arg(i))) {
            ok = false;
            continue;
        }
        ok &= prefs.WriteString(QStringLiteral("majortype"), l.MajorType.ToString());
        ok &= prefs.WriteString(QStringLiteral("subtype"), l.SubType.ToString());
        ok &= prefs.WriteString(QStringLiteral("formattype"), l.FormatType.ToString());
        ok &= prefs.WriteString(QStringLiteral("decoderguid"), l.Record->ClassId.ToString());
        ok &= prefs.WriteString(QStringLiteral("name"), l.Record->Name);
        ok &= prefs.WriteBool(QStringLiteral("Private"), l.Record->Kind == kPrivateFilter);
        prefs.CloseSection();
    }
    return ok;
}

} // namespace dd
