// Run-time state of the Pascal engine: the value stack, call frames and the
// base classes of the executable node tree.
//
// The compiler turns a script into a tree of typed nodes whose variables are
// resolved to slots (global, local, or a number of static-link hops up), so a
// run does no name lookups.  An expression node answers in the representation
// its static type asks for (EvalInt for ordinals, EvalReal, EvalStr, or the
// generic Eval); lvalues also give the address of their storage (Ref).
#pragma once

#include "uPasTypes.h"

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace dd::pascal {

struct TExec;

// Status of a statement after it ran: how control leaves it.
enum class TFlow : uint8_t { Normal, Break, Continue, Exit };

// Slots of values allocated in LIFO order from chunks that never move, so
// that a var parameter may hold the address of a caller's slot.
class TValueStack {
public:
    struct TMark { size_t chunk, top; };
    TMark Mark() const { return {m_chunk, m_top}; }
    TValue *Push(size_t count)
    {
        if (m_chunk < m_chunks.size() && m_top + count <= m_chunks[m_chunk].size) {
            TValue *slots = &m_chunks[m_chunk].slots[m_top];
            m_top += count;
            return slots;
        }
        return PushChunk(count);
    }
    void Release(TMark mark);
    // Release for frames whose slots hold no strings or arrays.
    void ReleaseScalar(TMark mark)
    {
        if (mark.chunk == m_chunk && mark.top <= m_top)
            m_top = mark.top;
        else
            Release(mark);
    }

private:
    TValue *PushChunk(size_t count);
    static constexpr size_t kChunkSize = 1 << 14;
    struct TChunk { std::unique_ptr<TValue[]> slots; size_t size; size_t used; };
    std::vector<TChunk> m_chunks;
    size_t m_chunk = 0, m_top = 0;
};

// Ends a run that went past one of its limits.  Deliberately not a
// TScriptError: a script's try..except cannot catch it (its finally parts
// still run), so a runaway loop around a try block ends as well.
// Thrown by Halt: ends a run as a success.  Not an exception the script can
// catch (it derives from nothing a handler knows).
struct TScriptHalt {};

class TScriptLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The time and memory limits of one run.  Loops and calls Tick(); every
// kTickPeriod ticks the clock is read, and the heap at most once a
// millisecond.  Code about to create a large value Reserve()s its size first,
// so one allocation cannot overshoot the limit by much.  Memory is the growth
// of MemoryInUse() since Start(): allocations of other threads count too,
// which makes it a guard against a runaway script, not an exact budget.
class TRunMeter {
public:
    // Limits of 0 are none.
    void Start(int64_t timeLimitMs, size_t memoryLimit);
    void Tick()
    {
        if (--m_ticks <= 0)
            Check();
    }
    void Reserve(size_t bytes)
    {
        if (m_memoryLimit != 0)
            ReserveSlow(bytes);
    }

private:
    using TClock = std::chrono::steady_clock;
    static constexpr int64_t kTickPeriod = 1024;
    static constexpr int64_t kNoTicks = INT64_MAX;
    void Check();
    void ReserveSlow(size_t bytes);
    void Measure(TClock::time_point now);

    int64_t m_ticks = kNoTicks;
    bool m_timed = false;
    TClock::time_point m_deadline{};
    size_t m_memoryLimit = 0;
    size_t m_base = 0;    // memory in use at the start
    size_t m_used = 0;    // growth at the last measure
    size_t m_pending = 0; // reserved since then
    TClock::time_point m_lastMeasure{};
};

// The memory the process has in use, in bytes: its resident size, or in a
// sanitized build the sanitizer's count of heap in use (the resident size
// there holds freed memory in quarantine).
size_t MemoryInUse();

struct TFrame {
    TValue *slots;
    TFrame *up; // the frame of the lexically enclosing routine
};

struct TExec {
    TValue *globals = nullptr;
    TFrame *frame = nullptr;
    TValueStack stack;
    int depth = 0;
    int maxDepth = 4000;
    const char *stackBase = nullptr; // machine stack at the start of the run
    size_t stackBudget = 4u << 20;
    TRunMeter meter;
    std::vector<std::string> handling; // messages of the exceptions being handled
    int line = 0, col = 0, file = 0;   // statement running, for error reports
    std::mt19937_64 random{std::random_device{}()};
};

class TExpr {
public:
    TExpr(const TType *type) : type(type) {}
    virtual ~TExpr() = default;
    virtual int64_t EvalInt(TExec &ex);
    virtual double EvalReal(TExec &ex);
    virtual TText EvalStr(TExec &ex);
    virtual void Eval(TExec &ex, TValue &out);
    // The storage of an lvalue, or nullptr for a computed value.
    virtual TValue *Ref(TExec &) { return nullptr; }
    virtual bool IsLValue() const { return false; }
    virtual bool IsConst() const { return false; }
    const TType *type;
};
using TExprPtr = std::unique_ptr<TExpr>;

class TStmt {
public:
    virtual ~TStmt() = default;
    virtual TFlow Exec(TExec &ex) = 0;
    int line = 0, col = 0, file = 0;
};
using TStmtPtr = std::unique_ptr<TStmt>;

enum class TParamMode : uint8_t { Value, Const, Var, Out };

struct TParam {
    std::string name;
    const TType *type = nullptr;
    TParamMode mode = TParamMode::Value;
    // A value parameter's default ("Count: Integer = 1"): a call may leave
    // out this parameter and every one after it.
    bool hasDefault = false;
    const TType *defaultType = nullptr;
    std::shared_ptr<TValue> defaultValue;
    bool IsByRef() const { return mode == TParamMode::Var || mode == TParamMode::Out; }
};

// A host callable: receives the arguments (var parameters may be changed and
// are copied back) and returns the function result (ignored for procedures).
using THostFunction = std::function<TValue(std::vector<TValue> &args)>;
// A built-in routine working directly on its argument slots.
using TNativeFunction = void (*)(TExec &ex, TValue *args, TValue &result);

struct TRoutine {
    std::string name;
    std::vector<TParam> params;
    const TType *result = nullptr; // nullptr for a procedure
    int level = 1;                 // 1 for routines of the program, deeper when nested
    int frameSize = 0;
    int resultSlot = -1;
    std::vector<std::pair<int, const TType *>> initSlots; // locals needing InitValue
    TStmtPtr body;
    bool defined = false;  // has a body (or a binding)
    // Every slot holds only ordinals, reals or addresses: leaving the frame
    // needs no clean-up of strings or arrays.
    bool scalarFrame = true;
    THostFunction host;
    TNativeFunction native = nullptr;
    std::string unboundName; // a compile-only class method: fails when called
    int line = 0, col = 0;
};

inline bool IsScalarType(const TType *type)
{
    return !type || type->IsOrdinal() || type->kind == TKind::Real || type->kind == TKind::Class ||
           type->kind == TKind::Nil;
}

// Initial value of a global slot.
struct TSlotInit {
    int slot;
    const TType *type;
    TValue value;
    bool hasValue;
};

// Everything a compiled script needs to run; owns its types and nodes.
struct TProgram {
    std::vector<std::unique_ptr<TType>> types;
    std::vector<std::unique_ptr<TRoutine>> routines;
    std::vector<TExprPtr> keepAlive;
    TStmtPtr main;
    int globalCount = 0;
    std::vector<TSlotInit> globalInits;
};

[[noreturn]] void RunError(const std::string &text);

// Assigns with the value semantics of `type` (records and static arrays copy).
inline void StoreValue(TValue &dst, const TValue &src, const TType *type)
{
    if (type && type->IsCompoundValue()) {
        dst.box = CloneBox(src.box);
    } else {
        dst.i = src.i;
        dst.s = src.s;
        dst.box = src.box;
    }
}

} // namespace dd::pascal
