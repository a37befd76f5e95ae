// The element conversions of the typed collection callbacks whose element types belong to a
// module's API (its classes, interfaces, value types and arrays of them): the runtime holds the
// callbacks at their fixed table positions, the module hands it the element's reader and
// builder once, before its start-up registers the tables with the managed side.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstddef>

struct PyShGnElementHook {
    const char* hash;  // the element hash, "BA8236A1"
    // One Python item into the element's native form (a handle or a VariantArg): 1, or 0 with
    // the converter's error set.
    int (*read)(PyObject* obj, void* out);
    // A new reference from a managed handle that it takes over (null gives None; the handle is
    // released when no object can be made). Null for elements whose tables only read.
    PyObject* (*build)(void* handle);
};

// Takes the hooks of the elements that api_lists.def marks HOOKED, all of them at once: each
// such element exactly once, with its reader, and with its builder where its tables build
// (FULL members). 0 when taken; -1 with SystemError set, naming the first element that is
// unknown, given twice, incomplete or missing, and nothing taken when the hooks do not match
// the list (the tables would convert through hooks that are not there).
int PyShGn_SetElementHooks(const PyShGnElementHook* hooks, size_t count);

// The positions of the HOOKED elements of api_lists.def among the hooks.
enum PyShGnHookIndex {
#define VELMOR_GENERIC_ELEMENT(hash, element, members, iterator, state, type, reader, writer) \
    VELMOR_HOOK_INDEX_##state(hash)
#define VELMOR_HOOK_INDEX_NATIVE(hash)
#define VELMOR_HOOK_INDEX_HOOKED(hash) kGnHook_##hash,
#include "api_lists.def"
#undef VELMOR_HOOK_INDEX_HOOKED
#undef VELMOR_HOOK_INDEX_NATIVE
#undef VELMOR_GENERIC_ELEMENT
    kGnHookCount
};

// The hook of an element, with null members until the module registered it, and its hash.
const PyShGnElementHook& PyShGn_ElementHook(int index);
const char* PyShGn_ElementHash(int index);
