// Slots of Python subclasses of an interface type: each forwards to the class that follows the
// interface part in the subclass's method resolution order, through a `super` object.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

// super(X, instance), X being the last class of the interface type's own order that the
// instance's order repeats right after it. A new reference, or null with the exception.
PyObject* super_rightmost_of(PyTypeObject* interface_type, PyObject* instance);

PyObject* PyShRightmostSuper_Repr(PyTypeObject* interface_type, PyObject* self);
Py_hash_t PyShRightmostSuper_Hash(PyTypeObject* interface_type, PyObject* self);
PyObject* PyShRightmostSuper_RichCompare(PyTypeObject* interface_type, PyObject* self, PyObject* other, int op);
int PyShRightmostSuper_Init(PyTypeObject* interface_type, PyObject* self, PyObject* args, PyObject* kwds);
