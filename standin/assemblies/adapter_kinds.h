// The default adapters of the 3D module's entries, written once: the C++ twin of the stand-in
// column of the generator's table of type kinds (tools/wrapgen/kinds.py). A generated row names
// an entry's behaviour (behaviour_seam.h) and the default that serves it where the library gives
// it none:
//   row<&behaviour::T::entry, Default>(info, "entry", key, more)
// binds the behaviour when the library defines it, else the default's adapter (NotSupported when
// the row names none), which reads the row's strings (`key`: the property kept; `more`: the
// constructor's keywords or a collection's generic tag) from the slot of its own instantiation,
// filled once when the table is made.
//
// Defaults:
//   NotSupported                the stand-in's NotSupported exception naming the entry (under the
//                               floor control the entry's failure value at once)
//   Construct<At<I, Stored>...> a new object keeping the arguments I under the keywords `more`
//   Get*                        a property kept by the object under `key`, by the result's kind
//   Set<Stored>, SetCollection  the same, set
//   Call<Fn>, CallNamed<Fn>     a type operation of the stand-in (Fn(info[, entry], arguments))
//   StaticObject<T>, StaticCollection<Members>   a class's constants
// Stored forms of an argument (the value an object keeps): Plain, Handle, Value, Sealed, Bytes,
// Bits, Nullable, NullableValue, Collection<Tag>.
#pragma once

#include <cstdint>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <vector>

#include "behaviour_seam.h"
#include "class_entries.h"
#include "enum_entries.h"
#include "generic_containers.h"
#include "managed_entry.h"

