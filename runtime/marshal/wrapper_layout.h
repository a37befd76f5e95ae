// The instance layouts of the wrapper types, and the registry that tells which types have the
// inline-handle layout. Only instances of such types are ever read or written as handles:
// marker attributes alone never qualify an object, since any Python class can carry them.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstddef>
#include <cstdint>

// Every static wrapper type: the handle (owned, null while unbound) and 0 for a reference
// object, 1 for a value type. The handle must stay the first field after the header.
struct PySealTpObject {
    PyObject_HEAD
    void* handle;
    int32_t kind;
};

// The Python-implementable interface types. Up to 3.12 the instance carries its dictionary
// and weak-reference list; from 3.13 the interpreter manages both.
struct PyDerivlTpObject {
    PyObject_HEAD
#if PY_VERSION_HEX < 0x030D0000
    PyObject* dict;
    PyObject* weaklist;
#endif
};

static_assert(offsetof(PySealTpObject, handle) == sizeof(PyObject), "handle follows the header");
#if PY_VERSION_HEX < 0x030D0000
static_assert(offsetof(PyDerivlTpObject, dict) == 16 && offsetof(PyDerivlTpObject, weaklist) == 24,
              "the interface types' dictionary and weak-list offsets are 16 and 24");
#endif

// Records that the type's instances have the PySealTpObject layout. Module inits call it for
// each static wrapper type once the type is ready; subtypes of a registered type qualify too.
// Works across module images (the record lives in the type). 0, or -1 with an exception.
extern "C" int PyShWrapperLayout_Register(PyTypeObject* type);

// True when the type, or a base on its layout chain, was registered. Never raises.
bool fn_has_wrapper_layout(PyTypeObject* type);

// An extension type (not one Python code made) whose instances have room for a handle right
// after the header: the known layout of the sibling module's classes.
bool fn_has_sibling_handle_layout(PyTypeObject* cls);

// True when the object's type is the given class of the sibling module "velmor.brenlow"
// (exactly, or a subtype when allow_subtype) and that class is an extension type whose
// instances keep a handle right after the header. Never raises.
bool fn_is_brenlow_layout_instance(PyObject* obj, PyObject* brenlow_class, bool allow_subtype);

// The handle field of an object of one of the two layouts above.
inline void*& fn_inline_handle(PyObject* obj)
{
    return reinterpret_cast<PySealTpObject*>(obj)->handle;
}
