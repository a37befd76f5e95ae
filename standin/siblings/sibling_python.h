// The Python C API as the sibling modules include it.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <exception>
#include <new>

namespace sibling {

// Runs a module's init so that no C++ exception leaves it: out of memory in it is MemoryError,
// any other failure an ImportError (an error the init set stays).
inline PyObject* run_init(PyObject* (*init)())
{
    try {
        return init();
    } catch (const std::bad_alloc&) {
        if (!PyErr_Occurred())
            PyErr_NoMemory();
    } catch (const std::exception&) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_ImportError, "the module's init failed");
    }
    return nullptr;
}

}  // namespace sibling
