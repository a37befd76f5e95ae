// The generic hosts: the native face of one managed generic instantiation (a list of Node, an
// array of int32, an enumerator over Material values), one process-wide singleton per kind and
// element tag, bound by name on first use through the one HostRecord of every host.
//
// How the pieces meet (polyra/api/generics.api holds the tags; tools/wrapgen/generics.py makes
// every instantiation from it):
// - A host is `PyHost_gn_<Kind>_<tag>`, an alias of the kind's template below over the element
//   category of the tag (generic_elements.h) and its managed adapter type name. Reach one with
//   `PyShGn_Instance<Host>()` (null with MemoryError when building it failed; nothing thrown),
//   then call its forwarding members: each is one call through its slot, the arguments and the
//   result unchanged, no validity test (the type's state, checked when its objects are made,
//   covers that: generic_state.h).
// - An element crosses as `Cat::In` (given to an entry: convert it with `PyShGnElement<Cat>`),
//   `Cat::Out` (an item out-pointer; clear it with `fn_gn_empty_out<Cat>()`) and `Cat::Ret`
//   (the "SqGetItemNoCheck" result); `Cat::to_py` makes the Python object of an Out or Ret value
//   and releases an owned handle it cannot wrap. `PyShGnTagTraits<tag>` (generated, in
//   generic_tags.h) names the category and the hosts of a tag.
// - The wrapper types of `_loomix._generic` are filled into `wrpPygn_types_<tag>` (a PyShGnTypes,
//   generic_decls.h) at their registration; creation (`PyShGn_NewObject`), the result converters and the iteration slots
//   make objects through those pointers.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>
#include <new>
#include <string>

#include "host_record.h"
#include "variant_arg.h"

class HostEnvironment;

