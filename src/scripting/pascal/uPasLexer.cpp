/*
 * Turns Pascal script source into one flat token vector. TScanner walks a single text, skipping
 * blanks and the three comment styles, and acts on {$...} directives: conditional regions change
 * which text yields tokens, and {$I} appends the named file to the TSourceSet and scans it with a
 * nested scanner that writes into the same output vector. Tokenize scans a script with the
 * caller's define set and closes the vector with an Eof token. TokenizeText scans declaration text
 * with no define set, so it can neither include files nor define symbols. TokenName gives the
 * wording used in error messages.
 */
#include "uPasLexer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace dd::pascal {

namespace {

// Include fails once a scanner's depth reaches this; Tokenize called with depth 0 lets includes
// nest 16 levels below the script.
constexpr int kMaxIncludeDepth = 16;
// The script and its include files together.
constexpr std::size_t kMaxSourceBytes = std::size_t(16) << 20;

// Keys are lowercase and Next lowercases each word before the lookup, so "BEGIN", "Begin" and
// "begin" are all the same keyword. The static table is built once, on first use.
const std::unordered_map<std::string, TTok> &Keywords()
{
    static const std::unordered_map<std::string, TTok> table = {
        {"and", TTok::And}, {"array", TTok::Array}, {"begin", TTok::Begin},
        {"case", TTok::Case}, {"class", TTok::Class}, {"const", TTok::Const},
        {"constructor", TTok::Constructor}, {"destructor", TTok::Destructor},
        {"div", TTok::Div}, {"do", TTok::Do}, {"downto", TTok::Downto}, {"else", TTok::Else},
        {"end", TTok::End}, {"except", TTok::Except}, {"finally", TTok::Finally},
        {"for", TTok::For}, {"function", TTok::Function}, {"if", TTok::If}, {"in", TTok::In},
        {"mod", TTok::Mod}, {"nil", TTok::Nil}, {"not", TTok::Not}, {"of", TTok::Of},
        {"or", TTok::Or}, {"procedure", TTok::Procedure}, {"program", TTok::Program},
        {"property", TTok::Property}, {"raise", TTok::Raise}, {"record", TTok::Record},
        {"repeat", TTok::Repeat}, {"set", TTok::Set}, {"shl", TTok::Shl}, {"shr", TTok::Shr},
        {"then", TTok::Then}, {"to", TTok::To}, {"try", TTok::Try}, {"type", TTok::Type},
        {"until", TTok::Until}, {"uses", TTok::Uses}, {"var", TTok::Var},
        {"while", TTok::While}, {"with", TTok::With}, {"xor", TTok::Xor},
    };
    return table;
}

// ASCII only: any other byte, including the bytes of UTF-8 letters, outside a string or comment
// ends in "Invalid character" in Next.
bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// ASCII-only upper-casing, used for directive names and symbols (so defines ignore case) and for
// keyword spellings in TokenName.
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// One open {$IFDEF} or {$IFNDEF}; line and col are the directive's, for the "Missing {$ENDIF}"
// error.
struct TCondition {
    bool parentActive; // the region around the {$IFDEF}
    bool active;       // this branch
    bool elseSeen;
    int line, col;
};

// Scans one source text.  All state lives here: no globals.
class TScanner {
public:
    // A null defines marks declaration text; out and sources are shared with any nested include
    // scanners.
    TScanner(TSourceSet &sources, int file, std::set<std::string> *defines,
             std::vector<TToken> &out, int depth)
        : m_sources(sources), m_file(file), m_src(sources.texts[static_cast<size_t>(file)]),
          m_defines(defines), m_out(out), m_depth(depth) {}

    // Inactive text is stepped over one character at a time, but SkipSpaceAndComments still runs
    // on it, so nested conditional directives inside it keep the stack balanced.
    void Run()
    {
        for (;;) {
            SkipSpaceAndComments();
            if (m_pos >= m_src.size())
                break;
            if (!Active()) {
                // Inactive text need not be Pascal: only comments and
                // directives are looked for.
                Advance();
                continue;
            }
            m_out.push_back(Next());
        }
        // Each scanner has its own condition stack, so a region opened in a file must be closed in
        // that same file; the innermost open directive is the one reported.
        if (!m_conditions.empty()) {
            const TCondition &c = m_conditions.back();
            throw TCompileError("Missing {$ENDIF}", c.line, c.col, m_file);
        }
    }

private:
    bool Active() const { return m_conditions.empty() || m_conditions.back().active; }

