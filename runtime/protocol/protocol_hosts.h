// The ten protocol hosts: one process-wide binder per managed protocol type of the interop
// assembly ("Velmor.Loomix.Interop.SiApi..."). Each binds its entries by name, in slot order,
// on first use and never raises: a failed binding leaves the host not valid with the
// missing-method message, which the wrapper types' host states turn into the TypeError.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "cast_block.def"
#include "host_record.h"
#include "managed_call.h"
#include "module_internal.h"
#include "variant_arg.h"

// The members every host class has, over its host record. `kEntryCount` and the entry
// enumeration come first in the class; the managed type name and the entry table live in
// protocol_hosts.cpp.
#define VELMOR_PROTOCOL_HOST_COMMON(Host)                                                                              \
public:                                                                                                                \
    static Host* get_instance();                                                                                       \
    ~Host();                                                                                                           \
    Host(const Host&) = delete;                                                                                        \
    Host& operator=(const Host&) = delete;                                                                             \
    bool is_not_valid() const                                                                                          \
    {                                                                                                                  \
        return record_.is_not_valid();                                                                                 \
    }                                                                                                                  \
    const std::string& error_msg() const                                                                               \
    {                                                                                                                  \
        return record_.error_msg();                                                                                    \
    }                                                                                                                  \
    void* slot(Entry which) const                                                                                      \
    {                                                                                                                  \
        return record_.slot(which);                                                                                    \
    }                                                                                                                  \
    const HostRecord<kEntryCount>& record() const                                                                      \
    {                                                                                                                  \
        return record_;                                                                                                \
    }                                                                                                                  \
    static const char* managed_type_name();                                                                            \
    static const char* const* entry_names();                                                                           \
                                                                                                                       \
private:                                                                                                               \
    Host();                                                                                                            \
    template <typename Fn, bool Look = true>                                                                           \
    VELMOR_INTERNAL PyShManagedEntry<Fn, Look> fn(Entry which) const                                                   \
    {                                                                                                                  \
        return PyShManaged<Fn, Look>(record_.fn<Fn>(which));                                                           \
    }                                                                                                                  \
    HostRecord<kEntryCount> record_;                                                                                   \
                                                                                                                       \
public:

// The slots of the cast block, in the table's protocol order (cast_block.def): the interface
// hosts' and the class hosts'.
#define VELMOR_PROTOCOL_CAST_IF_1(...) __VA_ARGS__
#define VELMOR_PROTOCOL_CAST_IF_0(...)
#define VELMOR_PROTOCOL_INTERFACE_SLOT(Op, iface, cls) VELMOR_PROTOCOL_CAST_IF_##iface(k##Op, )
#define VELMOR_PROTOCOL_CLASS_SLOT(Op, iface, cls) VELMOR_PROTOCOL_CAST_IF_##cls(k##Op, )
#define VELMOR_PROTOCOL_INTERFACE_CAST_SLOTS VELMOR_PROTOCOL_CAST_OPS(VELMOR_PROTOCOL_INTERFACE_SLOT)
#define VELMOR_PROTOCOL_CLASS_CAST_SLOTS VELMOR_PROTOCOL_CAST_OPS(VELMOR_PROTOCOL_CLASS_SLOT)