// The entry names of each kind, in binding order. "SqSetItemNoChek" is the adapters' spelling.
inline constexpr const char* kGnIListEntries[] = {
    "SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek", "Insert", "RemoveAt", "Pop",
    "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems", "MpRemoveItems", "Reverse", "Sort", "IndexBy",
    "CountOf", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"};
inline constexpr const char* kGnListEntries[] = {
    "SqLength", "Add", "Remove", "Clear", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem",
    "SqSetItemNoChek", "Insert", "RemoveAt", "Pop", "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",
    "MpRemoveItems", "Reverse", "Sort", "IndexBy", "CountOf", "EnsureCapacity", "btp_TypeOf", "btp_CastTo",
    "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"};
inline constexpr const char* kGnArrayEntries[] = {
    "SqLength", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek", "MpSetItems",
    "Reverse", "Sort", "IndexBy", "CountOf", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
    "btp_IsAssignable"};
inline constexpr const char* kGnIColFullEntries[] = {
    "SqLength", "Add", "Remove", "Clear", "SqInplaceConcat", "SqInplaceRepeat", "SqContains", "CountOf",
    "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"};
inline constexpr const char* kGnIColOpsEntries[] = {
    "SqLength", "Add", "Remove", "Clear", "SqInplaceConcat", "SqInplaceRepeat", "SqContains", "CountOf"};
inline constexpr const char* kGnIterableEntries[] = {"GetEnumerator"};
inline constexpr const char* kGnIterableAssignableEntries[] = {"GetEnumerator", "btp_IsAssignable"};
inline constexpr const char* kGnIsAssignableEntries[] = {"btp_IsAssignable"};
inline constexpr const char* kGnIterEntries[] = {"MoveNext", "btp_TypeOf", "btp_CastTo", "btp_CastAs",
                                                 "btp_IsAssignable"};

template <size_t N>
constexpr size_t fn_gn_count(const char* const (&)[N])
{
    return N;
}

// What every generic host shares over its record: the singleton, its state and the binding of a
// further entry. `Derived` gives the entry names and the adapter type name.
template <class Derived, size_t N>
class PyShGnHostBase {
public:
    static constexpr size_t kEntryCount = N;

    // Built and bound on the first call (thread-safe); may throw std::bad_alloc while the
    // message of a failed binding is built, leaving the host unbuilt for the next call.
    static const Derived* get_instance()
    {
        static const Derived host;
        return &host;
    }
    bool is_not_valid() const { return record_.is_not_valid(); }
    const std::string* error_msg() const { return &record_.error_msg(); }
    const HostRecord<N>& record() const { return record_; }
    // Binds `entry` of this host's adapter type into `slot`; false (the message replaced, the
    // host not valid) when it cannot. The host's own entries are bound by its constructor.
    bool set_method_ptr(const HostEnvironment*, const char* entry, void** slot) const
    {
        return const_cast<HostRecord<N>&>(record_).bind_extra(entry, slot);
    }

protected:
    PyShGnHostBase(const char* managed_type, const char* const (&entries)[N]) : record_(managed_type, entries)
    {
        record_.bind_in_module_assembly();
    }

private:
    HostRecord<N> record_;
};

// The host of a type, or null with MemoryError set when building it threw.
template <class Host>
const Host* PyShGn_Instance() noexcept
{
    try {
        return Host::get_instance();
    } catch (...) {
        PyErr_NoMemory();
        return nullptr;
    }
}

// True, with the host's message copied into `message`, when the host failed to bind; false
// leaves `message` as it was. May throw std::bad_alloc (callers that hold a Python frame use
// PyShGn_Instance first).
template <class Host>
bool fn_gn_host_failed(std::string& message)
{
    const Host* host = Host::get_instance();
    if (!host->is_not_valid())
        return false;
    message = *host->error_msg();
    return true;
}

#define VELMOR_GN_HOST_COMMON(Self, Entries)                                                                           \
public:                                                                                                                \
    static const char* const* entry_names() { return Entries; }                                                        \
                                                                                                                       \
private:                                                                                                               \
    friend class PyShGnHostBase<Self, fn_gn_count(Entries)>;                                                           \
    Self() : PyShGnHostBase<Self, fn_gn_count(Entries)>(Type, Entries) { }                                                    \
    template <typename Fn>                                                                                             \
    Fn fn(size_t which) const                                                                                          \
    {                                                                                                                  \
        return this->record().template fn<Fn>(which);                                                                  \
    }                                                                                                                  \
                                                                                                                       \
public:

// The four interface-style cast entries (IList, ICol, Iter): the object as a VariantArg.
#define VELMOR_GN_VARIANT_CASTS(First)                                                                                 \
    int32_t btp_TypeOf(void** type) const { return fn<int32_t (*)(void**)>(First)(type); }                            \
    int32_t btp_CastTo(VariantArg* value, void** out) const                                                          \
    {                                                                                                                  \
        return fn<int32_t (*)(VariantArg*, void**)>(First + 1)(value, out);                                            \
    }                                                                                                                  \
    int32_t btp_CastAs(VariantArg* value, void** out) const                                                          \
    {                                                                                                                  \
        return fn<int32_t (*)(VariantArg*, void**)>(First + 2)(value, out);                                            \
    }                                                                                                                  \
    int32_t btp_IsAssignable(VariantArg* value) const { return fn<int32_t (*)(VariantArg*)>(First + 3)(value); }

// The five class-style cast entries (List, Array): "btp_CastTo" takes a VariantArg, the others
// the bare handle.
#define VELMOR_GN_HANDLE_CASTS(First)                                                                                  \
    int32_t btp_TypeOf(void** type) const { return fn<int32_t (*)(void**)>(First)(type); }                            \
    int32_t btp_CastTo(VariantArg* value, void** out) const                                                          \
    {                                                                                                                  \
        return fn<int32_t (*)(VariantArg*, void**)>(First + 1)(value, out);                                            \
    }                                                                                                                  \
    int32_t btp_ReInterpretObj(void* handle, void** out) const                                                       \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, void**)>(First + 2)(handle, out);                                                 \
    }                                                                                                                  \
    int32_t btp_CastAs(void* handle, void** out) const { return fn<int32_t (*)(void*, void**)>(First + 3)(handle, out); } \
    int32_t btp_IsAssignable(void* handle) const { return fn<int32_t (*)(void*)>(First + 4)(handle); }

