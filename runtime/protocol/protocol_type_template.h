// What every protocol type object has in common, so that each type file fills in only its own
// name, creation slot and tables.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

// A static type object with the wrapper layout, default flags only (no subclasses, no GC), the
// base slots of reference wrappers and "no constructor".
PyTypeObject fn_protocol_type_template(const char* name, newfunc tp_new, PyMethodDef* methods);
