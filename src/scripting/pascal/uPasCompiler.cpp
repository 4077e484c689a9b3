// Compiler core: tokens, scopes, types and declarations.
#include "uPasCompiler.h"

#include "uPasExprNodes.h"
#include "uPascalEngine.h"

#include <algorithm>
#include <limits>

namespace dd::pascal {

TCompiler::TCompiler(TProgram &program, TSourceSet &sources, std::vector<TCompilerMessage> &messages)
    : m_program(program), m_sources(sources), m_messages(messages)
{
    // The first scope is the system scope. DeclareSystem and the host Add* calls put names there,
    // and NamedType and the Add* duplicate checks look only there. CompileProgram pushes the
    // script's own scope below it.
    m_scopes.push_back(std::make_unique<TScope>());
}

// ---------------------------------------------------------------- tokens

const TToken &TCompiler::PeekTok(size_t ahead) const
{
    // A lookahead past the end is clamped to the last token, so near the end of input it sees that
    // token again instead of reading out of bounds.
    size_t k = std::min(m_pos + ahead, m_tokens->size() - 1);
    return (*m_tokens)[k];
}

bool TCompiler::IsIdent(const char *lowerWord) const
{
    // The token text is lower-cased before the comparison, so lowerWord must already be lower
    // case; "Forward" and "FORWARD" both match "forward".
    return Tok().kind == TTok::Ident && Lower(Tok().text) == lowerWord;
}

bool TCompiler::Accept(TTok kind)
{
    if (!Is(kind))
        return false;
    // The cursor never moves past the last token, so at the end of input it stays there and the
    // same token keeps being seen.
    if (m_pos + 1 < m_tokens->size())
        ++m_pos;
    return true;
}

const TToken &TCompiler::Expect(TTok kind)
{
    if (!Is(kind)) {
        // The message names the expected token and what stands in its place: the token's text in
        // quotes, or "end of file" at Eof.
        std::string found = Tok().kind == TTok::Eof ? "end of file" : "'" + std::string(Tok().text) + "'";
        Fail(TokenName(kind) + " expected but " + found + " found");
    }
    // The reference is taken before Accept moves the cursor. It stays valid because only m_pos
    // changes, not the token vector, so callers get the token just consumed.
    const TToken &t = Tok();
    Accept(kind);
    return t;
}

std::string TCompiler::ExpectIdent()
{
    return std::string(Expect(TTok::Ident).text);
}

void TCompiler::Fail(const std::string &text) const { FailAt(text, Tok()); }

void TCompiler::FailAt(const std::string &text, const TToken &at) const
{
    throw TCompileError(text, at.line, at.col, at.file);
}

void TCompiler::Warn(const std::string &text, int line, int col, int file, bool hint)
{
    TCompilerMessage m;
    m.kind = hint ? TCompilerMessage::TKind::Hint : TCompilerMessage::TKind::Warning;
    m.line = line;
    m.col = col;
    // A file index of 0, or one beyond the known source names, gives an empty file name.
    m.file = file > 0 && size_t(file) < m_sources.names.size() ? m_sources.names[size_t(file)] : "";
    m.text = text;
    m_messages.push_back(m);
}

// ---------------------------------------------------------------- scopes

void TCompiler::PushScope() { m_scopes.push_back(std::make_unique<TScope>()); }
void TCompiler::PopScope() { m_scopes.pop_back(); }

TSymbol *TCompiler::Lookup(const std::string &lowerName) const
{
    // Scopes are searched innermost first, so a script or routine name hides a system name of the
    // same spelling; nullptr means the name is declared nowhere.
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        auto found = (*it)->names.find(lowerName);
        if (found != (*it)->names.end())
            return found->second;
    }
    return nullptr;
}

TSymbol *TCompiler::NewSymbol()
{
    // m_symbols is a deque, which keeps earlier elements in place on emplace_back, so the raw
    // pointers held by the scopes stay valid.
    m_symbols.emplace_back();
    return &m_symbols.back();
}