    [[noreturn]] void Fail(const std::string &text, int line, int col)
    {
        throw TCompileError(text, line, col, m_file);
    }

    // Returns '\0' past the end, which is neither letter, digit nor quote, so every scanning loop
    // stops there without its own bounds check.
    char Peek(size_t ahead = 0) const
    {
        return m_pos + ahead < m_src.size() ? m_src[m_pos + ahead] : '\0';
    }

    // Keeps the line count and the offset where the current line starts; callers must only call it
    // while m_pos is inside the text.
    void Advance()
    {
        if (m_src[m_pos] == '\n') {
            ++m_line;
            m_lineStart = m_pos + 1;
        }
        ++m_pos;
    }

    // 1-based and counted in bytes, so each multi-byte UTF-8 character before the position adds
    // more than one column.
    int Col() const { return static_cast<int>(m_pos - m_lineStart) + 1; }

    void SkipSpaceAndComments()
    {
        while (m_pos < m_src.size()) {
            char c = Peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
                Advance();
            } else if (c == '/' && Peek(1) == '/') {
                while (m_pos < m_src.size() && Peek() != '\n')
                    Advance();
            } else if (c == '{') {
                int line = m_line, col = Col();
                size_t start = m_pos;
                while (m_pos < m_src.size() && Peek() != '}')
                    Advance();
                if (m_pos >= m_src.size())
                    Fail("Unterminated comment", line, col);
                Advance();
                if (m_src[start + 1] == '$')
                    Directive(std::string_view(m_src).substr(start + 2, m_pos - start - 3), line, col);
            } else if (c == '(' && Peek(1) == '*') {
                // (* *) comments never carry directives.
                int line = m_line, col = Col();
                Advance();
                Advance();
                while (m_pos < m_src.size() && !(Peek() == '*' && Peek(1) == ')'))
                    Advance();
                if (m_pos >= m_src.size())
                    Fail("Unterminated comment", line, col);
                Advance();
                Advance();
            } else {
                return;
            }
        }
    }

    // directive -> '{$' NAME [argument] '}'
    void Directive(std::string_view body, int line, int col)
    {
        // The name is the leading run of letters, digits and underscores; the rest, trimmed, is
        // the argument, so "{$IFDEF  Debug }" gives IFDEF and the symbol DEBUG.
        size_t k = 0;
        while (k < body.size() && (IsIdentStart(body[k]) || IsDigit(body[k])))
            ++k;
        std::string name = Upper(body.substr(0, k));
        std::string_view arg = body.substr(k);
        while (!arg.empty() && (arg.front() == ' ' || arg.front() == '\t'))
            arg.remove_prefix(1);
        while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t' || arg.back() == '\r' || arg.back() == '\n'))
            arg.remove_suffix(1);
        std::string symbol = Upper(arg);
        if (name == "IFDEF" || name == "IFNDEF") {
            bool defined = m_defines && m_defines->count(symbol) > 0;
            bool parent = Active();
            // Inside an inactive region a new condition is inactive whatever the symbol, and it
            // remembers that its parent was inactive.
            m_conditions.push_back({parent, parent && (name == "IFDEF" ? defined : !defined), false, line, col});
        } else if (name == "ELSE") {
            if (m_conditions.empty() || m_conditions.back().elseSeen)
                Fail("Misplaced {$ELSE}", line, col);
            TCondition &c = m_conditions.back();
            c.elseSeen = true;
            // With an active parent the branch flips: an IFDEF that was true makes the ELSE part
            // inactive, a false one makes it active; with an inactive parent both stay off. A
            // second ELSE in the same region fails.
            c.active = c.parentActive && !c.active;
        } else if (name == "ENDIF") {
            if (m_conditions.empty())
                Fail("Misplaced {$ENDIF}", line, col);
            m_conditions.pop_back();
        } else if (!Active()) {
            return;
        } else if (name == "DEFINE") {
            // With no define set (declaration text) DEFINE and UNDEF do nothing.
            if (m_defines)
                m_defines->insert(symbol);
        } else if (name == "UNDEF") {
            if (m_defines)
                m_defines->erase(symbol);
        } else if (name == "I" || name == "INCLUDE") {
            Include(std::string(arg), line, col);
        }
        // Other directives (switches such as {$R+}) have no effect here.
    }

