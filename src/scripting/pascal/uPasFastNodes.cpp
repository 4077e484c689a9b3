/*
 * Builds integer expression and assignment nodes that read their operands straight from a frame
 * slot, a global slot or an inline constant, without calling a child node's virtual EvalInt.
 * WithSource inspects an operand once, at build time, and passes a matching source struct to a
 * generic lambda, so Make creates one TIntBinaryFast class per operator and source pair. Any other
 * operand is kept as a TSrcExpr and evaluated as before. MakeIntBinary maps the run-time operator
 * to its template, and MakeOrdinalSlotAssign does the same for stores into a variable slot.
 */
#include "uPasFastNodes.h"

namespace dd::pascal {

namespace {

struct TSrcLocal {
    int slot;
    int64_t Get(TExec &ex) const { return ex.frame->slots[slot].i; }
};
struct TSrcGlobal {
    int slot;
    int64_t Get(TExec &ex) const { return ex.globals[slot].i; }
};
struct TSrcConst {
    int64_t value;
    int64_t Get(TExec &) const { return value; }
};
struct TSrcExpr {
    TExprPtr e;
    int64_t Get(TExec &ex) const { return e->EvalInt(ex); }
};

template <TOp Op, class SA, class SB> class TIntBinaryFast : public TExpr {
public:
    TIntBinaryFast(const TType *type, SA a, SB b) : TExpr(type), m_a(std::move(a)), m_b(std::move(b)) {}
    int64_t EvalInt(TExec &ex) override
    {
        // a is read into a local before b is read, so the left operand is always evaluated first.
        // If both were arguments of one call their order would be unspecified, which matters when
        // either is a TSrcExpr with side effects.
        int64_t a = m_a.Get(ex);
        return IntBinaryOp<Op>(a, m_b.Get(ex));
    }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
private:
    SA m_a;
    SB m_b;
};

template <class F> TExprPtr WithSource(TExprPtr e, bool allowConst, F f)
{
    if (auto *l = dynamic_cast<TLocalVar *>(e.get()))
        return f(TSrcLocal{l->Slot()});
    if (auto *g = dynamic_cast<TGlobalVar *>(e.get()))
        return f(TSrcGlobal{g->Slot()});
    // Only the right operand can become a TSrcConst. The static_cast takes IsConst to mean the
    // node is a TConstExpr, and the constant's integer value is copied into the new node.
    if (allowConst && e->IsConst())
        return f(TSrcConst{static_cast<TConstExpr *>(e.get())->value.i});
    return f(TSrcExpr{std::move(e)});
}

template <TOp Op> TExprPtr Make(const TType *type, TExprPtr a, TExprPtr b)
{
    // A constant left operand stays an expression: folding handles constant pairs.
    return WithSource(std::move(a), false, [&](auto sa) {
        return WithSource(std::move(b), true, [&](auto sb) -> TExprPtr {
            // Example: a local i plus 1 becomes TIntBinaryFast<Add, TSrcLocal, TSrcConst>, whose
            // EvalInt reads slots[i] and adds 1 with no virtual call for either operand.
            return std::make_unique<TIntBinaryFast<Op, decltype(sa), decltype(sb)>>(type, std::move(sa),
                                                                                   std::move(sb));
        });
    });
}

// Assigns an ordinal to a local or global slot, wrapping to the target size.
template <bool Global> class TOrdinalSlotAssign : public TStmt {
public:
    TOrdinalSlotAssign(int slot, const TType *type, TExprPtr value)
        : m_slot(slot), m_size(type->kind == TKind::Integer ? type->size : TIntSize::S64),
          m_value(std::move(value)) {}
    TFlow Exec(TExec &ex) override
    {
        int64_t v = Narrow(m_value->EvalInt(ex), m_size);
        (Global ? ex.globals[m_slot] : ex.frame->slots[m_slot]).i = v;
        return TFlow::Normal;
    }
private:
    int m_slot;
    TIntSize m_size;
    TExprPtr m_value;
};

} // namespace

TExprPtr MakeIntBinary(TOp op, const TType *type, TExprPtr a, TExprPtr b)
{
    switch (op) {
    case TOp::Add: return Make<TOp::Add>(type, std::move(a), std::move(b));
    case TOp::Sub: return Make<TOp::Sub>(type, std::move(a), std::move(b));
    case TOp::Mul: return Make<TOp::Mul>(type, std::move(a), std::move(b));
    case TOp::Div: return Make<TOp::Div>(type, std::move(a), std::move(b));
    case TOp::Mod: return Make<TOp::Mod>(type, std::move(a), std::move(b));
    case TOp::And: return Make<TOp::And>(type, std::move(a), std::move(b));
    case TOp::Or: return Make<TOp::Or>(type, std::move(a), std::move(b));
    case TOp::Xor: return Make<TOp::Xor>(type, std::move(a), std::move(b));
    case TOp::Shl: return Make<TOp::Shl>(type, std::move(a), std::move(b));
    case TOp::Shr: return Make<TOp::Shr>(type, std::move(a), std::move(b));
    case TOp::Eq: return Make<TOp::Eq>(type, std::move(a), std::move(b));
    case TOp::Ne: return Make<TOp::Ne>(type, std::move(a), std::move(b));
    case TOp::Lt: return Make<TOp::Lt>(type, std::move(a), std::move(b));
    case TOp::Le: return Make<TOp::Le>(type, std::move(a), std::move(b));
    case TOp::Gt: return Make<TOp::Gt>(type, std::move(a), std::move(b));
    case TOp::Ge: return Make<TOp::Ge>(type, std::move(a), std::move(b));
    // Slash falls through to nullptr because these nodes only build integer operators, so the
    // caller must handle a null result.
    case TOp::Slash: break;
    }
    return nullptr;
}

TStmtPtr MakeOrdinalSlotAssign(TExprPtr &target, TExprPtr &value)
{
    // value is moved only when a node is built, so on nullptr both arguments are left intact for
    // the caller's general assignment.
    if (auto *l = dynamic_cast<TLocalVar *>(target.get()))
        return std::make_unique<TOrdinalSlotAssign<false>>(l->Slot(), target->type, std::move(value));
    if (auto *g = dynamic_cast<TGlobalVar *>(target.get()))
        return std::make_unique<TOrdinalSlotAssign<true>>(g->Slot(), target->type, std::move(value));
    return nullptr;
}

} // namespace dd::pascal
