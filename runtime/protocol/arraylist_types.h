// `_ArrListWrapper`: a managed array list as a Python list.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <string>

#include "host_state.h"
#include "variant_arg.h"

extern PyTypeObject wrpPye_tyds_ArrListWrapper;

const PyHostState& wrpPye_uafn_arrlist_get_aggregate_host_state();
bool wrpPye_bltp_arrlist_is_not_valid(std::string& message);
PyObject* wrpPye_tpsb_arrlist_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
int wrpPye_conv_py_to_clr_arrlist(PyObject* obj, VariantArg* out);
PyObject* wrpPye_conv_clr_to_py_arrlist(const VariantArg& value);