TSymbol *TCompiler::Declare(TSymKind kind, const std::string &name, const TToken &at)
{
    std::string key = Lower(name);
    auto &names = m_scopes.back()->names;
    // Only the innermost scope is checked. Redeclaring a name from an outer scope is allowed and
    // shadows it, while a second declaration in the same scope fails at the new token.
    if (names.count(key))
        FailAt("Duplicate identifier '" + name + "'", at);
    TSymbol *sym = NewSymbol();
    sym->kind = kind;
    sym->name = name;
    sym->line = at.line;
    sym->col = at.col;
    sym->file = at.file;
    names[key] = sym;
    return sym;
}

TType *TCompiler::NewType(TKind kind, const std::string &name)
{
    // The program owns every type; the compiler hands out raw pointers that stay valid as long as
    // the program does.
    m_program.types.push_back(std::make_unique<TType>());
    TType *t = m_program.types.back().get();
    t->kind = kind;
    t->name = name;
    return t;
}

const TType *TCompiler::NamedType(const char *lowerName) const
{
    // Only the system scope is searched, so a script type named like a built-in cannot change what
    // the compiler gets here. A name bound to anything other than a type gives nullptr.
    auto &names = m_scopes.front()->names;
    auto it = names.find(lowerName);
    return it != names.end() && it->second->kind == TSymKind::Type ? it->second->type : nullptr;
}

int TCompiler::AllocSlot(const TType *type)
{
    TFuncContext &ctx = *m_contexts.back();
    // Compound values and sets need a fresh initial value for each variable, so their slots are
    // recorded; scalar slots are left alone.
    bool needsInit = type && (type->IsCompoundValue() || type->kind == TKind::Set);
    // At level 0 the slot is a global drawn from one program-wide counter. For example, var A:
    // Integer; S: set of Byte; at program level gets slots 0 and 1, and only slot 1 is queued in
    // globalInits.
    if (ctx.level == 0) {
        int slot = m_program.globalCount++;
        if (needsInit)
            m_program.globalInits.push_back({slot, type, {}, false});
        return slot;
    }
    // Inside a routine the slot is the next frame slot after the parameters and Result, and a
    // single non-scalar local clears the routine's scalarFrame flag.
    int slot = ctx.routine->frameSize++;
    if (!IsScalarType(type))
        ctx.routine->scalarFrame = false;
    if (needsInit)
        ctx.routine->initSlots.push_back({slot, type});
    return slot;
}

void TCompiler::WarnUnused(TFuncContext &ctx)
{
    // Called after a routine body is parsed, so the used flags are already set; these messages go
    // out as hints, not warnings.
    for (TSymbol *s : ctx.locals)
        if (s->warnUnused && !s->used)
            Warn("Variable '" + s->name + "' never used", s->line, s->col, s->file, true);
}

// ---------------------------------------------------------------- system

