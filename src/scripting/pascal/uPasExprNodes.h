// Expression nodes of the Pascal engine (internal to the engine).
#pragma once

#include "uPasRuntime.h"

#include <cmath>
#include <cstring>

namespace dd::pascal {

// Largest string (in code units) or array the engine creates; beyond it
// "Out of memory".
constexpr size_t kMaxStringUnits = size_t(1) << 28;
constexpr size_t kMaxArrayItems = size_t(1) << 22;

// Sizes up to and including kMaxStringUnits (2^28 code units) pass; anything larger raises "Out of
// memory".
inline void CheckStringSize(size_t size)
{
    if (size > kMaxStringUnits)
        RunError("Out of memory");
}
// The same for a string about to be made, counted against the run's memory.
inline void CheckStringSize(TExec &ex, size_t size)
{
    // The limit is checked first, then 2 bytes per code unit are charged to the run's meter; for
    // example, 1000 units reserve 2000 bytes.
    CheckStringSize(size);
    ex.meter.Reserve(size * sizeof(char16_t));
}

// Sets are 256-bit bitmaps held in TValue::s: bit k % 16 of unit k / 16.
constexpr size_t kSetUnits = 16;
inline bool SetHas(const TText &set, int64_t k)
{
    // For k = 37 this reads bit 37 & 15 = 5 of unit 37 >> 4 = 2. Values outside 0..255 are never
    // members, and a text that is not exactly 16 units long, such as an empty one, acts as the
    // empty set.
    return k >= 0 && k < 256 && set.size() == kSetUnits && (set[size_t(k >> 4)] >> (k & 15) & 1);
}
inline void SetPut(TText &set, int64_t k, bool on)
{
    // A text of any other length is first reset to an all-zero set, so a never-assigned set can be
    // written to; values outside 0..255 raise "Out of range".
    if (set.size() != kSetUnits)
        set.assign(kSetUnits, u'\0');
    if (k < 0 || k > 255)
        RunError("Out of range");
    char16_t &unit = set[size_t(k >> 4)];
    if (on)
        unit = char16_t(unit | (1u << (k & 15)));
    else
        unit = char16_t(unit & ~(1u << (k & 15)));
}

// A node computed from one operand.
class TUnaryExpr : public TExpr {
public:
    TUnaryExpr(const TType *type, TExprPtr e) : TExpr(type), m_e(std::move(e)) {}
protected:
    TExprPtr m_e;
};

// A node computed from two operands.
class TBinaryExpr : public TExpr {
public:
    TBinaryExpr(const TType *type, TExprPtr a, TExprPtr b) : TExpr(type), m_a(std::move(a)), m_b(std::move(b)) {}
protected:
    TExprPtr m_a, m_b;
};

// The value of a node that gives a real or an ordinal, as its type says.
inline void EvalNumber(TExpr &node, TExec &ex, TValue &out)
{
    // A real node is read with EvalReal into r; every other type goes through EvalInt into i.
    if (node.type->kind == TKind::Real)
        out.r = node.EvalReal(ex);
    else
        out.i = node.EvalInt(ex);
}

class TConstExpr : public TExpr {
public:
    // Holds a folded value. The compiler reads value directly, and Eval copies it according to the
    // node's type.
    TConstExpr(const TType *type, TValue value) : TExpr(type), value(std::move(value)) {}
    int64_t EvalInt(TExec &) override { return value.i; }
    double EvalReal(TExec &) override { return value.r; }
    TText EvalStr(TExec &) override { return value.s; }
    void Eval(TExec &, TValue &out) override { StoreValue(out, value, type); }
    bool IsConst() const override { return true; }
    TValue value;
};

// Base of every node denoting storage.
class TLValue : public TExpr {
public:
    using TExpr::TExpr;
    // Every read goes through Ref, so a subclass only has to say where its storage lies.
    int64_t EvalInt(TExec &ex) override { return Ref(ex)->i; }
    double EvalReal(TExec &ex) override { return Ref(ex)->r; }
    TText EvalStr(TExec &ex) override { return Ref(ex)->s; }
    void Eval(TExec &ex, TValue &out) override { StoreValue(out, *Ref(ex), nullptr); }
    bool IsLValue() const override { return true; }
};

class TGlobalVar : public TLValue {
public:
    TGlobalVar(const TType *type, int slot) : TLValue(type), m_slot(slot) {}
    // globals is indexed by the slot that AllocSlot gave. EvalInt reads the slot directly rather
    // than through Ref.
    TValue *Ref(TExec &ex) override { return &ex.globals[m_slot]; }
    int64_t EvalInt(TExec &ex) override { return ex.globals[m_slot].i; }
    int Slot() const { return m_slot; }
private:
    int m_slot;
};

class TLocalVar : public TLValue {
public:
    TLocalVar(const TType *type, int slot) : TLValue(type), m_slot(slot) {}
    // The slot is in the current call's frame.
    TValue *Ref(TExec &ex) override { return &ex.frame->slots[m_slot]; }
    int64_t EvalInt(TExec &ex) override { return ex.frame->slots[m_slot].i; }
    int Slot() const { return m_slot; }
private:
    int m_slot;
};

class TOuterVar : public TLValue {
public:
    TOuterVar(const TType *type, int hops, int slot) : TLValue(type), m_hops(hops), m_slot(slot) {}
    TValue *Ref(TExec &ex) override
    {
        // The variable lies m_hops frames up the up chain; with hops 1, a routine reads a local of
        // the routine it is nested in.
        TFrame *f = ex.frame;
        for (int k = 0; k < m_hops; ++k)
            f = f->up;
        return &f->slots[m_slot];
    }
private:
    int m_hops, m_slot;
};

// A var parameter or a with-record: the slot holds the address of the target.
class TDeref : public TLValue {
public:
    TDeref(const TType *type, TExprPtr holder) : TLValue(type), m_holder(std::move(holder)) {}
    // The holder's slot stores a pointer to the target rather than a value, so reads and writes
    // reach the variable the holder points to.
    TValue *Ref(TExec &ex) override { return m_holder->Ref(ex)->ref; }
private:
    TExprPtr m_holder;
};

class TFieldExpr : public TLValue {
public:
    TFieldExpr(const TType *type, TExprPtr base, int index)
        : TLValue(type), m_base(std::move(base)), m_index(index) {}
    // A record is a box of items, one per field, indexed by the field's position.
    TValue *Ref(TExec &ex) override { return &m_base->Ref(ex)->box->items[size_t(m_index)]; }
    // A field is assignable only when its record is, so a field of a function result is not.
    bool IsLValue() const override { return m_base->IsLValue(); }
    int64_t EvalInt(TExec &ex) override { TValue v; Eval(ex, v); return v.i; }
    double EvalReal(TExec &ex) override { TValue v; Eval(ex, v); return v.r; }
    TText EvalStr(TExec &ex) override { TValue v; Eval(ex, v); return std::move(v.s); }
    // When the base has storage, the field is copied from its place. Otherwise the whole record is
    // evaluated into a temporary and the one field is copied out.
    void Eval(TExec &ex, TValue &out) override
    {
        if (m_base->IsLValue()) {
            StoreValue(out, *Ref(ex), nullptr);
            return;
        }
        TValue record;
        m_base->Eval(ex, record);
        StoreValue(out, record.box->items[size_t(m_index)], nullptr);
    }
private:
    TExprPtr m_base;
    int m_index;
};

// Element of a static, dynamic or open array; `lo` is the first index.
class TIndexExpr : public TLValue {
public:
    TIndexExpr(const TType *type, TExprPtr base, TExprPtr index, int64_t lo)
        : TLValue(type), m_base(std::move(base)), m_index(std::move(index)), m_lo(lo) {}
    TValue *Ref(TExec &ex) override
    {
        TValue *b = m_base->Ref(ex);
        // The base's storage is located before the index is evaluated.
        return Item(b, ex);
    }
    bool IsLValue() const override { return m_base->IsLValue(); }
    int64_t EvalInt(TExec &ex) override { TValue v; Eval(ex, v); return v.i; }
    double EvalReal(TExec &ex) override { TValue v; Eval(ex, v); return v.r; }
    TText EvalStr(TExec &ex) override { TValue v; Eval(ex, v); return std::move(v.s); }
    void Eval(TExec &ex, TValue &out) override
    {
        if (m_base->IsLValue()) {
            StoreValue(out, *Ref(ex), nullptr);
            return;
        }
        TValue array;
        m_base->Eval(ex, array);
        StoreValue(out, *Item(&array, ex), nullptr);
    }
private:
    TValue *Item(TValue *b, TExec &ex)
    {
        // Indexes are shifted by the first index, so for array[5..9] index 7 reaches item 2. A nil
        // box, as for an empty dynamic array, or any index outside the items raises "Out of
        // range".
        int64_t k = m_index->EvalInt(ex) - m_lo;
        if (!b->box || k < 0 || size_t(k) >= b->box->items.size())
            RunError("Out of range");
        return &b->box->items[size_t(k)];
    }
    TExprPtr m_base, m_index;
    int64_t m_lo;
};

// s[i]: a character of a string, 1-based.
class TStrIndexExpr : public TExpr {
public:
    TStrIndexExpr(const TType *type, TExprPtr base, TExprPtr index)
        : TExpr(type), m_base(std::move(base)), m_index(std::move(index)) {}
    int64_t EvalInt(TExec &ex) override
    {
        // A stored string is read in place without copying; any other base is evaluated into a
        // temporary first.
        if (m_base->IsLValue()) {
            const TText &s = m_base->Ref(ex)->s;
            return At(s, m_index->EvalInt(ex));
        }
        TText s = m_base->EvalStr(ex);
        return At(s, m_index->EvalInt(ex));
    }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
    static int64_t At(const TText &s, int64_t k)
    {
        // Indexes are 1-based, so for 'abc' index 2 gives the code unit of 'b', while 0 or 4
        // raises "Out of range".
        if (k < 1 || size_t(k) > s.size())
            RunError("Out of range");
        return s[size_t(k - 1)];
    }
    TExprPtr m_base, m_index;
};

class TIntToReal : public TUnaryExpr {
public:
    using TUnaryExpr::TUnaryExpr;
    double EvalReal(TExec &ex) override { return double(m_e->EvalInt(ex)); }
    void Eval(TExec &ex, TValue &out) override { out.r = EvalReal(ex); }
};

class TCharToStr : public TUnaryExpr {
public:
    using TUnaryExpr::TUnaryExpr;
    // The ordinal is cut to one UTF-16 code unit, giving a string of one unit.
    TText EvalStr(TExec &ex) override { return TText(1, char16_t(m_e->EvalInt(ex))); }
    void Eval(TExec &ex, TValue &out) override { out.s = EvalStr(ex); }
};

// Gives an ordinal expression another ordinal type (Ord, Chr, casts),
// wrapping to the target's size.
class TOrdCast : public TUnaryExpr {
public:
    using TUnaryExpr::TUnaryExpr;
    int64_t EvalInt(TExec &ex) override
    {
        int64_t v = m_e->EvalInt(ex);
        // Integer targets wrap to their size, and Char keeps the low 16 bits, so 65601 becomes 65.
        // Other ordinal targets take the value unchanged.
        if (type->kind == TKind::Integer)
            return Narrow(v, type->size);
        if (type->kind == TKind::Char)
            return v & 0xFFFF;
        return v;
    }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
};

enum class TOp : uint8_t {
    Add, Sub, Mul, Div, Mod, And, Or, Xor, Shl, Shr, Slash,
    Eq, Ne, Lt, Le, Gt, Ge,
};

// The integer operators' semantics, shared by every node that computes one:
// wrap-around arithmetic, "Division by zero", shifts outside 0..63 giving 0.
template <TOp Op> inline int64_t IntBinaryOp(int64_t a, int64_t b)
{
    // Arithmetic is done on unsigned copies so that overflow wraps without undefined behaviour;
    // INT64_MAX + 1 gives INT64_MIN.
    uint64_t ua = uint64_t(a), ub = uint64_t(b);
    if constexpr (Op == TOp::Add) return int64_t(ua + ub);
    if constexpr (Op == TOp::Sub) return int64_t(ua - ub);
    if constexpr (Op == TOp::Mul) return int64_t(ua * ub);
    if constexpr (Op == TOp::Div || Op == TOp::Mod) {
        if (b == 0)
            RunError("Division by zero");
        // A divisor of -1 is handled apart because INT64_MIN / -1 overflows in C++. Negating
        // through unsigned wraps INT64_MIN to itself, and any remainder by -1 is 0.
        if (b == -1)
            return Op == TOp::Div ? int64_t(0 - ua) : 0;
        // C++ division truncates toward zero, so -7 div 2 is -3 and -7 mod 2 is -1.
        return Op == TOp::Div ? a / b : a % b;
    }
    if constexpr (Op == TOp::And) return a & b;
    if constexpr (Op == TOp::Or) return a | b;
    if constexpr (Op == TOp::Xor) return a ^ b;
    // Counts outside 0..63 give 0 instead of an undefined shift. shr is logical, so -1 shr 60
    // gives 15.
    if constexpr (Op == TOp::Shl) return b < 0 || b > 63 ? 0 : int64_t(ua << b);
    if constexpr (Op == TOp::Shr) return b < 0 || b > 63 ? 0 : int64_t(ua >> b);
    // Comparisons give 1 or 0.
    if constexpr (Op == TOp::Eq) return a == b;
    if constexpr (Op == TOp::Ne) return a != b;
    if constexpr (Op == TOp::Lt) return a < b;
    if constexpr (Op == TOp::Le) return a <= b;
    if constexpr (Op == TOp::Gt) return a > b;
    if constexpr (Op == TOp::Ge) return a >= b;
    // Reached only for an operator with no integer meaning, such as Slash.
    return 0;
}

template <TOp Op> class TIntBinary : public TBinaryExpr {
public:
    using TBinaryExpr::TBinaryExpr;
    int64_t EvalInt(TExec &ex) override
    {
        return IntBinaryOp<Op>(m_a->EvalInt(ex), m_b->EvalInt(ex));
    }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
};

template <TOp Op> class TRealBinary : public TBinaryExpr {
public:
    using TBinaryExpr::TBinaryExpr;
    double EvalReal(TExec &ex) override
    {
        // a is evaluated before b. Real division by zero raises "Division by zero" rather than
        // giving an infinity; the other operations are unchecked.
        double a = m_a->EvalReal(ex), b = m_b->EvalReal(ex);
        if constexpr (Op == TOp::Add) return a + b;
        if constexpr (Op == TOp::Sub) return a - b;
        if constexpr (Op == TOp::Mul) return a * b;
        if constexpr (Op == TOp::Slash) {
            if (b == 0)
                RunError("Division by zero");
            return a / b;
        }
        return 0;
    }
    int64_t EvalInt(TExec &ex) override
    {
        // Comparisons come through EvalInt and arithmetic through EvalReal, and Eval chooses
        // between them by the node's type via EvalNumber.
        double a = m_a->EvalReal(ex), b = m_b->EvalReal(ex);
        if constexpr (Op == TOp::Eq) return a == b;
        if constexpr (Op == TOp::Ne) return a != b;
        if constexpr (Op == TOp::Lt) return a < b;
        if constexpr (Op == TOp::Le) return a <= b;
        if constexpr (Op == TOp::Gt) return a > b;
        if constexpr (Op == TOp::Ge) return a >= b;
        return 0;
    }
    void Eval(TExec &ex, TValue &out) override { EvalNumber(*this, ex, out); }
};

class TStrConcat : public TBinaryExpr {
public:
    using TBinaryExpr::TBinaryExpr;
    TText EvalStr(TExec &ex) override
    {
        TText a = m_a->EvalStr(ex);
        TText b = m_b->EvalStr(ex);
        // The combined length is checked and charged before appending. Two strings of 2^27 units
        // each just pass, and one unit more raises "Out of memory".
        CheckStringSize(ex, a.size() + b.size());
        a += b;
        return a;
    }
    void Eval(TExec &ex, TValue &out) override { out.s = EvalStr(ex); }
    // Read by the assignment that turns s := s + x into an append.
    using TBinaryExpr::m_a;
    using TBinaryExpr::m_b;
};

template <TOp Op> class TStrCompare : public TBinaryExpr {
public:
    using TBinaryExpr::TBinaryExpr;
    int64_t EvalInt(TExec &ex) override
    {
        TText a = m_a->EvalStr(ex), b = m_b->EvalStr(ex);
        // Strings compare by UTF-16 code unit with no locale, so 'B' < 'a' since 66 < 97, and a
        // proper prefix is the smaller.
        int c = a.compare(b);
        if constexpr (Op == TOp::Eq) return c == 0;
        if constexpr (Op == TOp::Ne) return c != 0;
        if constexpr (Op == TOp::Lt) return c < 0;
        if constexpr (Op == TOp::Le) return c <= 0;
        if constexpr (Op == TOp::Gt) return c > 0;
        if constexpr (Op == TOp::Ge) return c >= 0;
        return 0;
    }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
};

// Short-circuit Boolean and/or.
template <bool IsAnd> class TBoolLogic : public TBinaryExpr {
public:
    using TBinaryExpr::TBinaryExpr;
    int64_t EvalInt(TExec &ex) override
    {
        bool a = m_a->EvalInt(ex) != 0;
        // The right operand is evaluated only when the left does not decide: and stops on a false
        // left, or stops on a true left.
        if (IsAnd ? !a : a)
            return a;
        return m_b->EvalInt(ex) != 0;
    }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
};

class TIntNeg : public TUnaryExpr {
public:
    using TUnaryExpr::TUnaryExpr;
    // Negating through unsigned keeps INT64_MIN as INT64_MIN instead of overflowing.
    int64_t EvalInt(TExec &ex) override { return int64_t(0 - uint64_t(m_e->EvalInt(ex))); }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
};

class TRealNeg : public TUnaryExpr {
public:
    using TUnaryExpr::TUnaryExpr;
    double EvalReal(TExec &ex) override { return -m_e->EvalReal(ex); }
    void Eval(TExec &ex, TValue &out) override { out.r = EvalReal(ex); }
};

// not: Boolean negation or bitwise complement.
class TNotExpr : public TUnaryExpr {
public:
    using TUnaryExpr::TUnaryExpr;
    int64_t EvalInt(TExec &ex) override
    {
        int64_t v = m_e->EvalInt(ex);
        // Booleans get logical negation. Integers get the bitwise complement wrapped to the type's
        // size, so for a Byte, not 5 gives 250.
        return type->kind == TKind::Boolean ? !v : Narrow(~v, type->size);
    }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
};

// [a, b..c] as a set.
class TSetCtor : public TExpr {
public:
    TSetCtor(const TType *type) : TExpr(type) {}
    TText EvalStr(TExec &ex) override
    {
        // Each evaluation starts from an empty set. A range with no high bound is one element, a
        // reversed range such as 5..3 adds nothing, and an element outside 0..255 raises "Out of
        // range".
        TText set(kSetUnits, u'\0');
        for (auto &[lo, hi] : ranges) {
            int64_t a = lo->EvalInt(ex);
            int64_t b = hi ? hi->EvalInt(ex) : a;
            for (int64_t k = a; k <= b; ++k)
                SetPut(set, k, true);
        }
        return set;
    }
    void Eval(TExec &ex, TValue &out) override { out.s = EvalStr(ex); }
    std::vector<std::pair<TExprPtr, TExprPtr>> ranges;
};

class TSetBinary : public TBinaryExpr {
public:
    TSetBinary(const TType *type, TOp op, TExprPtr a, TExprPtr b)
        : TBinaryExpr(type, std::move(a), std::move(b)), m_op(op) {}
    TText EvalStr(TExec &ex) override
    {
        TText a = m_a->EvalStr(ex), b = m_b->EvalStr(ex);
        // Padding both operands to 16 units lets a shorter value, such as an empty text, act as
        // the empty set.
        a.resize(kSetUnits, u'\0');
        b.resize(kSetUnits, u'\0');
        for (size_t k = 0; k < kSetUnits; ++k) {
            // Add is union, Sub is difference, and every other operator is intersection.
            if (m_op == TOp::Add) a[k] = char16_t(a[k] | b[k]);
            else if (m_op == TOp::Sub) a[k] = char16_t(a[k] & ~b[k]);
            else a[k] = char16_t(a[k] & b[k]);
        }
        return a;
    }
    int64_t EvalInt(TExec &ex) override
    {
        TText a = m_a->EvalStr(ex), b = m_b->EvalStr(ex);
        a.resize(kSetUnits, u'\0');
        b.resize(kSetUnits, u'\0');
        bool aInB = true, bInA = true;
        for (size_t k = 0; k < kSetUnits; ++k) {
            // aInB and bInA record the subset relation each way. For a = [1] and b = [1, 2], a <=
            // b is true and a = b is false; any operator not listed gives 0.
            if (a[k] & ~b[k]) aInB = false;
            if (b[k] & ~a[k]) bInA = false;
        }
        switch (m_op) {
        case TOp::Eq: return aInB && bInA;
        case TOp::Ne: return !(aInB && bInA);
        case TOp::Le: return aInB;
        case TOp::Ge: return bInA;
        default: return 0;
        }
    }
    void Eval(TExec &ex, TValue &out) override
    {
        // A set-typed node gives the combined bitmap; any other type gives the comparison result.
        if (type->kind == TKind::Set)
            out.s = EvalStr(ex);
        else
            out.i = EvalInt(ex);
    }
private:
    TOp m_op;
};

class TSetIn : public TExpr {
public:
    TSetIn(const TType *type, TExprPtr e, TExprPtr set) : TExpr(type), m_e(std::move(e)), m_set(std::move(set)) {}
    int64_t EvalInt(TExec &ex) override
    {
        int64_t k = m_e->EvalInt(ex);
        // A stored set is tested in place. An element outside 0..255 is simply not a member and
        // raises no error.
        if (m_set->IsLValue())
            return SetHas(m_set->Ref(ex)->s, k);
        return SetHas(m_set->EvalStr(ex), k);
    }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
private:
    TExprPtr m_e, m_set;
};

// [a, b, c] as an open array argument.
class TArrayCtor : public TExpr {
public:
    TArrayCtor(const TType *type) : TExpr(type) {}
    void Eval(TExec &ex, TValue &out) override
    {
        // Each evaluation makes a new box, so the array is never shared between evaluations; the
        // elements are evaluated into it in order.
        out.box = std::make_shared<TBox>();
        out.box->items.resize(items.size());
        for (size_t k = 0; k < items.size(); ++k)
            items[k]->Eval(ex, out.box->items[k]);
    }
    std::vector<TExprPtr> items;
};

// Format's argument list: pairs (type tag, value).
enum class TConstTag : int64_t { Integer, Real, String, Boolean, Char };
class TArrayOfConst : public TExpr {
public:
    TArrayOfConst(const TType *type) : TExpr(type) {}
    void Eval(TExec &ex, TValue &out) override
    {
        out.box = std::make_shared<TBox>();
        // Items are stored as tag-value pairs, so the arguments (X, 'a') give four items: tag 0,
        // X, tag 2, 'a'.
        out.box->items.resize(items.size() * 2);
        for (size_t k = 0; k < items.size(); ++k) {
            out.box->items[2 * k].i = int64_t(tags[k]);
            items[k]->Eval(ex, out.box->items[2 * k + 1]);
        }
    }
    std::vector<TExprPtr> items;
    std::vector<TConstTag> tags;
};

// Calls of script routines, host callables and built-ins.
class TCallExpr : public TExpr {
public:
    TCallExpr(const TType *type, TRoutine *routine, int hops)
        : TExpr(type), m_routine(routine), m_hops(hops) {}
    int64_t EvalInt(TExec &ex) override;
    double EvalReal(TExec &ex) override;
    TText EvalStr(TExec &ex) override { TValue v; Invoke(ex, v); return std::move(v.s); }
    void Eval(TExec &ex, TValue &out) override { Invoke(ex, out); }
    void Invoke(TExec &ex, TValue &result);
    // Called once the arguments are in place.
    void Prepare();
    std::vector<TExprPtr> args;
private:
    template <class Take> void CallScript(TExec &ex, Take take);
    void EvalArgs(TExec &ex, TValue *slots);
    // How each argument is passed, decided at compile time.
    enum class TPass : uint8_t { Ref, Int, Ordinal, Real, String, Value, CloneValue };
    struct TPassInfo {
        TPass pass;
        TIntSize size;
    };
    std::vector<TPassInfo> m_pass;
    // The argument values of a host call, kept between calls so that a call
    // allocates nothing; a call of the same node made while the arguments
    // of an outer one are evaluated uses values of its own.
    std::vector<TValue> m_hostArgs;
    bool m_hostArgsBusy = false;
    TRoutine *m_routine;
    int m_hops; // static-link hops from the caller's frame, -1 for none
};

// A member of a host class declared for compilation only: fails when run.
class TUnboundExpr : public TExpr {
public:
    TUnboundExpr(const TType *type, std::string name, std::vector<TExprPtr> operands)
        : TExpr(type), m_name(std::move(name)), m_operands(std::move(operands)) {}
    void Eval(TExec &ex, TValue &) override
    {
        // The operands are evaluated for their effects before the run error is raised.
        for (auto &e : m_operands) {
            TValue v;
            e->Eval(ex, v);
        }
        RunError("'" + m_name + "' is declared for compilation only and cannot run");
    }
    // These route through Eval, which ends in the run error.
    int64_t EvalInt(TExec &ex) override { TValue v; Eval(ex, v); return 0; }
    double EvalReal(TExec &ex) override { TValue v; Eval(ex, v); return 0; }
    TText EvalStr(TExec &ex) override { TValue v; Eval(ex, v); return {}; }
    // An assignment to a property adds the value as its last operand.
    void AddOperand(TExprPtr e) { m_operands.push_back(std::move(e)); }
private:
    std::string m_name;
    std::vector<TExprPtr> m_operands;
};

// Exception.Create(msg): an exception object carries its message.
class TExceptionCreate : public TExpr {
public:
    TExceptionCreate(const TType *type, TExprPtr message) : TExpr(type), m_message(std::move(message)) {}
    void Eval(TExec &ex, TValue &out) override
    {
        // An exception object is a TValue with its message in s and i set to 1, which
        // TExceptionMessage reads as non-nil.
        out.s = m_message->EvalStr(ex);
        out.i = 1;
    }
private:
    TExprPtr m_message;
};

class TExceptionMessage : public TUnaryExpr {
public:
    using TUnaryExpr::TUnaryExpr;
    TText EvalStr(TExec &ex) override
    {
        TValue v;
        m_e->Eval(ex, v);
        // An i of 0 is a nil object and raises "Access violation: nil object".
        if (!v.i)
            RunError("Access violation: nil object");
        return v.s;
    }
    void Eval(TExec &ex, TValue &out) override { out.s = EvalStr(ex); }
};

// Length, High and Low of strings and arrays known only at run time.
class TLengthExpr : public TExpr {
public:
    enum TWhat { StrLength, ArrayLength, ArrayHigh };
    TLengthExpr(const TType *type, TWhat what, TExprPtr e) : TExpr(type), m_what(what), m_e(std::move(e)) {}
    int64_t EvalInt(TExec &ex) override
    {
        if (m_what == StrLength) {
            // A stored string's length is read without copying the string.
            if (m_e->IsLValue())
                return int64_t(m_e->Ref(ex)->s.size());
            return int64_t(m_e->EvalStr(ex).size());
        }
        TValue v;
        // For arrays only the box pointer is taken from storage, so no items are copied.
        if (m_e->IsLValue())
            v.box = m_e->Ref(ex)->box;
        else
            m_e->Eval(ex, v);
        // A nil box counts as no items, so Length gives 0 and High gives -1; with three items
        // Length is 3 and High is 2.
        int64_t n = v.box ? int64_t(v.box->items.size()) : 0;
        return m_what == ArrayLength ? n : n - 1;
    }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
private:
    TWhat m_what;
    TExprPtr m_e;
};

} // namespace dd::pascal