// The item entries the IList, List and Array kinds share, from slot `First` on: "SqGetItem",
// "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek".
#define VELMOR_GN_ITEM_ENTRIES(First)                                                                                  \
    int32_t sq_item(void* h, int32_t index, typename Cat::Out* out) const                                              \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, int32_t, typename Cat::Out*)>(First)(h, index, out);                              \
    }                                                                                                                  \
    typename Cat::Ret sq_item_nocheck(void* h, int32_t index) const                                                    \
    {                                                                                                                  \
        return fn<typename Cat::Ret (*)(void*, int32_t)>(First + 1)(h, index);                                         \
    }                                                                                                                  \
    int32_t sq_ass_item(void* h, int32_t index, typename Cat::In item) const                                           \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, int32_t, typename Cat::In)>(First + 2)(h, index, item);                           \
    }                                                                                                                  \
    void sq_ssitem_nocheck(void* h, int32_t index, typename Cat::In item) const                                        \
    {                                                                                                                  \
        fn<void (*)(void*, int32_t, typename Cat::In)>(First + 3)(h, index, item);                                     \
    }

// "Insert" to "MpRemoveItems" of the IList and List kinds, from slot `First` on.
#define VELMOR_GN_RESIZE_ENTRIES(First)                                                                                \
    void insert(void* h, int32_t index, typename Cat::In item) const                                                   \
    {                                                                                                                  \
        fn<void (*)(void*, int32_t, typename Cat::In)>(First)(h, index, item);                                         \
    }                                                                                                                  \
    int32_t remove_at(void* h, int32_t index) const { return fn<int32_t (*)(void*, int32_t)>(First + 1)(h, index); }  \
    int32_t pop(void* h, int32_t has_index, int32_t index, typename Cat::Out* out) const                               \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, int32_t, int32_t, typename Cat::Out*)>(First + 2)(h, has_index, index, out);      \
    }                                                                                                                  \
    int32_t sq_inplace_concat(void* h, void* other) const                                                              \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, void*)>(First + 3)(h, other);                                                     \
    }                                                                                                                  \
    void sq_inplace_repeat(void* h, int32_t count) const { fn<void (*)(void*, int32_t)>(First + 4)(h, count); }        \
    int32_t mp_subscript(void* h, void* source, int32_t start, int32_t count, int32_t step) const                      \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, void*, int32_t, int32_t, int32_t)>(First + 5)(h, source, start, count, step);     \
    }                                                                                                                  \
    void mp_remove(void* h, int32_t start, int32_t count, int32_t step) const                                          \
    {                                                                                                                  \
        fn<void (*)(void*, int32_t, int32_t, int32_t)>(First + 6)(h, start, count, step);                              \
    }

// "Reverse" to "CountOf" of the IList, List and Array kinds, from slot `First` on.
#define VELMOR_GN_ORDER_ENTRIES(First)                                                                                 \
    void reverse(void* h) const { fn<void (*)(void*)>(First)(h); }                                                     \
    void sort(void* h, int32_t reverse) const { fn<void (*)(void*, int32_t)>(First + 1)(h, reverse); }                \
    int32_t index_by(void* h, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop,                        \
                     typename Cat::In item) const                                                                      \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, typename Cat::In)>(First + 2)(                \
            h, has_start, start, has_stop, stop, item);                                                                \
    }                                                                                                                  \
    int32_t count_of(void* h, typename Cat::In item) const                                                             \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, typename Cat::In)>(First + 3)(h, item);                                           \
    }

