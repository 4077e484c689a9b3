// The compiler of the Pascal engine (internal): a single-pass recursive
// descent parser and type checker that builds the node tree of TProgram.
//
// One TCompiler lives for one compilation.  Its system scope holds the
// built-in types and routines and the host's declarations; the script's own
// declarations go in scopes below it.  The first error throws TCompileError.
#pragma once

#include "uPasLexer.h"
#include "uPasRuntime.h"

#include <deque>
#include <unordered_map>

namespace dd::pascal {

struct TCompilerMessage;

enum class TSymKind : uint8_t { Const, Type, Var, Routine, Builtin, WithField };

// Built-in routines whose typing or code the compiler makes itself.
enum class TBuiltin : uint8_t {
    Inc, Dec, Length, SetLength, High, Low, Ord, Chr, Succ, Pred, Include, Exclude,
    Random, Exit, Break, Continue, Assigned, Abs, Max, Min,
};

struct TSymbol {
    TSymKind kind = TSymKind::Const;
    std::string name; // as declared
    int line = 0, col = 0, file = 0;
    const TType *type = nullptr;
    TValue value;          // Const
    int level = 0;         // Var, WithField: 0 global, else routine depth
    int slot = 0;          // Var, WithField (the holder slot)
    bool byRef = false;    // Var: var/out parameter
    bool readOnly = false; // Var: const parameter, loop variable
    bool used = false;
    bool warnUnused = false;
    int fieldIndex = 0;    // WithField
    TRoutine *routine = nullptr; // Routine
    TBuiltin builtin = TBuiltin::Inc;
};

struct TScope {
    std::unordered_map<std::string, TSymbol *> names; // by lower-case name
};

// The routine being compiled (nullptr routine for the main block).
struct TFuncContext {
    TRoutine *routine = nullptr;
    int level = 0;
    int loopDepth = 0;
    int exceptDepth = 0;
    TSymbol *result = nullptr;
    bool resultAssigned = false;
    std::vector<TSymbol *> locals;
};

class TCompiler {
public:
    TCompiler(TProgram &program, TSourceSet &sources, std::vector<TCompilerMessage> &messages);

    // Built-in types, constants and routines of the system scope.
    void DeclareSystem();
    // Host declarations, valid while compiling; false when refused.
    bool AddFunction(const std::string &declaration, THostFunction host, TNativeFunction native = nullptr,
                     const TRoutine **added = nullptr);
    bool AddConstant(const std::string &name, const std::string &typeName, const TValue &value);
    bool AddType(const std::string &name, const std::string &declaration);
    // Compiles the script tokens into the program.  Throws TCompileError.
    void CompileProgram(std::vector<TToken> tokens);

    static constexpr int kMaxNesting = 200;

private:
    // tokens
    const TToken &Tok() const { return (*m_tokens)[m_pos]; }
    const TToken &PeekTok(size_t ahead = 1) const;
    bool Is(TTok kind) const { return Tok().kind == kind; }
    bool IsIdent(const char *lowerWord) const;
    bool Accept(TTok kind);
    const TToken &Expect(TTok kind);
    std::string ExpectIdent();
    [[noreturn]] void Fail(const std::string &text) const;
    [[noreturn]] void FailAt(const std::string &text, const TToken &at) const;
    void Warn(const std::string &text, int line, int col, int file, bool hint);

    // scopes and symbols
    void PushScope();
    void PopScope();
    TSymbol *Lookup(const std::string &lowerName) const;
    TSymbol *Declare(TSymKind kind, const std::string &name, const TToken &at);
    TSymbol *NewSymbol();
    TType *NewType(TKind kind, const std::string &name = {});
    const TType *NamedType(const char *lowerName) const;
    int AllocSlot(const TType *type);
    void WarnUnused(TFuncContext &ctx);

    // declarations (uPasCompiler.cpp)
    void ParseBlockDeclarations();
    void ParseConstSection();
    void ParseTypeSection();
    void ParseVarSection();
    void ParseRoutine();
    TRoutine *ParseHeading(bool standalone, bool isFunction, std::string &name, const TToken *&nameTok);
    void ParseParams(TRoutine &routine);
    TValue ParseConstValue(const TType *&type);

