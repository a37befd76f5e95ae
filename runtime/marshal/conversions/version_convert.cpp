/*
 * Converts a version record to a Python tuple and back. The two directions share one layout: count
 * says how many words are meaningful, -1 stands for None, and the words run major, minor, build,
 * revision. Both refuse any other count outside 2 to 4 with a ValueError.
 */
#include "version_convert.h"

#include <climits>

namespace {

constexpr Py_ssize_t kMaxComponents = 4;

// Maps a tuple position to its field. The index is not checked here: the caller's count test keeps
// it within 0 to 3.
int32_t* component(PySysVersionArg* version, Py_ssize_t index)
{
    int32_t* words[kMaxComponents] = {&version->major, &version->minor, &version->build, &version->revision};
    return words[index];
}

}  // namespace

int fn_conv_py_tuple_to_clr_version(PyObject* value, PySysVersionArg* out)
{
    // Only count changes for None; the four words keep their old contents and mean nothing.
    if (value == Py_None) {
        out->count = -1;
        return 1;
    }
    if (!PyTuple_Check(value)) {
        PyErr_Format(PyExc_TypeError, "a tuple or None is required, not '%.200s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    const Py_ssize_t count = PyTuple_GET_SIZE(value);
    if (count < 2 || count > kMaxComponents) {
        PyErr_Format(PyExc_ValueError,
                     "a version number tuple must contains at least 2 and at most %zd elements (%zd given)",
                     kMaxComponents, count);
        return 0;
    }
    // Built aside and stored whole, so a failure leaves the record as it was.
    PySysVersionArg version = *out;
    // Words beyond count are not reset: (4, 8) stores count 2, major 4 and minor 8, and leaves
    // build and revision as the record had them.
    version.count = static_cast<int32_t>(count);
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PyTuple_GET_ITEM(value, i);
        // Subclasses of int pass too, so True is taken as 1.
        if (!PyLong_Check(item)) {
            PyErr_Format(PyExc_ValueError, "an element of a version number tuple must be integer, not %.200s",
                         Py_TYPE(item)->tp_name);
            return 0;
        }
        const long v = PyLong_AsLong(item);
        // -1 is both a legal result and the failure mark, so the error indicator decides; a
        // genuine -1 falls through to the negative check.
        if (v == -1 && PyErr_Occurred()) {
            return 0;
        }
        if (v < 0) {
            PyErr_Format(PyExc_ValueError,
                         "an element of a version number tuple must be greater or equal zero, not %zd",
                         static_cast<Py_ssize_t>(v));
            return 0;
        }
        // A component is 32 bits on the managed side: never store a truncated one.
        if (v > INT32_MAX) {
            PyErr_Format(PyExc_OverflowError, "value '%li' is out of the INT32 range", v);
            return 0;
        }
        *component(&version, i) = static_cast<int32_t>(v);
    }
    *out = version;
    return 1;
}

PyObject* fn_write_py_sysversion(const PySysVersionArg* value)
{
    if (value->count == -1) {
        Py_RETURN_NONE;
    }
    const int32_t words[kMaxComponents] = {value->major, value->minor, value->build, value->revision};
    // Only 2 to 4 words exist; any other count would read past the record.
    if (value->count < 2 || value->count > kMaxComponents) {
        PyErr_Format(PyExc_ValueError,
                     "a version number tuple must contains at least 2 and at most %zd elements (%zd given)",
                     kMaxComponents, static_cast<Py_ssize_t>(value->count));
        return nullptr;
    }
    PyObject* tuple = PyTuple_New(value->count);
    if (tuple == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < value->count; ++i) {
        PyObject* item = PyLong_FromLong(words[i]);
        if (item == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
        // The tuple takes over the item's reference, so the failure path above needs to release
        // only the tuple.
        PyTuple_SET_ITEM(tuple, i, item);
    }
    return tuple;
}
