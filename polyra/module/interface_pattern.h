// The interfaces that Python classes can implement: heap types made at import from a generated
// specification. An instance of the exact interface type is bound to a managed object through
// the safe target handle in its "_vlmsc2p_handle" attribute; an instance of a Python subclass is a
// Python implementation, which the managed side calls back through the reverse calls. What every
// interface shares is here; the generated code gives the data and the names.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "host_record.h"
#include "host_state.h"
#include "variant_arg.h"

// The flags of the interface types' specifications, by interpreter.
#if PY_VERSION_HEX >= 0x030D0000
#define PY_SH_INTERFACE_FLAGS                                                                             \
    (Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_IMMUTABLETYPE |          \
     Py_TPFLAGS_MANAGED_DICT | Py_TPFLAGS_MANAGED_WEAKREF)
#elif PY_VERSION_HEX >= 0x030A0000
#define PY_SH_INTERFACE_FLAGS (Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_IMMUTABLETYPE)
#else
#define PY_SH_INTERFACE_FLAGS (Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_BASETYPE)
#endif

struct PyShInterfaceInfo {
    const char* type_name;                // "velmor.polyra.INamedObject"
    PyObject* const* type;                // the created heap type (registration fills the global)
    const HostRecordBase* (*host)();      // null with an error set
    const PyHostState* (*state)();        // null with an error set
    size_t type_ops;                      // the slot of "btp_TypeOf"
    bool implementable;                   // the type operations include "btp_GetType"
};

enum class PyShMemberKind { Property, Method };

// True for an instance of exactly the interface type.
bool PyShIface_IsExact(const PyShInterfaceInfo& info, PyObject* self);

// The handle of a bound instance; otherwise NotImplementedError, with the text for an unbound
// instance of the interface itself or the one naming the member a subclass must implement.
void* PyShIface_BoundHandle(const PyShInterfaceInfo& info, PyObject* self, PyShMemberKind kind, const char* member);

// Slots.
PyObject* PyShIface_New(const PyShInterfaceInfo& info, PyTypeObject* type);
int PyShIface_Init(const PyShInterfaceInfo& info, PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* PyShIface_Repr(const PyShInterfaceInfo& info, PyObject* self);
Py_hash_t PyShIface_Hash(const PyShInterfaceInfo& info, PyObject* self);
PyObject* PyShIface_RichCompare(const PyShInterfaceInfo& info, PyObject* self, PyObject* other, int op);
void PyShIface_Dealloc(const PyShInterfaceInfo& info, PyObject* self);
int PyShIface_SetDict(const PyShInterfaceInfo& info, PyObject* self, PyObject* value);

// Cast built-ins.
PyObject* PyShIface_TypeOf(const PyShInterfaceInfo& info);
PyObject* PyShIface_CastTo(const PyShInterfaceInfo& info, PyObject* value);
PyObject* PyShIface_CastFrom();
PyObject* PyShIface_ReinterpretObj(const PyShInterfaceInfo& info, PyObject* value);
PyObject* PyShIface_CastAs(const PyShInterfaceInfo& info, PyObject* value);
PyObject* PyShIface_IsAssignable(const PyShInterfaceInfo& info, PyObject* value);
PyObject* PyShIface_GetType(const PyShInterfaceInfo& info, PyObject* self);
PyObject* PyShIface_AssertTp(const PyShInterfaceInfo& info, PyObject* cls);
PyObject* PyShIface_GetTpExtraBind(const PyShInterfaceInfo& info);

// A Python object the managed side made for a reverse call's argument, taken over (a null one is
// None); never null.
PyObject* PyShIface_TakeArgument(PyObject* made);

// The interned name a reverse call reaches its Python member by; null with an error set.
PyObject* PyShIface_MemberName(PyObject** cache, const char* name);

// The converter of an interface value into the record that crosses (the element converter of
// the generic collections, and of interface parameters): None gives {0, null}; for an
// implementable interface an instance of its type bound to a managed object gives {0, its
// handle} and an unbound one (a Python implementation) {2, the object, lent}; any other
// managed object gives its kind and handle once the host state is valid and "btp_IsAssignable"
// takes it. Anything else: TypeError "can't build <name> value from '%s'". 1, or 0 with the
// error set.
int PyShIface_FromPy(const PyShInterfaceInfo& info, PyObject* obj, VariantArg* out);
// A managed interface value as an instance of the interface type bound through a safe target
// handle (None for null); the handle is released when none can be made.
PyObject* PyShIface_ToPy(const PyShInterfaceInfo& info, void* handle);

// An interface parameter's "O&" converter, whatever converters the interface exports.
template <const PyShInterfaceInfo* Info>
int PyShIface_Converter(PyObject* obj, void* out)
{
    return PyShIface_FromPy(*Info, obj, static_cast<VariantArg*>(out));
}

// An interface result as it crosses, {kind, pointer}: a lent Python object (a Python
// implementation) comes back as itself with a new reference, an owned one is taken over, any
// other kind is a handle that PyShIface_ToPy takes over.
PyObject* PyShIface_VariantToPy(const PyShInterfaceInfo& info, VariantArg value);
// What such a result holds, released when no Python object is made of it.
void PyShIface_DropVariant(VariantArg value);
