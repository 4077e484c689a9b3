/*
 * Wraps a typed action as a row of the help page's list box. Its text and key are the display name
 * fixed when the row is made. GetKey builds the keys for the "shortcut" and "switch" sort indexes
 * and leaves every other index to the base class.
 */
#include "uActionObjet.h"

#include "uScriptAction.h"

namespace dd {

namespace {

// Put in front of the name when an action has no shortcut or switch, so those rows gather after
// keys that begin with most letters, ordered among themselves by name.
const QString kLast = QStringLiteral("zzz");

} // namespace

QString TActionObjet::DisplayName(const TCustomAbstractAction &action)
{
    return action.ScriptName().isEmpty() ? action.Name() : action.ScriptName();
}

TActionObjet::TActionObjet(TCustomAbstractAction *action)
    : TAbstractListObjet(action ? DisplayName(*action) : QString(), action ? DisplayName(*action) : QString()),
      m_action(action)
{
}

QString TActionObjet::GetKey(const TSortIndex &index) const
{
    if (index.Key == QLatin1String("shortcut")) {
        const QString shortcut = m_action ? ShortCutToText(m_action->ShortCut()) : QString();
        // The name is appended so that actions sharing a shortcut still get distinct keys, ordered
        // by name.
        return (shortcut.isEmpty() ? kLast : shortcut) + Key();
    }
    if (index.Key == QLatin1String("switch")) {
        const QString name = m_action ? m_action->Switch() : QString();
        return (name.isEmpty() ? kLast : name) + Key();
    }
    return TAbstractListObjet::GetKey(index);
}

} // namespace dd
