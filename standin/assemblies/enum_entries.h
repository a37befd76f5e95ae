// The managed side of an enumeration's wrapper type: its values boxed as managed objects of the
// enumeration's own type, and the seven type-operation entries over them. The generated adapters
// of each enumeration are one-line calls of these with the enumeration's data.
#pragma once

#include <cstdint>

#include "managed_entry.h"

namespace standin {

struct EnumMemberInfo {
    const char* name;  // the managed member name as ToString gives it
    int64_t value;
};

struct EnumInfo {
    const char* managed_name;  // the managed enumeration ("Velmor.Polyra.Entities.LightType")
    const char* wrapper_type;  // the wrapper type its entries are bound on
    bool flags;
    const EnumMemberInfo* members;
    int member_count;
};

// The tagged value of the cast entries: a 32-bit kind and a handle.
struct EnumCastSource {
    int32_t kind;
    void* value;
};

// The entries, for values of 32 bits (int32_t) or 8 bits (uint8_t).
template <typename Value>
struct EnumEntries {
    static int32_t type_of(const EnumInfo& e, void** out);
    static int32_t cast_to(const EnumInfo& e, const EnumCastSource* source, Value* out);
    static int32_t reinterpret_obj(const EnumInfo& e, void* handle, Value* out);
    static int32_t as_uni_enum(const EnumInfo& e, Value value, void** out);
    static int32_t cast_as(const EnumInfo& e, void* handle, Value* out);
    static int32_t is_assignable(const EnumInfo& e, void* handle);
    static int32_t get_type(const EnumInfo& e, Value value, void** out);
};

extern template struct EnumEntries<int32_t>;
extern template struct EnumEntries<uint8_t>;

}  // namespace standin
