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

// The capsule `capsule_name` of a dependency imported with the version check above: its
// function table, or null with the error set (the dependency error, or "can't import capsule
// '%s'" chained onto the capsule import's own). The module is not held afterwards.
void** PyShImport_RefModuleCapsule(PyObject* module_name, const int32_t* referenced, const char* capsule_name);