    void Include(std::string name, int line, int col)
    {
        // A quoted name loses its quotes: {$I 'a b.inc'} names "a b.inc".
        if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
            name = name.substr(1, name.size() - 2);
        // Declaration text has no define set, so any include in it fails here.
        if (name.empty() || !m_defines)
            Fail("Cannot open include file '" + name + "'", line, col);
        if (m_depth >= kMaxIncludeDepth)
            Fail("Include files nested too deep", line, col);
        std::string path = name;
        // Names starting with '/' are used as they are; others are joined to includeDir when one
        // is set, else left relative to the working folder.
        if (path.front() != '/' && !m_sources.includeDir.empty())
            path = m_sources.includeDir + "/" + path;
        // Only a regular file: a device or a pipe ("/dev/zero", "/dev/stdin")
        // would be read for ever.  Together the sources stay below a size no
        // script reaches, so a huge file named by mistake is not read whole.
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            Fail("Cannot open include file '" + name + "'", line, col);
        std::size_t total = 0;
        for (const std::string &text : m_sources.texts)
            total += text.size();
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        // The budget left is the limit minus what is already loaded, clamped so the subtraction
        // cannot wrap: with 15 MiB loaded, an include may add at most 1 MiB. A file_size error
        // also fails here.
        if (error || size > kMaxSourceBytes - std::min(total, kMaxSourceBytes))
            Fail("Include file '" + name + "' is too large", line, col);
        std::ifstream in(path, std::ios::binary);
        if (!in)
            Fail("Cannot open include file '" + name + "'", line, col);
        std::ostringstream text;
        text << in.rdbuf();
        m_sources.texts.push_back(text.str());
        m_sources.names.push_back(name);
        int file = static_cast<int>(m_sources.texts.size()) - 1;
        // The included tokens land in out right where the directive stood, and symbols the file
        // defines or undefines stay that way for the rest of the including text.
        TScanner(m_sources, file, m_defines, m_out, m_depth + 1).Run();
    }

    TToken Next()
    {
        TToken token;
        token.line = m_line;
        token.col = Col();
        token.file = m_file;
        size_t start = m_pos;
        char c = Peek();
        // Advances over a fixed-length operator and sets the kind; two-character operators are
        // chosen first by the lookahead in the switch.
        auto single = [&](TTok kind, int length) {
            for (int k = 0; k < length; ++k)
                Advance();
            token.kind = kind;
        };
        if (IsIdentStart(c)) {
            while (IsIdentStart(Peek()) || IsDigit(Peek()))
                Advance();
            token.kind = TTok::Ident;
            std::string_view word = std::string_view(m_src).substr(start, m_pos - start);
            std::string lower(word);
            for (char &ch : lower)
                if (ch >= 'A' && ch <= 'Z')
                    ch = static_cast<char>(ch - 'A' + 'a');
            auto it = Keywords().find(lower);
            if (it != Keywords().end())
                token.kind = it->second;
        } else if (IsDigit(c)) {
            Number(token);
        } else if (c == '$') {
            Advance();
            if (!IsHex(Peek()))
                Fail("Invalid number", token.line, token.col);
            uint64_t value = 0;
            while (IsHex(Peek())) {
                char h = Peek();
                // OR-ing 0x20 lowercases 'A'..'F', so both cases give 10..15.
                int digit = IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10;
                // Checked before the multiply: value * 16 still fits in 64 bits only while the top
                // four bits are clear, so at most 16 hex digits are accepted. The unsigned result
                // is cast, so $FFFFFFFFFFFFFFFF becomes -1.
                if (value >> 60)
                    Fail("Number too large", token.line, token.col);
                value = value * 16 + static_cast<uint64_t>(digit);
                Advance();
            }
            token.kind = TTok::Int;
            token.intValue = static_cast<int64_t>(value);
        } else if (c == '\'' || c == '#') {
            StringLiteral(token);
        } else {
            switch (c) {
            case '+': single(TTok::Plus, 1); break;
            case '-': single(TTok::Minus, 1); break;
            case '*': single(TTok::Star, 1); break;
            case '/': single(TTok::Slash, 1); break;
            case '=': single(TTok::Eq, 1); break;
            case '<':
                if (Peek(1) == '>') single(TTok::Ne, 2);
                else if (Peek(1) == '=') single(TTok::Le, 2);
                else single(TTok::Lt, 1);
                break;
            case '>':
                if (Peek(1) == '=') single(TTok::Ge, 2);
                else single(TTok::Gt, 1);
                break;
            case '(': single(TTok::LParen, 1); break;
            case ')': single(TTok::RParen, 1); break;
            case '[': single(TTok::LBrack, 1); break;
            case ']': single(TTok::RBrack, 1); break;
            case ',': single(TTok::Comma, 1); break;
            case ';': single(TTok::Semi, 1); break;
            case ':':
                if (Peek(1) == '=') single(TTok::Assign, 2);
                else single(TTok::Colon, 1);
                break;
            case '.':
                if (Peek(1) == '.') single(TTok::DotDot, 2);
                else single(TTok::Dot, 1);
                break;
            case '^': single(TTok::Caret, 1); break;
            case '@': single(TTok::At, 1); break;
            default:
                Fail(std::string("Invalid character '") + c + "'", token.line, token.col);
            }
        }
        // For strings the text is the raw source span, quotes and #codes included, while the
        // decoded value is in token.str.
        token.text = std::string_view(m_src).substr(start, m_pos - start);
        return token;
    }

