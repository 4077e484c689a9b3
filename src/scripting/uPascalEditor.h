#pragma once
// The look of the program's Pascal editors (the script page's editor and the
// help page's declaration box): a Pascal lexer, a monospaced font of 17
// pixels, tab stops of 3, comments green italic, numbers navy, strings
// purple, symbols blue, reserved words maroon bold, the rest of the code
// bold, every category on one background.
//
// User-interface thread only.

#include <QColor>

class QsciScintilla;

namespace dd {

// Gives `editor` a Pascal lexer (owned by the editor) and the colours and
// font above, on `background`.
void SetupPascalEditor(QsciScintilla &editor, const QColor &background);
// Changes the background of the editor and of every category of its lexer.
void SetPascalEditorBackground(QsciScintilla &editor, const QColor &background);

} // namespace dd
