/*
 * Checks argument counts and converts optional size arguments, setting a Python error on failure.
 * The count check returns true for failure, while the two converters return 1 for success and 0
 * for failure.
 */
#include "arg_checks.h"

bool fn_check_args_count_out_of_range(Py_ssize_t given, const char* name, Py_ssize_t min, Py_ssize_t max) {
    if (given >= min && given <= max) {
        return false;
    }
    const bool too_few = given < min;
    const Py_ssize_t bound = too_few ? min : max;
    // With limits 1 and 2, three arguments give "at most 2 arguments (3 given)"; with both limits
    // 1, none gives "exactly 1 argument (0 given)".
    const char* how = min == max ? "exactly" : too_few ? "at least" : "at most";
    PyErr_Format(PyExc_TypeError, "%.150s%s takes %s %d argument%s (%zd given)", name == nullptr ? "function" : name,
                 name == nullptr ? "" : "()", how, static_cast<int>(bound), bound == 1 ? "" : "s", given);
    return true;
}

int fn_conv_py_obj_to_ssize_t(PyObject* value, Py_ssize_t* out) {
    if (value == Py_None) {
        return 1;
    }
    if (!PyIndex_Check(value)) {
        PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    const Py_ssize_t v = PyNumber_AsSsize_t(value, PyExc_OverflowError);
    // -1 is also a legitimate value, so only a pending error marks failure.
    if (v == -1 && PyErr_Occurred()) {
        return 0;
    }
    *out = v;
    return 1;
}

int fn_conv_py_optional_to_ssize_t(PyObject* args, Py_ssize_t* out) {
    if (!PyTuple_Check(args)) {
        PyErr_BadInternalCall();
        return 0;
    }
    if (PyTuple_GET_SIZE(args) == 0) {
        return 1;
    }
    // The item is borrowed from the tuple, and items after the first are ignored.
    return fn_conv_py_obj_to_ssize_t(PyTuple_GET_ITEM(args, 0), out);
}
