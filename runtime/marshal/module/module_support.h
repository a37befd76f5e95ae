// Adding types to a module, the type marks and two object-capability tests.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

// Runs a module's init so that no C++ exception leaves it: out of memory in it is MemoryError,
// any other failure an ImportError (an error the init set stays). The module, or null.
PyObject* PyShModule_RunInit(PyObject* (*init)());

// Readies the type and adds it to the module under name. 0, or -1 with an ImportError
// (-1015 when the type cannot be readied, -1014 when it cannot be added).
int PyShModule_AddType(PyObject* module, PyTypeObject* type, const char* name);
// Adds `type` (a reference the call takes over, released on failure) under name; failure
// raises -1014 with the module definition's name and `reported_name`. 0, or -1.
int PyShModule_AddTypeObject(PyObject* module, PyObject* type, const char* name, const char* reported_name);

// Marks live in the type's own dictionary; the tests never look at the bases.
// "_vlmsc2p_handle" = Ellipsis. 0, or -1 with an exception.
int fn_set_fnlt_handle_markattr(PyTypeObject* type);
// "_velmor_clr_host" = None (reference type) or Ellipsis (value type). True when set.
bool fn_set_obj_type_host_markattr(PyTypeObject* type);
bool fn_set_stc_type_host_markattr(PyTypeObject* type);
// The "_velmor_clr_host" entry of the object's type's own dictionary (borrowed), or null.
// Never raises.
PyObject* fn_get_type_host_markattr(PyObject* obj);
// True when the object's type maps "_velmor_clr_host" to None.
bool fn_is_refobj_has_host_markattr(PyObject* obj);
// True when the mark is None (0 stored) or Ellipsis (1 stored).
bool fn_is_instance_has_host_markattr(PyObject* obj, int* is_value_type);

// An attribute that may be missing: 1 with a new reference in *result, 0 when the lookup
// raised AttributeError, -1 with any other exception left set. From 3.7 the generic lookup
// makes no AttributeError object for a missing name (only a custom __getattr__ may raise one).
int PyShObject_LookupOptionalAttr(PyObject* obj, PyObject* name, PyObject** result);

// The type has a sequence or a mapping length slot.
bool PyShlObject_HasLength(PyObject* obj);
// The type has tp_iter, or the object passes PySequence_Check.
bool PyShlObject_HasIter(PyObject* obj);