    // number -> digits ['.' digits] [('e'|'E') ['+'|'-'] digits]
    void Number(TToken &token)
    {
        size_t start = m_pos;
        while (IsDigit(Peek()))
            Advance();
        bool real = false;
        // A '.' makes a real only when a digit follows, so "1..5" stays Int 1, DotDot, Int 5, and
        // "1.e5" is Int 1 followed by a Dot.
        if (Peek() == '.' && IsDigit(Peek(1))) {
            real = true;
            Advance();
            while (IsDigit(Peek()))
                Advance();
        }
        // An exponent needs a digit after the optional sign; otherwise the 'e' is left to start an
        // identifier.
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            real = true;
            Advance();
            if (Peek() == '+' || Peek() == '-')
                Advance();
            while (IsDigit(Peek()))
                Advance();
        }
        std::string text = m_src.substr(start, m_pos - start);
        if (real) {
            token.kind = TTok::Real;
            token.realValue = std::strtod(text.c_str(), nullptr);
        } else {
            token.kind = TTok::Int;
            errno = 0;
            unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
            // The minus sign is a separate token, so the literal 9223372036854775808 fails here
            // even when written as -9223372036854775808.
            if (errno == ERANGE || value > static_cast<unsigned long long>(INT64_MAX))
                Fail("Number too large", token.line, token.col);
            token.intValue = static_cast<int64_t>(value);
        }
    }

    // string -> ( "'" chars "'" | '#' number )+
    void StringLiteral(TToken &token)
    {
        token.kind = TTok::String;
        // Adjacent quoted parts and #codes join with nothing between them into one String token,
        // as in 'a'#13#10'b'.
        while (Peek() == '\'' || Peek() == '#') {
            if (Peek() == '\'') {
                Advance();
                // The quoted characters are UTF-8 in the source.
                std::string chunk;
                for (;;) {
                    // A string may not run over a line end or off the end of the text.
                    if (m_pos >= m_src.size() || Peek() == '\n' || Peek() == '\r')
                        Fail("Unterminated string", token.line, token.col);
                    if (Peek() == '\'') {
                        // A doubled quote inside the string stands for one quote: 'it''s' gives
                        // "it's".
                        if (Peek(1) == '\'') {
                            chunk += '\'';
                            Advance();
                            Advance();
                            continue;
                        }
                        Advance();
                        break;
                    }
                    chunk += Peek();
                    Advance();
                }
                // token.str holds UTF-16 code units: each quoted chunk is converted as a whole and
                // #codes are appended as char16_t.
                token.str += TextFromUtf8(chunk);
            } else {
                int line = m_line, col = Col();
                Advance();
                uint32_t code = 0;
                bool any = false;
                if (Peek() == '$') {
                    Advance();
                    while (IsHex(Peek())) {
                        char h = Peek();
                        code = code * 16 + static_cast<uint32_t>(IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
                        any = true;
                        Advance();
                        // Checked after each digit, so the code never overflows; anything above
                        // U+10FFFF fails.
                        if (code > 0x10FFFF)
                            Fail("Invalid character code", line, col);
                    }
                } else {
                    while (IsDigit(Peek())) {
                        code = code * 10 + static_cast<uint32_t>(Peek() - '0');
                        any = true;
                        Advance();
                        if (code > 0x10FFFF)
                            Fail("Invalid character code", line, col);
                    }
                }
                if (!any)
                    Fail("Invalid character code", line, col);
                // #n is a code unit; a larger code becomes its surrogate
                // pair (and two units in a row may write a pair).
                if (code < 0x10000) {
                    token.str += char16_t(code);
                } else {
                    // For #128512 ($1F600): 0xF600 >> 10 = 0x3D gives 0xD83D, and 0xF600 & 0x3FF =
                    // 0x200 gives 0xDE00.
                    token.str += char16_t(0xD800 + ((code - 0x10000) >> 10));
                    token.str += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
                }
            }
        }
    }

    TSourceSet &m_sources;
    int m_file;
    // Refers to the text of this scanner's file inside sources.texts; token text views are slices
    // of it.
    const std::string &m_src;
    // Null for declaration text; otherwise the caller's set, shared with and changed by nested
    // include scanners.
    std::set<std::string> *m_defines;
    std::vector<TToken> &m_out;
    // The include depth of this file; Include refuses once it reaches kMaxIncludeDepth.
    int m_depth;
    size_t m_pos = 0;
    size_t m_lineStart = 0;
    int m_line = 1;
    std::vector<TCondition> m_conditions;
};

} // namespace