void TCompiler::DeclareSystem()
{
    // All system declarations carry the position of a default-constructed token.
    TToken at;
    auto integer = [&](const char *name, TIntSize size, int64_t lo, int64_t hi) {
        TType *t = NewType(TKind::Integer, name);
        t->size = size;
        t->lo = lo;
        t->hi = hi;
        Declare(TSymKind::Type, name, at)->type = t;
        return t;
    };
    auto alias = [&](const char *name, const TType *t) { Declare(TSymKind::Type, name, at)->type = t; };
    // Order matters here: NamedType only finds names already declared, so Cardinal must come
    // before LongWord and DWord, and Byte before the set of Byte below.
    m_integer = integer("Integer", TIntSize::S32, INT32_MIN, INT32_MAX);
    alias("LongInt", m_integer);
    integer("Cardinal", TIntSize::U32, 0, UINT32_MAX);
    alias("LongWord", NamedType("cardinal"));
    alias("DWord", NamedType("cardinal"));
    integer("Word", TIntSize::U16, 0, UINT16_MAX);
    integer("SmallInt", TIntSize::S16, INT16_MIN, INT16_MAX);
    integer("ShortInt", TIntSize::S8, INT8_MIN, INT8_MAX);
    integer("Byte", TIntSize::U8, 0, UINT8_MAX);
    m_int64 = integer("Int64", TIntSize::S64, INT64_MIN, INT64_MAX);

    // Boolean is an ordinal 0..1 whose values are named False and True.
    TType *boolean = NewType(TKind::Boolean, "Boolean");
    boolean->hi = 1;
    boolean->enumNames = {"False", "True"};
    m_boolean = boolean;
    alias("Boolean", boolean);
    TType *chr = NewType(TKind::Char, "Char");
    chr->hi = 0xFFFF; // a UTF-16 code unit
    m_char = chr;
    alias("Char", chr);
    alias("WideChar", chr);
    alias("AnsiChar", chr);
    m_string = NewType(TKind::String, "String");
    alias("String", m_string);
    alias("WideString", m_string);
    alias("AnsiString", m_string);
    alias("UnicodeString", m_string);
    // All the floating-point names share the one Extended type, while TDateTime gets a Real type
    // of its own.
    m_real = NewType(TKind::Real, "Extended");
    alias("Extended", m_real);
    alias("Double", m_real);
    alias("Single", m_real);
    alias("Real", m_real);
    alias("Currency", m_real);
    alias("TDateTime", NewType(TKind::Real, "TDateTime"));
    // Void and nil are used inside the compiler and get no names in any scope.
    m_void = NewType(TKind::Void, "");
    m_nil = NewType(TKind::Nil, "nil");
    TType *object = NewType(TKind::Class, "TObject");
    alias("TObject", object);
    TType *exception = NewType(TKind::Exception, "Exception");
    exception->parent = object;
    m_exception = exception;
    alias("Exception", exception);
    TType *byteSet = NewType(TKind::Set, "set of Byte");
    byteSet->elem = NamedType("byte");
    m_byteSet = byteSet;
    m_arrayOfConst = NewType(TKind::ArrayOfConst, "array of const");

    auto constant = [&](const char *name, const TType *t, int64_t v) {
        Declare(TSymKind::Const, name, at)->type = t;
        // Lookup finds the symbol that Declare has just made in the innermost scope, and the value
        // is set on it.
        Lookup(Lower(name))->value.i = v;
    };
    constant("True", m_boolean, 1);
    constant("False", m_boolean, 0);
    constant("MaxInt", m_integer, INT32_MAX);

    struct { const char *name; TBuiltin id; } builtins[] = {
        {"Inc", TBuiltin::Inc}, {"Dec", TBuiltin::Dec}, {"Length", TBuiltin::Length},
        {"SetLength", TBuiltin::SetLength}, {"High", TBuiltin::High}, {"Low", TBuiltin::Low},
        {"Ord", TBuiltin::Ord}, {"Chr", TBuiltin::Chr}, {"Succ", TBuiltin::Succ},
        {"Pred", TBuiltin::Pred}, {"Include", TBuiltin::Include}, {"Exclude", TBuiltin::Exclude},
        {"Random", TBuiltin::Random}, {"Exit", TBuiltin::Exit}, {"Break", TBuiltin::Break},
        {"Continue", TBuiltin::Continue}, {"Assigned", TBuiltin::Assigned}, {"Abs", TBuiltin::Abs},
        {"Max", TBuiltin::Max}, {"Min", TBuiltin::Min},
    };
    // Each built-in becomes a Builtin symbol carrying its id, and the parsers type and build these
    // calls themselves.
    for (auto &b : builtins)
        Declare(TSymKind::Builtin, b.name, at)->builtin = b.id;

    // The run-time library and TPersistent are declared with no function context on the stack.
    m_contexts.clear();
    DeclareRtl(*this);
    AddType("TPersistent", "class(TObject) procedure Assign(Source: TPersistent); end");
    // Free is added to TObject as a member routine marked defined, with an unbound name. No body
    // or host function is set for it here.
    m_program.routines.push_back(std::make_unique<TRoutine>());
    TRoutine *free = m_program.routines.back().get();
    free->name = "Free";
    free->unboundName = "TObject.Free";
    free->defined = true;
    object->members.push_back({"Free", false, m_void, free, false});
}

