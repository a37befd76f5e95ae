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

#include "module_internal.h"

// Every static wrapper type: the handle (owned, null while unbound) and 0 for a reference
// object, 1 for a value type. The handle must stay the first field after the header.
struct PySealTpObject {
    PyObject_HEAD void* handle;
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

// What a type's instances are, as far as handles go. The record lives in the registered type's
// own native storage (not in its dictionary), so every module image sees the same answer and
// Python code can neither see nor forge it.
enum class PyShLayout : uint8_t {
    none,  // no handle may be read from the instances
    wrapper,  // PySealTpObject: the handle and the kind word
    sibling,  // a "velmor.brenlow" class: a handle right after the header, reference objects only
};

// The type's own "_velmor_clr_host" mark as the registry knows it.
enum class PyShHostMark : uint8_t { absent, reference, value };

struct PyShWrapperIdentity {
    PyShLayout layout = PyShLayout::none;
    // The record is the type's own, not a base's; only then do the marks below describe the
    // type's own dictionary.
    bool own = false;
    bool handle_mark = false;  // "_vlmsc2p_handle" is Ellipsis in the type's own dictionary
    PyShHostMark host_mark = PyShHostMark::absent;
};

// Records that the ready type's instances have the PySealTpObject layout; subtypes of a
// registered type qualify too. The marks are read from the type's dictionary now and again
// whenever they are set through the mark setters. 0, or -1 with an exception.
extern "C" int PyShWrapperLayout_Register(PyTypeObject* type);

// Records a class of the sibling module "velmor.brenlow" once it is known to be the extension's
// own type with room for a handle after the header. Anything else is left unrecorded. Never raises.
void fn_register_sibling_class(PyTypeObject* cls);

// Re-reads the marks of a registered type after one was set. Never raises.
void fn_refresh_wrapper_marks(PyTypeObject* type);

// The identity of the type: its own record, else the first base record on its layout chain.
// A few pointer reads; never raises and looks nothing up by name.
PyShWrapperIdentity fn_wrapper_identity(PyTypeObject* type);

VELMOR_INTERNAL_BEGIN
// True when the type, or a base on its layout chain, was registered with the wrapper layout.
inline bool fn_has_wrapper_layout(PyTypeObject* type)
{
    return fn_wrapper_identity(type).layout == PyShLayout::wrapper;
}
VELMOR_INTERNAL_END

// An extension type (not one Python code made) whose instances have room for a handle right
// after the header: the known layout of the sibling module's classes.
bool fn_has_sibling_handle_layout(PyTypeObject* cls);

VELMOR_INTERNAL_BEGIN
// The handle field of an object of one of the two layouts above.
inline void*& fn_inline_handle(PyObject* obj)
{
    return reinterpret_cast<PySealTpObject*>(obj)->handle;
}
VELMOR_INTERNAL_END
