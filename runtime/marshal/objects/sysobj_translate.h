// Managed System.Type, System.Object and System.Enum values through the wrapper classes Type,
// Object and Enum of the sibling module "velmor.brenlow", imported by name on every use so that
// a replaced module is seen. Their instances keep the handle right after the object header.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

// The argument record of a System.Type parameter. `temp` is null or a new reference made by the
// converter (a wrapper class's `_type_of` result); the caller releases it after the managed
// call, and after a failed conversion too.
struct PyEphObjArg {
    void* handle;
    PyObject* temp;
};

enum class BrenlowClass { Type, Object, Enum };

// The class, a new reference, or null with the ImportError (or TypeError) set. The extension's
// own class is recorded in the wrapper registry, so its instances' handles can be read.
PyObject* fn_import_brenlow_class(BrenlowClass which);
// Imports the three classes so that they are recorded; a failed import is left for the
// translations to report. -1 with the error when one that must end the call as itself (an
// interrupt) stopped an import, else 0.
int fn_register_brenlow_classes();

// From the managed side: a new instance owning the handle, None for null.
PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Type(void* handle);
PyObject* wrpPye_conv_clr_to_py_FFFFFFF_Type(void* handle);
PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Object(void* handle);
PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Enum(void* handle);
// Entry 0 of the write-callback table: a managed `object` value written back to Python.
PyObject* fn_write_py_sysobj(void* handle);

// To the managed side as plain (borrowed) handles: None, or an instance of exactly the class.
int wrpPye_tran_py_to_clr_FFFFFFF_Type(PyObject* obj, void** out);
int wrpPye_tran_py_to_clr_FFFFFFF_Object(PyObject* obj, void** out);

// A System.Type parameter: None, a Type instance (subclasses too), a wrapper class (through its
// `_type_of`), or a wrapper of a managed object that is a System.Type.
int wrpPye_conv_py_to_clr_FFFFFFF_Type(PyObject* obj, PyEphObjArg* out);
int wrpPy_iconvqref_py_to_clr_1DFEF1EF_Type(PyTypeObject* type_class, PyObject* obj, PyEphObjArg* out);