// ---------------------------------------------------------------- host API

namespace {
// Runs a parse over a standalone text with the compiler's token cursor, and
// puts the cursor back afterwards.
struct TTokenSwap {
    const std::vector<TToken> *&tokens;
    size_t &pos;
    const std::vector<TToken> *savedTokens;
    size_t savedPos;
    // The constructor points the compiler at the given tokens from position 0. The destructor
    // restores the saved tokens and position, including when a TCompileError leaves the parse
    // early.
    TTokenSwap(const std::vector<TToken> *&t, size_t &p, const std::vector<TToken> *with)
        : tokens(t), pos(p), savedTokens(t), savedPos(p)
    {
        tokens = with;
        pos = 0;
    }
    ~TTokenSwap()
    {
        tokens = savedTokens;
        pos = savedPos;
    }
};
} // namespace

bool TCompiler::AddFunction(const std::string &declaration, THostFunction host, TNativeFunction native,
                            const TRoutine **added)
{
    // A refused declaration leaves no routine behind.
    size_t routines = m_program.routines.size();
    // refuse cuts the routine list back to its length on entry, dropping the routine that
    // ParseHeading may have added.
    auto refuse = [&] {
        m_program.routines.resize(routines);
        return false;
    };
    try {
        // The tokens are kept in m_tokenStore so they live as long as the compiler, like the
        // script's tokens.
        m_tokenStore.push_back(TokenizeText(m_sources, declaration));
        TTokenSwap swap(m_tokens, m_pos, &m_tokenStore.back());
        // Only a text starting with function or procedure is parsed; anything else is refused at
        // once.
        bool isFunction = Is(TTok::Function);
        if (!isFunction && !Is(TTok::Procedure))
            return refuse();
        Accept(Tok().kind);
        std::string name;
        const TToken *nameTok = nullptr;
        // standalone makes a procedure heading followed by ':' an error.
        TRoutine *r = ParseHeading(true, isFunction, name, nameTok);
        // The closing semicolon is optional. Any token left after the heading refuses the
        // declaration, as in "procedure P; begin end".
        Accept(TTok::Semi);
        if (!Is(TTok::Eof))
            return refuse();
        std::string key = Lower(name);
        // An empty name, or one already in the system scope, is refused. The check comes after
        // parsing, so refuse also drops the routine just parsed.
        if (name.empty() || m_scopes.front()->names.count(key))
            return refuse();
        r->host = std::move(host);
        r->native = native;
        r->defined = true;
        TSymbol *sym = NewSymbol();
        sym->kind = TSymKind::Routine;
        sym->name = name;
        sym->routine = r;
        // The symbol goes straight into the system scope, not into the innermost scope that
        // Declare would use.
        m_scopes.front()->names[key] = sym;
        if (added)
            *added = r;
        return true;
    } catch (const TCompileError &) {
        // Any parse error becomes a plain refusal, and no message is recorded.
        return refuse();
    }
}

bool TCompiler::AddConstant(const std::string &name, const std::string &typeName, const TValue &value)
{
    std::string key = Lower(name);
    if (name.empty() || m_scopes.front()->names.count(key))
        return false;
    // The type name is looked up through all scopes. The value is stored as given, without
    // conversion to that type.
    TSymbol *typeSym = Lookup(Lower(typeName));
    if (!typeSym || typeSym->kind != TSymKind::Type)
        return false;
    TSymbol *sym = NewSymbol();
    sym->kind = TSymKind::Const;
    sym->name = name;
    sym->type = typeSym->type;
    sym->value = value;
    m_scopes.front()->names[key] = sym;
    return true;
}

