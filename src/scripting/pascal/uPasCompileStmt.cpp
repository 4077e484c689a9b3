// Compiler: statements.
#include "uPasCompiler.h"

#include "uPasFastNodes.h"
#include "uPasStmtNodes.h"

namespace dd::pascal {

namespace {

// Tests the node class of an expression: the result is null when the expression is not a T, so
// callers use it both as a check and as a cast.
template <class T> T *As(const TExprPtr &e) { return dynamic_cast<T *>(e.get()); }

// Copies the token's line, column and file onto the statement and hands back the same statement,
// so errors raised while it runs can point at its first token.
TStmtPtr Placed(TStmtPtr s, const TToken &at)
{
    s->line = at.line;
    s->col = at.col;
    s->file = at.file;
    return s;
}

// True only when both nodes are local variables with the same slot, or both are globals with the
// same slot; a local and a global that share a slot number do not match. MakeAssign uses this to
// spot `s := s + x`.
bool SameVariable(TExpr *a, TExpr *b)
{
    auto *la = dynamic_cast<TLocalVar *>(a), *lb = dynamic_cast<TLocalVar *>(b);
    if (la && lb)
        return la->Slot() == lb->Slot();
    auto *ga = dynamic_cast<TGlobalVar *>(a), *gb = dynamic_cast<TGlobalVar *>(b);
    return ga && gb && ga->Slot() == gb->Slot();
}

} // namespace

// statement -> compound | if | case | for | while | repeat | with | try | raise | simple | <empty>
TStmtPtr TCompiler::ParseStatement()
{
    TNesting guard(*this);
    const TToken &at = Tok();
    TStmtPtr s;
    switch (at.kind) {
    case TTok::Begin: s = ParseCompound(); break;
    case TTok::If: s = ParseIf(); break;
    case TTok::Case: s = ParseCase(); break;
    case TTok::For: s = ParseFor(); break;
    case TTok::While: s = ParseWhile(); break;
    case TTok::Repeat: s = ParseRepeat(); break;
    case TTok::With: s = ParseWith(); break;
    case TTok::Try: s = ParseTry(); break;
    case TTok::Raise: s = ParseRaise(); break;
    case TTok::Ident: s = ParseSimpleStatement(); break;
    // These tokens can follow a statement, so `begin end`, `;;` and `if c then else` each yield an
    // empty statement without consuming the token.
    case TTok::Semi: case TTok::End: case TTok::Until: case TTok::Else: case TTok::Except:
    case TTok::Finally:
        s = std::make_unique<TEmptyStmt>();
        break;
    default: {
        // At end of input the message names "end of file" rather than quoting an empty token text.
        std::string found = at.kind == TTok::Eof ? "end of file" : "'" + std::string(at.text) + "'";
        Fail("Statement expected but " + found + " found");
    }
    }
    // Every statement parsed here takes the position of its first token, which was captured before
    // the sub-parser advanced.
    return Placed(std::move(s), at);
}

// statementList -> statement { ';' statement }
TStmtPtr TCompiler::ParseStatementList(std::initializer_list<TTok> enders)
{
    auto list = std::make_unique<TCompoundStmt>();
    auto atEnd = [&] {
        for (TTok e : enders)
            if (Is(e))
                return true;
        return false;
    };
    // Statements are separated by ';', and a ';' just before an ender is also accepted. For
    // example, `a; b; end` stops after b because END is then next, and `a b` fails with "';'
    // expected but 'b' found".
    while (!atEnd()) {
        list->list.push_back(ParseStatement());
        if (!Accept(TTok::Semi)) {
            if (!atEnd()) {
                std::string found = Is(TTok::Eof) ? "end of file" : "'" + std::string(Tok().text) + "'";
                Fail("';' expected but " + found + " found");
            }
            break;
        }
    }
    return list;
}

// compound -> BEGIN statementList END
TStmtPtr TCompiler::ParseCompound()
{
    const TToken &at = Expect(TTok::Begin);
    TStmtPtr body = ParseStatementList({TTok::End});
    Expect(TTok::End);
    // A block of one statement is that statement.
    auto *list = static_cast<TCompoundStmt *>(body.get());
    // The single inner statement keeps its own position. An empty block stays a compound statement
    // placed at BEGIN.
    if (list->list.size() == 1)
        return std::move(list->list.front());
    return Placed(std::move(body), at);
}

// simple -> designator ':=' expression | designator   (a call)
TStmtPtr TCompiler::ParseSimpleStatement()
{
    const TToken &at = Tok();
    TSymbol *sym = Lookup(Lower(at.text));
    // Only these builtins have a statement form parsed by ParseBuiltinStatement. Any other builtin
    // falls through and is parsed as a designator, for example a call.
    if (sym && sym->kind == TSymKind::Builtin) {
        switch (sym->builtin) {
        case TBuiltin::Inc: case TBuiltin::Dec: case TBuiltin::SetLength: case TBuiltin::Include:
        case TBuiltin::Exclude: case TBuiltin::Exit: case TBuiltin::Break: case TBuiltin::Continue:
            // The builtin's name is consumed here, so ParseBuiltinStatement starts at its '(' or
            // at the following token.
            Accept(TTok::Ident);
            return ParseBuiltinStatement(sym, at);
        default:
            break;
        }
    }
    bool isResult = false;
    TExprPtr target = ParseDesignator(true, &isResult);
    // A designator that the parser marks read-only can still be assigned when isResult is set.
    bool readOnly = m_designatorReadOnly && !isResult;
    if (Is(TTok::Assign)) {
        const TToken &assignAt = Tok();
        Accept(TTok::Assign);
        // Unbound targets skip this check because MakeAssign turns their assignment into an extra
        // operand rather than a store.
        if (readOnly && !As<TUnboundExpr>(target))
            FailAt("Left side cannot be assigned to", at);
        const TToken &valueAt = Tok();
        // The target's type is passed as the expected type for the right-hand side.
        TExprPtr value = ParseExpression(target->type);
        (void)assignAt;
        return MakeAssign(std::move(target), std::move(value), valueAt);
    }
    // A designator with no ':=' stands alone only if it is a call, an unbound expression, or has
    // Void type. Anything else, such as a bare variable, is rejected below.
    if (As<TCallExpr>(target) || As<TUnboundExpr>(target) ||
        (target->IsConst() && target->type->kind == TKind::Void) || dynamic_cast<TExpr *>(target.get())->type->kind == TKind::Void)
        return std::make_unique<TExprStmt>(std::move(target));
    // Gives a specific message for the common slip `x = 1`.
    if (Is(TTok::Eq))
        Fail("':=' expected but '=' found");
    FailAt("Statement expected", at);
}

TStmtPtr TCompiler::MakeAssign(TExprPtr target, TExprPtr value, const TToken &at)
{
    // An assignment to `s[i]` becomes a store of one Char into the base string, so the base itself
    // must be assignable.
    if (auto *ch = As<TStrIndexExpr>(target)) {
        if (!ch->m_base->IsLValue())
            FailAt("Left side cannot be assigned to", at);
        TExprPtr c = Coerce(std::move(value), m_char, at);
        return std::make_unique<TStrCharAssign>(std::move(ch->m_base), std::move(ch->m_index), std::move(c));
    }
    // For an unbound target, the coerced value is appended as its last operand and the whole
    // expression runs as a statement.
    if (auto *prop = As<TUnboundExpr>(target)) {
        TExprPtr v = Coerce(std::move(value), target->type, at);
        prop->AddOperand(std::move(v));
        return std::make_unique<TExprStmt>(std::move(target));
    }
    if (!target->IsLValue())
        FailAt("Left side cannot be assigned to", at);
    const TType *t = target->type;
    // `s := s + x` becomes an append when the concatenation's left operand is the same variable as
    // the target. For example, `s := s + 'a'` yields TAppendStmt(s, 'a'), while `s := 'a' + s`
    // stays a generic assignment. This check runs before Coerce so that the concatenation node is
    // still intact.
    if (t->kind == TKind::String) {
        if (auto *cat = As<TStrConcat>(value)) {
            if (SameVariable(cat->m_a.get(), target.get()))
                return std::make_unique<TAppendStmt>(std::move(target), std::move(cat->m_b));
        }
    }
    value = Coerce(std::move(value), t, at);
    TAssignStmt::TWay way = TAssignStmt::Generic;
    // An ordinal target may get a specialised node from MakeOrdinalSlotAssign. A null result falls
    // through to the general assignment.
    if (t->IsOrdinal()) {
        if (TStmtPtr fast = MakeOrdinalSlotAssign(target, value))
            return fast;
    }
    // The way selects the kind of store. Ordinal and class targets share one way, Real has its
    // own, String and Set share one, and every other kind uses Generic.
    if (t->IsOrdinal() || t->kind == TKind::Class)
        way = TAssignStmt::Ordinal;
    else if (t->kind == TKind::Real)
        way = TAssignStmt::Real;
    else if (t->kind == TKind::String || t->kind == TKind::Set)
        way = TAssignStmt::String;
    return std::make_unique<TAssignStmt>(std::move(target), std::move(value), way);
}

// builtinStatement -> (INC|DEC) '(' var [',' expr] ')' | SETLENGTH '(' var ',' expr ')'
//                   | (INCLUDE|EXCLUDE) '(' var ',' expr ')' | EXIT ['(' expr ')'] | BREAK | CONTINUE
TStmtPtr TCompiler::ParseBuiltinStatement(TSymbol *sym, const TToken &at)
{
    TFuncContext &ctx = *m_contexts.back();
    // Parses the first argument of Inc, Dec, SetLength, Include and Exclude, and requires it to be
    // an assignable designator that is not read-only.
    auto variable = [&](const TToken &varAt) {
        TExprPtr v = ParseExpression();
        if (!v->IsLValue() || m_designatorReadOnly)
            FailAt("Variable required", varAt);
        return v;
    };
    switch (sym->builtin) {
    case TBuiltin::Break: case TBuiltin::Continue:
        // loopDepth counts the for, while and repeat statements that enclose this point in the
        // current routine.
        if (ctx.loopDepth == 0)
            FailAt("BREAK or CONTINUE outside of loop", at);
        return std::make_unique<TFlowStmt>(sym->builtin == TBuiltin::Break ? TFlow::Break : TFlow::Continue);
    case TBuiltin::Exit: {
        // `Exit(v)` is allowed only in a routine that has a result. It becomes a compound of
        // `Result := v` followed by a plain exit, with both parts placed at the Exit token, and
        // resultAssigned records that the result was set.
        if (Accept(TTok::LParen)) {
            if (!ctx.result)
                FailAt("Invalid number of parameters in call to 'Exit'", at);
            const TToken &valueAt = Tok();
            TExprPtr value = ParseExpression(ctx.result->type);
            Expect(TTok::RParen);
            ctx.resultAssigned = true;
            auto list = std::make_unique<TCompoundStmt>();
            list->list.push_back(Placed(MakeAssign(VarNode(ctx.result), std::move(value), valueAt), at));
            list->list.push_back(Placed(std::make_unique<TFlowStmt>(TFlow::Exit), at));
            return list;
        }
        return std::make_unique<TFlowStmt>(TFlow::Exit);
    }
    default:
        break;
    }
    Expect(TTok::LParen);
    const TToken &varAt = Tok();
    TExprPtr var = variable(varAt);
    TStmtPtr result;
    switch (sym->builtin) {
    // The amount is optional and is coerced to Int64; with no amount, the field is left unset.
    // negate marks Dec, so `Dec(i, 3)` gives var i, amount 3 and negate true.
    case TBuiltin::Inc: case TBuiltin::Dec: {
        RequireOrdinal(var, varAt);
        auto s = std::make_unique<TIncStmt>();
        if (Accept(TTok::Comma)) {
            const TToken &byAt = Tok();
            s->amount = Coerce(ParseExpression(), m_int64, byAt);
        }
        s->var = std::move(var);
        s->negate = sym->builtin == TBuiltin::Dec;
        result = std::move(s);
        break;
    }
    case TBuiltin::SetLength: {
        // Only a string or a dynamic array can be resized. The new length is coerced to Int64.
        if (var->type->kind != TKind::String && var->type->kind != TKind::DynArray)
            FailAt("Type mismatch", varAt);
        Expect(TTok::Comma);
        const TToken &lenAt = Tok();
        auto s = std::make_unique<TSetLengthStmt>();
        s->length = Coerce(ParseExpression(), m_int64, lenAt);
        s->var = std::move(var);
        result = std::move(s);
        break;
    }
    case TBuiltin::Include: case TBuiltin::Exclude: {
        if (var->type->kind != TKind::Set)
            FailAt("Type mismatch", varAt);
        Expect(TTok::Comma);
        const TToken &elemAt = Tok();
        // The element is parsed with the set's element type as its expected type. It is accepted
        // if its type is the same, or of the same kind when that kind is not Enum, so an Integer
        // fits a `set of 0..9` but a value of one enumeration does not fit a set of another.
        TExprPtr elem = ParseExpression(var->type->elem);
        RequireOrdinal(elem, elemAt);
        const TType *setElem = var->type->elem;
        if (!SameType(elem->type, setElem) && !(elem->type->kind == setElem->kind && setElem->kind != TKind::Enum))
            FailAt("Type mismatch", elemAt);
        auto s = std::make_unique<TIncludeStmt>();
        s->set = std::move(var);
        s->element = std::move(elem);
        s->include = sym->builtin == TBuiltin::Include;
        result = std::move(s);
        break;
    }
    default:
        FailAt("Statement expected", at);
    }
    Expect(TTok::RParen);
    return result;
}

// if -> IF expression THEN statement [ELSE statement]
TStmtPtr TCompiler::ParseIf()
{
    Expect(TTok::If);
    const TToken &condAt = Tok();
    auto s = std::make_unique<TIfStmt>();
    s->cond = ParseExpression(m_boolean);
    // The condition must have Boolean kind even after parsing with Boolean as its expected type.
    if (s->cond->type->kind != TKind::Boolean)
        FailAt("Type mismatch", condAt);
    Expect(TTok::Then);
    s->then = ParseStatement();
    // A nested IF accepts ELSE first, so an ELSE binds to the nearest IF that has none.
    if (Accept(TTok::Else))
        s->otherwise = ParseStatement();
    return s;
}

// case -> CASE expression OF { labels ':' statement ';' } [ELSE statementList] END
// labels -> constExpr ['..' constExpr] { ',' constExpr ['..' constExpr] }
TStmtPtr TCompiler::ParseCase()
{
    Expect(TTok::Case);
    const TToken &selAt = Tok();
    auto s = std::make_unique<TCaseStmt>();
    s->selector = ParseExpression();
    const TType *st = s->selector->type;
    // A string selector is allowed as well as an ordinal one, and its labels are kept as texts
    // instead of ranges.
    s->isString = st->kind == TKind::String;
    if (!st->IsOrdinal() && !s->isString)
        FailAt("Ordinal type required", selAt);
    Expect(TTok::Of);
    // "otherwise" is read as a plain identifier, not a keyword, and ends the branches just as ELSE
    // does.
    while (!Is(TTok::Else) && !Is(TTok::End) && !IsIdent("otherwise")) {
        TCaseStmt::TBranch branch;
        do {
            const TToken &labelAt = Tok();
            TExprPtr lo = ParseExpression(st);
            if (!lo->IsConst())
                FailAt("Constant expression expected", labelAt);
            // Each string label is coerced to String and stored as text. The continue skips the
            // '..' handling, so control goes straight to the loop's comma test.
            if (s->isString) {
                lo = Coerce(std::move(lo), m_string, labelAt);
                branch.texts.push_back({static_cast<TConstExpr *>(lo.get())->value.s, true});
                continue;
            }
            if (!SameType(lo->type, st) && !(lo->type->kind == st->kind && st->kind != TKind::Enum))
                FailAt("Type mismatch", labelAt);
            // A single label gives a range whose two bounds are equal. For example, `1, 3..5`
            // stores {1,1} and {3,5}.
            int64_t a = static_cast<TConstExpr *>(lo.get())->value.i, b = a;
            if (Accept(TTok::DotDot)) {
                const TToken &hiAt = Tok();
                TExprPtr hi = ParseExpression(st);
                if (!hi->IsConst())
                    FailAt("Constant expression expected", hiAt);
                b = static_cast<TConstExpr *>(hi.get())->value.i;
            }
            branch.ranges.push_back({a, b});
        } while (Accept(TTok::Comma));
        Expect(TTok::Colon);
        branch.body = ParseStatement();
        s->branches.push_back(std::move(branch));
        // The ';' after a branch may be left out only before ELSE, "otherwise" or END.
        if (!Accept(TTok::Semi))
            break;
    }
    // The ELSE part is a whole statement list that runs up to END.
    if (Accept(TTok::Else) || (IsIdent("otherwise") && Accept(TTok::Ident)))
        s->otherwise = ParseStatementList({TTok::End});
    Expect(TTok::End);
    return s;
}

// for -> FOR ident ':=' expression (TO|DOWNTO) expression DO statement
TStmtPtr TCompiler::ParseFor()
{
    Expect(TTok::For);
    const TToken &varAt = Tok();
    Expect(TTok::Ident);
    TSymbol *sym = Lookup(Lower(varAt.text));
    if (!sym)
        FailAt("Unknown identifier '" + std::string(varAt.text) + "'", varAt);
    // The control variable must be a Var symbol that is not passed by reference, has an ordinal
    // type and is not read-only. A nested FOR that reuses an enclosing loop's variable therefore
    // fails, because that loop has marked it read-only.
    if (sym->kind != TSymKind::Var || sym->byRef)
        FailAt("For loop control variable must be a simple local variable", varAt);
    if (!sym->type->IsOrdinal())
        FailAt("Ordinal type required", varAt);
    if (sym->readOnly)
        FailAt("Left side cannot be assigned to", varAt);
    sym->used = true;
    auto s = std::make_unique<TForStmt>();
    s->var = VarNode(sym);
    Expect(TTok::Assign);
    const TToken &fromAt = Tok();
    s->start = ParseExpression(sym->type);
    // Each bound must have the variable's type or at least the same kind, so an Integer bound fits
    // a subrange variable.
    if (!SameType(s->start->type, sym->type) && s->start->type->kind != sym->type->kind)
        FailAt("Type mismatch", fromAt);
    if (Accept(TTok::Downto))
        s->down = true;
    else
        Expect(TTok::To);
    const TToken &toAt = Tok();
    s->stop = ParseExpression(sym->type);
    if (!SameType(s->stop->type, sym->type) && s->stop->type->kind != sym->type->kind)
        FailAt("Type mismatch", toAt);
    Expect(TTok::Do);
    // While the body is parsed, the variable is read-only, so assignments to it there fail, and
    // loopDepth lets BREAK and CONTINUE appear in the body. Both are restored afterwards.
    sym->readOnly = true;
    ++m_contexts.back()->loopDepth;
    s->body = ParseStatement();
    --m_contexts.back()->loopDepth;
    sym->readOnly = false;
    return s;
}

// while -> WHILE expression DO statement
TStmtPtr TCompiler::ParseWhile()
{
    Expect(TTok::While);
    const TToken &condAt = Tok();
    auto s = std::make_unique<TWhileStmt>();
    s->cond = ParseExpression(m_boolean);
    if (s->cond->type->kind != TKind::Boolean)
        FailAt("Type mismatch", condAt);
    Expect(TTok::Do);
    ++m_contexts.back()->loopDepth;
    s->body = ParseStatement();
    --m_contexts.back()->loopDepth;
    return s;
}

// repeat -> REPEAT statementList UNTIL expression
TStmtPtr TCompiler::ParseRepeat()
{
    Expect(TTok::Repeat);
    auto s = std::make_unique<TRepeatStmt>();
    // Only the body counts as inside the loop. The UNTIL condition is parsed after the depth is
    // restored.
    ++m_contexts.back()->loopDepth;
    s->body = ParseStatementList({TTok::Until});
    --m_contexts.back()->loopDepth;
    Expect(TTok::Until);
    const TToken &condAt = Tok();
    s->cond = ParseExpression(m_boolean);
    if (s->cond->type->kind != TKind::Boolean)
        FailAt("Type mismatch", condAt);
    return s;
}

// with -> WITH designator { ',' designator } DO statement
TStmtPtr TCompiler::ParseWith()
{
    const TToken &at = Expect(TTok::With);
    std::vector<std::pair<TExprPtr, int>> targets;
    int scopes = 0;
    do {
        const TToken &targetAt = Tok();
        TExprPtr target = ParseExpression();
        if (target->type->kind != TKind::Record)
            FailAt("Record, object or class type required", targetAt);
        if (!target->IsLValue())
            FailAt("Variable required", targetAt);
        bool readOnly = m_designatorReadOnly;
        // Each target gets a slot that will hold the record. A new scope maps each of its fields
        // to a WithField symbol that names this slot and the field's index and inherits the
        // target's read-only state. Because later scopes are pushed on top, `with a, b do x` finds
        // x in b first.
        int slot = AllocSlot(nullptr);
        PushScope();
        ++scopes;
        const TType *rt = target->type;
        for (size_t k = 0; k < rt->fields.size(); ++k) {
            TSymbol *f = NewSymbol();
            f->kind = TSymKind::WithField;
            f->name = rt->fields[k].name;
            f->type = rt->fields[k].type;
            f->level = m_contexts.back()->level;
            f->slot = slot;
            f->fieldIndex = int(k);
            f->readOnly = readOnly;
            m_scopes.back()->names[Lower(f->name)] = f;
        }
        targets.push_back({std::move(target), slot});
    } while (Accept(TTok::Comma));
    Expect(TTok::Do);
    TStmtPtr body = ParseStatement();
    // All the scopes opened for the targets are removed once the body has been parsed, so the
    // field names stop resolving after the WITH.
    for (int k = 0; k < scopes; ++k)
        PopScope();
    // The body is wrapped from the last target back to the first, so `with a, b do S` becomes
    // With(a, With(b, S)) and a's slot is filled before b is evaluated. holder exists only to
    // build the node that refers to the target's slot.
    for (size_t k = targets.size(); k-- > 0;) {
        auto w = std::make_unique<TWithStmt>();
        TSymbol holder;
        holder.level = m_contexts.back()->level;
        holder.slot = targets[k].second;
        holder.type = m_void;
        w->holder = VarNode(&holder);
        w->target = std::move(targets[k].first);
        w->body = std::move(body);
        body = Placed(std::move(w), at);
    }
    return body;
}

// try -> TRY statementList (EXCEPT handlers | FINALLY statementList) END
// handlers -> { ON [ident ':'] type DO statement [';'] } [ELSE statementList] | statementList
TStmtPtr TCompiler::ParseTry()
{
    Expect(TTok::Try);
    // The protected body runs until EXCEPT or FINALLY, and the token found there picks the form of
    // the statement.
    TStmtPtr body = ParseStatementList({TTok::Except, TTok::Finally});
    if (Accept(TTok::Finally)) {
        auto s = std::make_unique<TTryFinallyStmt>();
        s->body = std::move(body);
        s->final = ParseStatementList({TTok::End});
        Expect(TTok::End);
        return s;
    }
    Expect(TTok::Except);
    auto s = std::make_unique<TTryExceptStmt>();
    s->body = std::move(body);
    TFuncContext &ctx = *m_contexts.back();
    // exceptDepth is raised while the handlers are parsed, ELSE part included, so a bare RAISE is
    // accepted inside them.
    ++ctx.exceptDepth;
    if (IsIdent("on")) {
        while (IsIdent("on")) {
            Accept(TTok::Ident);
            const TToken *nameTok = nullptr;
            // A ':' after the identifier marks the form `on E: T do`. Without it, the identifier
            // is the start of the type name.
            if (PeekTok().kind == TTok::Colon) {
                nameTok = &Expect(TTok::Ident);
                Expect(TTok::Colon);
            }
            const TToken &typeAt = Tok();
            const TType *t = ParseType();
            if (t->kind != TKind::Exception && t->kind != TKind::Class)
                FailAt("Class type required", typeAt);
            Expect(TTok::Do);
            // The exception variable lives in its own scope and slot, and it is visible only in
            // this handler's statement.
            PushScope();
            TExprPtr var;
            if (nameTok) {
                TSymbol *e = Declare(TSymKind::Var, std::string(nameTok->text), *nameTok);
                e->type = m_exception;
                e->level = ctx.level;
                e->slot = AllocSlot(m_exception);
                e->used = true;
                var = VarNode(e);
            }
            TStmtPtr handler = ParseStatement();
            PopScope();
            // Every error of a script is an Exception: the first handler
            // for Exception (or an ancestor) takes it; others never run.
            if (!s->handler && (t->kind == TKind::Exception || t == NamedType("tobject"))) {
                s->handler = std::move(handler);
                s->exceptionVar = std::move(var);
            }
            // The ';' between handlers is optional.
            Accept(TTok::Semi);
        }
        // The ELSE part is always parsed, but it is kept only when no handler for Exception or
        // TObject was found.
        if (Accept(TTok::Else)) {
            TStmtPtr other = ParseStatementList({TTok::End});
            if (!s->handler)
                s->otherwise = std::move(other);
        }
    } else {
        // With no ON clauses, the whole statement list is the handler for every exception.
        s->handler = ParseStatementList({TTok::End});
    }
    --ctx.exceptDepth;
    Expect(TTok::End);
    return s;
}

// raise -> RAISE [expression]
TStmtPtr TCompiler::ParseRaise()
{
    const TToken &at = Expect(TTok::Raise);
    auto s = std::make_unique<TRaiseStmt>();
    // RAISE followed by a token that ends a statement re-raises the current exception. This is
    // allowed only inside an except handler, and a FINALLY part does not count as one.
    if (Is(TTok::Semi) || Is(TTok::End) || Is(TTok::Else) || Is(TTok::Until) || Is(TTok::Except) ||
        Is(TTok::Finally)) {
        if (m_contexts.back()->exceptDepth == 0)
            FailAt("Re-raising an exception is only allowed in an exception handler", at);
        return s;
    }
    const TToken &valueAt = Tok();
    s->value = ParseExpression();
    // The raised value must have Exception kind.
    if (s->value->type->kind != TKind::Exception)
        FailAt("Exception object expected", valueAt);
    return s;
}

} // namespace dd::pascal
