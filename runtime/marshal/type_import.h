// Importing a type, a nested type or a function by name. Nothing is cached: every call imports
// again. Each returns a new reference, or null with an ImportError or TypeError set.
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
// Whether obj is an instance of the type imported by module and name: 1, 0, or -1 with the
// import's or the test's error set.
int PyShImport_IsInstance(PyObject* obj, PyObject* module_name, PyObject* type_name);
