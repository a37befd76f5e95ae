// The record every host of the managed side keeps (exchange, object, System.Type test, protocol
// hosts, and the class and generic hosts to come): the managed type it fronts, its entry names
// in slot order, the slots they bind into, and how the binding went. A host binds through the
// one EntryBinder, stopping at the first entry that cannot be bound: the later slots stay empty
// and the record keeps that entry's missing-method message.
#pragma once

#include <cstddef>
#include <string>

#include "module_internal.h"

class HostRecordBase {
public:
    bool is_not_valid() const { return not_valid_; }
    const std::string& error_msg() const { return error_; }
    const char* managed_type_name() const { return managed_type_; }
    const char* const* entry_names() const { return entry_names_; }
    // The interop assembly the host bound in (not owned), null before binding.
    const char* assembly_name() const { return assembly_; }
    // A slot by index, for code that serves hosts of any size.
    void* slot_at(size_t which) const { return slot_array_[which]; }
    size_t entry_count() const { return entry_count_; }
    // The slots bound so far (all of them for a valid host).
    size_t bound_count() const
    {
        size_t n = 0;
        for (size_t i = 0; i < entry_count_; ++i)
            n += slot_array_[i] != nullptr;
        return n;
    }
    // Binds one more entry of this host's managed type, in the assembly it bound in, into
    // `slot`: true when bound; otherwise the message becomes that entry's (replacing the old
    // one) and the host is not valid.
    bool bind_extra(const char* entry, void** slot);

protected:
    HostRecordBase(const char* managed_type, const char* const* entry_names, size_t entry_count,
                   const unsigned char* bind_order)
        : managed_type_(managed_type), entry_names_(entry_names), entry_count_(entry_count), bind_order_(bind_order)
    { }

    // Binds the entries (in `bind_order_` when given, else in slot order) in `assembly`; a
    // null assembly, or a runtime host not started, fails at the first entry as not started.
    bool bind_slots(const char* assembly, void** slots);

    void* const* slot_array_ = nullptr;

private:
    const char* managed_type_;
    const char* const* entry_names_;
    size_t entry_count_;
    const unsigned char* bind_order_;
    const char* assembly_ = nullptr;
    bool not_valid_ = false;
    std::string error_;
};

// A record lives in an exported host class, so the template itself keeps default visibility and
// each of its members is internal.
template <size_t N>
class HostRecord : public HostRecordBase {
public:
    // `bind_order`, when given, lists the N slot indexes in the order they are bound.
    VELMOR_INTERNAL HostRecord(const char* managed_type, const char* const (&entry_names)[N],
                               const unsigned char* bind_order = nullptr)
        : HostRecordBase(managed_type, entry_names, N, bind_order)
    {
        slot_array_ = slots_;
    }
    HostRecord(const HostRecord&) = delete;
    HostRecord& operator=(const HostRecord&) = delete;

    VELMOR_INTERNAL bool bind(const char* assembly) { return bind_slots(assembly, slots_); }
    // Binds in the interop assembly that this module image's exchange host names; before the
    // start-up bound the exchange host the record is not valid (nothing is started for it).
    VELMOR_INTERNAL bool bind_in_module_assembly();

    VELMOR_INTERNAL void* slot(size_t which) const { return slots_[which]; }
    template <typename Fn>
    VELMOR_INTERNAL Fn fn(size_t which) const
    {
        return reinterpret_cast<Fn>(slots_[which]);
    }

private:
    void* slots_[N] = {};
};

// The assembly the exchange host was bound in, or null (kept out of line so that this header
// does not depend on the exchange host, which is itself a record).
const char* host_record_module_assembly();

template <size_t N>
bool HostRecord<N>::bind_in_module_assembly()
{
    return bind(host_record_module_assembly());
}
