// Compile-time types of the Pascal engine.  Types are owned by the compiled
// program (TProgram::types) and referred to by plain pointers.
#pragma once

#include "uPasValue.h"

#include <string>
#include <vector>

namespace dd::pascal {

enum class TKind : uint8_t {
    Void,       // no value (procedure result)
    Integer,    // the Integer family, sized by TType::size
    Boolean,
    Char,
    Enum,
    Real,
    String,
    Set,        // set of an ordinal type within 0..255
    Record,
    Array,      // static array [lo..hi]
    DynArray,   // array of T
    OpenArray,  // array of T as a parameter
    Class,      // host class declared for compilation only
    Exception,  // the built-in Exception class
    Nil,        // the type of nil
    ArrayOfConst, // Format's argument list
};

// Storage size of an integer type: stores wrap to it.
enum class TIntSize : uint8_t { S8, U8, S16, U16, S32, U32, S64 };

struct TType;
struct TRoutine;

struct TField {
    std::string name;
    const TType *type = nullptr;
};

// A member of a host class; only its type matters to the compiler.
struct TClassMember {
    std::string name;      // as declared
    bool isProperty = false;
    const TType *type = nullptr;   // property type, or method result (Void)
    TRoutine *signature = nullptr; // methods: parameters for checking calls
    bool isConstructor = false;
};

struct TType {
    TKind kind = TKind::Void;
    std::string name;              // as declared, for messages
    TIntSize size = TIntSize::S64; // Integer kind only
    int64_t lo = 0, hi = 0;        // ordinal bounds; static array index bounds
    const TType *elem = nullptr;   // set element, array element
    const TType *indexType = nullptr; // static array index type
    const TType *enumRoot = nullptr;  // enumeration (or subrange of one) identity
    std::vector<std::string> enumNames; // enumeration names by ordinal
    std::vector<TField> fields;        // record fields
    const TType *parent = nullptr;     // class ancestor
    std::vector<TClassMember> members; // class members

    bool IsOrdinal() const
    {
        return kind == TKind::Integer || kind == TKind::Boolean || kind == TKind::Char ||
               kind == TKind::Enum;
    }
    bool IsNumeric() const { return kind == TKind::Integer || kind == TKind::Real; }
    bool IsStringLike() const { return kind == TKind::String || kind == TKind::Char; }
    // Records and static arrays: copied on assignment, allocated in their slot.
    bool IsCompoundValue() const { return kind == TKind::Record || kind == TKind::Array; }
    const TClassMember *FindMember(const std::string &lowerName) const;
};

// Wraps an integer to the storage size of its type.
inline int64_t Narrow(int64_t value, TIntSize size)
{
    switch (size) {
    case TIntSize::S8: return static_cast<int8_t>(value);
    case TIntSize::U8: return static_cast<uint8_t>(value);
    case TIntSize::S16: return static_cast<int16_t>(value);
    case TIntSize::U16: return static_cast<uint16_t>(value);
    case TIntSize::S32: return static_cast<int32_t>(value);
    case TIntSize::U32: return static_cast<uint32_t>(value);
    case TIntSize::S64: return value;
    }
    return value;
}

// Gives `slot` the initial value of `type`: zero, empty, or a fresh record or
// static array with its own initialised items.
void InitValue(TValue &slot, const TType *type);

// Lower-case copy (ASCII), for case-insensitive names.
std::string Lower(std::string_view text);

} // namespace dd::pascal