void Tokenize(TSourceSet &sources, int file, std::set<std::string> &defines,
              std::vector<TToken> &out, int includeDepth)
{
    TScanner(sources, file, &defines, out, includeDepth).Run();
    TToken eof;
    eof.kind = TTok::Eof;
    eof.file = file;
    if (!out.empty()) {
        eof.line = out.back().line;
        eof.col = out.back().col + static_cast<int>(out.back().text.size());
    } else {
        eof.line = 1;
        eof.col = 1;
    }
    out.push_back(eof);
}

// Adds the text as a new source named "<declaration>". The null define set turns off includes,
// DEFINE and UNDEF and makes every IFDEF false; the depth starts at the limit. The closing token
// sets only its file.
std::vector<TToken> TokenizeText(TSourceSet &sources, std::string text)
{
    sources.texts.push_back(std::move(text));
    sources.names.push_back("<declaration>");
    std::vector<TToken> out;
    int file = static_cast<int>(sources.texts.size()) - 1;
    TScanner(sources, file, nullptr, out, kMaxIncludeDepth).Run();
    TToken eof;
    eof.file = file;
    out.push_back(eof);
    return out;
}

std::string TokenName(TTok kind)
{
    switch (kind) {
    case TTok::Eof: return "end of file";
    case TTok::Ident: return "identifier";
    case TTok::Int: case TTok::Real: return "number";
    case TTok::String: return "string";
    case TTok::Plus: return "'+'";
    case TTok::Minus: return "'-'";
    case TTok::Star: return "'*'";
    case TTok::Slash: return "'/'";
    case TTok::Eq: return "'='";
    case TTok::Ne: return "'<>'";
    case TTok::Lt: return "'<'";
    case TTok::Le: return "'<='";
    case TTok::Gt: return "'>'";
    case TTok::Ge: return "'>='";
    case TTok::LParen: return "'('";
    case TTok::RParen: return "')'";
    case TTok::LBrack: return "'['";
    case TTok::RBrack: return "']'";
    case TTok::Comma: return "','";
    case TTok::Semi: return "';'";
    case TTok::Colon: return "':'";
    case TTok::Assign: return "':='";
    case TTok::Dot: return "'.'";
    case TTok::DotDot: return "'..'";
    case TTok::Caret: return "'^'";
    case TTok::At: return "'@'";
    default: break;
    }
    // Keywords are found by searching the table for the kind and shown upper-cased, so TTok::Begin
    // gives "'BEGIN'"; any other kind gives "token".
    for (const auto &[word, tok] : Keywords())
        if (tok == kind)
            return "'" + Upper(word) + "'";
    return "token";
}

} // namespace dd::pascal