bool TCompiler::AddType(const std::string &name, const std::string &declaration)
{
    std::string key = Lower(name);
    if (name.empty() || m_scopes.front()->names.count(key))
        return false;
    // The name may hold only letters, digits and underscores, so "My Type" is refused.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    try {
        m_tokenStore.push_back(TokenizeText(m_sources, declaration));
        TTokenSwap swap(m_tokens, m_pos, &m_tokenStore.back());
        // A class type can enter its own name into the system scope while it is parsed. That is
        // why a failure erases the name (it was absent on entry, so only this parse's entry goes)
        // and success adds a symbol only when the name is still absent.
        const TType *t = ParseType(name);
        Accept(TTok::Semi);
        if (!Is(TTok::Eof)) {
            if (t->kind == TKind::Class)
                m_scopes.front()->names.erase(key);
            return false;
        }
        if (!m_scopes.front()->names.count(key)) {
            TSymbol *sym = NewSymbol();
            sym->kind = TSymKind::Type;
            sym->name = name;
            sym->type = t;
            m_scopes.front()->names[key] = sym;
        }
        return true;
    } catch (const TCompileError &) {
        m_scopes.front()->names.erase(key);
        return false;
    }
}

// ---------------------------------------------------------------- program

// program -> [PROGRAM ident ';'] [USES identlist ';'] declarations compound '.'
void TCompiler::CompileProgram(std::vector<TToken> tokens)
{
    // From here on, declarations belong to the script rather than the system scope.
    m_inSystem = false;
    m_tokenStore.push_back(std::move(tokens));
    m_tokens = &m_tokenStore.back();
    m_pos = 0;
    // The program scope lies below the system scope, so script names may hide host and built-in
    // names.
    PushScope();
    // The main block's context has level 0 and no routine, so variables declared at program level
    // become globals.
    TFuncContext mainCtx;
    m_contexts.push_back(&mainCtx);
    // The program name and the units of the uses clause are read and otherwise ignored.
    if (Accept(TTok::Program)) {
        ExpectIdent();
        Expect(TTok::Semi);
    }
    if (Accept(TTok::Uses)) {
        do
            ExpectIdent();
        while (Accept(TTok::Comma));
        Expect(TTok::Semi);
    }
    ParseBlockDeclarations();
    // Reports begin as expected when the declarations are followed by anything else.
    if (!Is(TTok::Begin))
        Expect(TTok::Begin);
    m_program.main = ParseCompound();
    Expect(TTok::Dot);
    // Text after the final "end." is ignored.
    for (auto &r : m_program.routines)
        if (!r->defined && r->unboundName.empty())
            FailAt("Unsatisfied forward declaration: '" + r->name + "'", (*m_tokens)[0]);
    m_contexts.pop_back();
}

// declarations -> { CONST ... | TYPE ... | VAR ... | routine }
void TCompiler::ParseBlockDeclarations()
{
    // Sections and routines may come in any order and repeat; the first other token ends the
    // declarations.
    for (;;) {
        if (Is(TTok::Const))
            ParseConstSection();
        else if (Is(TTok::Type))
            ParseTypeSection();
        else if (Is(TTok::Var))
            ParseVarSection();
        else if (Is(TTok::Procedure) || Is(TTok::Function))
            ParseRoutine();
        else
            return;
    }
}

TValue TCompiler::ParseConstValue(const TType *&type)
{
    // The position is taken before parsing so that the error points to the start of the
    // expression. The cast relies on IsConst marking a TConstExpr.
    const TToken &at = Tok();
    TExprPtr e = ParseExpression();
    if (!e->IsConst())
        FailAt("Constant expression expected", at);
    type = e->type;
    return static_cast<TConstExpr *>(e.get())->value;
}

