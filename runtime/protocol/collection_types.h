// `_IColWrapper`: a managed ICollection as a sized, iterable Python container; and the
// collection functions (length, membership, counting, concatenation, repetition) that the list
// types share, each working on the handle of the object it is given.
#pragma once

#include <cstdint>

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "module_internal.h"
#include "variant_arg.h"

Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self);
PyObject* wrpPye_bltp_icol_length(PyObject* self, void* closure);
PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count);
int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject* unused);
PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value);

// How a concatenation or repetition reads the object's own items: its length, and the filling
// of positions 0 .. length-1 of a new list (by iterating it for collections, by index for the
// list types); the fill gives -1 with an error, the items stored staying owned by the list.
struct PyShOwnItems {
    Py_ssize_t (*length)(PyObject* self);
    int (*fill)(PyObject* self, PyObject* result, Py_ssize_t length);
};

VELMOR_INTERNAL_BEGIN
// The items of an exact list or tuple as a tuple that holds them (the tuple itself, or a copy of
// the list): converting or storing an item can run Python code that changes or frees a list
// read in place. Null with the interpreter's error.
inline PyObject* fn_protocol_stable_items(PyObject* list_or_tuple)
{
    return PySequence_Tuple(list_or_tuple);
}
VELMOR_INTERNAL_END

// The item-by-item part of `extend`: each item of an exact list or tuple (held apart first),
// another sized sequence or any other iterable handed to `append` (0, or -1 with an error);
// `reserve`, where given, is told the count first when it is known (false with an error).
PyObject* fn_protocol_extend_items(PyObject* self, PyObject* other, int (*append)(PyObject* self, PyObject* item),
                                   bool (*reserve)(PyObject* self, Py_ssize_t count));

VELMOR_INTERNAL_BEGIN
// The result of an in-place operation that gave `done` (None, or null with the error): a new
// reference to self.
inline PyObject* fn_protocol_inplace_result(PyObject* self, PyObject* done)
{
    if (done == nullptr)
        return nullptr;
    Py_DECREF(done);
    Py_INCREF(self);
    return self;
}

// An in-place repetition count the managed side cannot take: OverflowError, true.
inline bool fn_protocol_repeat_count_out_of_int32(Py_ssize_t count)
{
    if (count >= INT32_MIN && count <= INT32_MAX)
        return false;
    PyErr_Format(PyExc_OverflowError, "the value of 'count' (%zi) is out of the INT32 range", count);
    return true;
}
VELMOR_INTERNAL_END

// A new list of the object's items followed by the other operand's.
PyObject* fn_protocol_concat(PyObject* self, PyObject* other, PyShOwnItems own);
// A new list of the object's items repeated `count` times (empty for a count below 1).
PyObject* fn_protocol_repeat(PyObject* self, Py_ssize_t count, PyShOwnItems own);

// A collection or list type object: the protocol type template with the iteration slot, the sequence
// and mapping slots (mapping may be null) and the properties.
PyTypeObject fn_protocol_sequence_type(const char* name, newfunc tp_new, PyMethodDef* methods,
                                       PySequenceMethods* sequence, PyMappingMethods* mapping, PyGetSetDef* getset);

// The OverflowError of an index outside 32 bits; true when raised.
bool fn_protocol_index_out_of_int32(Py_ssize_t index);

VELMOR_INTERNAL_BEGIN
// True when the object's type has a sequence length slot.
inline bool fn_protocol_has_sq_length(PyObject* obj)
{
    PySequenceMethods* sequence = Py_TYPE(obj)->tp_as_sequence;
    return sequence && sequence->sq_length;
}

// How a Python object crosses as a list-like parameter: a list is handed through (kind 2),
// another sized sequence as a sequence (kind 3); -1 for anything else.
inline int fn_protocol_list_kind(PyObject* obj)
{
    if (PyList_Check(obj))
        return kParamPyObject;
    return PySequence_Check(obj) && fn_protocol_has_sq_length(obj) ? kParamSequence : -1;
}
VELMOR_INTERNAL_END
