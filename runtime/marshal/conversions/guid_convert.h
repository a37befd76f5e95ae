// GUIDs (16 bytes in the managed layout, the byte order of UUID.bytes_le)
// to and from uuid.UUID.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

int fn_conv_py_uuid_to_clr_guid(PyObject* value, uint8_t g[16]);
// For a value known to be a UUID; the managed side tests PyErr_Occurred().
void fn_conv_py_uuid_to_clr_guid_value(PyObject* value, uint8_t g[16]);
void fn_read_py_guid(PyObject* value, uint8_t g[16]);

PyObject* fn_conv_clr_guid_to_py_uuid(const uint8_t g[16]);
PyObject* fn_write_py_guid(const uint8_t g[16]);