namespace standin {
namespace rows {

struct SlotData {
    const ClassInfo* info;
    const char* name;
    const char* key;
    const void* more;
};
template <auto Behaviour>
inline SlotData slot {};

template <auto Behaviour, class Default>
struct Adapter;
template <typename R, typename... A, R (*Behaviour)(A...), class Default>
struct Adapter<Behaviour, Default> {
    static R call(A... a) { return Default::template run<R>(slot<Behaviour>, a...); }
};

struct NotSupported;

template <auto Behaviour, class Default = NotSupported>
__attribute__((noinline)) StandinEntry row(const ClassInfo& info, const char* name, const char* key = nullptr,
                                            const void* more = nullptr)
{
    if (Behaviour == nullptr)
        slot<Behaviour> = SlotData {&info, name, key, more};
    return {info.wrapper_type, name, bind<Behaviour, &Adapter<Behaviour, Default>::call>()};
}

// What an entry without behaviour returns when it fails (a null version has count -1).
template <typename R>
R failure()
{
    return R {};
}
template <>
inline void failure<void>()
{
}
template <>
inline VersionArg failure<VersionArg>()
{
    return VersionArg {-1, 0, 0, 0, 0};
}

inline const char* tag_of(const SlotData& s)
{
    return static_cast<const char*>(s.more);
}

struct NotSupported {
    template <typename R, typename... A>
    static R run(const SlotData& s, A...)
    {
        // Under the floor control a member with no behaviour returns its failure value at once.
        if (floor_mode())
            return failure<R>();
        if constexpr (std::is_void<R>::value)
            managed_entry_void(s.info->wrapper_type, s.name, "", [&]() { not_supported(*s.info, s.name); });
        else
            return managed_entry(s.info->wrapper_type, s.name, "", failure<R>(),
                                 [&]() -> R { not_supported(*s.info, s.name); });
    }
};

// Stored forms.
struct Plain {
    template <typename T>
    static Stored of(const SlotData&, T v) { return Stored::of(v); }
};
struct Handle {
    template <typename T>
    static Stored of(const SlotData&, T v) { return Stored::of_handle(v); }
};
struct Value {
    template <typename T>
    static Stored of(const SlotData&, T v) { return Stored::of_value(v); }
};
// A static interface crosses as a managed reference alone: the object itself is kept.
struct Sealed {
    static Stored of(const SlotData&, const VariantValue* v) { return Stored::of_handle(v != nullptr ? v->value : nullptr); }
};
struct Bytes {
    static Stored of(const SlotData&, const BytesArg* v) { return Stored::of_bytes(v); }
};
struct Bits {
    template <typename T>
    static Stored of(const SlotData&, const T* v) { return Stored::of_bits(v, sizeof(*v)); }
};
struct Nullable {
    template <typename T>
    static Stored of(const SlotData&, T v) { return v.has_value ? Stored::of(v.value) : Stored(); }
};
struct NullableValue {
    template <typename T>
    static Stored of(const SlotData&, T v) { return v.has_value ? Stored::of_value(v.value) : Stored(); }
};
template <const char* Tag>
struct Collection {
    static Stored of(const SlotData&, const VariantValue* v) { return gn::collection_stored(Tag, v); }
};

// Constructors: the I-th argument kept in its stored form.
template <size_t I, class Form>
struct At {
    template <typename... A>
    static Stored of(const SlotData& s, A... a) { return Form::of(s, std::get<I>(std::forward_as_tuple(a...))); }
};

template <class... Kept>
struct Construct {
    template <typename R, typename... A>
    static R run(const SlotData& s, A... a)
    {
        if constexpr (sizeof...(Kept) == 0) {
            return class_construct(*s.info, s.name, nullptr, 0);
        } else {
            return class_construct(*s.info, s.name, [&](std::vector<NamedValue>& v) {
                const char* const* keywords = static_cast<const char* const*>(s.more);
                size_t k = 0;
                (v.push_back(NamedValue {keywords[k++], Kept::of(s, a...)}), ...);
            });
        }
    }
};

// Getters, by the kind of the result.
struct GetInt {
    template <typename R>
    static R run(const SlotData& s, void* h) { return static_cast<R>(class_get_int(*s.info, s.name, h, s.key)); }
};
struct GetDouble {
    template <typename R>
    static R run(const SlotData& s, void* h) { return static_cast<R>(class_get_double(*s.info, s.name, h, s.key)); }
};
struct GetText {
    template <typename R>
    static R run(const SlotData& s, void* h) { return class_get_text(*s.info, s.name, h, s.key); }
};
struct GetObject {
    template <typename R>
    static R run(const SlotData& s, void* h) { return class_get_object(*s.info, s.name, h, s.key); }
};
struct GetHandle {
    template <typename R>
    static R run(const SlotData& s, void* h) { return class_get_handle(*s.info, s.name, h, s.key); }
};
template <const ClassInfo& Type>
struct GetValue {
    template <typename R>
    static R run(const SlotData& s, void* h) { return class_get_value(*s.info, s.name, h, s.key, Type); }
};
template <bool Span>
struct GetTime {
    template <typename R>
    static R run(const SlotData& s, void* h) { return class_get_time(*s.info, s.name, h, s.key, Span); }
};
struct GetBits {
    template <typename R>
    static R run(const SlotData& s, void* h)
    {
        R r = failure<R>();
        class_get_bits(*s.info, s.name, h, s.key, &r, sizeof r);
        return r;
    }
};
struct GetOptional {
    template <typename R>
    static R run(const SlotData& s, void* h)
    {
        R r {};
        int64_t value = 0;
        r.has_value = class_get_optional(*s.info, s.name, h, s.key, &value) ? 1 : 0;
        r.value = static_cast<decltype(r.value)>(value);
        return r;
    }
};
struct GetOptionalTime {
    template <typename R>
    static R run(const SlotData& s, void* h)
    {
        R r {};
        r.has_value = class_get_optional_time(*s.info, s.name, h, s.key, &r.value) ? 1 : 0;
        return r;
    }
};
struct GetNullableValue {
    template <typename R>
    static R run(const SlotData& s, void* h)
    {
        R r {};
        r.value = class_get_handle(*s.info, s.name, h, s.key);
        r.has_value = r.value != nullptr ? 1 : 0;
        return r;
    }
};
// A collection the object keeps, made empty on first use.
template <bool Array>
struct GetCollection {
    template <typename R>
    static R run(const SlotData& s, void* h)
    {
        return managed_entry(s.info->wrapper_type, s.name, "", static_cast<void*>(nullptr),
                             [&]() { return gn::object_collection(h, s.key, tag_of(s), Array); });
    }
};
struct GetCollectionVariant {
    template <typename R>
    static R run(const SlotData& s, void* h)
    {
        return managed_entry(s.info->wrapper_type, s.name, "", VariantValue {0, nullptr},
                             [&]() { return gn::object_collection_variant(h, s.key, tag_of(s)); });
    }
};

// Setters.
template <class Form>
struct Set {
    template <typename R, typename T>
    static void run(const SlotData& s, void* h, T v)
    {
        // The value is converted inside the managed call, where its failure is reported.
        class_set(*s.info, s.name, h, s.key, [&]() { return Form::of(s, v); });
    }
};
struct SetCollection {
    template <typename R>
    static void run(const SlotData& s, void* h, const VariantValue* v)
    {
        managed_entry_void(s.info->wrapper_type, s.name, "", [&]() { gn::object_collection_set(h, s.key, tag_of(s), v); });
    }
};

// Type operations.
template <auto Fn>
struct Call {
    template <typename R, typename... A>
    static R run(const SlotData& s, A... a) { return Fn(*s.info, a...); }
};
template <auto Fn>
struct CallNamed {
    template <typename R, typename... A>
    static R run(const SlotData& s, A... a) { return Fn(*s.info, s.name, a...); }
};

// Class constants.
template <const ClassInfo& Type>
struct StaticObject {
    template <typename R>
    static R run(const SlotData& s) { return class_static_object(*s.info, s.name, Type); }
};
// A static collection of the class's own constants of its element type: all of them.
template <const auto& Members>
struct StaticCollection {
    template <typename R>
    static R run(const SlotData& s) { return gn::static_collection(*s.info, s.name, tag_of(s), Members, std::size(Members)); }
};

// An enumeration's entries: the shared managed behaviour of enumerations, on the type's info.
template <const EnumInfo& Info, auto Fn>
struct EnumAdapter;
template <const EnumInfo& Info, typename R, typename... A, R (*Fn)(const EnumInfo&, A...)>
struct EnumAdapter<Info, Fn> {
    static R call(A... a) { return Fn(Info, a...); }
};
template <const EnumInfo& Info, auto Fn>
StandinEntry enum_row(const char* name)
{
    return {Info.wrapper_type, name, entry_address(&EnumAdapter<Info, Fn>::call)};
}

}  // namespace rows
}  // namespace standin