// constSection -> CONST { ident [':' type] '=' constExpr ';' }
void TCompiler::ParseConstSection()
{
    Expect(TTok::Const);
    do {
        const TToken &nameTok = Expect(TTok::Ident);
        std::string name(nameTok.text);
        if (Accept(TTok::Colon)) {
            // A typed constant is an initialised variable.
            const TType *t = ParseType();
            Expect(TTok::Eq);
            const TToken &at = Tok();
            TExprPtr e = Coerce(ParseExpression(t), t, at);
            if (!e->IsConst())
                FailAt("Constant expression expected", at);
            TSymbol *sym = Declare(TSymKind::Var, name, nameTok);
            sym->type = t;
            sym->level = m_contexts.back()->level;
            sym->slot = AllocSlot(t);
            if (sym->level != 0)
                FailAt("Typed constants are only allowed at program level", nameTok);
            // For a set or compound type, AllocSlot has already queued a default entry for this
            // slot; this entry, carrying the constant value, comes after it.
            m_program.globalInits.push_back({sym->slot, t, static_cast<TConstExpr *>(e.get())->value, true});
        } else {
            // An untyped constant takes the type of its expression and gets no slot.
            Expect(TTok::Eq);
            const TType *t = nullptr;
            TValue v = ParseConstValue(t);
            TSymbol *sym = Declare(TSymKind::Const, name, nameTok);
            sym->type = t;
            sym->value = v;
        }
        Expect(TTok::Semi);
    } while (Is(TTok::Ident));
}

// typeSection -> TYPE { ident '=' type ';' }
void TCompiler::ParseTypeSection()
{
    Expect(TTok::Type);
    do {
        const TToken &nameTok = Expect(TTok::Ident);
        std::string name(nameTok.text);
        Expect(TTok::Eq);
        // The duplicate check comes before ParseType because a class type may declare its own name
        // while being parsed. The symbol is then added below only if that did not happen.
        if (m_scopes.back()->names.count(Lower(name)))
            FailAt("Duplicate identifier '" + name + "'", nameTok);
        const TType *t = ParseType(name);
        if (!m_scopes.back()->names.count(Lower(name)))
            Declare(TSymKind::Type, name, nameTok)->type = t;
        Expect(TTok::Semi);
    } while (Is(TTok::Ident));
}

// varSection -> VAR { identlist ':' type ['=' constExpr] ';' }
void TCompiler::ParseVarSection()
{
    Expect(TTok::Var);
    do {
        std::vector<const TToken *> names;
        do
            names.push_back(&Expect(TTok::Ident));
        while (Accept(TTok::Comma));
        Expect(TTok::Colon);
        const TType *t = ParseType();
        TValue init;
        bool hasInit = false;
        // The initialiser is parsed once and its value is queued for each name in the list, so var
        // A, B: Integer = 5; sets both to 5. Only program-level variables may have one.
        if (Accept(TTok::Eq)) {
            const TToken &at = Tok();
            TExprPtr e = Coerce(ParseExpression(t), t, at);
            if (!e->IsConst())
                FailAt("Constant expression expected", at);
            if (m_contexts.back()->level != 0)
                FailAt("Initialised variables are only allowed at program level", at);
            init = static_cast<TConstExpr *>(e.get())->value;
            hasInit = true;
        }
        for (const TToken *n : names) {
            TSymbol *sym = Declare(TSymKind::Var, std::string(n->text), *n);
            sym->type = t;
            sym->level = m_contexts.back()->level;
            sym->slot = AllocSlot(t);
            // Only routine locals are candidates for the unused-variable hint; globals never are.
            sym->warnUnused = sym->level > 0;
            m_contexts.back()->locals.push_back(sym);
            if (hasInit)
                m_program.globalInits.push_back({sym->slot, t, init, true});
        }
        Expect(TTok::Semi);
    } while (Is(TTok::Ident));
}

// heading -> ident [ '(' paramGroup { ';' paramGroup } ')' ] [ ':' type ]
TRoutine *TCompiler::ParseHeading(bool standalone, bool isFunction, std::string &name, const TToken *&nameTok)
{
    nameTok = &Expect(TTok::Ident);
    name = std::string(nameTok->text);
    // A new routine is always added here. ParseRoutine removes it again when it turns out to be
    // the body of a forward declaration.
    m_program.routines.push_back(std::make_unique<TRoutine>());
    TRoutine *r = m_program.routines.back().get();
    r->name = name;
    r->line = nameTok->line;
    r->col = nameTok->col;
    if (Is(TTok::LParen))
        ParseParams(*r);
    if (isFunction) {
        Expect(TTok::Colon);
        r->result = ParseType();
        // An open array type is rejected as a function result.
        if (r->result->kind == TKind::OpenArray)
            Fail("Invalid function result type");
    } else if (standalone && Is(TTok::Colon)) {
        Fail("';' expected but ':' found");
    }
    return r;
}

