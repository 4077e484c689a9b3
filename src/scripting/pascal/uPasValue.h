// Run-time values of the Pascal engine and the error type that stops a run.
//
// A value is untyped at run time: the compiler knows every expression's type
// and picks the member that holds it.  Ordinals (Integer family, Boolean,
// Char, enumerations) and class references use `i`, reals use `r`, strings
// use `s` (UTF-16 code units, see uPasText.h), sets use `s` as a 256-bit
// bitmap (16 units), records and arrays use `box`, and a var parameter's slot holds the address of its target in
// `ref`.
#pragma once

#include "uPasText.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dd::pascal {

struct TBox;

struct TValue {
    union {
        int64_t i = 0;
        double r;
        struct TValue *ref;
    };
    TText s;
    std::shared_ptr<TBox> box;

    static TValue Integer(int64_t value) { TValue v; v.i = value; return v; }
    static TValue Real(double value) { TValue v; v.r = value; return v; }
    static TValue Boolean(bool value) { TValue v; v.i = value ? 1 : 0; return v; }
    static TValue Text(TText value) { TValue v; v.s = std::move(value); return v; }
    // A string given as UTF-8 (see TextFromUtf8).
    static TValue String(std::string_view utf8) { return Text(TextFromUtf8(utf8)); }
    // An array value (dynamic or open array) holding the given items.
    static TValue Array(std::vector<TValue> items);

    int64_t AsInteger() const { return i; }
    double AsReal() const { return r; }
    bool AsBoolean() const { return i != 0; }
    const TText &AsText() const { return s; }
    // The string as UTF-8 (see TextToUtf8).
    std::string AsString() const { return TextToUtf8(s); }
    // Items of an array value; empty for a nil dynamic array.
    size_t Count() const;
    const TValue &Item(size_t index) const;
};

// The items of a record or an array.  Records and static arrays are copied on
// assignment (valueSemantics); dynamic arrays are shared.
struct TBox {
    std::vector<TValue> items;
    bool valueSemantics = false;
};

// A copy of `box` deep enough for value semantics: nested records and static
// arrays are copied too, dynamic arrays inside stay shared.
std::shared_ptr<TBox> CloneBox(const std::shared_ptr<TBox> &box);

// Stops a run with a message ("Division by zero", a host's message, ...).
// Host callables throw it (or any std::exception) to report an error.
class TScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace dd::pascal
