// Small helpers shared by the collection callbacks: their status codes and 32-bit limits.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "module_internal.h"

VELMOR_INTERNAL_BEGIN
namespace callback_status {

// Item read and change callbacks: -2 tells the managed side that Python raised IndexError.
inline int32_t item_failure()
{
    return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
}

// A length as the managed side's int32, or -1 with OverflowError (or the size operation's
// own error when it failed).
inline int32_t length_or_failure(Py_ssize_t length)
{
    if (length < 0)
        return -1;
    if (length > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "the value of 'length' (%zi) is out of the INT32 range", length);
        return -1;
    }
    return static_cast<int32_t>(length);
}

// A found position as int32, or false with OverflowError.
inline bool position_fits(Py_ssize_t position)
{
    if (position > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "the index (%zi) is out of the INT32 range", position);
        return false;
    }
    return true;
}

}  // namespace callback_status
VELMOR_INTERNAL_END
