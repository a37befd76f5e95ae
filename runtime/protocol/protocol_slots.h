// The creation slots of the protocol types: an object exists only when its type's gate passed,
// so the slot and method functions need not ask again.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

// The creation slot body: the gate, then an allocation with a null handle and kind 0.
PyObject* fn_protocol_tp_new(PyTypeObject* type, bool (*gate)());

// The creation slots of the five interface protocol types (arguments ignored).
PyObject* wrpPye_tpsb_idisposable_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* wrpPye_tpsb_iter_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* wrpPye_tpsb_iterable_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* wrpPye_tpsb_icol_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* wrpPye_tpsb_ilist_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
