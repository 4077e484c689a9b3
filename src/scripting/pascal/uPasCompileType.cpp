// Compiler: type declarations, one function per kind of type.
//
// type -> ident | ident '[' constExpr ']'            (a named type; string[N])
//       | '(' identlist ')'                          (an enumeration)
//       | constExpr '..' constExpr                   (a subrange)
//       | SET OF type
//       | ARRAY OF type | ARRAY '[' type {',' type} ']' OF type
//       | RECORD identlist ':' type {';' identlist ':' type} [';'] END
//       | CLASS ['(' ident ')'] {member} END
#include "uPasCompiler.h"

#include "uPasExprNodes.h"

namespace dd::pascal {

namespace {

// Values a variable of `type` holds, records and static arrays counted
// through; saturates above the largest allowed.
size_t TotalSlots(const TType *type)
{
    if (type->kind == TKind::Record) {
        size_t total = 1;
        for (const TField &f : type->fields) {
            total += TotalSlots(f.type);
            if (total > kMaxArrayItems)
                return kMaxArrayItems + 1;
        }
        return total;
    }
    if (type->kind == TKind::Array) {
        size_t count = size_t(type->hi - type->lo + 1);
        size_t each = TotalSlots(type->elem);
        if (each != 0 && count > (kMaxArrayItems + 1) / each)
            return kMaxArrayItems + 1;
        return count * each + 1;
    }
    return 1;
}

} // namespace

const TType *TCompiler::ParseType(const std::string &name)
{
    TNesting guard(*this);
    const TToken &at = Tok();
    const TType *t = ParseTypeBody(name);
    if ((t->kind == TKind::Record || t->kind == TKind::Array) && TotalSlots(t) > kMaxArrayItems)
        FailAt("Data type too large", at);
    return t;
}

const TType *TCompiler::ParseTypeBody(const std::string &name)
{
    if (Accept(TTok::LParen))
        return ParseEnumType(name);
    if (Accept(TTok::Set))
        return ParseSetType(name);
    if (Accept(TTok::Array))
        return ParseArrayType(name);
    if (Accept(TTok::Record))
        return ParseRecordType(name);
    if (Is(TTok::Class))
        return ParseClassType(name);
    if (const TType *named = ParseNamedType())
        return named;
    return ParseSubrangeType(name);
}

// After '(': identlist ')'.  Each name becomes a constant of the type.
const TType *TCompiler::ParseEnumType(const std::string &name)
{
    TType *t = NewType(TKind::Enum, name.empty() ? "enumeration" : name);
    t->enumRoot = t;
    std::vector<const TToken *> items;
    do
        items.push_back(&Expect(TTok::Ident));
    while (Accept(TTok::Comma));
    Expect(TTok::RParen);
    for (const TToken *item : items)
        if (m_scopes.back()->names.count(Lower(item->text)))
            FailAt("Duplicate identifier '" + std::string(item->text) + "'", *item);
    for (size_t k = 0; k < items.size(); ++k) {
        t->enumNames.emplace_back(items[k]->text);
        TSymbol *c = Declare(TSymKind::Const, std::string(items[k]->text), *items[k]);
        c->type = t;
        c->value.i = int64_t(k);
    }
    t->hi = int64_t(items.size()) - 1;
    return t;
}

// After SET: OF type, an ordinal type of at most 256 values from 0.
const TType *TCompiler::ParseSetType(const std::string &name)
{
    Expect(TTok::Of);
    const TToken &elemAt = Tok();
    const TType *elem = ParseType();
    // A set of Char holds the first 256 characters, as the dialect's
    // sets of its Unicode Char do.
    if (!elem->IsOrdinal() || elem->lo < 0 || (elem->hi > 255 && elem->kind != TKind::Char))
        FailAt("Set base type out of range", elemAt);
    TType *t = NewType(TKind::Set, name.empty() ? "set of " + elem->name : name);
    t->elem = elem;
    return t;
}

// After ARRAY: OF type (a dynamic array), or '[' ranges ']' OF type (a
// static array of arrays, one per range, the first range outermost).
const TType *TCompiler::ParseArrayType(const std::string &name)
{
    if (Accept(TTok::Of)) {
        TType *t = NewType(TKind::DynArray);
        t->elem = ParseType();
        t->name = name.empty() ? "array of " + t->elem->name : name;
        return t;
    }
    Expect(TTok::LBrack);
    std::vector<std::pair<int64_t, int64_t>> ranges;
    std::vector<const TType *> indexTypes;
    do {
        const TToken &rangeAt = Tok();
        const TType *index = ParseType();
        if (!index->IsOrdinal())
            FailAt("Ordinal type required", rangeAt);
        if (index->hi < index->lo || index->hi - index->lo >= int64_t(kMaxArrayItems))
            FailAt("Array too large", rangeAt);
        ranges.push_back({index->lo, index->hi});
        indexTypes.push_back(index);
    } while (Accept(TTok::Comma));
    Expect(TTok::RBrack);
    Expect(TTok::Of);
    const TType *elem = ParseType();
    for (size_t k = ranges.size(); k-- > 0;) {
        TType *t = NewType(TKind::Array);
        t->lo = ranges[k].first;
        t->hi = ranges[k].second;
        t->elem = elem;
        t->indexType = indexTypes[k];
        t->name = k == 0 && !name.empty()
                      ? name
                      : "array[" + std::to_string(t->lo) + ".." + std::to_string(t->hi) + "] of " + elem->name;
        elem = t;
    }
    return elem;
}

// After RECORD: fields separated by ';', then END.
const TType *TCompiler::ParseRecordType(const std::string &name)
{
    TType *t = NewType(TKind::Record, name.empty() ? "record" : name);
    while (!Is(TTok::End)) {
        std::vector<const TToken *> names;
        do
            names.push_back(&Expect(TTok::Ident));
        while (Accept(TTok::Comma));
        Expect(TTok::Colon);
        const TType *ft = ParseType();
        for (const TToken *n : names) {
            for (auto &f : t->fields)
                if (Lower(f.name) == Lower(n->text))
                    FailAt("Duplicate identifier '" + std::string(n->text) + "'", *n);
            t->fields.push_back({std::string(n->text), ft});
        }
        if (!Accept(TTok::Semi))
            break;
    }
    Expect(TTok::End);
    return t;
}

// A type's name, string[N] included.  Null, reading nothing, when the
// identifier is a constant (the start of a subrange) or no identifier
// comes; an unknown name fails.
const TType *TCompiler::ParseNamedType()
{
    if (!Is(TTok::Ident))
        return nullptr;
    const TToken &at = Tok();
    TSymbol *sym = Lookup(Lower(at.text));
    if (sym && sym->kind == TSymKind::Type) {
        Accept(TTok::Ident);
        if (sym->type->kind == TKind::String && Accept(TTok::LBrack)) {
            // string[N]: the length limit is not kept.
            const TType *lt = nullptr;
            ParseConstValue(lt);
            Expect(TTok::RBrack);
        }
        return sym->type;
    }
    if (!sym || sym->kind != TSymKind::Const)
        FailAt("Unknown identifier '" + std::string(at.text) + "'", at);
    return nullptr;
}

// constExpr '..' constExpr of one ordinal type, low bound first.
const TType *TCompiler::ParseSubrangeType(const std::string &name)
{
    const TType *loType = nullptr, *hiType = nullptr;
    TValue lo = ParseConstValue(loType);
    const TToken &dots = Tok();
    Expect(TTok::DotDot);
    TValue hi = ParseConstValue(hiType);
    if (!loType->IsOrdinal() || !SameType(loType, hiType))
        FailAt("Type mismatch", dots);
    if (hi.i < lo.i)
        FailAt("Low bound exceeds high bound", dots);
    TType *t = NewType(loType->kind, name.empty() ? "subrange" : name);
    *t = *loType;
    t->name = name.empty() ? loType->name : name;
    t->lo = lo.i;
    t->hi = hi.i;
    if (t->kind == TKind::Integer)
        t->size = TIntSize::S64;
    return t;
}

// classType -> CLASS ['(' ident ')'] { member } END
// member -> PROPERTY ident ['[' params ']'] ':' type {token} ';'
//         | (PROCEDURE|FUNCTION|CONSTRUCTOR|DESTRUCTOR) heading ';' {directive ';'}
//         | identlist ':' type ';' | PUBLIC | PUBLISHED | PRIVATE | PROTECTED
const TType *TCompiler::ParseClassType(const std::string &name)
{
    const TToken &at = Expect(TTok::Class);
    TType *t = NewType(TKind::Class, name.empty() ? "class" : name);
    t->parent = NamedType("tobject");
    if (Accept(TTok::LParen)) {
        const TToken &parentTok = Expect(TTok::Ident);
        TSymbol *p = Lookup(Lower(parentTok.text));
        if (!p || p->kind != TSymKind::Type || p->type->kind != TKind::Class)
            FailAt("Unknown identifier '" + std::string(parentTok.text) + "'", parentTok);
        t->parent = p->type;
        Expect(TTok::RParen);
    }
    if (!name.empty())
        Declare(TSymKind::Type, name, at)->type = t;
    while (!Is(TTok::End)) {
        if (IsIdent("public") || IsIdent("published") || IsIdent("private") || IsIdent("protected")) {
            Accept(TTok::Ident);
        } else if (Accept(TTok::Property)) {
            TClassMember m;
            m.name = ExpectIdent();
            m.isProperty = true;
            if (Accept(TTok::LBrack)) {
                while (!Is(TTok::RBrack) && !Is(TTok::Eof))
                    Accept(Tok().kind);
                Expect(TTok::RBrack);
                m.isProperty = false; // indexed properties are not accessible
            }
            Expect(TTok::Colon);
            m.type = ParseType();
            while (!Is(TTok::Semi) && !Is(TTok::Eof))
                Accept(Tok().kind);
            Expect(TTok::Semi);
            t->members.push_back(m);
        } else if (Is(TTok::Procedure) || Is(TTok::Function) || Is(TTok::Constructor) || Is(TTok::Destructor)) {
            bool isFunction = Is(TTok::Function), isCtor = Is(TTok::Constructor);
            Accept(Tok().kind);
            std::string member;
            const TToken *memberTok = nullptr;
            TRoutine *r = ParseHeading(false, isFunction, member, memberTok);
            r->unboundName = t->name + "." + member;
            r->defined = true;
            if (isCtor)
                r->result = t;
            Accept(TTok::Semi);
            while (IsIdent("virtual") || IsIdent("override") || IsIdent("abstract") || IsIdent("overload") ||
                   IsIdent("dynamic") || IsIdent("reintroduce")) {
                Accept(TTok::Ident);
                Accept(TTok::Semi);
            }
            t->members.push_back({member, false, r->result ? r->result : m_void, r, isCtor});
        } else {
            std::vector<std::string> names;
            do
                names.push_back(ExpectIdent());
            while (Accept(TTok::Comma));
            Expect(TTok::Colon);
            const TType *ft = ParseType();
            Expect(TTok::Semi);
            for (auto &n : names)
                t->members.push_back({n, true, ft, nullptr, false});
        }
    }
    Expect(TTok::End);
    return t;
}

} // namespace dd::pascal
