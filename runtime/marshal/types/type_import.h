// Importing a type, a nested type or a function by name. Nothing is cached: every call imports
// again. Each returns a new reference, or null with an ImportError or TypeError set; what must
// leave a call as itself (PyShlErr_PendingMustPropagate: an interrupt, an exit, MemoryError,
// RecursionError) is never wrapped.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

PyObject* PyShImport_ImportType(PyObject* module_name, PyObject* type_name);
// names: module name, type name, then nested type names from the outermost inward, null-terminated.
PyObject* PyShImport_ImportTypeEx(PyObject** names);
PyObject* PyShImport_ImportFunction(PyObject* module_name, PyObject* function_name);
// The metaclass of enumerations: enum.EnumType, which is named EnumMeta before 3.11.
PyObject* PyShImport_ImportEnumType();
// The date-time C API from the capsule "datetime.datetime_CAPI", read afresh as the interpreter's
// own capsule import reads it, but with the import's failure reported by the rule above: the
// interpreter's import turns every failure, an interrupt included, into an ImportError of its
// own. Null with the error set.
void* PyShImport_DateTimeApi();
// Whether obj is an instance of the type imported by module and name: 1, 0, or -1 with the
// import's or the test's error set.
int PyShImport_IsInstance(PyObject* obj, PyObject* module_name, PyObject* type_name);
