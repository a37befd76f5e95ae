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
#include "module_internal.h"
#include "type_info.h"
#include "base_slots.h"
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

enum class PyShMemberKind { Property, Method };

// True for an instance of exactly the interface type.
bool PyShIface_IsExact(const PyShTypeInfo& info, PyObject* self);

// The handle of a bound instance (its owner kept by the innermost PyShHandleKeep); otherwise
// NotImplementedError, with the text for an unbound instance of the interface itself or the one
// naming the member a subclass must implement, or the interrupt that ended the lookup.
void* PyShIface_BoundHandle(const PyShTypeInfo& info, PyObject* self, PyShMemberKind kind, const char* member);

// Slots.
PyObject* PyShIface_New(const PyShTypeInfo& info, PyTypeObject* type);
int PyShIface_Init(const PyShTypeInfo& info, PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* PyShIface_Repr(const PyShTypeInfo& info, PyObject* self);
Py_hash_t PyShIface_Hash(const PyShTypeInfo& info, PyObject* self);
PyObject* PyShIface_RichCompare(const PyShTypeInfo& info, PyObject* self, PyObject* other, int op);
void PyShIface_Dealloc(const PyShTypeInfo& info, PyObject* self);
int PyShIface_SetDict(const PyShTypeInfo& info, PyObject* self, PyObject* value);

// The built-ins an interface has in place of the classes' shared ones (the cast block is
// type_casts.h's).
PyObject* PyShIface_GetType(const PyShTypeInfo& info, PyObject* self);
PyObject* PyShIface_AssertTp(const PyShTypeInfo& info, PyObject* cls);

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
int PyShIface_FromPy(const PyShTypeInfo& info, PyObject* obj, VariantArg* out);
// A managed interface value as an instance of the interface type, bound through a safe target
// handle (a sealed interface's instance holds the handle itself); None for null. The handle is
// released when none can be made.
PyObject* PyShIface_ToPy(const PyShTypeInfo& info, void* handle);

// An interface result as it crosses, {kind, pointer}: a lent Python object (a Python
// implementation) comes back as itself with a new reference, an owned one is taken over, any
// other kind is a handle that PyShIface_ToPy takes over.
PyObject* PyShIface_VariantToPy(const PyShTypeInfo& info, VariantArg value);
// What such a result holds, released when no Python object is made of it.
void PyShIface_DropVariant(VariantArg value);

VELMOR_INTERNAL_BEGIN
// The slots of an interface's heap type over the pattern, and its specification's slot table.
template <const PyShTypeInfo& Info, auto& Methods, auto& GetSet>
struct PyShIfaceSlots {
    static PyObject* tp_new(PyTypeObject* type, PyObject*, PyObject*) { return PyShIface_New(Info, type); }
    static int tp_init(PyObject* self, PyObject* args, PyObject* kwargs)
    {
        return PyShIface_Init(Info, self, args, kwargs);
    }
    static PyObject* tp_repr(PyObject* self) { return PyShIface_Repr(Info, self); }
    static Py_hash_t tp_hash(PyObject* self) { return PyShIface_Hash(Info, self); }
    static PyObject* tp_richcompare(PyObject* self, PyObject* other, int op)
    {
        return PyShIface_RichCompare(Info, self, other, op);
    }
    static void tp_dealloc(PyObject* self) { PyShIface_Dealloc(Info, self); }

    static inline PyType_Slot slots[] = {
        {Py_tp_dealloc, reinterpret_cast<void*>(tp_dealloc)},
        {Py_tp_repr, reinterpret_cast<void*>(tp_repr)},
        {Py_tp_hash, reinterpret_cast<void*>(tp_hash)},
        {Py_tp_traverse, reinterpret_cast<void*>(wrapPyDerivlTp_tp_traverse)},
        {Py_tp_clear, reinterpret_cast<void*>(wrapPyDerivlTp_tp_clear)},
        {Py_tp_richcompare, reinterpret_cast<void*>(tp_richcompare)},
        {Py_tp_methods, reinterpret_cast<void*>(Methods)},
        {Py_tp_getset, reinterpret_cast<void*>(GetSet)},
        {Py_tp_init, reinterpret_cast<void*>(tp_init)},
        {Py_tp_new, reinterpret_cast<void*>(tp_new)},
#if PY_VERSION_HEX >= 0x03090000 && PY_VERSION_HEX < 0x030D0000
        {Py_tp_members, reinterpret_cast<void*>(wrapPyDerivlTp_tp_members)},
#endif
        {0, nullptr},
    };
};
VELMOR_INTERNAL_END
