// Statement nodes of the Pascal engine (internal to the engine).
#pragma once

#include "uPasExprNodes.h"

namespace dd::pascal {

// Runs a statement, remembering where we are for run-time error reports.
inline TFlow Run(TExec &ex, TStmt *s)
{
    // The position is recorded before Exec, so when a nested statement raises an error, ex.line,
    // ex.col and ex.file point at the innermost statement that started; Execute reports ex.line
    // and ex.col with the error.
    ex.line = s->line;
    ex.col = s->col;
    ex.file = s->file;
    return s->Exec(ex);
}

class TCompoundStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        // Statements run in order. The first flow other than Normal stops the list and is passed
        // up, so an enclosing loop or routine can act on it.
        for (auto &s : list) {
            TFlow f = Run(ex, s.get());
            if (f != TFlow::Normal)
                return f;
        }
        return TFlow::Normal;
    }
    std::vector<TStmtPtr> list;
};

class TEmptyStmt : public TStmt {
public:
    TFlow Exec(TExec &) override { return TFlow::Normal; }
};

// Evaluates the expression for its effects, such as a call, and throws the value away.
class TExprStmt : public TStmt {
public:
    explicit TExprStmt(TExprPtr e) : m_e(std::move(e)) {}
    TFlow Exec(TExec &ex) override
    {
        TValue v;
        m_e->Eval(ex, v);
        return TFlow::Normal;
    }
private:
    TExprPtr m_e;
};

// target := value, by representation.
class TAssignStmt : public TStmt {
public:
    // The compiler picks the way from the target's representation. Ordinal, Real and String write
    // one member of the slot directly. Generic goes through StoreValue with the target type.
    enum TWay { Ordinal, Real, String, Generic };
    TAssignStmt(TExprPtr target, TExprPtr value, TWay way)
        : m_target(std::move(target)), m_value(std::move(value)), m_way(way) {}
    TFlow Exec(TExec &ex) override
    {
        switch (m_way) {
        case Ordinal: {
            // The value is evaluated before the target slot is looked up.
            int64_t v = m_value->EvalInt(ex);
            const TType *t = m_target->type;
            // Only the Integer kind wraps to its storage size. For example, 300 stored into a U8
            // target becomes 300 mod 256 = 44.
            if (t->kind == TKind::Integer)
                v = Narrow(v, t->size);
            m_target->Ref(ex)->i = v;
            break;
        }
        case Real: {
            double v = m_value->EvalReal(ex);
            m_target->Ref(ex)->r = v;
            break;
        }
        case String: {
            TText v = m_value->EvalStr(ex);
            m_target->Ref(ex)->s = std::move(v);
            break;
        }
        case Generic: {
            TValue v;
            m_value->Eval(ex, v);
            StoreValue(*m_target->Ref(ex), v, m_target->type);
            break;
        }
        }
        return TFlow::Normal;
    }
private:
    TExprPtr m_target, m_value;
    TWay m_way;
};

// s := s + value, appended in place.
class TAppendStmt : public TStmt {
public:
    TAppendStmt(TExprPtr target, TExprPtr value) : m_target(std::move(target)), m_value(std::move(value)) {}
    TFlow Exec(TExec &ex) override
    {
        // The new length is checked against the string limit before the append. The append works
        // on a reference into the slot, so the target string is never copied.
        TText v = m_value->EvalStr(ex);
        TText &s = m_target->Ref(ex)->s;
        CheckStringSize(ex, s.size() + v.size());
        s += v;
        return TFlow::Normal;
    }
private:
    TExprPtr m_target, m_value;
};

// s[i] := c
class TStrCharAssign : public TStmt {
public:
    TStrCharAssign(TExprPtr target, TExprPtr index, TExprPtr value)
        : m_target(std::move(target)), m_index(std::move(index)), m_value(std::move(value)) {}
    TFlow Exec(TExec &ex) override
    {
        // The index is 1-based and valid only from 1 to Length(s). For example, with s = 'abc', k
        // = 3 writes s[2] and k = 4 is out of range. The value is truncated to one UTF-16 code
        // unit.
        int64_t k = m_index->EvalInt(ex);
        int64_t c = m_value->EvalInt(ex);
        TText &s = m_target->Ref(ex)->s;
        if (k < 1 || size_t(k) > s.size())
            RunError("Out of range");
        s[size_t(k - 1)] = char16_t(c);
        return TFlow::Normal;
    }
private:
    TExprPtr m_target, m_index, m_value;
};

class TIfStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        // Any non-zero result counts as true. The branch's flow is returned, so Break or Exit
        // inside it reaches the enclosing loop or routine.
        if (cond->EvalInt(ex))
            return Run(ex, then.get());
        if (otherwise)
            return Run(ex, otherwise.get());
        return TFlow::Normal;
    }
    TExprPtr cond;
    TStmtPtr then, otherwise;
};

class TWhileStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        while (cond->EvalInt(ex)) {
            // Each iteration ticks the meter, which lets the time limit stop an endless loop.
            // Break leaves the loop normally, Exit is passed up, and any other flow goes on to the
            // next test of cond.
            ex.meter.Tick();
            TFlow f = Run(ex, body.get());
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
        }
        return TFlow::Normal;
    }
    TExprPtr cond;
    TStmtPtr body;
};

class TRepeatStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        // The body runs at least once, and the loop ends when cond becomes true, which is the
        // opposite test from while.
        do {
            ex.meter.Tick();
            TFlow f = Run(ex, body.get());
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
        } while (!cond->EvalInt(ex));
        return TFlow::Normal;
    }
    TExprPtr cond;
    TStmtPtr body;
};

class TForStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        // Both bounds are evaluated once, before the first iteration. An empty range, such as 5 to
        // 1 counting up, runs the body zero times.
        int64_t from = start->EvalInt(ex);
        int64_t to = stop->EvalInt(ex);
        if (down ? from < to : from > to)
            return TFlow::Normal;
        // The loop variable's slot stays where it is for the whole loop.
        TValue *slot = var->Ref(ex);
        for (int64_t k = from;; down ? --k : ++k) {
            slot->i = k;
            ex.meter.Tick();
            TFlow f = Run(ex, body.get());
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
            // The loop stops on equality after the body rather than testing past the bound. The
            // counter is therefore never stepped beyond `to`, so a bound such as the largest int64
            // cannot overflow it.
            if (k == to)
                break;
        }
        return TFlow::Normal;
    }
    TExprPtr var, start, stop;
    TStmtPtr body;
    bool down = false;
};

class TCaseStmt : public TStmt {
public:
    struct TBranch {
        std::vector<std::pair<int64_t, int64_t>> ranges;
        std::vector<std::pair<TText, bool>> texts; // string selectors
        TStmtPtr body;
    };
    TFlow Exec(TExec &ex) override
    {
        // Branches are tried in declaration order and the first match runs. String selectors
        // compare only the text of each pair. Ordinal ranges are inclusive, so lo = 3, hi = 5
        // matches 3, 4 and 5.
        if (isString) {
            TText v = selector->EvalStr(ex);
            for (auto &b : branches)
                for (auto &t : b.texts)
                    if (t.first == v)
                        return Run(ex, b.body.get());
        } else {
            int64_t v = selector->EvalInt(ex);
            for (auto &b : branches)
                for (auto &[lo, hi] : b.ranges)
                    if (v >= lo && v <= hi)
                        return Run(ex, b.body.get());
        }
        // No match runs the else part if there is one; otherwise nothing happens.
        return otherwise ? Run(ex, otherwise.get()) : TFlow::Normal;
    }
    TExprPtr selector;
    bool isString = false;
    std::vector<TBranch> branches;
    TStmtPtr otherwise;
};

class TTryExceptStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override;
    TStmtPtr body;
    TExprPtr exceptionVar; // slot of "on E: Exception", or null
    TStmtPtr handler;      // the statements after except, or the on-handler
    TStmtPtr otherwise;    // else part of the on-handlers
};

class TTryFinallyStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        TFlow f;
        // If the body throws, the final part runs and the same exception is rethrown.
        try {
            f = Run(ex, body.get());
        } catch (...) {
            Run(ex, final.get());
            throw;
        }
        TFlow g = Run(ex, final.get());
        // A non-Normal flow from the final part, such as Exit, takes the place of the body's flow.
        // Otherwise the body's flow is kept.
        return g != TFlow::Normal ? g : f;
    }
    TStmtPtr body, final;
};

class TRaiseStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        // A bare raise rethrows the message of the innermost exception being handled, the last
        // entry of ex.handling. With none being handled, it is a run-time error.
        if (!value) {
            if (ex.handling.empty())
                RunError("Re-raising outside of an exception handler");
            throw TScriptError(ex.handling.back());
        }
        TValue v;
        value->Eval(ex, v);
        // The raised value's text becomes the message, converted to UTF-8.
        throw TScriptError(TextToUtf8(v.s));
    }
    TExprPtr value;
};

class TFlowStmt : public TStmt {
public:
    explicit TFlowStmt(TFlow flow) : m_flow(flow) {}
    // Returns a fixed flow, such as Break or Exit, for the enclosing loop or routine to act on.
    TFlow Exec(TExec &) override { return m_flow; }
private:
    TFlow m_flow;
};

// with r do ...: the hidden slot holds the address of the record.
class TWithStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        TValue *record = target->Ref(ex);
        // Storing the record's address in the holder slot's ref lets the body reach the fields
        // through the holder.
        holder->Ref(ex)->ref = record;
        return Run(ex, body.get());
    }
    TExprPtr holder, target;
    TStmtPtr body;
};

// Inc / Dec of an ordinal variable.
class TIncStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        // With no amount given, the step is 1. Negate selects Dec.
        int64_t by = amount ? amount->EvalInt(ex) : 1;
        TValue *v = var->Ref(ex);
        // The addition is done on unsigned values, so it wraps instead of overflowing signed
        // arithmetic. For example, Inc of an S8 holding 127 gives 128, which Narrow turns into
        // -128. Char values wrap within 0..255.
        int64_t n = int64_t(uint64_t(v->i) + uint64_t(negate ? -by : by));
        if (var->type->kind == TKind::Integer)
            n = Narrow(n, var->type->size);
        else if (var->type->kind == TKind::Char)
            n &= 0xFF;
        v->i = n;
        return TFlow::Normal;
    }
    TExprPtr var, amount;
    bool negate = false;
};

class TSetLengthStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        int64_t n = length->EvalInt(ex);
        // Negative lengths are rejected before any allocation.
        if (n < 0)
            RunError("Out of range");
        TValue *v = var->Ref(ex);
        if (var->type->kind == TKind::String) {
            if (size_t(n) > kMaxStringUnits)
                RunError("Out of memory");
            // For strings, memory is charged to the meter only when the string grows. Shrinking is
            // never charged.
            if (size_t(n) > v->s.size())
                ex.meter.Reserve(size_t(n) * sizeof(char16_t));
            v->s.resize(size_t(n), u' ');
            return TFlow::Normal;
        }
        if (size_t(n) > kMaxArrayItems)
            RunError("Out of memory");
        ex.meter.Reserve(size_t(n) * sizeof(TValue));
        // A resized dynamic array is a new array: others sharing the old one
        // keep it unchanged.
        auto box = std::make_shared<TBox>();
        box->items.resize(size_t(n));
        // The first min(old, new) items are copied and the rest are initialised. For example,
        // resizing 3 items to 5 copies 3 and initialises 2, and resizing to 2 copies 2. A nil
        // array keeps none.
        size_t keep = v->box ? std::min(v->box->items.size(), size_t(n)) : 0;
        for (size_t k = 0; k < keep; ++k)
            StoreValue(box->items[k], v->box->items[k], var->type->elem);
        for (size_t k = keep; k < size_t(n); ++k)
            InitValue(box->items[k], var->type->elem);
        v->box = std::move(box);
        return TFlow::Normal;
    }
    TExprPtr var, length;
};

class TIncludeStmt : public TStmt {
public:
    TFlow Exec(TExec &ex) override
    {
        int64_t k = element->EvalInt(ex);
        // Include and Exclude share this node. The include flag sets or clears the element's bit
        // in the set's bitmap.
        SetPut(set->Ref(ex)->s, k, include);
        return TFlow::Normal;
    }
    TExprPtr set, element;
    bool include = true;
};

} // namespace dd::pascal
