#pragma once
// The colour names of the program's mark-up ("<COLOR red>"), shared by the
// mark-up text control and the message boxes.

#include <QColor>
#include <QString>

namespace dd {

// The fixed colour named `upperName` (upper case, e.g. "RED", "MONEYGREEN");
// false for other names.  The two palette names "BTNFACE" and "APPWORKSPACE"
// are not fixed: callers map them to the current palette themselves.
bool MarkupFixedColor(const QString &upperName, QColor &color);

} // namespace dd
