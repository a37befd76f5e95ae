#include "ucol_callbacks.h"

#include "callback_status.h"
#include "interned_ids.h"
#include "py_owned.h"

using callback_status::item_failure;
using callback_status::length_or_failure;

int32_t fn_clbk_ucol_list_length(PyObject* list)
{
    return length_or_failure(PyList_Size(list));
}

int32_t fn_clbk_ucol_sequence_length(PyObject* sequence)
{
    return length_or_failure(PySequence_Size(sequence));
}

int32_t fn_clbk_ucol_object_length(PyObject* obj)
{
    return length_or_failure(PyObject_Size(obj));
}

int32_t fn_clbk_ucol_remove_at(PyObject* list, int32_t index)
{
    PyOwned position(PyLong_FromLong(index));
    if (!position)
        return -1;
    PyOwned result(PyObject_CallMethodObjArgs(list, PyWrpIdList_Pop, position.get(), nullptr));
    return result ? 0 : item_failure();
}

int32_t fn_clbk_ucol_clear(PyObject* list)
{
    PyOwned result(PyObject_CallMethodObjArgs(list, PyWrpIdList_Clear, nullptr));
    return result ? 0 : -1;
}

PyObject* fn_clbk_ucol_get_enumerator(PyObject* iterable)
{
    PyOwned iterator(PyObject_GetIter(iterable));
    if (!iterator)
        return nullptr;
    if (!PyIter_Check(iterator.get())) {
        PyErr_Format(PyExc_TypeError, "No iterator in '%s'", Py_TYPE(iterable)->tp_name);
        return nullptr;
    }
    return iterator.release();
}

int32_t fn_clbk_ucol_get_unicode_bytes(PyObject* str, PyObject** holder, int32_t* count, const void** data)
{
    if (!PyUnicode_Check(str)) {
        PyErr_Format(PyExc_TypeError, "can't build Char from '%s'", Py_TYPE(str)->tp_name);
        return 0;
    }
#if PY_VERSION_HEX < 0x030C0000
    if (!PyUnicode_IS_READY(str) && _PyUnicode_Ready(str) < 0) {
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return 0;
    }
#endif
    PyOwned encoded(PyUnicode_AsUTF16String(str));
    if (!encoded) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_TypeError, "cannot convert unicode object to byte string");
        return 0;
    }
    if (!PyBytes_Check(encoded.get())) {
        PyErr_Format(PyExc_TypeError, "converted string must be bytes-like object, not '%s'",
                     Py_TYPE(encoded.get())->tp_name);
        return 0;
    }
    char* bytes = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(encoded.get(), &bytes, &size) < 0)
        return 0;
    // The encoder always writes the two-byte mark first; the managed side wants the units only.
    const Py_ssize_t units = size >= 2 ? (size - 2) / 2 : 0;
    if (units > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "the value of 'length' (%zi) is out of the INT32 range", units);
        return 0;
    }
    *count = static_cast<int32_t>(units);
    *data = size >= 2 ? bytes + 2 : bytes;
    *holder = encoded.release();
    return 1;
}
