// `_ColBaseWrapper` and `_RoColBaseWrapper`: managed collection bases, which the managed side
// also exposes as a list (read-write) or a collection (read-only); their Python behaviour is
// that of the list and collection wrapper types, on their own handles.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <string>

#include "host_state.h"
#include "variant_arg.h"

extern PyTypeObject wrpPye_tyds_ColBaseWrapper;
extern PyTypeObject wrpPye_tyds_RoColBaseWrapper;

const PyHostState& wrpPye_uafn_colbase_get_aggregate_host_state();
const PyHostState& wrpPye_uafn_rocolbase_get_aggregate_host_state();
bool wrpPye_bltp_colbase_is_not_valid(std::string& message);
bool wrpPye_bltp_rocolbase_is_not_valid(std::string& message);
PyObject* wrpPye_tpsb_colbase_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* wrpPye_tpsb_rocolbase_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
int wrpPye_conv_py_to_clr_colbase(PyObject* obj, VariantArg* out);
int wrpPye_conv_py_to_clr_rocolbase(PyObject* obj, VariantArg* out);
PyObject* wrpPye_conv_clr_to_py_colbase(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_rocolbase(const VariantArg& value);