// IList<T>: "Velmor.Loomix.Generic.SiApiCntList_<tag>".
template <class Cat, const char* Type>
class PyShGnIListHost : public PyShGnHostBase<PyShGnIListHost<Cat, Type>, fn_gn_count(kGnIListEntries)> {
    VELMOR_GN_HOST_COMMON(PyShGnIListHost, kGnIListEntries)
    typedef Cat Element;
    VELMOR_GN_ITEM_ENTRIES(0)
    VELMOR_GN_RESIZE_ENTRIES(4)
    VELMOR_GN_ORDER_ENTRIES(11)
    VELMOR_GN_VARIANT_CASTS(15)
};

// List<T>: "Velmor.Loomix.Generic.SiApiList_<tag>".
template <class Cat, const char* Type>
class PyShGnListHost : public PyShGnHostBase<PyShGnListHost<Cat, Type>, fn_gn_count(kGnListEntries)> {
    VELMOR_GN_HOST_COMMON(PyShGnListHost, kGnListEntries)
    typedef Cat Element;
    int32_t sq_length(void* h) const { return fn<int32_t (*)(void*)>(0)(h); }
    void add(void* h, typename Cat::In item) const { fn<void (*)(void*, typename Cat::In)>(1)(h, item); }
    int32_t remove(void* h, typename Cat::In item) const
    {
        return fn<int32_t (*)(void*, typename Cat::In)>(2)(h, item);
    }
    void clear(void* h) const { fn<void (*)(void*)>(3)(h); }
    int32_t sq_contains(void* h, typename Cat::In item) const
    {
        return fn<int32_t (*)(void*, typename Cat::In)>(4)(h, item);
    }
    VELMOR_GN_ITEM_ENTRIES(5)
    VELMOR_GN_RESIZE_ENTRIES(9)
    VELMOR_GN_ORDER_ENTRIES(16)
    void ensure_capacity(void* h, int32_t count) const { fn<void (*)(void*, int32_t)>(20)(h, count); }
    VELMOR_GN_HANDLE_CASTS(21)
};

// T[]: "Velmor.Loomix.Generic.SiApiArray_<tag>".
template <class Cat, const char* Type>
class PyShGnArrayHost : public PyShGnHostBase<PyShGnArrayHost<Cat, Type>, fn_gn_count(kGnArrayEntries)> {
    VELMOR_GN_HOST_COMMON(PyShGnArrayHost, kGnArrayEntries)
    typedef Cat Element;
    int32_t sq_length(void* h) const { return fn<int32_t (*)(void*)>(0)(h); }
    int32_t sq_contains(void* h, typename Cat::In item) const
    {
        return fn<int32_t (*)(void*, typename Cat::In)>(1)(h, item);
    }
    VELMOR_GN_ITEM_ENTRIES(2)
    int32_t mp_subscript(void* h, void* source, int32_t start, int32_t count, int32_t step) const
    {
        return fn<int32_t (*)(void*, void*, int32_t, int32_t, int32_t)>(6)(h, source, start, count, step);
    }
    VELMOR_GN_ORDER_ENTRIES(7)
    VELMOR_GN_HANDLE_CASTS(11)
};

// The argument-only List and Array hosts: "btp_IsAssignable" on the bare handle.
template <const char* Type>
class PyShGnArgHandleHost : public PyShGnHostBase<PyShGnArgHandleHost<Type>, 1> {
    VELMOR_GN_HOST_COMMON(PyShGnArgHandleHost, kGnIsAssignableEntries)
    int32_t btp_IsAssignable(void* handle) const { return fn<int32_t (*)(void*)>(0)(handle); }
};

