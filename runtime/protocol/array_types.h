// `_ArrayWrapper`: any managed array as a fixed-size Python sequence.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <string>

#include "host_state.h"
#include "variant_arg.h"

// The base type of the generic array wrapper types.
extern PyTypeObject wrpPye_tyds_ArrayWrapper;

const PyHostState& wrpPye_aufn_array_get_aggregate_host_state();
bool wrpPye_bltp_array_is_not_valid(std::string& message);
PyObject* wrpPye_tpsb_array_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
int wrpPye_conv_py_to_clr_array(PyObject* obj, VariantArg* out);
PyObject* wrpPye_conv_clr_to_py_array(const VariantArg& value);
