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
    ~TCallGuard()
    {
        ex.frame = saved;
        --ex.depth;
        ex.stack.Release(mark);
    }
};

struct TStackGuard {
    TExec &ex;
    TValueStack::TMark mark;
    ~TStackGuard() { ex.stack.Release(mark); }
};

} // namespace

void TCallExpr::EvalArgs(TExec &ex, TValue *slots)
{
    for (size_t k = 0; k < args.size(); ++k) {
        const TParam &p = m_routine->params[k];
        TValue &slot = slots[k];
        if (p.IsByRef()) {
            slot.ref = args[k]->Ref(ex);
            continue;
        }
        switch (p.type->kind) {
        case TKind::Integer:
            slot.i = Narrow(args[k]->EvalInt(ex), p.type->size);
            break;
        case TKind::Boolean: case TKind::Char: case TKind::Enum:
            slot.i = args[k]->EvalInt(ex);
            break;
        case TKind::Real:
            slot.r = args[k]->EvalReal(ex);
            break;
        case TKind::String:
            slot.s = args[k]->EvalStr(ex);
            break;
        default:
            args[k]->Eval(ex, slot);
            if (p.mode == TParamMode::Value && p.type->IsCompoundValue())
                slot.box = CloneBox(slot.box);
            break;
        }
    }
}

void TCallExpr::Invoke(TExec &ex, TValue &result)
{
    TRoutine &r = *m_routine;
    if (r.native) {
        TStackGuard guard{ex, ex.stack.Mark()};
        TValue *slots = ex.stack.Push(args.empty() ? 1 : args.size());
        EvalArgs(ex, slots);
        r.native(ex, slots, result);
        return;
    }
    if (r.host) {
        std::vector<TValue> values(args.size());
        std::vector<TValue *> refs(args.size(), nullptr);
        for (size_t k = 0; k < args.size(); ++k) {
            if (r.params[k].IsByRef()) {
                refs[k] = args[k]->Ref(ex);
                StoreValue(values[k], *refs[k], r.params[k].type);
            } else {
                args[k]->Eval(ex, values[k]);
            }
        }
        TValue answer;
        try {
            answer = r.host(values);
        } catch (const TScriptError &) {
            throw;
        } catch (const std::bad_alloc &) {
            RunError("Out of memory");
        } catch (const std::exception &e) {
            RunError(e.what());
        }
        for (size_t k = 0; k < args.size(); ++k)
            if (refs[k])
                StoreValue(*refs[k], values[k], r.params[k].type);
        if (r.result)
            StoreValue(result, answer, r.result);
        return;
    }
    if (!r.body) {
        for (auto &a : args) {
            TValue v;
            if (!a->IsLValue())
                a->Eval(ex, v);
        }
        RunError("'" + (r.unboundName.empty() ? r.name : r.unboundName) +
                 "' is declared for compilation only and cannot run");
    }
    if (ex.depth >= ex.maxDepth ||
        (ex.stackBase &&
         size_t(ex.stackBase - static_cast<const char *>(__builtin_frame_address(0))) > ex.stackBudget))
        RunError("Stack overflow");

    TValueStack::TMark mark = ex.stack.Mark();
    TValue *slots = ex.stack.Push(size_t(r.frameSize > 0 ? r.frameSize : 1));
    ++ex.depth;
    TCallGuard guard{ex, mark, ex.frame};
    EvalArgs(ex, slots);
    for (auto &[slot, type] : r.initSlots)
        InitValue(slots[slot], type);
    TFrame *up = nullptr;
    if (m_hops >= 0) {
        up = ex.frame;
        for (int k = 0; k < m_hops; ++k)
            up = up->up;
    }
    TFrame frame{slots, up};
    ex.frame = &frame;
    r.body->Exec(ex);
    if (r.resultSlot >= 0) {
        TValue &v = slots[r.resultSlot];
        result.i = v.i;
        result.s = std::move(v.s);
        result.box = std::move(v.box);
    }
}

TFlow TTryExceptStmt::Exec(TExec &ex)
{
    std::string message;
    TFrame *frame = ex.frame;
    int depth = ex.depth;
    try {
        return Run(ex, body.get());
    } catch (const TScriptError &e) {
        message = e.what();
    } catch (const std::bad_alloc &) {
        message = "Out of memory";
    }
    ex.frame = frame;
    ex.depth = depth;
    ex.handling.push_back(message);
    struct TPop {
        TExec &ex;
        ~TPop() { ex.handling.pop_back(); }
    } pop{ex};
    if (exceptionVar) {
        TValue *v = exceptionVar->Ref(ex);
        v->s = message;
        v->i = 1;
    }
    if (handler)
        return Run(ex, handler.get());
    if (otherwise)
        return Run(ex, otherwise.get());
    return TFlow::Normal;
}

} // namespace dd::pascal
