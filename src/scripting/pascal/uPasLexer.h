// Lexer and preprocessor of the Pascal engine.
//
// The whole script is turned into tokens before parsing.  Identifiers and
// keywords are case-insensitive; comments are { }, (* *) and //.  Directives
// {$DEFINE}, {$UNDEF}, {$IFDEF}, {$IFNDEF}, {$ELSE}, {$ENDIF} and {$I file}
// are handled here, so the parser never sees inactive text.  Tokens are
// slices of the sources, which TSourceSet keeps alive.
#pragma once

#include "uPasText.h"

#include <deque>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dd::pascal {

enum class TTok : uint8_t {
    Eof, Ident, Int, Real, String,
    Plus, Minus, Star, Slash, Eq, Ne, Lt, Le, Gt, Ge,
    LParen, RParen, LBrack, RBrack, Comma, Semi, Colon, Assign, Dot, DotDot, Caret, At,
    // keywords
    And, Array, Begin, Case, Class, Const, Constructor, Destructor, Div, Do, Downto, Else,
    End, Except, Finally, For, Function, If, In, Mod, Nil, Not, Of, Or, Procedure, Program,
    Property, Raise, Record, Repeat, Set, Shl, Shr, Then, To, Try, Type, Until, Uses, Var,
    While, With, Xor,
};

struct TToken {
    TTok kind = TTok::Eof;
    std::string_view text; // the token as written
    int line = 0, col = 0;
    int file = 0;          // index in TSourceSet::names; 0 is the script
    int64_t intValue = 0;
    double realValue = 0;
    TText str;             // decoded value of a string literal
};

// A compile error: the first one stops compilation.
struct TCompileError : std::runtime_error {
    TCompileError(const std::string &text, int line, int col, int file)
        : std::runtime_error(text), line(line), col(col), file(file) {}
    int line, col, file;
};

// Owns the texts of the script and its include files for the life of a
// compilation, so that tokens may point into them.
struct TSourceSet {
    std::deque<std::string> texts;
    std::vector<std::string> names; // file name of each text ("" for the script)
    std::string includeDir;          // where relative {$I} names are looked up
};

// Tokenises `text` (registered in `sources` as file `file`) into `out`,
// following include directives.  `defines` are the preprocessor symbols (upper
// case); they change as directives run.  Throws TCompileError.
void Tokenize(TSourceSet &sources, int file, std::set<std::string> &defines,
              std::vector<TToken> &out, int includeDepth = 0);

// Tokenises a standalone text (a host declaration) without directives.
std::vector<TToken> TokenizeText(TSourceSet &sources, std::string text);

// The name of a token kind for messages ("';'", "identifier").
std::string TokenName(TTok kind);

} // namespace dd::pascal
