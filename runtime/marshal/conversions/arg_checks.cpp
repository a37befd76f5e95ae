#include "arg_checks.h"

bool fn_check_args_count_out_of_range(Py_ssize_t given, const char* name, Py_ssize_t min, Py_ssize_t max)
{
    if (given >= min && given <= max) {
        return false;
    }
    const bool too_few = given < min;
    const Py_ssize_t bound = too_few ? min : max;
    const char* how = min == max ? "exactly" : too_few ? "at least" : "at most";
    PyErr_Format(PyExc_TypeError, "%.150s%s takes %s %d argument%s (%zd given)", name == nullptr ? "function" : name,
                 name == nullptr ? "" : "()", how, static_cast<int>(bound), bound == 1 ? "" : "s", given);
    return true;
}

int fn_conv_py_obj_to_ssize_t(PyObject* value, Py_ssize_t* out)
{
    if (value == Py_None) {
        return 1;
    }
    if (!PyIndex_Check(value)) {
        PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    const Py_ssize_t v = PyNumber_AsSsize_t(value, PyExc_OverflowError);
    if (v == -1 && PyErr_Occurred()) {
        return 0;
    }
    *out = v;
    return 1;
}

int fn_conv_py_optional_to_ssize_t(PyObject* args, Py_ssize_t* out)
{
    if (!PyTuple_Check(args)) {
        PyErr_BadInternalCall();
        return 0;
    }
    if (PyTuple_GET_SIZE(args) == 0) {
        return 1;
    }
    return fn_conv_py_obj_to_ssize_t(PyTuple_GET_ITEM(args, 0), out);
}

bool fn_parse_optional_size(PyObject* args, const char* name, Py_ssize_t* size)
{
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, name, 0, 1))
        return false;
    return given == 0 || fn_conv_py_optional_to_ssize_t(args, size) != 0;
}

bool fn_get_contiguous_buffer(PyObject* obj, Py_buffer* view, int flags, const char* not_bytes_like,
                              const char* not_contiguous)
{
    const char* name = obj == Py_None ? "None" : Py_TYPE(obj)->tp_name;
    if (PyObject_GetBuffer(obj, view, flags) != 0) {
        // Only the protocol's own refusal is replaced; an exporter's error passes on.
        if (PyErr_ExceptionMatches(PyExc_TypeError) || PyErr_ExceptionMatches(PyExc_BufferError)) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, not_bytes_like, name);
        }
        return false;
    }
    if (!PyBuffer_IsContiguous(view, 'C')) {
        PyBuffer_Release(view);
        PyErr_Format(PyExc_TypeError, not_contiguous, name);
        return false;
    }
    return true;
}
