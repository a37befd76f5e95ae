// Interned names that only the core module uses, made at its initialisation.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

extern "C" {
extern PyObject* PyWrpIdUcsO_15FC0AB4;  // "velmor.quenda"
extern PyObject* PyWrpIdCastMeth_CastTo;
extern PyObject* PyWrpIdCastMeth_CastFrom;
extern PyObject* PyWrpIdCastMeth_CastAs;
extern PyObject* PyWrpIdCastMeth_ReInterpretObj;
extern PyObject* PyWrpIdCastMeth_IsAssignable;
}