// paramGroup -> [VAR|CONST|OUT] identlist [':' (type | ARRAY OF (type|CONST))] ['=' constExpr]
void TCompiler::ParseParams(TRoutine &routine)
{
    Expect(TTok::LParen);
    // An empty pair of parentheses gives no parameters.
    if (Accept(TTok::RParen))
        return;
    do {
        TParamMode mode = TParamMode::Value;
        if (Accept(TTok::Var))
            mode = TParamMode::Var;
        else if (Accept(TTok::Const))
            mode = TParamMode::Const;
        else if (IsIdent("out") && PeekTok().kind == TTok::Ident) {
            Accept(TTok::Ident);
            mode = TParamMode::Out;
        }
        std::vector<std::string> names;
        do
            names.push_back(ExpectIdent());
        while (Accept(TTok::Comma));
        const TType *t = nullptr;
        if (Accept(TTok::Colon)) {
            // Only array followed directly by of starts an open array or array of const; other
            // array types go to ParseType.
            if (Is(TTok::Array) && PeekTok().kind == TTok::Of) {
                Accept(TTok::Array);
                Accept(TTok::Of);
                if (Accept(TTok::Const)) {
                    t = m_arrayOfConst;
                } else {
                    // Each open array parameter group gets a type of its own, named after its
                    // element, such as "array of Integer".
                    TType *open = NewType(TKind::OpenArray);
                    open->elem = ParseType();
                    open->name = "array of " + open->elem->name;
                    t = open;
                }
            } else {
                t = ParseType();
            }
        } else if (mode == TParamMode::Value) {
            Fail("':' expected but '" + std::string(Tok().text) + "' found");
        } else {
            Fail("Untyped parameters are not supported");
        }
        TParam param;
        param.type = t;
        param.mode = mode;
        if (Accept(TTok::Eq)) {
            const TToken &defaultAt = Tok();
            // A default value needs a group with one name that is not passed by reference, so A,
            // B: Integer = 1 fails.
            if (param.IsByRef() || names.size() != 1)
                FailAt("Default parameter values are for one value parameter at a time", defaultAt);
            const TType *dt = nullptr;
            // The value is held by a shared pointer, so copies of the parameter share it.
            param.defaultValue = std::make_shared<TValue>(ParseConstValue(dt));
            param.defaultType = dt;
            param.hasDefault = true;
        } else if (!routine.params.empty() && routine.params.back().hasDefault) {
            Fail("Default value required for '" + names.front() + "'");
        }
        // The group's parameter is copied once per name, with only the name differing.
        for (auto &n : names) {
            param.name = n;
            routine.params.push_back(param);
        }
    } while (Accept(TTok::Semi));
    Expect(TTok::RParen);
}

