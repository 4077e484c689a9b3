// The Pascal Script engine: compiles a script written in the Pascal dialect
// of the program's scripts and runs its main block.
//
// Use: SetScript, then Compile (declarations of the host are made in the
// compile event, afresh at every compilation), then Execute as often as
// wanted.  Messages() reports the last compilation; LastError() the last run.
// An engine is used by one thread at a time; separate engines are
// independent (no global state).
#pragma once

#include "uPasValue.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace dd::pascal {

class TCompiler;
struct TProgram;

using THostFunction = std::function<TValue(std::vector<TValue> &args)>;

// The representation of a host routine's parameters and result, for hosts
// that convert values to their own types.
enum class TArgKind {
    None,     // no result (a procedure)
    Integer,  // any integer, enumeration or Char: TValue::i
    Real,     // TValue::r
    Boolean,  // TValue::i, 0 or 1
    String,   // TValue::s, UTF-16 (AsString() for UTF-8)
    Strings,  // an array of strings: TValue items
    Integers, // an array of integers: TValue items
    Other,    // records, sets, classes: passed as they are
};
struct THostSignature {
    std::vector<TArgKind> params;
    TArgKind result = TArgKind::None;
};

struct TCompilerMessage {
    enum class TKind { Error, Warning, Hint };
    TKind kind = TKind::Error;
    int line = 0, col = 0;
    std::string file; // empty for the script itself, else the include file
    std::string text;
    // "[Error] (12:5): Unknown identifier 'Foo'"
    std::string ToString() const;
};

class TPascalEngine {
public:
    TPascalEngine();
    ~TPascalEngine();
    TPascalEngine(const TPascalEngine &) = delete;
    TPascalEngine &operator=(const TPascalEngine &) = delete;

    void SetScript(std::string text) { m_script = std::move(text); }
    const std::string &Script() const { return m_script; }
    // Folder in which {$I name} looks for relative names.
    void SetIncludeDir(std::string dir) { m_includeDir = std::move(dir); }
    // Preprocessor symbols defined before each compilation.
    void SetDefines(std::set<std::string> defines) { m_defines = std::move(defines); }

    // Raised during every compilation, after the built-in declarations: the
    // place for AddFunction, AddConstant and AddType.
    using TCompileEvent = std::function<void(TPascalEngine &)>;
    void SetOnCompile(TCompileEvent handler) { m_onCompile = std::move(handler); }

    // Compiles the script; false on the first error.  A failed compilation
    // discards any earlier compiled program.
    bool Compile();
    bool Compiled() const { return m_program != nullptr; }
    const std::vector<TCompilerMessage> &Messages() const { return m_messages; }

    // Runs the compiled main block; false with LastError() on a run-time
    // error or when nothing is compiled.  Effects already made stay.
    bool Execute();
    const std::string &LastError() const { return m_lastError; }
    int LastErrorLine() const { return m_lastErrorLine; }
    int LastErrorCol() const { return m_lastErrorCol; }

    // Host declarations; only accepted during the compile event.  Each
    // returns false when refused: outside the event, empty or duplicate
    // name, or a declaration that does not parse.
    //   AddFunction("procedure Volume(const aInteger:integer);", callable)
    bool AddFunction(const std::string &declaration, THostFunction callable);
    // The same, telling the parameters' and result's representation.
    bool AddFunction(const std::string &declaration, THostFunction callable, THostSignature &signature);
    //   AddConstant("clCream", "Integer", TValue::Integer(0xF0FBFF))
    bool AddConstant(const std::string &name, const std::string &typeName, const TValue &value);
    //   AddType("TPoint", "record x,y: Longint; end;"); a class declaration
    //   ("class(TPersistent) ... end") is for compilation only: its methods
    //   and properties compile and fail when run.
    bool AddType(const std::string &name, const std::string &declaration);
    // The compile-time declarations of the toolkit's graphics unit: TColor,
    // the colour names, font and pen styles, TFont, TCanvas and the like.
    bool AddGraphicsDeclarations();

    // Limits of a run (deep recursion ends with "Stack overflow").
    void SetMaxDepth(int depth) { m_maxDepth = depth; }
    // The longest a run may take, in milliseconds; past it the run ends
    // with "Time limit exceeded".  0 (the default) is no limit.
    void SetTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }
    // How far the process's memory may grow during a run, in bytes; past
    // it the run ends with "Memory limit exceeded".  Allocations of other
    // threads count too: a guard against a runaway script, not an exact
    // budget.  0 (the default) is no limit.
    // A script cannot catch either limit in a try..except block; its
    // finally blocks still run.
    void SetMemoryLimit(std::size_t bytes) { m_memoryLimit = bytes; }

private:
    std::string m_script;
    std::string m_includeDir;
    std::set<std::string> m_defines;
    TCompileEvent m_onCompile;
    std::vector<TCompilerMessage> m_messages;
    std::unique_ptr<TProgram> m_program;
    TCompiler *m_compiler = nullptr; // set during Compile only
    std::string m_lastError;
    int m_lastErrorLine = 0, m_lastErrorCol = 0;
    int m_maxDepth = 4000;
    int m_timeLimitMs = 0;
    std::size_t m_memoryLimit = 0;
    bool m_running = false; // Execute is on the stack: the program must stay
};

} // namespace dd::pascal
