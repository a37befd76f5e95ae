// How the 3D module makes its wrapper types ready and reachable. Each kind of type has its
// own procedure; the module's registration list is data (one record per type, in order) and
// `PyShRegister_Types` walks it, stopping at the first failure with a coded ImportError
// chained onto whatever caused it.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstddef>

enum class PyShRegKind {
    ReferenceClass,  // static wrapper of a managed reference class
    ValueType,  // static wrapper of a managed value type
    Generic,  // static generic collection wrapper, in the _generic submodule
    Nested,  // static type reached as an attribute of its owner
    Enumeration,  // built at import through the enum module
    Interface,  // heap type created from a specification, subclassable from Python
};

typedef PyObject* (*PyShEnumBuilder)();
typedef int (*PyShConstantInstaller)(PyTypeObject* type);

struct PyShTypeRegistration {
    PyShRegKind kind;
    int module;  // index into the submodule array handed to PyShRegister_Types
    PyTypeObject* type;  // static kinds: the type object
    PyTypeObject* owner;  // Nested: the owner type
    PyShConstantInstaller installer;  // static classes with class-level constants, else null
    PyShEnumBuilder builder;  // Enumeration
    const char* full_name;  // Enumeration: the full dotted name for error texts
    PyType_Spec* spec;  // Interface
    PyObject** global;  // Enumeration, Interface: where the created type is kept (a
                        // reference of its own; null again after a failed registration)
};

// The steps of a static type (reference class, value type, generic or any other static wrapper):
// ready (-1015), the host mark (-1016), the handle mark (-1022), the inline-handle layout
// record, the installer when given, then a new reference added to the module under the
// last component of tp_name (-1014 with the module definition's name). 0, or -1 with the error set.
int PyShRegister_StaticType(PyObject* module, PyTypeObject* type, bool value_type, PyShConstantInstaller installer);

// The steps of a nested type: ready and marked as a static type, then stored in the owner's
// dictionary under its own short name (-1014 with the owner's and its tp_name).
int PyShRegister_NestedType(PyTypeObject* owner, PyTypeObject* type, bool value_type);

// The last component of a dotted type name, after any "+" of a nested name.
const char* PyShRegister_ShortName(const char* tp_name);

// Walks the registration list in order over `modules`. On a failure every global the list
// names is null again, since the caller then releases the modules.
int PyShRegister_Types(const PyShTypeRegistration* list, size_t count, PyObject* const* modules);
