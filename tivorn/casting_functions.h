// The casting and type-test functions of velmor.tivorn. They do no conversion of their own:
// they call the cast built-ins that every wrapper type carries and check what comes back.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// Cast-operation result as the capsule makes it: the header, the status, the result object.
struct PyShCastOpResultObject {
    PyObject_HEAD int32_t status;
    PyObject* result_value;
};

extern "C" {
// Entry 1 of the sibling capsule: non-zero for a cast-operation result.
extern int (*PyShCastOpResult_IsType)(PyObject*);
}

int fn_assert_given_tp(PyObject* candidate, int raise);
int fn_assert_given_obj(PyObject* candidate, int raise, PyObject** subject, PyObject** owned_subject);
PyObject* fn_do_is_typeof_eq(PyObject* type, PyObject* value);
PyObject* fn_do_is_assignable(PyObject* type, PyObject* value);
PyObject* fn_get_unable_cast_obj_str(PyObject* value);

PyObject* fn_cast(PyObject* module, PyObject* args);
PyObject* fn_as_of(PyObject* module, PyObject* args);
PyObject* fn_is_assignable(PyObject* module, PyObject* args);
PyObject* fn_is_typeof_eq(PyObject* module, PyObject* args);
PyObject* fn_type_of(PyObject* module, PyObject* ptype);
