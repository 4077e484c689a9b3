#pragma once
// TActionObjet: a typed action shown in a TObjetListBox (the help page).  Its
// text and its alphabetical key are the action's script name when the object
// is made; an action without a script name (it is not in the script
// language) shows its component name instead, so that each action of a list
// keeps a row of its own.
//
// Keys by sort index:
//   "shortcut"  the shortcut's text ("Ctrl+O"), or "zzz" without one, then
//               the name
//   "switch"    the command-line switch, or "zzz" without one, then the name
//   otherwise   the name ("alpha")
// The action is only observed: when it is gone the object keeps its name
// and sorts as an action without shortcut and switch.
//
// User-interface thread only.

#include "uObjetListbox.h"

#include <QPointer>

namespace dd {

class TCustomAbstractAction;

class TActionObjet : public TAbstractListObjet {
public:
    explicit TActionObjet(TCustomAbstractAction *action);

    TCustomAbstractAction *Action() const { return m_action; }
    QString GetKey(const TSortIndex &index) const override;

    // The name the object shows for `action`.
    static QString DisplayName(const TCustomAbstractAction &action);

private:
    QPointer<TCustomAbstractAction> m_action;
};

} // namespace dd