// ICollection<T>: "Velmor.Loomix.Generic.SiApiCntCollection_<tag>"; the operations-only hosts
// bind the first eight entries.
#define VELMOR_GN_ICOL_OPERATIONS                                                                                      \
    int32_t sq_length(void* h) const { return fn<int32_t (*)(void*)>(0)(h); }                                          \
    void add(void* h, typename Cat::In item) const { fn<void (*)(void*, typename Cat::In)>(1)(h, item); }             \
    int32_t remove(void* h, typename Cat::In item) const                                                               \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, typename Cat::In)>(2)(h, item);                                                   \
    }                                                                                                                  \
    void clear(void* h) const { fn<void (*)(void*)>(3)(h); }                                                           \
    int32_t sq_inplace_concat(void* h, void* other) const { return fn<int32_t (*)(void*, void*)>(4)(h, other); }      \
    void sq_inplace_repeat(void* h, int32_t count) const { fn<void (*)(void*, int32_t)>(5)(h, count); }               \
    int32_t sq_contains(void* h, typename Cat::In item) const                                                          \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, typename Cat::In)>(6)(h, item);                                                   \
    }                                                                                                                  \
    int32_t count_of(void* h, typename Cat::In item) const                                                             \
    {                                                                                                                  \
        return fn<int32_t (*)(void*, typename Cat::In)>(7)(h, item);                                                   \
    }

template <class Cat, const char* Type>
class PyShGnIColHost : public PyShGnHostBase<PyShGnIColHost<Cat, Type>, fn_gn_count(kGnIColFullEntries)> {
    VELMOR_GN_HOST_COMMON(PyShGnIColHost, kGnIColFullEntries)
    typedef Cat Element;
    VELMOR_GN_ICOL_OPERATIONS
    VELMOR_GN_VARIANT_CASTS(8)
};

template <class Cat, const char* Type>
class PyShGnIColOpsHost : public PyShGnHostBase<PyShGnIColOpsHost<Cat, Type>, fn_gn_count(kGnIColOpsEntries)> {
    VELMOR_GN_HOST_COMMON(PyShGnIColOpsHost, kGnIColOpsEntries)
    typedef Cat Element;
    VELMOR_GN_ICOL_OPERATIONS
};

// IEnumerable<T>: "Velmor.Loomix.Generic.SiApiEnumerable_<tag>". "GetEnumerator" is negative on
// failure; the enumerator arrives as a lent Python object (kind 2) or an owned handle.
template <const char* Type>
class PyShGnIterableHost : public PyShGnHostBase<PyShGnIterableHost<Type>, 1> {
    VELMOR_GN_HOST_COMMON(PyShGnIterableHost, kGnIterableEntries)
    int32_t get_enumerator(void* h, VariantArg* out) const { return fn<int32_t (*)(void*, VariantArg*)>(0)(h, out); }
};

template <const char* Type>
class PyShGnIterableAssignableHost : public PyShGnHostBase<PyShGnIterableAssignableHost<Type>, 2> {
    VELMOR_GN_HOST_COMMON(PyShGnIterableAssignableHost, kGnIterableAssignableEntries)
    int32_t get_enumerator(void* h, VariantArg* out) const { return fn<int32_t (*)(void*, VariantArg*)>(0)(h, out); }
    int32_t btp_IsAssignable(VariantArg* value) const { return fn<int32_t (*)(VariantArg*)>(1)(value); }
};

template <const char* Type>
class PyShGnIterableArgHost : public PyShGnHostBase<PyShGnIterableArgHost<Type>, 1> {
    VELMOR_GN_HOST_COMMON(PyShGnIterableArgHost, kGnIsAssignableEntries)
    int32_t btp_IsAssignable(VariantArg* value) const { return fn<int32_t (*)(VariantArg*)>(0)(value); }
};

// IEnumerator<T>: "Velmor.Loomix.Generic.SiApiEnumerator_<tag>". "MoveNext": 0 an element in
// the out value, 1 the end, anything else a failure with the error set.
template <class Cat, const char* Type>
class PyShGnIterHost : public PyShGnHostBase<PyShGnIterHost<Cat, Type>, fn_gn_count(kGnIterEntries)> {
    VELMOR_GN_HOST_COMMON(PyShGnIterHost, kGnIterEntries)
    typedef Cat Element;
    int32_t move_next(void* h, typename Cat::Out* out) const
    {
        return fn<int32_t (*)(void*, typename Cat::Out*)>(0)(h, out);
    }
    VELMOR_GN_VARIANT_CASTS(1)
};
