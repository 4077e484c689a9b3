#include "uPascalEditor.h"

#include "uColor.h"

#include <Qsci/qsciscintilla.h>
#include <Qsci/qscilexerpascal.h>

namespace dd {

namespace {

// The editor font: the family the program was designed with, falling back
// to the desktop's monospaced font where it is missing, 17 pixels high.
// QScintilla passes only a font's point size to its styles (a size in
// pixels reads as -1 points there and draws the text a few pixels high),
// so the pixels become points at the editor's resolution.
QFont EditorFont(const QWidget &editor)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    const int dpi = editor.logicalDpiY() > 0 ? editor.logicalDpiY() : 96;
    font.setPointSizeF(17.0 * 72.0 / dpi);
    return font;
}

struct TStyleLook {
    int style;
    TColor color;
    bool bold;
    bool italic;
};

// Each category of the Pascal lexer with its colour and weight.
const TStyleLook kLooks[] = {
    {QsciLexerPascal::Default, clBlack, true, false},
    {QsciLexerPascal::Identifier, clBlack, true, false},
    {QsciLexerPascal::Comment, clGreen, false, true},
    {QsciLexerPascal::CommentParenthesis, clGreen, false, true},
    {QsciLexerPascal::CommentLine, clGreen, false, true},
    {QsciLexerPascal::PreProcessor, clGreen, false, true},
    {QsciLexerPascal::PreProcessorParenthesis, clGreen, false, true},
    {QsciLexerPascal::Number, clNavy, false, false},
    {QsciLexerPascal::HexNumber, clNavy, false, false},
    {QsciLexerPascal::Keyword, clMaroon, true, false},
    {QsciLexerPascal::SingleQuotedString, clPurple, false, false},
    {QsciLexerPascal::UnclosedString, clPurple, false, false},
    {QsciLexerPascal::Character, clPurple, false, false},
    {QsciLexerPascal::Operator, clBlue, false, false},
    {QsciLexerPascal::Asm, clBlack, false, false},
};

} // namespace

void SetupPascalEditor(QsciScintilla &editor, const QColor &background)
{
    auto *lexer = new QsciLexerPascal(&editor);
    const QFont base = EditorFont(editor);
    lexer->setDefaultFont(base);
    lexer->setFont(base);
    for (const TStyleLook &look : kLooks) {
        QFont font = base;
        font.setBold(look.bold);
        font.setItalic(look.italic);
        lexer->setFont(font, look.style);
        lexer->setColor(ColorToQColor(look.color), look.style);
    }
    editor.setLexer(lexer);
    editor.setUtf8(true);
    editor.setTabWidth(3);
    editor.setIndentationsUseTabs(false);
    editor.setAutoIndent(true);
    editor.setEolMode(QsciScintilla::EolUnix);
    SetPascalEditorBackground(editor, background);
}

void SetPascalEditorBackground(QsciScintilla &editor, const QColor &background)
{
    if (QsciLexer *lexer = editor.lexer()) {
        lexer->setDefaultPaper(background);
        lexer->setPaper(background); // every style
    }
    editor.setPaper(background);
}

} // namespace dd