    // types (uPasCompileType.cpp); `name` is the declared type's name,
    // empty for a type written in place
    const TType *ParseType(const std::string &name = {});
    const TType *ParseTypeBody(const std::string &name);
    const TType *ParseEnumType(const std::string &name);
    const TType *ParseSetType(const std::string &name);
    const TType *ParseArrayType(const std::string &name);
    const TType *ParseRecordType(const std::string &name);
    const TType *ParseClassType(const std::string &name);
    const TType *ParseNamedType();
    const TType *ParseSubrangeType(const std::string &name);

    // statements (uPasCompileStmt.cpp)
    TStmtPtr ParseStatement();
    TStmtPtr ParseCompound();
    TStmtPtr ParseStatementList(std::initializer_list<TTok> enders);
    TStmtPtr ParseSimpleStatement();
    TStmtPtr ParseIf();
    TStmtPtr ParseCase();
    TStmtPtr ParseFor();
    TStmtPtr ParseWhile();
    TStmtPtr ParseRepeat();
    TStmtPtr ParseWith();
    TStmtPtr ParseTry();
    TStmtPtr ParseRaise();
    TStmtPtr MakeAssign(TExprPtr target, TExprPtr value, const TToken &at);
    TStmtPtr ParseBuiltinStatement(TSymbol *sym, const TToken &at);

    // expressions (uPasCompileExpr.cpp)
    TExprPtr ParseExpression(const TType *expected = nullptr);
    TExprPtr ParseSimpleExpression(const TType *expected);
    TExprPtr ParseTerm(const TType *expected);
    TExprPtr ParseFactor(const TType *expected);
    TExprPtr ParseDesignator(bool statement, bool *isResultTarget = nullptr);
    TExprPtr ParseSelectors(TExprPtr base);
    TExprPtr ParseSetOrArray(const TType *expected);
    TExprPtr ParseCall(TRoutine *routine, const TToken &at, bool requireParens);
    std::vector<TExprPtr> ParseArguments(const std::vector<TParam> &params, const TToken &at,
                                         const std::string &name);
    TExprPtr ParseBuiltinCall(TSymbol *sym, const TToken &at);
    TExprPtr ParseClassMember(TExprPtr base, const TType *cls, const TToken &at);
    TExprPtr VarNode(TSymbol *sym);
    TExprPtr Binary(TTok op, TExprPtr a, TExprPtr b, const TToken &at);
    TExprPtr Fold(TExprPtr e, const TToken &at);
    const TType *RequireOrdinal(const TExprPtr &e, const TToken &at);

public:
    // Converts `e` to `target` for an assignment or a value argument, or
    // fails with "Type mismatch" at `at`.
    TExprPtr Coerce(TExprPtr e, const TType *target, const TToken &at);
    static bool SameType(const TType *a, const TType *b);
    const TType *TypeOf(const char *lowerName) const { return NamedType(lowerName); }

private:
    TProgram &m_program;
    TSourceSet &m_sources;
    std::vector<TCompilerMessage> &m_messages;
    const std::vector<TToken> *m_tokens = nullptr;
    size_t m_pos = 0;
    std::vector<std::unique_ptr<TScope>> m_scopes;
    std::deque<TSymbol> m_symbols;
    std::vector<TFuncContext *> m_contexts;
    int m_nesting = 0;
    bool m_designatorReadOnly = false; // the last designator's root may not be assigned
    bool m_inSystem = true;
    std::vector<std::vector<TToken>> m_tokenStore;
    // well-known types
    const TType *m_integer = nullptr, *m_int64 = nullptr, *m_boolean = nullptr, *m_char = nullptr,
                *m_real = nullptr, *m_string = nullptr, *m_void = nullptr, *m_nil = nullptr,
                *m_exception = nullptr, *m_byteSet = nullptr, *m_arrayOfConst = nullptr;

    friend struct TNesting;
};

// Bounds the recursion of the parser on deeply nested input.
struct TNesting {
    TCompiler &c;
    explicit TNesting(TCompiler &compiler) : c(compiler)
    {
        if (++c.m_nesting > TCompiler::kMaxNesting)
            c.Fail("Expression or statement nested too deeply");
    }
    ~TNesting() { --c.m_nesting; }
};

// Registers the run-time library routines (uPasRtl.cpp).
void DeclareRtl(TCompiler &compiler);

} // namespace dd::pascal
