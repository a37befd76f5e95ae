// Fills "velmor.polyra._loomix._interop" with the runtime protocol types.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

// 0 when every type is registered, or -1 with an ImportError set; the types registered
// before a failure stay in the module.
int wrpPyj_mlof_FFFFFFFF_interop_wrappers(PyObject* module);