// routine -> (PROCEDURE|FUNCTION) heading ';' [FORWARD ';' | declarations compound ';']
void TCompiler::ParseRoutine()
{
    bool isFunction = Is(TTok::Function);
    // This consumes the procedure or function keyword.
    Accept(Tok().kind);
    std::string name;
    const TToken *nameTok = nullptr;
    TFuncContext &outer = *m_contexts.back();
    TRoutine *r = ParseHeading(false, isFunction, name, nameTok);
    // Top-level routines get level 1, since the main block is level 0; a routine nested in one of
    // them gets 2.
    r->level = outer.level + 1;
    Expect(TTok::Semi);
    bool forward = false;
    // The directives may come in any order, each followed by a semicolon, and only forward changes
    // anything.
    while (IsIdent("forward") || IsIdent("overload") || IsIdent("stdcall") || IsIdent("register")) {
        if (IsIdent("forward"))
            forward = true;
        Accept(TTok::Ident);
        Expect(TTok::Semi);
    }
    // A body for an earlier forward declaration takes over its routine.
    auto &names = m_scopes.back()->names;
    auto it = names.find(Lower(name));
    // A body matches an earlier forward declaration in the same scope that has no body yet. This
    // heading must not itself be forward, and the earlier one must not be an unbound host member.
    if (it != names.end() && it->second->kind == TSymKind::Routine && !it->second->routine->defined &&
        !forward && it->second->routine->unboundName.empty()) {
        TRoutine *prior = it->second->routine;
        // Only the parameter count and function-versus-procedure are compared. procedure P(A:
        // Integer); forward; followed by procedure P(A, B: Integer); fails, while changed
        // parameter types are simply taken over.
        if (prior->params.size() != r->params.size() || (prior->result == nullptr) != (r->result == nullptr))
            FailAt("Declaration of '" + name + "' differs from previous declaration", *nameTok);
        // Keep the forward routine object: calls compiled so far point to it.
        prior->params = r->params;
        prior->result = r->result;
        // The routine that ParseHeading has just added is dropped.
        if (m_program.routines.back().get() == r)
            m_program.routines.pop_back();
        r = prior;
    } else {
        // Otherwise the name is declared anew, so a second forward declaration of the same name
        // fails as a duplicate.
        Declare(TSymKind::Routine, name, *nameTok)->routine = r;
    }
    // A forward routine stays undefined until its body appears; if none does, CompileProgram
    // reports it at the end.
    if (forward)
        return;
    r->defined = true;

    TFuncContext ctx;
    ctx.routine = r;
    ctx.level = r->level;
    m_contexts.push_back(&ctx);
    PushScope();
    // The frame holds the parameters in order, then Result, then locals from AllocSlot. For
    // example, function F(A, B: Integer): String; var S: String; puts A in slot 0, B in 1, Result
    // in 2 and S in 3.
    r->frameSize = 0;
    for (const TParam &p : r->params) {
        // Parameters share the position of the routine name, and two parameters of the same name
        // fail as duplicates.
        TSymbol *sym = Declare(TSymKind::Var, p.name, *nameTok);
        sym->type = p.type;
        sym->level = r->level;
        sym->slot = r->frameSize++;
        // Var and out parameters hold a reference and const parameters are read-only. Only value
        // parameters of non-scalar type clear scalarFrame.
        sym->byRef = p.IsByRef();
        sym->readOnly = p.mode == TParamMode::Const;
        if (!p.IsByRef() && !IsScalarType(p.type))
            r->scalarFrame = false;
    }
    if (r->result) {
        r->resultSlot = r->frameSize++;
        if (!IsScalarType(r->result))
            r->scalarFrame = false;
        // A compound or set Result gets a fresh initial value, like a local of that type.
        if (r->result->IsCompoundValue() || r->result->kind == TKind::Set)
            r->initSlots.push_back({r->resultSlot, r->result});
        // Result is an ordinary variable of the routine's scope, so a parameter named Result fails
        // as a duplicate.
        TSymbol *res = Declare(TSymKind::Var, "Result", *nameTok);
        res->type = r->result;
        res->level = r->level;
        res->slot = r->resultSlot;
        ctx.result = res;
    }
    ParseBlockDeclarations();
    if (!Is(TTok::Begin))
        Expect(TTok::Begin);
    r->body = ParseCompound();
    Expect(TTok::Semi);
    // These checks run after the body, when the context holds the uses and assignments seen in it.
    WarnUnused(ctx);
    if (r->result && !ctx.resultAssigned)
        Warn("Return value of function '" + r->name + "' might be undefined", r->line, r->col,
             nameTok->file, false);
    // The scope and context are popped so that parsing continues in the enclosing routine.
    PopScope();
    m_contexts.pop_back();
}

} // namespace dd::pascal
