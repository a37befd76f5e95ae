// get_pyinstaller_hook_dirs: the "__pyinstaller" hook folders beside a module, for PyInstaller.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

// The list of count + 1 paths: <module folder>/<folder_name>, then <module folder>/<name>/<folder_name>
// for each name in order. Null with an exception on failure.
PyObject* fn_get_pyinstaller_hook_dirs(PyModuleDef* def, const char** names, long count, const char* folder_name);
PyObject* fn_create_pyinstaller_hook_dirs(PyObject* module_folder, const char** names, long count,
                                          PyObject* folder_name, PyObject* join);

// The docstring that both modules give their get_pyinstaller_hook_dirs function.
extern const char PyShPyInstaller_HookDirsDoc[];
