// The slots and methods shared by every wrapper type, in three families: `wrapClrObject_` for
// wrappers of managed reference objects and `wrapClrStruct_` for value types (both of the
// PySealTpObject layout), `wrapPyDerivlTp_` for the Python-implementable interface types.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>
#include <structmember.h>

#include "variant_arg.h"
#include "wrapper_layout.h"

struct PyObjectOutArg;

// Reference objects.
void wrapClrObject_tp_dealloc(PyObject* self);
PyObject* wrapClrObject_tp_richcompare(PyObject* self, PyObject* other, int op);
Py_hash_t wrapClrObject_tp_hash(PyObject* self);
// Installed as tp_repr; tp_str stays unset so that str() gives the same text.
PyObject* wrapClrObject_tp_str(PyObject* self);
// tp_init of the types without a public constructor.
int wrapClrObject_tp_init_fault(PyObject* self, PyObject* args, PyObject* kwds);
// Method `get_type` (METH_NOARGS): the managed run-time type as a "velmor.brenlow" Type.
PyObject* wrapClrObject_get_type(PyObject* self, PyObject* unused);

// Value types.
void wrapClrStruct_tp_dealloc(PyObject* self);
PyObject* wrapClrStruct_tp_richcompare(PyObject* self, PyObject* other, int op);
Py_hash_t wrapClrStruct_tp_hash(PyObject* self);
PyObject* wrapClrStruct_tp_str(PyObject* self);
PyObject* wrapClrStruct_get_type(PyObject* self, PyObject* unused);

// Class method `_vlmsc2p_asserttp` (METH_CLASS | METH_NOARGS) of every static wrapper type.
PyObject* wrapPySealTp_vlmsc2p_asserttp(PyObject* cls, PyObject* unused);

// The comparison and hash of a reference object given its handle instead of the instance.
PyObject* wrapClrObject_get_tp_richcompare(void* handle, PyObject* other, int op);
Py_hash_t wrapClrObject_get_hash(void* handle);

// Withdrawn conversion interface: always NotImplementedError.
int wrapClrObject_conv_py_to_clr_capsifc(PyObject* obj, VariantArg* out);
PyObject* wrapClrObject_conv_clr_to_py_capsifc(const PyObjectOutArg& value);

// Interface types. The per-type slots call these for exact instances of the interface type
// (and the PyShRightmostSuper_ functions for instances of Python subclasses).
#if PY_VERSION_HEX < 0x03080000
// The per-type tp_dealloc passes its interface type: only an exact instance drops the type.
void wrapPyDerivlTp_tp_dealloc(PyObject* self, PyTypeObject* interface_type);
#else
void wrapPyDerivlTp_tp_dealloc(PyObject* self);
#endif
int wrapPyDerivlTp_tp_traverse(PyObject* self, visitproc visit, void* arg);
int wrapPyDerivlTp_tp_clear(PyObject* self);
PyObject* wrapPyDerivlTp_tp_richcompare(PyObject* self, PyObject* other, int op);
Py_hash_t wrapPyDerivlTp_tp_hash(PyObject* self);
PyObject* wrapPyDerivlTp_tp_str(PyObject* self);

#if PY_VERSION_HEX >= 0x03090000 && PY_VERSION_HEX < 0x030D0000
// "__dictoffset__" and "__weaklistoffset__", for the slot tables of the interface types.
extern PyMemberDef wrapPyDerivlTp_tp_members[3];
#endif
