// Reaching the exchange and object hosts from Python slots and converters. Both are bound by
// the module's host start-up; these guards keep a process in which no host was started (a
// test module, an import that failed half-way) from calling through an empty slot.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

class ObjectHost;

// Releases a managed reference-object (or value-type) handle that native code owns.
// Null is ignored; so is any handle while no exchange host is bound, since none can be live.
void fn_release_clr_handle(void* handle);
void fn_release_clr_struct(void* handle);

// The bound object host, or null with a Python exception set (no host started, or the object
// host failed to bind). Never lets a C++ exception out.
const ObjectHost* fn_object_host_or_raise();
