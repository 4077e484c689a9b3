// Calls and exception handling: the nodes that manage frames and unwinding.
#include "uPasStmtNodes.h"

#include <new>

namespace dd::pascal {

namespace {

// Restores the caller's frame and releases the callee's slots however the
// call ends (normally, by Exit, or by a run-time error).
struct TCallGuard {
    TExec &ex;
    TValueStack::TMark mark;
    TFrame *saved;
    // Chooses between ReleaseScalar and Release when the callee's slots are given back; the mark
    // and the saved frame are both taken before the callee's slots are pushed.
    bool scalar;
    ~TCallGuard()
    {
        ex.frame = saved;
        --ex.depth;
        if (scalar)
            ex.stack.ReleaseScalar(mark);
        else
            ex.stack.Release(mark);
    }
};

// Gives a value from a host the shape its type needs: a record or static
// array with every item, strings for sets, so that scripts never meet a
// missing or short record.
void ConformValue(TValue &v, const TType *type)
{
    switch (type->kind) {
    // A new value of the declared shape is built, and as many items as both values have are copied
    // into it recursively, so a record of three fields from a host that gives two keeps its third
    // field at its initial value, and surplus host items are dropped.
    case TKind::Record: case TKind::Array: {
        TValue shaped;
        InitValue(shaped, type);
        size_t count = shaped.box->items.size();
        for (size_t k = 0; v.box && k < count && k < v.box->items.size(); ++k) {
            const TType *itemType = type->kind == TKind::Record ? type->fields[k].type : type->elem;
            TValue item = v.box->items[k];
            ConformValue(item, itemType);
            StoreValue(shaped.box->items[k], item, itemType);
        }
        v.box = shaped.box;
        break;
    }
    case TKind::DynArray:
        // A box with value semantics is replaced by a new TBox built from it, and the flag is
        // cleared on the new box before the items are conformed.
        if (v.box && v.box->valueSemantics) {
            // Arrays from hosts are shared, never copied on assignment.
            v.box = std::make_shared<TBox>(*v.box);
            v.box->valueSemantics = false;
        }
        if (v.box)
            for (TValue &item : v.box->items)
                ConformValue(item, type->elem);
        break;
    case TKind::Set:
        // Sets are resized to kSetUnits code units, padding with zeros or cutting off extra units.
        v.s.resize(kSetUnits, u'\0');
        break;
    default:
        break;
    }
}

// Gives back everything pushed after the mark when the native call returns or throws.
struct TStackGuard {
    TExec &ex;
    TValueStack::TMark mark;
    ~TStackGuard() { ex.stack.Release(mark); }
};

} // namespace

void TCallExpr::Prepare()
{
    // The pass modes are worked out once from the routine's parameters, so EvalArgs only has to
    // switch on them for each call.
    m_pass.clear();
    for (size_t k = 0; k < args.size(); ++k) {
        const TParam &p = m_routine->params[k];
        TPassInfo info{TPass::Value, TIntSize::S64};
        if (p.IsByRef()) {
            info.pass = TPass::Ref;
        } else {
            switch (p.type->kind) {
            case TKind::Integer:
                // Integer types narrower than 64 bits are narrowed to their size as they are
                // passed; 64-bit integers, booleans, chars and enums are stored as they are.
                info.pass = p.type->size == TIntSize::S64 ? TPass::Ordinal : TPass::Int;
                info.size = p.type->size;
                break;
            case TKind::Boolean: case TKind::Char: case TKind::Enum: info.pass = TPass::Ordinal; break;
            case TKind::Real: info.pass = TPass::Real; break;
            case TKind::String: info.pass = TPass::String; break;
            default:
                // A compound parameter passed by value gets its box replaced with the result of
                // CloneBox; const and other modes pass the evaluated value.
                info.pass = p.mode == TParamMode::Value && p.type->IsCompoundValue() ? TPass::CloneValue
                                                                                    : TPass::Value;
                break;
            }
        }
        m_pass.push_back(info);
    }
}

inline void TCallExpr::EvalArgs(TExec &ex, TValue *slots)
{
    size_t n = args.size();
    for (size_t k = 0; k < n; ++k) {
        TExpr *a = args[k].get();
        TValue &slot = slots[k];
        switch (m_pass[k].pass) {
        case TPass::Ref: slot.ref = a->Ref(ex); break;
        case TPass::Int: slot.i = Narrow(a->EvalInt(ex), m_pass[k].size); break;
        case TPass::Ordinal: slot.i = a->EvalInt(ex); break;
        case TPass::Real: slot.r = a->EvalReal(ex); break;
        case TPass::String: slot.s = a->EvalStr(ex); break;
        case TPass::Value: a->Eval(ex, slot); break;
        case TPass::CloneValue:
            a->Eval(ex, slot);
            slot.box = CloneBox(slot.box);
            break;
        }
    }
}

template <class Take> inline void TCallExpr::CallScript(TExec &ex, Take take)
{
    TRoutine &r = *m_routine;
    // Two limits are checked: the script call depth, and, when a stack base is set, the distance
    // from that base to this native frame, compared with stackBudget.
    if (ex.depth >= ex.maxDepth ||
        (ex.stackBase &&
         size_t(ex.stackBase - static_cast<const char *>(__builtin_frame_address(0))) > ex.stackBudget))
        RunError("Stack overflow");
    ex.meter.Tick();
    TValueStack::TMark mark = ex.stack.Mark();
    // At least one slot is pushed, even for a routine whose frame size is zero.
    TValue *slots = ex.stack.Push(size_t(r.frameSize > 0 ? r.frameSize : 1));
    ++ex.depth;
    // The guard is built right after depth is raised and before any argument runs, so a run-time
    // error in an argument or in the body still restores frame and depth and releases the slots.
    TCallGuard guard{ex, mark, ex.frame, r.scalarFrame};
    EvalArgs(ex, slots);
    // Free slots hold no strings or arrays, but a scalar frame may have left
    // a number behind: locals start at zero.
    for (int k = int(args.size()); k < r.frameSize; ++k)
        slots[k].i = 0;
    for (auto &[slot, type] : r.initSlots)
        InitValue(slots[slot], type);
    TFrame *up = nullptr;
    // A negative m_hops leaves the new frame with no outer frame; otherwise the chain is followed
    // m_hops levels from the caller's frame.
    if (m_hops >= 0) {
        up = ex.frame;
        for (int k = 0; k < m_hops; ++k)
            up = up->up;
    }
    TFrame frame{slots, up};
    ex.frame = &frame;
    Run(ex, r.body.get());
    // take runs while the guard still holds the slots, so it can read or move the result before
    // they are released.
    if (r.resultSlot >= 0)
        take(slots[r.resultSlot]);
}

int64_t TCallExpr::EvalInt(TExec &ex)
{
    // Routines with a script body return their integer through the lambda without building a
    // TValue; every other kind goes through Invoke.
    if (m_routine->body) {
        int64_t result = 0;
        CallScript(ex, [&](TValue &v) { result = v.i; });
        return result;
    }
    TValue v;
    Invoke(ex, v);
    return v.i;
}

double TCallExpr::EvalReal(TExec &ex)
{
    if (m_routine->body) {
        double result = 0;
        CallScript(ex, [&](TValue &v) { result = v.r; });
        return result;
    }
    TValue v;
    Invoke(ex, v);
    return v.r;
}

void TCallExpr::Invoke(TExec &ex, TValue &result)
{
    TRoutine &r = *m_routine;
    if (r.body) {
        // The integer, string and box are moved out of the result slot rather than copied, because
        // the slot is released right after.
        CallScript(ex, [&](TValue &v) {
            result.i = v.i;
            result.s = std::move(v.s);
            result.box = std::move(v.box);
        });
        return;
    }
    if (r.native) {
        TStackGuard guard{ex, ex.stack.Mark()};
        TValue *slots = ex.stack.Push(args.empty() ? 1 : args.size());
        EvalArgs(ex, slots);
        r.native(ex, slots, result);
        return;
    }
    if (r.host) {
        std::vector<TValue> own;
        // A call that comes back into this same expression while it is already busy, for example
        // through recursion, uses a local vector, so the shared one is not overwritten.
        std::vector<TValue> &values = m_hostArgsBusy ? own : m_hostArgs;
        values.resize(args.size());
        struct TRelease {
            std::vector<TValue> &values;
            bool &busy;
            bool wasBusy;
            ~TRelease()
            {
                busy = wasBusy;
                // The next call starts from empty values.
                for (TValue &v : values) {
                    v.i = 0;
                    v.s.clear();
                    v.box.reset();
                }
            }
        } release{values, m_hostArgsBusy, m_hostArgsBusy};
        m_hostArgsBusy = true;
        bool anyByRef = false;
        for (const auto &p : r.params)
            anyByRef = anyByRef || p.IsByRef();
        // The current value of each var argument is stored in first, so the host sees it; after
        // the call it is conformed and written back through the same reference.
        std::vector<TValue *> refs(anyByRef ? args.size() : 0, nullptr);
        for (size_t k = 0; k < args.size(); ++k) {
            if (anyByRef && r.params[k].IsByRef()) {
                refs[k] = args[k]->Ref(ex);
                StoreValue(values[k], *refs[k], r.params[k].type);
            } else {
                args[k]->Eval(ex, values[k]);
            }
        }
        TValue answer;
        // Script errors pass through unchanged, while other C++ exceptions become run-time errors:
        // bad_alloc becomes "Out of memory" and the rest use their what() text.
        try {
            answer = r.host(values);
        } catch (const TScriptError &) {
            throw;
        } catch (const std::bad_alloc &) {
            RunError("Out of memory");
        } catch (const std::exception &e) {
            RunError(e.what());
        }
        for (size_t k = 0; k < refs.size(); ++k)
            if (refs[k]) {
                ConformValue(values[k], r.params[k].type);
                StoreValue(*refs[k], values[k], r.params[k].type);
            }
        if (r.result) {
            ConformValue(answer, r.result);
            StoreValue(result, answer, r.result);
        }
        return;
    }
    // Arguments that are not l-values are still evaluated, so any error they raise comes before
    // the "compilation only" error.
    for (auto &a : args) {
        TValue v;
        if (!a->IsLValue())
            a->Eval(ex, v);
    }
    RunError("'" + (r.unboundName.empty() ? r.name : r.unboundName) +
             "' is declared for compilation only and cannot run");
}

TFlow TTryExceptStmt::Exec(TExec &ex)
{
    std::string message;
    TFrame *frame = ex.frame;
    int depth = ex.depth;
    // Only TScriptError and bad_alloc are caught; any other exception leaves the statement
    // unhandled.
    try {
        return Run(ex, body.get());
    } catch (const TScriptError &e) {
        message = e.what();
    } catch (const std::bad_alloc &) {
        message = "Out of memory";
    }
    // The frame and depth are set back to their values at entry before the handler runs.
    ex.frame = frame;
    ex.depth = depth;
    // The message stays on ex.handling while the handler or else part runs, and TPop removes it
    // however they end.
    ex.handling.push_back(message);
    struct TPop {
        TExec &ex;
        ~TPop() { ex.handling.pop_back(); }
    } pop{ex};
    if (exceptionVar) {
        TValue *v = exceptionVar->Ref(ex);
        // The exception variable receives the message as text, and its integer part is set to 1.
        v->s = TextFromUtf8(message);
        v->i = 1;
    }
    if (handler)
        return Run(ex, handler.get());
    // With no handler and no else part, the error is dropped and the statement ends normally.
    if (otherwise)
        return Run(ex, otherwise.get());
    return TFlow::Normal;
}

} // namespace dd::pascal
