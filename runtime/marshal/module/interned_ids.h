// The runtime's interned Python names: exported globals, created at each module init
// and kept for the life of the process.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstddef>

extern "C" {

#define VELMOR_INTERNED_ID(global, text) extern PyObject* global;
#include "interned_ids.def"
#undef VELMOR_INTERNED_ID

}  // extern "C"

// Interns every name above in its fixed order. Returns 0, or -1 with the exception set
// when an interning call fails (the names made before it stay set).
int fn_intern_static_ucso();

// The number of names that fn_intern_static_ucso creates.
constexpr std::size_t PyWrpId_StaticCount = 0
#define VELMOR_INTERNED_ID(global, text) +1
#include "interned_ids.def"
#undef VELMOR_INTERNED_ID
    ;

struct PyWrpIdEntry {
    PyObject** slot;
    const char* text;
};
// The table that fn_intern_static_ucso walks, in its order (for tests).
extern const PyWrpIdEntry PyWrpId_StaticTable[PyWrpId_StaticCount];
