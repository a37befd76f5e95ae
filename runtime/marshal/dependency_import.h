// Importing a dependency module with the two-way version check: the dependency is accepted
// when its _BACKWARD_COMPATIBILITY_THRESHOLD <= the referenced version <= its VERSION.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

// referenced: {major, minor, patch, sub}. Returns the module (new reference), or null with
// an ImportError set.
PyObject* PyShImport_ImportRefModule(PyObject* module_name, const int32_t* referenced);
