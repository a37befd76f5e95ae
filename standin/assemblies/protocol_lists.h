// The stand-in managed lists and enumerators behind the interface protocol types: object lists
// with Python list semantics where the host expects them (negative positions adjusted, stable
// sorting), enumerators that fail once their list changed, and the cast entries that every
// interface protocol type shares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boxed_values.h"
#include "managed_entry.h"
#include "managed_object.h"
#include "standin_abi.h"

namespace standin {

struct ManagedSeq;

struct ManagedList : ManagedObject {
    // `list_access` false: a collection that offers no IList (counting and enumeration only).
    explicit ManagedList(bool list_access = true)
        : ManagedObject(list_access ? "System.Collections.Generic.List`1[System.Object]"
                                    : "System.Collections.ObjectModel.ReadOnlyCollection`1[System.Object]"),
          is_list(list_access)
    { }
    ~ManagedList() override;
    ManagedList* as_list() override { return this; }
    // The list as an array or array list (see managed_arrays.h), null for any other.
    virtual ManagedSeq* as_seq() { return nullptr; }

    std::vector<Boxed> items;
    uint64_t version = 0;  // bumped by every change, so live enumerators can tell
    bool is_list;
    // Test fixtures: a count that disagrees with the enumeration, and a Python object that
    // GetEnumerator hands out in place of a managed enumerator (one reference held here).
    int32_t count_bias = 0;
    PyObjectOpaque* py_enumerator = nullptr;

    int32_t size() const { return static_cast<int32_t>(items.size()); }
    void changed() { ++version; }
};

struct ManagedEnumerator : ManagedObject {
    explicit ManagedEnumerator(void* list_ticket)
        : ManagedObject("System.Collections.Generic.List`1+Enumerator[System.Object]"), list(kept_ticket(list_ticket))
    { }
    ~ManagedEnumerator() override;

    void* list;  // own ticket of the enumerated list
    uint64_t version = 0;
    size_t next = 0;
};

// A System.Type object: enough to be handed out and named.
struct ManagedTypeObject : ManagedObject {
    explicit ManagedTypeObject(std::string name) : ManagedObject("System.RuntimeType"), full_name(std::move(name)) { }
    std::string full_name;
};

// The list (or collection) of a live handle; InvalidCastException for any other object.
ManagedList& list_of(void* handle, bool need_list);

// What one interface protocol type accepts, for its cast entries.
enum class Protocol { Disposable, Enumerator, Enumerable, Collection, List };
bool implements(ManagedObject& object, Protocol protocol);

std::string handle_summary(void* handle);
std::string value_summary(const VariantValue* value);

// "btp_IsAssignable", "btp_TypeOf", "btp_CastTo" and "btp_CastAs" of one interface type.
void add_interface_cast_entries(std::vector<StandinEntry>& table, const char* type_name, Protocol protocol);

void add_protocol_enumeration_entries(std::vector<StandinEntry>& table);
void add_protocol_list_entries(std::vector<StandinEntry>& table);
void add_protocol_fixture_a_entries(std::vector<StandinEntry>& table);
void add_protocol_stub_b_entries(std::vector<StandinEntry>& table);

}  // namespace standin
