// The generic hosts: the native face of one managed generic instantiation (a list of Node, an
// array of int32, an enumerator over Material values), one process-wide singleton per kind and
// element tag, bound by name on first use through the one HostRecord of every host.
//
// How the pieces meet (polyra/api/generics.api holds the tags; tools/wrapgen/generics.py makes
// every instantiation from it):
// - A host is `PyHost_gn_<Kind>_<tag>`, an alias of the kind's template over the element
//   category of the tag (generic_elements.h) and its managed adapter type name. The templates
//   (generic_host_kinds.h) are generated from the entry tables of tools/wrapgen/generics.py,
//   which the stand-in's adapters implement too, over the base below. Reach one with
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

#include <atomic>
#include <cstdint>
#include <new>
#include <string>

#include "host_record.h"
#include "managed_call.h"
#include "module_internal.h"
#include "thread_exit.h"
#include "thread_ready.h"
#include "variant_arg.h"

class HostEnvironment;

VELMOR_INTERNAL_BEGIN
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

// The host of a type, or null with MemoryError set when building it threw. Past its first use
// it is reached directly: nothing can be thrown there any more, so the thread's state is not
// looked at again.
template <class Host>
const Host* PyShGn_Instance()
{
    static std::atomic<const Host*> made {nullptr};
    if (const Host* host = made.load(std::memory_order_acquire))
        return host;
    if (!PyShThread_Ready()) {  // nothing could be thrown on this thread
        PyErr_NoMemory();
        return nullptr;
    }
    try {
        const Host* host = Host::get_instance();
        made.store(host, std::memory_order_release);
        return host;
    } catch (...) {
        if (PyShThreadExit_Caught())
            throw;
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
    PyShManagedEntry<Fn> fn(size_t which) const                                                                        \
    {                                                                                                                  \
        return PyShManaged(this->record().template fn<Fn>(which));                                                     \
    }                                                                                                                  \
                                                                                                                       \
public:
VELMOR_INTERNAL_END
