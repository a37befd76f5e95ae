// The stand-in managed arrays and array lists: object collections with Python list semantics
// where the host expects them (negative positions passed through, stable sorting).
#pragma once

#include <vector>

#include "boxed_values.h"
#include "protocol_lists.h"
#include "standin_abi.h"

namespace standin {

// Arrays and array lists are lists to the managed side too (enumerable, countable, indexable).
struct ManagedSeq : ManagedList {
    ManagedSeq(std::string type, bool fixed) : fixed_size(fixed) { type_name = std::move(type); }
    ManagedSeq* as_seq() override { return this; }
    bool fixed_size;
    int32_t capacity = 0;
};

// The sequence of a live handle of an array (fixed) or array list; throws InvalidCastException otherwise.
ManagedSeq* seq_of(void* handle);

// The items of an `object` collection parameter: a managed list (kind 0), or a Python list
// (kind 2) or other sized sequence (kind 3) read back through the collection callbacks.
std::vector<Boxed> items_of_parameter(const VariantValue* value);

void add_protocol_array_entries(std::vector<StandinEntry>& table);

}  // namespace standin
