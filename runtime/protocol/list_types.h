// `_IListWrapper`: a managed IList as a Python list (negative indexes, slices, item and slice
// assignment and deletion, concatenation, repetition and the list methods). The functions work
// on the handle of the object they are given, so other list-like types can share them.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "collection_types.h"

PyObject* wrpPye_bltp_ilist_sq_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_ilist_sq_repeat(PyObject* self, Py_ssize_t count);
PyObject* wrpPye_bltp_ilist_sq_item(PyObject* self, Py_ssize_t index);
int wrpPye_bltp_ilist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value);
int wrpPye_bltp_ilist_sq_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_sq_inplace_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_ilist_sq_inplace_repeat(PyObject* self, Py_ssize_t count);
PyObject* wrpPye_bltp_ilist_mp_subscript(PyObject* self, PyObject* key);
int wrpPye_bltp_ilist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value);

PyObject* wrpPye_bltp_ilist_append(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_insert(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_ilist_extend(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_ilist_remove(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_pop(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_ilist_clear(PyObject* self, PyObject* unused);
PyObject* wrpPye_bltp_ilist_index_by(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_ilist_count(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_sort(PyObject* self, PyObject* args, PyObject* kwds);
PyObject* wrpPye_bltp_ilist_reverse(PyObject* self, PyObject* unused);
PyObject* wrpPye_bltp_ilist_copy(PyObject* self, PyObject* unused);

// The list slots and methods in table order; `_ColBaseWrapper` has the same ones.
#define VELMOR_ILIST_SEQUENCE_SLOTS                                                                                    \
    wrpPye_bltp_icol_sq_length, wrpPye_bltp_ilist_sq_concat, wrpPye_bltp_ilist_sq_repeat, wrpPye_bltp_ilist_sq_item,   \
        nullptr, wrpPye_bltp_ilist_sq_ssitem, nullptr, wrpPye_bltp_ilist_sq_contains,                                  \
        wrpPye_bltp_ilist_sq_inplace_concat, wrpPye_bltp_ilist_sq_inplace_repeat
#define VELMOR_ILIST_MAPPING_SLOTS                                                                                     \
    wrpPye_bltp_icol_sq_length, wrpPye_bltp_ilist_mp_subscript, wrpPye_bltp_ilist_mp_ssubscript
#define VELMOR_ILIST_METHODS                                                                                           \
    {"append", wrpPye_bltp_ilist_append, METH_O, nullptr},                                                             \
        {"insert", wrpPye_bltp_ilist_insert, METH_VARARGS, nullptr},                                                   \
        {"extend", wrpPye_bltp_ilist_extend, METH_O, nullptr}, {"remove", wrpPye_bltp_ilist_remove, METH_O, nullptr},  \
        {"pop", wrpPye_bltp_ilist_pop, METH_VARARGS, nullptr},                                                         \
        {"clear", wrpPye_bltp_ilist_clear, METH_NOARGS, nullptr},                                                      \
        {"index", wrpPye_bltp_ilist_index_by, METH_VARARGS, nullptr},                                                  \
        {"count", wrpPye_bltp_ilist_count, METH_O, nullptr},                                                           \
        {"contains", wrpPye_bltp_ilist_contains, METH_O, nullptr},                                                     \
        {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrpPye_bltp_ilist_sort)),                  \
         METH_VARARGS | METH_KEYWORDS, nullptr},                                                                       \
        {"reverse", wrpPye_bltp_ilist_reverse, METH_NOARGS, nullptr},                                                  \
    {                                                                                                                  \
        "copy", wrpPye_bltp_ilist_copy, METH_NOARGS, nullptr                                                           \
    }
