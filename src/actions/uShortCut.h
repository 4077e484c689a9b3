#pragma once
// Keyboard shortcuts in the program's stored 16-bit form: the low byte is a
// virtual key code, $2000 adds Shift, $4000 Ctrl, $8000 Alt.  0 is no
// shortcut.  Conversions to and from Qt's key sequences.

#include <QKeySequence>
#include <QString>
#include <cstdint>

namespace dd {

using TShortCut = std::uint16_t;

enum : TShortCut { scNone = 0, scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };

// The key sequence of a shortcut; empty for 0 or a virtual key without a Qt
// key.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);
// The shortcut of the first key of a sequence; 0 when the key has no virtual
// key code or uses a modifier the encoding lacks (Meta).
TShortCut KeySequenceToShortCut(const QKeySequence &sequence);
// The shortcut as the user reads it ("Ctrl+O"); empty for none.
QString ShortCutToText(TShortCut shortCut);
// The shortcut written in `text` ("Ctrl+Shift+F5"); 0 when it is none.
TShortCut TextToShortCut(const QString &text);

} // namespace dd
