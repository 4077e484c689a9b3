/*
 * Implements the value and type helpers: building and reading array values, copying
 * value-semantics boxes deeply, looking up class members along the ancestor chain, and giving
 * slots their initial values.
 */
#include "uPasTypes.h"

namespace dd::pascal {

TValue TValue::Array(std::vector<TValue> items)
{
    TValue v;
    v.box = std::make_shared<TBox>();
    v.box->items = std::move(items);
    return v;
}

size_t TValue::Count() const { return box ? box->items.size() : 0; }

const TValue &TValue::Item(size_t index) const { return box->items.at(index); }

// Recurses only into boxes marked valueSemantics, so nested records and static arrays get their
// own copies while dynamic arrays stay shared with the source.
std::shared_ptr<TBox> CloneBox(const std::shared_ptr<TBox> &box)
{
    if (!box)
        return nullptr;
    auto copy = std::make_shared<TBox>(*box);
    for (TValue &item : copy->items)
        if (item.box && item.box->valueSemantics)
            item.box = CloneBox(item.box);
    return copy;
}

const TClassMember *TType::FindMember(const std::string &lowerName) const
{
    // The search starts at this type and walks up the ancestors, so a member declared in a
    // descendant hides one of the same name higher up. The caller passes a name that is already
    // lower case.
    for (const TType *t = this; t; t = t->parent)
        for (const TClassMember &m : t->members)
            if (Lower(m.name) == lowerName)
                return &m;
    return nullptr;
}

void InitValue(TValue &slot, const TType *type)
{
    // Every member is cleared first, so a reused slot keeps nothing from its previous value.
    slot.i = 0;
    slot.s.clear();
    slot.box.reset();
    if (!type)
        return;
    if (type->kind == TKind::Set) {
        slot.s.assign(16, u'\0'); // a set's 256-bit bitmap
    } else if (type->kind == TKind::Record) {
        slot.box = std::make_shared<TBox>();
        slot.box->valueSemantics = true;
        slot.box->items.resize(type->fields.size());
        for (size_t k = 0; k < type->fields.size(); ++k)
            InitValue(slot.box->items[k], type->fields[k].type);
    } else if (type->kind == TKind::Array) {
        slot.box = std::make_shared<TBox>();
        slot.box->valueSemantics = true;
        // The item count is hi - lo + 1. For example, [1..10] gives 10 items, each initialised to
        // the element type.
        slot.box->items.resize(static_cast<size_t>(type->hi - type->lo + 1));
        for (TValue &item : slot.box->items)
            InitValue(item, type->elem);
    }
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace dd::pascal
