// The shapes the generated sources repeat for every entry and property, written once: a host's
// entry slots, named once each (the enum of slot constants and the entry names both come from
// the one list), and a property's exported getter and setter with its row of the property
// table. A generated type's section defines PYSH_STEM (its hash and name, "5537FA29_Node")
// before it uses the property rows; the exported names follow the generator's naming rules
// (generated_names.h).
#pragma once

#include <cstddef>

#include "generated_names.h"
#include "module_internal.h"

VELMOR_INTERNAL_BEGIN
// The entry names of one host, cut out of the text of its slot list ("get_Type, set_Type, ...")
// at compile time: `names` point into `text`, in slot order.
template <size_t Length, size_t Count>
struct PyShEntryList {
    char text[Length] = {};
    const char* names[Count] = {};
    size_t count = 0;

    constexpr explicit PyShEntryList(const char (&list)[Length])
    {
        bool inside = false;
        for (size_t i = 0; i < Length; ++i) {
            const char c = list[i];
            const bool part = c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            text[i] = part ? c : '\0';
            if (part && !inside)
                names[count++] = text + i;  // more names than slots fails the constant evaluation
            inside = part;
        }
    }
};
VELMOR_INTERNAL_END

#define PYSH_ENTRY_TEXT(...) #__VA_ARGS__
// (C++ linkage: the generated sections stand in an extern "C" block, where lists of different
// lengths under one name would clash.)
#define PYSH_ENTRY_LIST(...)                                                                                           \
    extern "C++" {                                                                                                     \
    constexpr PyShEntryList<sizeof(PYSH_ENTRY_TEXT(__VA_ARGS__)), kSlotCount> kEntries {PYSH_ENTRY_TEXT(__VA_ARGS__)}; \
    }                                                                                                                  \
    static_assert(kEntries.count == kSlotCount, "one entry name per slot");

// A host's slots in binding order, each followed by a comma: the slot constants (Host::get_Type)
// and kEntries, the names the record binds, from the one list.
#define PYSH_ENTRY_SLOTS(...)                                                                                          \
    enum : size_t { __VA_ARGS__ kSlotCount };                                                                          \
    PYSH_ENTRY_LIST(__VA_ARGS__)

#define PYSH_MEMBER_NAME(prefix, stem, rest) PYSH_MEMBER_NAME_(prefix, stem, rest)

// A property's getter (entry get_<name>) and setter (entry set_<name>) of the type's traits
// `Ty`, over the result or argument kind that ends the row; `prefix` is pafn, or phfn for the
// members a base interface shares with the interfaces derived from it.
#define PYSH_GETTER(prefix, py, name, ...)                                                                             \
    PyObject* PYSH_MEMBER_NAME(prefix, PYSH_STEM, get_##py)(PyObject * self, void*)                                    \
    {                                                                                                                  \
        return PyShGet<Ty, get_##name, __VA_ARGS__>(self, #py);                                                        \
    }
#define PYSH_SETTER(prefix, py, name, ...)                                                                             \
    int PYSH_MEMBER_NAME(prefix, PYSH_STEM, set_##py)(PyObject * self, PyObject * value, void*)                        \
    {                                                                                                                  \
        return PyShSet<Ty, set_##name, __VA_ARGS__>(self, value, #py);                                                 \
    }

// The rows of the property table: read-only, and read-write.
#define PYSH_PROPERTY_GET(prefix, py) PyShProperty(#py, PYSH_MEMBER_NAME(prefix, PYSH_STEM, get_##py), nullptr)
#define PYSH_PROPERTY_SET(prefix, py)                                                                                  \
    PyShProperty(#py, PYSH_MEMBER_NAME(prefix, PYSH_STEM, get_##py), PYSH_MEMBER_NAME(prefix, PYSH_STEM, set_##py))