// The cast entries, one forwarder per slot of the table's protocol order: the slot called with
// the caller's arguments, which are pointers in every form the table gives these operations
// (a handle or a variant, and the out value).
#define VELMOR_PROTOCOL_CAST_FORWARDER(Op)                                                                             \
    template <typename... Args>                                                                                        \
    int btp_##Op(Args... args) const                                                                                   \
    {                                                                                                                  \
        static_assert((std::is_pointer<Args>::value && ...), "the cast entries take pointers");                       \
        return fn<int (*)(Args...)>(k##Op)(args...);                                                                   \
    }
#define VELMOR_PROTOCOL_INTERFACE_CAST(Op, iface, cls) VELMOR_PROTOCOL_CAST_IF_##iface(VELMOR_PROTOCOL_CAST_FORWARDER(Op))
#define VELMOR_PROTOCOL_CLASS_CAST(Op, iface, cls) VELMOR_PROTOCOL_CAST_IF_##cls(VELMOR_PROTOCOL_CAST_FORWARDER(Op))

// The cast entries of the five hosts that front managed interfaces, and of the five that front
// managed classes.
#define VELMOR_PROTOCOL_INTERFACE_CASTS VELMOR_PROTOCOL_CAST_OPS(VELMOR_PROTOCOL_INTERFACE_CAST)
#define VELMOR_PROTOCOL_CLASS_CASTS VELMOR_PROTOCOL_CAST_OPS(VELMOR_PROTOCOL_CLASS_CAST)

class PyHost_ph_Disposable {
public:
    enum Entry { VELMOR_PROTOCOL_INTERFACE_CAST_SLOTS kEntryCount };
    VELMOR_PROTOCOL_HOST_COMMON(PyHost_ph_Disposable)
    VELMOR_PROTOCOL_INTERFACE_CASTS
};

class PyHost_ph_Iter {
public:
    enum Entry { kMoveNext, VELMOR_PROTOCOL_INTERFACE_CAST_SLOTS kEntryCount };
    VELMOR_PROTOCOL_HOST_COMMON(PyHost_ph_Iter)
    // 0 an item (a new reference in *item), 1 the end, anything else an error.
    int move_next(void* handle, void** item) const { return fn<int (*)(void*, void**)>(kMoveNext)(handle, item); }
    VELMOR_PROTOCOL_INTERFACE_CASTS
};

class PyHost_ph_Iterable {
public:
    enum Entry { kGetEnumerator, VELMOR_PROTOCOL_INTERFACE_CAST_SLOTS kEntryCount };
    VELMOR_PROTOCOL_HOST_COMMON(PyHost_ph_Iterable)
    // Negative on error; the out value is a lent Python object (kind 2) or an owned handle.
    int get_enumerator(void* handle, VariantArg* out) const
    {
        return fn<int (*)(void*, VariantArg*)>(kGetEnumerator)(handle, out);
    }
    VELMOR_PROTOCOL_INTERFACE_CASTS
};

class PyHost_ph_ICol {
public:
    enum Entry { kSqLength, kSqContains, kCountOf, VELMOR_PROTOCOL_INTERFACE_CAST_SLOTS kEntryCount };
    VELMOR_PROTOCOL_HOST_COMMON(PyHost_ph_ICol)
    int sq_length(void* handle) const { return fn<int (*)(void*)>(kSqLength)(handle); }
    int sq_contains(void* handle, VariantArg* value) const
    {
        return fn<int (*)(void*, VariantArg*)>(kSqContains)(handle, value);
    }
    int count_of(void* handle, VariantArg* value) const
    {
        return fn<int (*)(void*, VariantArg*)>(kCountOf)(handle, value);
    }
    VELMOR_PROTOCOL_INTERFACE_CASTS
};

// The list entries of the list, array and array-list hosts, under one set of names so that one
// implementation of the list behaviour drives all three. `Value` is the host's value parameter
// type (the array hosts take it const). Statuses: 0 success, 2 index out of range, anything
// else an error (Pop: 1 empty list).
#define VELMOR_PROTOCOL_LIST_ENTRIES(Value)                                                                            \
    int sq_getitem(void* handle, int index, void** item) const                                                         \
    {                                                                                                                  \
        return fn<int (*)(void*, int, void**)>(kSqGetItem)(handle, index, item);                                       \
    }                                                                                                                  \
    PyObject* sq_getitem_nocheck(void* handle, int index) const                                                        \
    {                                                                                                                  \
        return fn<PyObject* (*)(void*, int)>(kSqGetItemNoCheck)(handle, index);                                        \
    }                                                                                                                  \
    int sq_setitem(void* handle, int index, Value* value) const                                                        \
    {                                                                                                                  \
        return fn<int (*)(void*, int, Value*)>(kSqSetItem)(handle, index, value);                                      \
    }                                                                                                                  \
    void sq_setitem_nocheck(void* handle, int index, Value* value) const                                               \
    {                                                                                                                  \
        fn<void (*)(void*, int, Value*)>(kSqSetItemNoCheck)(handle, index, value);                                     \
    }                                                                                                                  \
    int mp_set_items(void* handle, VariantArg* source, int start, int count, int step) const                           \
    {                                                                                                                  \
        return fn<int (*)(void*, VariantArg*, int, int, int)>(kMpSetItems)(handle, source, start, count, step);        \
    }                                                                                                                  \
    void reverse(void* handle) const                                                                                   \
    {                                                                                                                  \
        fn<void (*)(void*)>(kReverse)(handle);                                                                         \
    }                                                                                                                  \
    void sort(void* handle, int reverse) const                                                                         \
    {                                                                                                                  \
        fn<void (*)(void*, int)>(kSort)(handle, reverse);                                                              \
    }                                                                                                                  \
    int index_by(void* handle, int has_start, int start, int has_stop, int stop, Value* value) const                   \
    {                                                                                                                  \
        return fn<int (*)(void*, int, int, int, int, Value*)>(kIndexBy)(handle, has_start, start, has_stop, stop,      \
                                                                        value);                                        \
    }                                                                                                                  \
    int sq_contains(void* handle, Value* value) const                                                                  \
    {                                                                                                                  \
        return fn<int (*)(void*, Value*)>(kSqContains)(handle, value);                                                 \
    }                                                                                                                  \
    int count_of(void* handle, Value* value) const                                                                     \
    {                                                                                                                  \
        return fn<int (*)(void*, Value*)>(kCountOf)(handle, value);                                                    \
    }

// The entries that change the length (the list and array-list hosts).
#define VELMOR_PROTOCOL_LIST_RESIZE_ENTRIES(Value)                                                                     \
    void add(void* handle, Value* value) const                                                                         \
    {                                                                                                                  \
        fn<void (*)(void*, Value*)>(kAdd)(handle, value);                                                              \
    }                                                                                                                  \
    void insert(void* handle, int index, Value* value) const                                                           \
    {                                                                                                                  \
        fn<void (*)(void*, int, Value*)>(kInsert)(handle, index, value);                                               \
    }                                                                                                                  \
    int remove(void* handle, Value* value) const                                                                       \
    {                                                                                                                  \
        return fn<int (*)(void*, Value*)>(kRemove)(handle, value);                                                     \
    }                                                                                                                  \
    int remove_at(void* handle, int index) const                                                                       \
    {                                                                                                                  \
        return fn<int (*)(void*, int)>(kRemoveAt)(handle, index);                                                      \
    }                                                                                                                  \
    int pop(void* handle, int argc, int index, void** item) const                                                      \
    {                                                                                                                  \
        return fn<int (*)(void*, int, int, void**)>(kPop)(handle, argc, index, item);                                  \
    }                                                                                                                  \
    void clear(void* handle) const                                                                                     \
    {                                                                                                                  \
        fn<void (*)(void*)>(kClear)(handle);                                                                           \
    }                                                                                                                  \
    int sq_inplaceconcat(void* handle, VariantArg* other) const                                                        \
    {                                                                                                                  \
        return fn<int (*)(void*, VariantArg*)>(kSqInplaceConcat)(handle, other);                                       \
    }                                                                                                                  \
    void sq_inplacerepeat(void* handle, int count) const                                                               \
    {                                                                                                                  \
        fn<void (*)(void*, int)>(kSqInplaceRepeat)(handle, count);                                                     \
    }                                                                                                                  \
    void mp_remove_items(void* handle, int start, int count, int step) const                                           \
    {                                                                                                                  \
        fn<void (*)(void*, int, int, int)>(kMpRemoveItems)(handle, start, count, step);                                \
    }

class PyHost_ph_IList {
public:
    enum Entry {
        kSqGetItem,
        kSqGetItemNoCheck,
        kSqSetItem,
        kSqSetItemNoCheck,
        kAdd,
        kInsert,
        kRemove,
        kRemoveAt,
        kPop,
        kClear,
        kSqInplaceConcat,
        kSqInplaceRepeat,
        kMpSetItems,
        kMpRemoveItems,
        kReverse,
        kSort,
        kIndexBy,
        kSqContains,
        kCountOf,
        VELMOR_PROTOCOL_INTERFACE_CAST_SLOTS kEntryCount
    };
    VELMOR_PROTOCOL_HOST_COMMON(PyHost_ph_IList)
    VELMOR_PROTOCOL_LIST_ENTRIES(VariantArg)
    VELMOR_PROTOCOL_LIST_RESIZE_ENTRIES(VariantArg)
    VELMOR_PROTOCOL_INTERFACE_CASTS
};

// The array hosts bind the unchecked store as "SqSetItemNoChek"; the slot keeps the list name.
class PyHost_ph_Array {
public:
    enum Entry {
        kSqLength,
        kSqContains,
        kSqGetItem,
        kSqGetItemNoCheck,
        kSqSetItem,
        kSqSetItemNoCheck,
        kMpSetItems,
        kReverse,
        kSort,
        kIndexBy,
        kCountOf,
        VELMOR_PROTOCOL_CLASS_CAST_SLOTS kEntryCount
    };
    VELMOR_PROTOCOL_HOST_COMMON(PyHost_ph_Array)
    int sq_length(void* handle) const { return fn<int (*)(void*)>(kSqLength)(handle); }
    VELMOR_PROTOCOL_LIST_ENTRIES(VariantArg const)
    VELMOR_PROTOCOL_CLASS_CASTS
};

class PyHost_ph_ArrList {
public:
    enum Entry {
        kSqLength,
        kAdd,
        kRemove,
        kClear,
        kSqContains,
        kSqGetItem,
        kSqGetItemNoCheck,
        kSqSetItem,
        kSqSetItemNoCheck,
        kInsert,
        kRemoveAt,
        kPop,
        kSqInplaceConcat,
        kSqInplaceRepeat,
        kMpSetItems,
        kMpRemoveItems,
        kReverse,
        kSort,
        kIndexBy,
        kCountOf,
        kEnsureCapacity,
        VELMOR_PROTOCOL_CLASS_CAST_SLOTS kEntryCount
    };
    VELMOR_PROTOCOL_HOST_COMMON(PyHost_ph_ArrList)
    int sq_length(void* handle) const { return fn<int (*)(void*)>(kSqLength)(handle); }
    VELMOR_PROTOCOL_LIST_ENTRIES(VariantArg const)
    VELMOR_PROTOCOL_LIST_RESIZE_ENTRIES(VariantArg const)
    void ensure_capacity(void* handle, int capacity) const
    {
        fn<void (*)(void*, int)>(kEnsureCapacity)(handle, capacity);
    }
    VELMOR_PROTOCOL_CLASS_CASTS
};

class PyHost_ph_ColBase {
public:
    enum Entry { VELMOR_PROTOCOL_CLASS_CAST_SLOTS kEntryCount };
    VELMOR_PROTOCOL_HOST_COMMON(PyHost_ph_ColBase)
    VELMOR_PROTOCOL_CLASS_CASTS
};

class PyHost_ph_RoColBase {
public:
    enum Entry { VELMOR_PROTOCOL_CLASS_CAST_SLOTS kEntryCount };
    VELMOR_PROTOCOL_HOST_COMMON(PyHost_ph_RoColBase)
    VELMOR_PROTOCOL_CLASS_CASTS
};

class PyHost_ph_Stream {
public:
    enum Entry {
        kCanRead,
        kCanSeek,
        kCanWrite,
        kLength,
        kPosition,
        kClose,
        kFlush,
        kRead,
        kSeek,
        kSetLength,
        kWrite,
        VELMOR_PROTOCOL_CLASS_CAST_SLOTS kEntryCount
    };
    VELMOR_PROTOCOL_HOST_COMMON(PyHost_ph_Stream)
    int can_read(void* handle) const { return fn<int (*)(void*)>(kCanRead)(handle); }
    int can_seek(void* handle) const { return fn<int (*)(void*)>(kCanSeek)(handle); }
    int can_write(void* handle) const { return fn<int (*)(void*)>(kCanWrite)(handle); }
    long long length(void* handle) const { return fn<long long (*)(void*)>(kLength)(handle); }
    long long position(void* handle) const { return fn<long long (*)(void*)>(kPosition)(handle); }
    // Without the look: the caller looks first, since it marks the stream closed once the call is made.
    void close(void* handle) const { fn<void (*)(void*), false>(kClose)(handle); }
    void flush(void* handle) const { fn<void (*)(void*)>(kFlush)(handle); }
    int read(void* handle, void* buffer, int count) const
    {
        return fn<int (*)(void*, void*, int)>(kRead)(handle, buffer, count);
    }
    long long seek(void* handle, long long offset, int origin) const
    {
        return fn<long long (*)(void*, long long, int)>(kSeek)(handle, offset, origin);
    }
    long long set_length(void* handle, int no_size, long long size) const
    {
        return fn<long long (*)(void*, int, long long)>(kSetLength)(handle, no_size, size);
    }
    void write(void* handle, void* buffer, int count) const
    {
        fn<void (*)(void*, void*, int)>(kWrite)(handle, buffer, count);
    }
    VELMOR_PROTOCOL_CLASS_CASTS
};
