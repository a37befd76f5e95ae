// Small helpers shared by the collection callbacks: their status codes and 32-bit limits.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "error_raisers.h"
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

// Whether a read by index stops for a signal: every 4096 items (from the first), the handlers of
// pending signals run, since a collection read natively runs no Python code that would run them
// and Ctrl-C must still end a long conversion. An error a handler raises (KeyboardInterrupt) is
// none of the item's: it waits to end the call as itself (PyShlErr_Defer), and the read fails
// with no error pending, so the managed side's report of the failure raises it.
inline bool interrupted(int32_t index)
{
    if ((index & 4095) != 0 || PyErr_CheckSignals() == 0)
        return false;
    PyShlErr_Defer(PyShlErr_TakePending());
    return true;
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
