// Compiler: expressions, conversions, calls and built-in functions.
#include "uPasCompiler.h"

#include "uPasFastNodes.h"

namespace dd::pascal {

namespace {

// Random(n) yields an integer in [0, n), and bare Random yields a real. m_range is null exactly
// for the real form, which is how Eval picks the result field to fill.
class TRandomExpr : public TExpr {
public:
    TRandomExpr(const TType *type, TExprPtr range) : TExpr(type), m_range(std::move(range)) {}
    int64_t EvalInt(TExec &ex) override
    {
        int64_t n = m_range->EvalInt(ex);
        // A zero or negative range gives 0 instead of taking a modulo by zero; for example
        // Random(0) and Random(-5) both give 0.
        if (n <= 0)
            return 0;
        // The raw draw is reduced modulo n; for example Random(10) maps a draw of 1234 to 4.
        return int64_t(ex.random() % uint64_t(n));
    }
    double EvalReal(TExec &ex) override
    {
        // This keeps the top 53 bits of the draw and divides by 2^53, so a 64-bit draw gives a
        // real in [0, 1) that a double holds exactly.
        return double(ex.random() >> 11) * (1.0 / 9007199254740992.0);
    }
    void Eval(TExec &ex, TValue &out) override
    {
        if (m_range)
            out.i = EvalInt(ex);
        else
            out.r = EvalReal(ex);
    }
private:
    TExprPtr m_range;
};

class TAbsExpr : public TUnaryExpr {
public:
    using TUnaryExpr::TUnaryExpr;
    int64_t EvalInt(TExec &ex) override
    {
        int64_t v = m_e->EvalInt(ex);
        // Negation goes through unsigned arithmetic, so the expression itself has no signed
        // overflow; for example -7 becomes 7.
        return v < 0 ? int64_t(0 - uint64_t(v)) : v;
    }
    double EvalReal(TExec &ex) override { return std::fabs(m_e->EvalReal(ex)); }
    void Eval(TExec &ex, TValue &out) override { EvalNumber(*this, ex, out); }
};

// Max / Min of two numbers: integers when both are, else reals.
class TMinMaxExpr : public TBinaryExpr {
public:
    TMinMaxExpr(const TType *type, TExprPtr a, TExprPtr b, bool max)
        : TBinaryExpr(type, std::move(a), std::move(b)), m_max(max) {}
    int64_t EvalInt(TExec &ex) override
    {
        int64_t a = m_a->EvalInt(ex), b = m_b->EvalInt(ex);
        return m_max ? std::max(a, b) : std::min(a, b);
    }
    double EvalReal(TExec &ex) override
    {
        double a = m_a->EvalReal(ex), b = m_b->EvalReal(ex);
        // The comparisons are written so that equal operands, or a NaN in either one, return the
        // first operand a, for both Max and Min.
        return m_max ? (a < b ? b : a) : (b < a ? b : a);
    }
    void Eval(TExec &ex, TValue &out) override { EvalNumber(*this, ex, out); }
private:
    bool m_max;
};

// Succ / Pred of an ordinal; the result keeps the operand's type.
class TStepExpr : public TUnaryExpr {
public:
    TStepExpr(const TType *type, TExprPtr e, int64_t by) : TUnaryExpr(type, std::move(e)), m_by(by) {}
    // The step is added as unsigned values: Pred(5) adds -1, which is 2^64-1, and the wrap gives 4
    // without signed overflow.
    int64_t EvalInt(TExec &ex) override { return int64_t(uint64_t(m_e->EvalInt(ex)) + uint64_t(m_by)); }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
private:
    int64_t m_by;
};

class TAssignedExpr : public TUnaryExpr {
public:
    using TUnaryExpr::TUnaryExpr;
    int64_t EvalInt(TExec &ex) override
    {
        TValue v;
        m_e->Eval(ex, v);
        // Assigned is true when the evaluated value has a non-zero integer field or a non-null
        // box.
        return v.i != 0 || v.box != nullptr;
    }
    void Eval(TExec &ex, TValue &out) override { out.i = EvalInt(ex); }
};

bool IsCompare(TTok op)
{
    return op == TTok::Eq || op == TTok::Ne || op == TTok::Lt || op == TTok::Le || op == TTok::Gt ||
           op == TTok::Ge;
}

// Any token that is not a comparison maps to Ge, so callers check IsCompare before using this.
TOp CompareOp(TTok op)
{
    switch (op) {
    case TTok::Eq: return TOp::Eq;
    case TTok::Ne: return TOp::Ne;
    case TTok::Lt: return TOp::Lt;
    case TTok::Le: return TOp::Le;
    case TTok::Gt: return TOp::Gt;
    default: return TOp::Ge;
    }
}

// Instantiates node template N with the comparison fixed as a template argument. As in CompareOp,
// any token that is not a comparison yields Ge.
template <template <TOp> class N>
TExprPtr MakeCompare(TTok op, const TType *type, TExprPtr a, TExprPtr b)
{
    switch (op) {
    case TTok::Eq: return std::make_unique<N<TOp::Eq>>(type, std::move(a), std::move(b));
    case TTok::Ne: return std::make_unique<N<TOp::Ne>>(type, std::move(a), std::move(b));
    case TTok::Lt: return std::make_unique<N<TOp::Lt>>(type, std::move(a), std::move(b));
    case TTok::Le: return std::make_unique<N<TOp::Le>>(type, std::move(a), std::move(b));
    case TTok::Gt: return std::make_unique<N<TOp::Gt>>(type, std::move(a), std::move(b));
    default: return std::make_unique<N<TOp::Ge>>(type, std::move(a), std::move(b));
    }
}

} // namespace

// ---------------------------------------------------------------- types

bool TCompiler::SameType(const TType *a, const TType *b)
{
    // Pointer identity is the fast path; anything else must at least share a kind.
    if (a == b)
        return true;
    if (!a || !b || a->kind != b->kind)
        return false;
    switch (a->kind) {
    // Scalar kinds match whatever TType object they come from, so two integer types of different
    // sizes count as the same here.
    case TKind::Integer: case TKind::Boolean: case TKind::Char: case TKind::Real: case TKind::String:
    case TKind::Exception: case TKind::Nil:
        return true;
    case TKind::Enum:
        // Enums match only when they share enumRoot.
        return a->enumRoot == b->enumRoot;
    case TKind::Set:
        return SameType(a->elem, b->elem);
    case TKind::DynArray: case TKind::OpenArray:
        return SameType(a->elem, b->elem);
    case TKind::Array:
        // Static arrays must also share their bounds; for example array[1..3] and array[0..2] of
        // the same element type differ.
        return a->lo == b->lo && a->hi == b->hi && SameType(a->elem, b->elem);
    default:
        // Records, classes and any other kinds match only by identity, which was checked above.
        return false;
    }
}

// The walk includes t itself. A null ancestor never matches, because the loop stops at null before
// comparing.
static bool IsDescendant(const TType *t, const TType *ancestor)
{
    for (; t; t = t->parent)
        if (t == ancestor)
            return true;
    return false;
}

// Evaluates a constant expression once with a fresh executor and replaces it with a TConstExpr of
// the same type. Any TScriptError raised during evaluation is reported at the given token.
TExprPtr TCompiler::Fold(TExprPtr e, const TToken &at)
{
    TExec ex;
    TValue v;
    try {
        e->Eval(ex, v);
    } catch (const TScriptError &err) {
        FailAt(err.what(), at);
    }
    return std::make_unique<TConstExpr>(e->type, std::move(v));
}

// Returns e unchanged when the types are the same object. Otherwise the kind rules below apply;
// Integer to Real and Char to String insert converter nodes, which are folded when the input is
// constant.
TExprPtr TCompiler::Coerce(TExprPtr e, const TType *target, const TToken &at)
{
    const TType *s = e->type;
    if (s == target)
        return e;
    bool ok = false;
    switch (target->kind) {
    // Integer sizes convert freely without a node; only the kind is checked.
    case TKind::Integer: ok = s->kind == TKind::Integer; break;
    case TKind::Real:
        if (s->kind == TKind::Integer) {
            bool isConst = e->IsConst();
            TExprPtr r = std::make_unique<TIntToReal>(target, std::move(e));
            // For example, the constant 3 coerced to Real folds to the real constant 3.0 instead
            // of leaving a conversion node.
            return isConst ? Fold(std::move(r), at) : std::move(r);
        }
        ok = s->kind == TKind::Real;
        break;
    case TKind::String:
        if (s->kind == TKind::Char) {
            bool isConst = e->IsConst();
            TExprPtr r = std::make_unique<TCharToStr>(target, std::move(e));
            return isConst ? Fold(std::move(r), at) : std::move(r);
        }
        ok = s->kind == TKind::String;
        break;
    case TKind::Set:
        // Sets convert when their elements match, when the source has no element type, or when
        // non-enum element kinds agree, such as two sets of integers of different sizes.
        ok = s->kind == TKind::Set &&
             (SameType(s->elem, target->elem) || s->elem == nullptr ||
              (s->elem->kind == target->elem->kind && s->elem->kind != TKind::Enum));
        break;
    case TKind::Array: case TKind::DynArray: case TKind::OpenArray:
        // The element types must be the same. An open-array target accepts any array kind, while
        // other array targets need SameType on the whole type.
        ok = (s->kind == TKind::Array || s->kind == TKind::DynArray || s->kind == TKind::OpenArray) &&
             SameType(s->elem, target->elem) &&
             (target->kind == TKind::OpenArray || SameType(s, target));
        // Nil to a dynamic array becomes an empty constant of the target type. This check runs
        // after ok is computed, since nil fails the array test above.
        if (target->kind == TKind::DynArray && s->kind == TKind::Nil)
            return std::make_unique<TConstExpr>(target, TValue());
        break;
    case TKind::Class:
        // A class target accepts the class itself, any descendant, or nil.
        ok = (s->kind == TKind::Class && IsDescendant(s, target)) || s->kind == TKind::Nil;
        break;
    case TKind::Exception:
        ok = s->kind == TKind::Exception || s->kind == TKind::Nil;
        break;
    case TKind::Record:
        // Records never convert; only the identical type object, returned at the top, passes.
        ok = false;
        break;
    default:
        ok = SameType(s, target);
        break;
    }
    if (!ok)
        FailAt("Type mismatch", at);
    // A constant whose kind changed is re-wrapped with the target type. For example, nil passed
    // where a class is expected becomes a constant of that class.
    if (e->IsConst() && s->kind != target->kind)
        return std::make_unique<TConstExpr>(target, static_cast<TConstExpr *>(e.get())->value);
    return e;
}

const TType *TCompiler::RequireOrdinal(const TExprPtr &e, const TToken &at)
{
    if (!e->type->IsOrdinal())
        FailAt("Ordinal type required", at);
    return e->type;
}

// ---------------------------------------------------------------- operators

// expression -> simpleExpression [ ('='|'<>'|'<'|'<='|'>'|'>='|IN) simpleExpression ]
TExprPtr TCompiler::ParseExpression(const TType *expected)
{
    TNesting guard(*this);
    TExprPtr a = ParseSimpleExpression(expected);
    if (IsCompare(Tok().kind) || Is(TTok::In)) {
        const TToken &op = Tok();
        Accept(op.kind);
        // The right side of a comparison is parsed with the left side's type as its hint, so x =
        // [] gets its set literal typed from x. IN gives no hint, because its right side is a set
        // rather than the left's type.
        const TType *hint = op.kind == TTok::In ? nullptr : a->type;
        TExprPtr b = ParseSimpleExpression(hint);
        a = Binary(op.kind, std::move(a), std::move(b), op);
    }
    return a;
}

// simpleExpression -> ['+'|'-'] term { ('+'|'-'|OR|XOR) term }
TExprPtr TCompiler::ParseSimpleExpression(const TType *expected)
{
    // The same hint reaches every term, so set and array literals anywhere in a sum see the
    // expected type.
    TExprPtr a = ParseTerm(expected);
    while (Is(TTok::Plus) || Is(TTok::Minus) || Is(TTok::Or) || Is(TTok::Xor)) {
        const TToken &op = Tok();
        Accept(op.kind);
        TExprPtr b = ParseTerm(expected);
        a = Binary(op.kind, std::move(a), std::move(b), op);
    }
    return a;
}

// term -> factor { ('*'|'/'|DIV|MOD|AND|SHL|SHR) factor }
TExprPtr TCompiler::ParseTerm(const TType *expected)
{
    TExprPtr a = ParseFactor(expected);
    while (Is(TTok::Star) || Is(TTok::Slash) || Is(TTok::Div) || Is(TTok::Mod) || Is(TTok::And) ||
           Is(TTok::Shl) || Is(TTok::Shr)) {
        const TToken &op = Tok();
        Accept(op.kind);
        TExprPtr b = ParseFactor(expected);
        a = Binary(op.kind, std::move(a), std::move(b), op);
    }
    return a;
}

TExprPtr TCompiler::Binary(TTok op, TExprPtr a, TExprPtr b, const TToken &at)
{
    // Folding is decided once here: the result is replaced by a constant only when both operands
    // were constant.
    bool bothConst = a->IsConst() && b->IsConst();
    const TType *ta = a->type, *tb = b->type;
    TExprPtr r;
    auto done = [&](TExprPtr e) { return bothConst ? Fold(std::move(e), at) : std::move(e); };

    // IN needs an ordinal on the left and a set on the right. The element check is skipped when
    // the set has no element type.
    if (op == TTok::In) {
        if (tb->kind != TKind::Set || !ta->IsOrdinal())
            FailAt("Type mismatch", at);
        if (tb->elem && !(SameType(ta, tb->elem) || (ta->kind == tb->elem->kind && ta->kind != TKind::Enum)))
            FailAt("Type mismatch", at);
        return done(std::make_unique<TSetIn>(m_boolean, std::move(a), std::move(b)));
    }
    if (ta->kind == TKind::Set && tb->kind == TKind::Set) {
        // The result takes the set type of the side that has an element type, so [] + s has the
        // type of s.
        const TType *t = ta->elem ? ta : tb;
        if (ta->elem && tb->elem && !SameType(ta->elem, tb->elem) &&
            !(ta->elem->kind == tb->elem->kind && ta->elem->kind != TKind::Enum))
            FailAt("Type mismatch", at);
        switch (op) {
        case TTok::Plus: return done(std::make_unique<TSetBinary>(t, TOp::Add, std::move(a), std::move(b)));
        case TTok::Minus: return done(std::make_unique<TSetBinary>(t, TOp::Sub, std::move(a), std::move(b)));
        case TTok::Star: return done(std::make_unique<TSetBinary>(t, TOp::Mul, std::move(a), std::move(b)));
        // Only =, <>, <= and >= reach a set comparison node; < and > on sets are type errors.
        case TTok::Eq: return done(std::make_unique<TSetBinary>(m_boolean, TOp::Eq, std::move(a), std::move(b)));
        case TTok::Ne: return done(std::make_unique<TSetBinary>(m_boolean, TOp::Ne, std::move(a), std::move(b)));
        case TTok::Le: return done(std::make_unique<TSetBinary>(m_boolean, TOp::Le, std::move(a), std::move(b)));
        case TTok::Ge: return done(std::make_unique<TSetBinary>(m_boolean, TOp::Ge, std::move(a), std::move(b)));
        default: FailAt("Type mismatch", at);
        }
    }
    if (ta->kind == TKind::Boolean && tb->kind == TKind::Boolean) {
        switch (op) {
        // AND and OR use TBoolLogic, with the template flag true for AND. XOR and the comparisons
        // reuse integer nodes with a Boolean result type.
        case TTok::And: return done(std::make_unique<TBoolLogic<true>>(m_boolean, std::move(a), std::move(b)));
        case TTok::Or: return done(std::make_unique<TBoolLogic<false>>(m_boolean, std::move(a), std::move(b)));
        case TTok::Xor: return done(MakeIntBinary(TOp::Xor, m_boolean, std::move(a), std::move(b)));
        default:
            if (IsCompare(op))
                return done(MakeIntBinary(CompareOp(op), m_boolean, std::move(a), std::move(b)));
            FailAt("Type mismatch", at);
        }
    }
    // Slash is excluded here, so integer / integer falls through to the real branch and yields a
    // Real.
    if (ta->kind == TKind::Integer && tb->kind == TKind::Integer && op != TTok::Slash) {
        // A 64-bit or unsigned 32-bit operand widens the result to Int64. Two other integers give
        // Integer, so an S64 plus any integer is Int64.
        const TType *t = ta->size == TIntSize::S64 || tb->size == TIntSize::S64 || ta->size == TIntSize::U32 ||
                                 tb->size == TIntSize::U32
                             ? m_int64
                             : m_integer;
        TExprPtr x = std::move(a), y = std::move(b);
        switch (op) {
        case TTok::Plus: return done(MakeIntBinary(TOp::Add, t, std::move(x), std::move(y)));
        case TTok::Minus: return done(MakeIntBinary(TOp::Sub, t, std::move(x), std::move(y)));
        case TTok::Star: return done(MakeIntBinary(TOp::Mul, t, std::move(x), std::move(y)));
        case TTok::Div: return done(MakeIntBinary(TOp::Div, t, std::move(x), std::move(y)));
        case TTok::Mod: return done(MakeIntBinary(TOp::Mod, t, std::move(x), std::move(y)));
        case TTok::And: return done(MakeIntBinary(TOp::And, t, std::move(x), std::move(y)));
        case TTok::Or: return done(MakeIntBinary(TOp::Or, t, std::move(x), std::move(y)));
        case TTok::Xor: return done(MakeIntBinary(TOp::Xor, t, std::move(x), std::move(y)));
        case TTok::Shl: return done(MakeIntBinary(TOp::Shl, t, std::move(x), std::move(y)));
        case TTok::Shr: return done(MakeIntBinary(TOp::Shr, t, std::move(x), std::move(y)));
        default:
            if (IsCompare(op))
                return done(MakeIntBinary(CompareOp(op), m_boolean, std::move(x), std::move(y)));
            FailAt("Type mismatch", at);
        }
    }
    if (ta->IsNumeric() && tb->IsNumeric()) {
        // Mixed numeric operands are both coerced to Real, and Coerce folds a constant integer
        // side on the way.
        TExprPtr x = Coerce(std::move(a), m_real, at), y = Coerce(std::move(b), m_real, at);
        switch (op) {
        case TTok::Plus: return done(std::make_unique<TRealBinary<TOp::Add>>(m_real, std::move(x), std::move(y)));
        case TTok::Minus: return done(std::make_unique<TRealBinary<TOp::Sub>>(m_real, std::move(x), std::move(y)));
        case TTok::Star: return done(std::make_unique<TRealBinary<TOp::Mul>>(m_real, std::move(x), std::move(y)));
        case TTok::Slash: return done(std::make_unique<TRealBinary<TOp::Slash>>(m_real, std::move(x), std::move(y)));
        default:
            if (IsCompare(op))
                return done(MakeCompare<TRealBinary>(op, m_boolean, std::move(x), std::move(y)));
            FailAt("Type mismatch", at);
        }
    }
    if (ta->IsStringLike() && tb->IsStringLike()) {
        // For string-like operands, + concatenates, turning a Char side into a string first; for
        // example 'a' + 'b' yields a string.
        if (op == TTok::Plus) {
            TExprPtr x = Coerce(std::move(a), m_string, at), y = Coerce(std::move(b), m_string, at);
            return done(std::make_unique<TStrConcat>(m_string, std::move(x), std::move(y)));
        }
        if (!IsCompare(op))
            FailAt("Type mismatch", at);
        // Two chars compare by code through an integer node, while a char against a string is
        // compared as strings.
        if (ta->kind == TKind::Char && tb->kind == TKind::Char)
            return done(MakeIntBinary(CompareOp(op), m_boolean, std::move(a), std::move(b)));
        TExprPtr x = Coerce(std::move(a), m_string, at), y = Coerce(std::move(b), m_string, at);
        return done(MakeCompare<TStrCompare>(op, m_boolean, std::move(x), std::move(y)));
    }
    // Enums and other ordinals compare only within the same type, under SameType's rules.
    if (IsCompare(op) && ta->IsOrdinal() && SameType(ta, tb))
        return done(MakeIntBinary(CompareOp(op), m_boolean, std::move(a), std::move(b)));
    bool aRef = ta->kind == TKind::Class || ta->kind == TKind::Exception || ta->kind == TKind::Nil;
    bool bRef = tb->kind == TKind::Class || tb->kind == TKind::Exception || tb->kind == TKind::Nil;
    // Class, exception and nil values allow only = and <>, and these go through an integer
    // comparison node.
    if ((op == TTok::Eq || op == TTok::Ne) && aRef && bRef)
        return done(MakeIntBinary(CompareOp(op), m_boolean, std::move(a), std::move(b)));
    FailAt("Type mismatch", at);
}

// factor -> number | string | NIL | '(' expression ')' | NOT factor | ('-'|'+') factor
//         | '[' elements ']' | designator
TExprPtr TCompiler::ParseFactor(const TType *expected)
{
    TNesting guard(*this);
    const TToken &t = Tok();
    switch (t.kind) {
    case TTok::Int: {
        Accept(TTok::Int);
        TValue v;
        v.i = t.intValue;
        // Literals in the 32-bit range are Integer and larger ones are Int64; for example
        // 3000000000 is Int64.
        bool small = t.intValue >= INT32_MIN && t.intValue <= INT32_MAX;
        return std::make_unique<TConstExpr>(small ? m_integer : m_int64, v);
    }
    case TTok::Real: {
        Accept(TTok::Real);
        return std::make_unique<TConstExpr>(m_real, TValue::Real(t.realValue));
    }
    case TTok::String: {
        Accept(TTok::String);
        // A one-character literal is a Char constant; Coerce turns it into a string where a string
        // is expected.
        if (t.str.size() == 1)
            return std::make_unique<TConstExpr>(m_char, TValue::Integer(t.str[0]));
        // Longer strings go through ParseSelectors, so a literal such as 'abc'[2] can be indexed.
        return ParseSelectors(std::make_unique<TConstExpr>(m_string, TValue::Text(t.str)));
    }
    case TTok::Nil:
        Accept(TTok::Nil);
        return std::make_unique<TConstExpr>(m_nil, TValue());
    case TTok::LParen: {
        Accept(TTok::LParen);
        TExprPtr e = ParseExpression(expected);
        Expect(TTok::RParen);
        return ParseSelectors(std::move(e));
    }
    case TTok::Not: {
        Accept(TTok::Not);
        TExprPtr e = ParseFactor(expected);
        // NOT accepts Boolean or Integer operands, and the result keeps the operand's type.
        if (e->type->kind != TKind::Boolean && e->type->kind != TKind::Integer)
            FailAt("Type mismatch", t);
        bool isConst = e->IsConst();
        const TType *type = e->type;
        TExprPtr r = std::make_unique<TNotExpr>(type, std::move(e));
        return isConst ? Fold(std::move(r), t) : std::move(r);
    }
    case TTok::Minus: case TTok::Plus: {
        Accept(t.kind);
        TExprPtr e = ParseFactor(expected);
        if (!e->type->IsNumeric())
            FailAt("Type mismatch", t);
        // Unary plus adds no node, but it still requires a numeric operand.
        if (t.kind == TTok::Plus)
            return e;
        bool isConst = e->IsConst();
        const TType *type = e->type;
        // The negation node matches the operand's kind and keeps its type, so the negation of an
        // Int64 stays Int64.
        TExprPtr r = type->kind == TKind::Real ? TExprPtr(std::make_unique<TRealNeg>(type, std::move(e)))
                                                : TExprPtr(std::make_unique<TIntNeg>(type, std::move(e)));
        return isConst ? Fold(std::move(r), t) : std::move(r);
    }
    case TTok::LBrack:
        return ParseSetOrArray(expected);
    case TTok::Ident:
        return ParseDesignator(false);
    default: {
        std::string found = t.kind == TTok::Eof ? "end of file" : "'" + std::string(t.text) + "'";
        Fail("Expression expected but " + found + " found");
    }
    }
}

// setOrArray -> '[' [ expression ['..' expression] { ',' expression ['..' expression] } ] ']'
TExprPtr TCompiler::ParseSetOrArray(const TType *expected)
{
    const TToken &at = Expect(TTok::LBrack);
    // With an expected open or dynamic array, the brackets form an array constructor, and each
    // item is coerced to the element type. Otherwise they form a set.
    if (expected && (expected->kind == TKind::OpenArray || expected->kind == TKind::DynArray)) {
        auto ctor = std::make_unique<TArrayCtor>(expected);
        if (!Is(TTok::RBrack)) {
            do {
                const TToken &itemAt = Tok();
                ctor->items.push_back(Coerce(ParseExpression(expected->elem), expected->elem, itemAt));
            } while (Accept(TTok::Comma));
        }
        Expect(TTok::RBrack);
        return ctor;
    }
    // Without a set hint, the element type is taken from the first item, and later items must
    // match it.
    const TType *setType = expected && expected->kind == TKind::Set ? expected : nullptr;
    auto ctor = std::make_unique<TSetCtor>(setType);
    const TType *elem = setType ? setType->elem : nullptr;
    bool allConst = true;
    if (!Is(TTok::RBrack)) {
        do {
            const TToken &itemAt = Tok();
            TExprPtr lo = ParseExpression(elem);
            RequireOrdinal(lo, itemAt);
            if (!elem)
                elem = lo->type;
            else if (!SameType(lo->type, elem) && !(lo->type->kind == elem->kind && elem->kind != TKind::Enum))
                FailAt("Type mismatch", itemAt);
            TExprPtr hi;
            if (Accept(TTok::DotDot)) {
                hi = ParseExpression(elem);
                // The upper bound may differ in type from lo only within the same kind, for
                // example two integer sizes.
                if (!SameType(hi->type, lo->type) && hi->type->kind != lo->type->kind)
                    FailAt("Type mismatch", itemAt);
                allConst = allConst && hi->IsConst();
            }
            // allConst stays true only while every bound is constant; in that case the whole set
            // folds into a constant.
            allConst = allConst && lo->IsConst();
            ctor->ranges.push_back({std::move(lo), std::move(hi)});
        } while (Accept(TTok::Comma));
    }
    Expect(TTok::RBrack);
    if (!setType) {
        // An empty or integer set literal takes the shared byte-set type. Any other element type
        // gets a fresh type named after it, such as "set of" followed by the type name.
        if (!elem || elem->kind == TKind::Integer) {
            setType = m_byteSet;
        } else {
            TType *t = NewType(TKind::Set, "set of " + elem->name);
            t->elem = elem;
            setType = t;
        }
        ctor->type = setType;
    }
    if (allConst)
        return Fold(std::move(ctor), at);
    return ctor;
}

// ---------------------------------------------------------------- designators

TExprPtr TCompiler::VarNode(TSymbol *sym)
{
    // The access node depends on static nesting: level 0 is global, the current level is local,
    // and any other level is an outer frame that many hops away. For example, a level-1 variable
    // read at level 3 is two hops out.
    int here = m_contexts.back()->level;
    TExprPtr node;
    // A by-reference symbol's slot holds an address, so the slot is read as void, and TDeref gives
    // the declared type.
    const TType *holderType = sym->byRef ? m_void : sym->type;
    if (sym->level == 0)
        node = std::make_unique<TGlobalVar>(holderType, sym->slot);
    else if (sym->level == here)
        node = std::make_unique<TLocalVar>(holderType, sym->slot);
    else
        node = std::make_unique<TOuterVar>(holderType, here - sym->level, sym->slot);
    if (sym->byRef)
        node = std::make_unique<TDeref>(sym->type, std::move(node));
    return node;
}

// designator -> ident { '.' ident | '[' expression {',' expression} ']' } [ arguments ]
TExprPtr TCompiler::ParseDesignator(bool statement, bool *isResultTarget)
{
    const TToken &at = Expect(TTok::Ident);
    std::string key = Lower(at.text);
    TSymbol *sym = Lookup(key);
    if (!sym)
        FailAt("Unknown identifier '" + std::string(at.text) + "'", at);
    // The flag is reset for each designator, so ParseArguments can tell whether the last one
    // parsed may be passed by reference.
    m_designatorReadOnly = false;
    switch (sym->kind) {
    case TSymKind::Const:
    {
        TExprPtr r = ParseSelectors(std::make_unique<TConstExpr>(sym->type, sym->value));
        // The flag is set after ParseSelectors because designators inside index expressions reset
        // it while they are parsed.
        m_designatorReadOnly = true;
        return r;
    }
    case TSymKind::Var: {
        sym->used = true;
        // Any use of the current routine's result variable marks it as assigned.
        if (m_contexts.back()->result == sym)
            m_contexts.back()->resultAssigned = true;
        TExprPtr r = ParseSelectors(VarNode(sym));
        m_designatorReadOnly = sym->readOnly;
        return r;
    }
    case TSymKind::WithField: {
        // A with-field goes through a temporary symbol whose slot holds the record's address, so
        // the field is reached through TDeref.
        TSymbol holder;
        holder.level = sym->level;
        holder.slot = sym->slot;
        holder.type = m_void;
        TExprPtr record = std::make_unique<TDeref>(m_void, VarNode(&holder));
        TExprPtr r = ParseSelectors(std::make_unique<TFieldExpr>(sym->type, std::move(record), sym->fieldIndex));
        m_designatorReadOnly = sym->readOnly;
        return r;
    }
    case TSymKind::Type: {
        const TType *t = sym->type;
        // Type(expr) is a cast. Ordinal to ordinal uses TOrdCast, class to class only relabels the
        // expression's type, and anything else must pass Coerce.
        if (Accept(TTok::LParen)) {
            const TToken &argAt = Tok();
            TExprPtr e = ParseExpression();
            Expect(TTok::RParen);
            if (t->IsOrdinal() && e->type->IsOrdinal()) {
                bool isConst = e->IsConst();
                TExprPtr r = std::make_unique<TOrdCast>(t, std::move(e));
                return ParseSelectors(isConst ? Fold(std::move(r), argAt) : std::move(r));
            }
            if (t->kind == TKind::Class && e->type->kind == TKind::Class) {
                e->type = t;
                return ParseSelectors(std::move(e));
            }
            return ParseSelectors(Coerce(std::move(e), t, argAt));
        }
        // Type.Member is a class-level access with no instance, such as calling a constructor on
        // the class.
        if (Is(TTok::Dot) && (t->kind == TKind::Class || t->kind == TKind::Exception)) {
            return ParseSelectors(ParseClassMember(nullptr, t, at));
        }
        FailAt("Expression expected but type '" + sym->name + "' found", at);
    }
    case TSymKind::Routine: {
        // As an assignment target in a statement, a routine's name means its result variable, but
        // only in the innermost context running that routine. Finding the routine in an outer
        // context stops the search, and the name is parsed as a call.
        if (statement && Is(TTok::Assign)) {
            for (auto it = m_contexts.rbegin(); it != m_contexts.rend(); ++it) {
                if ((*it)->routine == sym->routine && (*it)->result) {
                    if (*it != m_contexts.back())
                        break;
                    (*it)->resultAssigned = true;
                    if (isResultTarget)
                        *isResultTarget = true;
                    return VarNode((*it)->result);
                }
            }
        }
        return ParseSelectors(ParseCall(sym->routine, at, false));
    }
    case TSymKind::Builtin:
        return ParseBuiltinCall(sym, at);
    }
    FailAt("Unknown identifier '" + std::string(at.text) + "'", at);
}

TExprPtr TCompiler::ParseSelectors(TExprPtr base)
{
    for (;;) {
        // Field, member and index selectors are applied left to right until none follows, as in
        // a.b[1].c.
        if (Is(TTok::Dot)) {
            const TToken &dot = Tok();
            const TType *t = base->type;
            if (t->kind == TKind::Record) {
                Accept(TTok::Dot);
                const TToken &nameTok = Expect(TTok::Ident);
                std::string key = Lower(nameTok.text);
                int index = -1;
                // Field lookup is case-insensitive, and if names repeat, the last match wins.
                for (size_t k = 0; k < t->fields.size(); ++k)
                    if (Lower(t->fields[k].name) == key)
                        index = int(k);
                if (index < 0)
                    FailAt("Unknown identifier '" + std::string(nameTok.text) + "'", nameTok);
                base = std::make_unique<TFieldExpr>(t->fields[size_t(index)].type, std::move(base), index);
            } else if (t->kind == TKind::Class || t->kind == TKind::Exception) {
                base = ParseClassMember(std::move(base), t, dot);
            } else {
                FailAt("Record, object or class type required", dot);
            }
        } else if (Is(TTok::LBrack)) {
            Accept(TTok::LBrack);
            // a[i, j] acts as a[i][j]: each index after a comma applies to the result of the
            // previous one.
            do {
                const TToken &indexAt = Tok();
                const TType *t = base->type;
                if (t->kind == TKind::String) {
                    // A string index is any integer coerced to Int64, and the result is a Char.
                    TExprPtr index = Coerce(ParseExpression(), m_int64, indexAt);
                    base = std::make_unique<TStrIndexExpr>(m_char, std::move(base), std::move(index));
                } else if (t->kind == TKind::Array) {
                    TExprPtr index = ParseExpression();
                    RequireOrdinal(index, indexAt);
                    if (!SameType(index->type, t->indexType) && index->type->kind != t->indexType->kind)
                        FailAt("Type mismatch", indexAt);
                    // A constant index outside the static bounds is a compile error; for example
                    // a[5] on array[1..3] fails.
                    if (index->IsConst()) {
                        int64_t k = static_cast<TConstExpr *>(index.get())->value.i;
                        if (k < t->lo || k > t->hi)
                            FailAt("Constant expression violates subrange bounds", indexAt);
                    }
                    // Static arrays pass their low bound to the index node, while dynamic and open
                    // arrays below pass 0.
                    base = std::make_unique<TIndexExpr>(t->elem, std::move(base), std::move(index), t->lo);
                } else if (t->kind == TKind::DynArray || t->kind == TKind::OpenArray) {
                    TExprPtr index = Coerce(ParseExpression(), m_int64, indexAt);
                    base = std::make_unique<TIndexExpr>(t->elem, std::move(base), std::move(index), 0);
                } else {
                    FailAt("Array type required", indexAt);
                }
            } while (Accept(TTok::Comma));
            Expect(TTok::RBrack);
        } else {
            return base;
        }
    }
}

// classMember -> '.' ident [arguments]; `base` is null for Type.Member
TExprPtr TCompiler::ParseClassMember(TExprPtr base, const TType *cls, const TToken &at)
{
    Expect(TTok::Dot);
    const TToken &nameTok = Expect(TTok::Ident);
    std::string key = Lower(nameTok.text);
    if (cls->kind == TKind::Exception) {
        // Exceptions have a fixed set of members: Create on the type with one string message, and
        // Message and Free on an instance. Free compiles to a void constant.
        if (key == "create" && !base) {
            Expect(TTok::LParen);
            const TToken &msgAt = Tok();
            TExprPtr msg = Coerce(ParseExpression(m_string), m_string, msgAt);
            Expect(TTok::RParen);
            return std::make_unique<TExceptionCreate>(m_exception, std::move(msg));
        }
        if (key == "message" && base)
            return std::make_unique<TExceptionMessage>(m_string, std::move(base));
        if (key == "free" && base)
            return std::make_unique<TConstExpr>(m_void, TValue());
        FailAt("Unknown identifier '" + std::string(nameTok.text) + "'", nameTok);
    }
    const TClassMember *m = cls->FindMember(key);
    if (!m)
        FailAt("Unknown identifier '" + std::string(nameTok.text) + "'", nameTok);
    std::vector<TExprPtr> operands;
    if (base)
        operands.push_back(std::move(base));
    std::string name = cls->name + "." + m->name;
    // Properties and methods become unbound nodes named "Class.Member", with the instance, if
    // there is one, as the first operand.
    if (m->isProperty)
        return std::make_unique<TUnboundExpr>(m->type, name, std::move(operands));
    if (!m->signature)
        FailAt("Indexed properties are not supported", nameTok);
    // A constructor may only be called on the class, never through an instance.
    if (!operands.empty() && m->isConstructor)
        FailAt("Constructors must be called on the class", nameTok);
    for (auto &arg : ParseArguments(m->signature->params, at, m->name))
        operands.push_back(std::move(arg));
    // A constructor's result is the class itself, and a method without a result is void.
    const TType *result = m->isConstructor ? cls : (m->signature->result ? m->signature->result : m_void);
    return std::make_unique<TUnboundExpr>(result, name, std::move(operands));
}

// arguments -> [ '(' [ argument { ',' argument } ] ')' ]
std::vector<TExprPtr> TCompiler::ParseArguments(const std::vector<TParam> &params, const TToken &at,
                                                const std::string &name)
{
    std::vector<TExprPtr> out;
    if (Accept(TTok::LParen)) {
        if (!Is(TTok::RParen)) {
            do {
                const TToken &argAt = Tok();
                // Surplus arguments fail at the first one beyond the parameter list.
                if (out.size() >= params.size())
                    FailAt("Invalid number of parameters", argAt);
                const TParam &p = params[out.size()];
                if (p.IsByRef()) {
                    TExprPtr e = ParseExpression(p.type);
                    // By-reference arguments must be writable lvalues; m_designatorReadOnly comes
                    // from the designator that was just parsed.
                    if (!e->IsLValue() || m_designatorReadOnly)
                        FailAt("Variable required", argAt);
                    // Types must match exactly, except that an open-array parameter also takes a
                    // static or dynamic array with the same element type.
                    bool fits = SameType(e->type, p.type) ||
                                (p.type->kind == TKind::OpenArray &&
                                 (e->type->kind == TKind::Array || e->type->kind == TKind::DynArray) &&
                                 SameType(e->type->elem, p.type->elem));
                    if (!fits)
                        FailAt("Type mismatch", argAt);
                    out.push_back(std::move(e));
                } else if (p.type->kind == TKind::ArrayOfConst) {
                    Expect(TTok::LBrack);
                    auto list = std::make_unique<TArrayOfConst>(m_arrayOfConst);
                    if (!Is(TTok::RBrack)) {
                        do {
                            const TToken &itemAt = Tok();
                            TExprPtr e = ParseExpression();
                            TConstTag tag;
                            switch (e->type->kind) {
                            case TKind::Integer: case TKind::Enum: tag = TConstTag::Integer; break;
                            case TKind::Real: tag = TConstTag::Real; break;
                            case TKind::String: tag = TConstTag::String; break;
                            case TKind::Boolean: tag = TConstTag::Boolean; break;
                            case TKind::Char: tag = TConstTag::Char; break;
                            default: FailAt("Type mismatch", itemAt);
                            }
                            list->items.push_back(std::move(e));
                            list->tags.push_back(tag);
                        } while (Accept(TTok::Comma));
                    }
                    Expect(TTok::RBrack);
                    out.push_back(std::move(list));
                } else {
                    out.push_back(Coerce(ParseExpression(p.type), p.type, argAt));
                }
            } while (Accept(TTok::Comma));
        }
        Expect(TTok::RParen);
    }
    // Parameters left out take their default values.
    while (out.size() < params.size() && params[out.size()].hasDefault) {
        const TParam &p = params[out.size()];
        out.push_back(Coerce(std::make_unique<TConstExpr>(p.defaultType, *p.defaultValue), p.type, at));
    }
    // Default filling stops at the first parameter without a default, so a missing required
    // argument leaves the count short and fails here.
    if (out.size() != params.size())
        FailAt("Invalid number of parameters in call to '" + name + "'", at);
    return out;
}

TExprPtr TCompiler::ParseCall(TRoutine *routine, const TToken &at, bool)
{
    auto args = ParseArguments(routine->params, at, routine->name);
    int hops = -1;
    // hops is computed only for script routines, meaning those with a body or with no host, native
    // or unbound binding; all others keep -1. For example, calling a level-2 routine from level 3
    // gives 3 - (2 - 1) = 2.
    if (routine->body || (!routine->host && !routine->native && routine->unboundName.empty())) {
        if (routine->level > 1)
            hops = m_contexts.back()->level - (routine->level - 1);
    }
    auto call = std::make_unique<TCallExpr>(routine->result ? routine->result : m_void, routine, hops);
    call->args = std::move(args);
    call->Prepare();
    return call;
}

// builtinCall -> name [ '(' arguments ')' ], typed by the compiler
TExprPtr TCompiler::ParseBuiltinCall(TSymbol *sym, const TToken &at)
{
    TBuiltin id = sym->builtin;
    // Random takes optional parentheses: Random(n) is an Integer expression and bare Random is a
    // Real.
    if (id == TBuiltin::Random) {
        if (Accept(TTok::LParen)) {
            const TToken &argAt = Tok();
            TExprPtr range = Coerce(ParseExpression(), m_int64, argAt);
            Expect(TTok::RParen);
            return std::make_unique<TRandomExpr>(m_integer, std::move(range));
        }
        return std::make_unique<TRandomExpr>(m_real, nullptr);
    }
    // Builtins that act like procedures are rejected in expressions before any argument is read.
    if (id == TBuiltin::Inc || id == TBuiltin::Dec || id == TBuiltin::SetLength || id == TBuiltin::Include ||
        id == TBuiltin::Exclude || id == TBuiltin::Exit || id == TBuiltin::Break || id == TBuiltin::Continue)
        FailAt("'" + sym->name + "' cannot be used in an expression", at);
    Expect(TTok::LParen);
    const TToken &argAt = Tok();
    if (id == TBuiltin::Max || id == TBuiltin::Min) {
        TExprPtr a = ParseExpression();
        Expect(TTok::Comma);
        const TToken &secondAt = Tok();
        TExprPtr b = ParseExpression();
        Expect(TTok::RParen);
        if (!a->type->IsNumeric())
            FailAt("Type mismatch", argAt);
        if (!b->type->IsNumeric())
            FailAt("Type mismatch", secondAt);
        const bool real = a->type->kind == TKind::Real || b->type->kind == TKind::Real;
        // The result is Real if either side is Real. Otherwise it is a's type when SameType holds
        // for the two types, and Int64 when it does not.
        const TType *t = real ? m_real : SameType(a->type, b->type) ? a->type : m_int64;
        const bool both = a->IsConst() && b->IsConst();
        TExprPtr r = std::make_unique<TMinMaxExpr>(t, Coerce(std::move(a), t, argAt), Coerce(std::move(b), t, secondAt),
                                                   id == TBuiltin::Max);
        return both ? Fold(std::move(r), argAt) : std::move(r);
    }
    // High, Low and Length also take a type.
    const TType *typeArg = nullptr;
    TExprPtr e;
    // High and Low treat an identifier as a type name only when it names a type and is directly
    // followed by ')'. Otherwise the identifier is parsed as an expression.
    if ((id == TBuiltin::High || id == TBuiltin::Low) && Is(TTok::Ident)) {
        TSymbol *s = Lookup(Lower(Tok().text));
        if (s && s->kind == TSymKind::Type && PeekTok().kind == TTok::RParen) {
            typeArg = s->type;
            Accept(TTok::Ident);
        }
    }
    if (!typeArg)
        e = ParseExpression();
    Expect(TTok::RParen);
    const TType *t = typeArg ? typeArg : e->type;
    auto constInt = [&](const TType *type, int64_t v) { return std::make_unique<TConstExpr>(type, TValue::Integer(v)); };
    auto fold = [&](TExprPtr r, bool isConst) { return isConst ? Fold(std::move(r), argAt) : std::move(r); };
    // Folding applies only to a constant expression argument; a type argument leaves e null.
    bool isConst = e && e->IsConst();
    switch (id) {
    case TBuiltin::Length:
        if (t->kind == TKind::String || t->kind == TKind::Char) {
            TExprPtr s = Coerce(std::move(e), m_string, argAt);
            return fold(std::make_unique<TLengthExpr>(m_integer, TLengthExpr::StrLength, std::move(s)), isConst);
        }
        // A static array's length is known at compile time; for example array[1..10] gives 10 - 1
        // + 1 = 10.
        if (t->kind == TKind::Array)
            return constInt(m_integer, t->hi - t->lo + 1);
        if (t->kind == TKind::DynArray || t->kind == TKind::OpenArray)
            return std::make_unique<TLengthExpr>(m_integer, TLengthExpr::ArrayLength, std::move(e));
        FailAt("Type mismatch", argAt);
    case TBuiltin::High: case TBuiltin::Low: {
        bool high = id == TBuiltin::High;
        // For a static array, High and Low are its bounds, typed by its index type. For dynamic
        // and open arrays, Low is 0 and High is found at run time.
        if (t->kind == TKind::Array)
            return constInt(t->indexType, high ? t->hi : t->lo);
        if (t->kind == TKind::DynArray || t->kind == TKind::OpenArray) {
            if (!high)
                return constInt(m_integer, 0);
            return std::make_unique<TLengthExpr>(m_integer, TLengthExpr::ArrayHigh, std::move(e));
        }
        // For a string expression, Low is 1 and High is its length.
        if (t->kind == TKind::String && e) {
            if (!high)
                return constInt(m_integer, 1);
            return fold(std::make_unique<TLengthExpr>(m_integer, TLengthExpr::StrLength, std::move(e)), isConst);
        }
        // Other ordinal types give their own hi and lo, typed as that type.
        if (t->IsOrdinal())
            return constInt(t, high ? t->hi : t->lo);
        FailAt("Type mismatch", argAt);
    }
    case TBuiltin::Ord:
        RequireOrdinal(e, argAt);
        // Ord yields Int64 and requires an ordinal argument.
        return fold(std::make_unique<TOrdCast>(m_int64, std::move(e)), isConst);
    case TBuiltin::Chr:
        if (t->kind != TKind::Integer)
            FailAt("Type mismatch", argAt);
        // Chr takes an integer and yields a Char through the same cast node.
        return fold(std::make_unique<TOrdCast>(m_char, std::move(e)), isConst);
    case TBuiltin::Succ: case TBuiltin::Pred:
        RequireOrdinal(e, argAt);
        return fold(std::make_unique<TStepExpr>(t, std::move(e), id == TBuiltin::Succ ? 1 : -1), isConst);
    case TBuiltin::Assigned:
        if (t->kind != TKind::Class && t->kind != TKind::Exception && t->kind != TKind::DynArray &&
            t->kind != TKind::Nil)
            FailAt("Type mismatch", argAt);
        // Assigned is never folded, even when its argument is a constant nil.
        return std::make_unique<TAssignedExpr>(m_boolean, std::move(e));
    case TBuiltin::Abs:
        if (!t->IsNumeric())
            FailAt("Type mismatch", argAt);
        // Abs keeps the operand's type.
        return fold(std::make_unique<TAbsExpr>(t, std::move(e)), isConst);
    default:
        break;
    }
    // Builtins without a case here are reported as unknown identifiers.
    FailAt("Unknown identifier '" + sym->name + "'", at);
}

} // namespace dd::pascal
