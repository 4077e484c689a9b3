#pragma once
// Which action receives a shortcut key, and keys handed from the program's
// other windows to the main window.
//
// The first in list order.  Qt fires neither of two actions that share a key
// within one window (an "ambiguous" shortcut).  Here the first action in
// list order receives the key: action lists are taken in the order they were
// created, the actions of each list in their list order.  Only that action
// registers the key with Qt (QAction::shortcuts()); a later action with the
// same key in the same window keeps its stored ShortCut() and
// SecondaryShortcuts() (the help page and the preferences show and save
// them) but registers nothing for that key while the first one holds it.
// When the first one leaves (destroyed, taken out of its list or given
// another key) the next one in order gets the key.  An action's window is
// the top-level window of each widget the action was added to (a menu
// counts as the window it opens from); an action added to no widget takes
// no key from anyone.  Actions outside any action list register their keys
// as they are.
//
// Keypad Enter.  A shortcut on Return (with any modifiers) also registers
// the keypad's Enter key with the same modifiers.
//
// When.  The assignment is worked out again after any change of shortcuts,
// of action lists or of the actions added to widgets: at the next turn of
// the event loop, and at the latest before the next key press is matched
// against the shortcuts.  UpdateShortcuts() does it at once.
//
// Keys for the main window.  A key pressed in one of the program's other
// top-level windows (full screen, external window, script page, help page)
// that its focused control, the controls above that one, the window itself
// and the window's own actions leave unused goes to the main window's
// actions.  Each such window calls, once after it was created:
//
//     ForwardUnusedKeys(fullScreenWindow, mainWindow);
//
// From then on a key press that reaches `fullScreenWindow` unaccepted runs
// the action that holds that key in `mainWindow`'s window (when enabled and
// visible).  The first-in-list-order rule applies within each window, so a
// key the focused control uses (Ctrl+V pasting text in the script editor) or
// an action of the window itself uses never reaches the main window.
//
// User-interface thread only.

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>

class QAction;
class QWidget;

namespace dd {

class TCustomKwActionList;

// The keys an action registers when no earlier action holds them: each
// sequence, and after a Return sequence the keypad Enter with the same
// modifiers.
QList<QKeySequence> WithKeypadEnter(const QList<QKeySequence> &sequences);

// Marks the assignment out of date (see "When" above).
void InvalidateShortcuts();
// Works the assignment out now.
void UpdateShortcuts();

// Action lists join the order at construction and leave it at destruction.
void RegisterActionList(TCustomKwActionList *list);
void UnregisterActionList(TCustomKwActionList *list);

// The enabled, visible action of `window`'s top-level window that holds
// `key` (a keypad key also matches the same key without the keypad flag);
// nullptr when none.
QAction *ActionForKey(QWidget *window, QKeyCombination key);

// Sends the key presses that `window` leaves unused to the actions of
// `target`'s window (see above).  The forwarding lives as long as `window`;
// it stops when `target` is destroyed.  Calling it again for the same window
// replaces the target.
void ForwardUnusedKeys(QWidget *window, QWidget *target);

} // namespace dd
