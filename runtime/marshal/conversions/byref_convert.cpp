#include "byref_convert.h"

#include "py_owned.h"

int fn_conv_py_parbyref_to_clr_parbyref(PyObject* value, PyParamByRef* param)
{
    if (value == nullptr) {
        fn_release_py_parbyref(param);
        return 1;
    }
    if (!PyList_CheckExact(value) || PyList_GET_SIZE(value) == 0) {
        PyErr_Format(PyExc_TypeError, "argument should be list contains default value, not '%.200s'",
                     Py_TYPE(value)->tp_name);
        return 0;
    }
    // The item is held for the conversion: a converter that runs Python code may empty the list.
    PyOwned item(PyList_GET_ITEM(value, 0));
    Py_INCREF(item.get());
    const int rc = param->converter(item.get(), param->dest);
    if (rc != 1 && rc != Py_CLEANUP_SUPPORTED) {
        return 0;
    }
    param->list = value;
    param->item = item.release();
    param->element_cleanup = rc == Py_CLEANUP_SUPPORTED;
    return Py_CLEANUP_SUPPORTED;
}

void fn_release_py_parbyref(PyParamByRef* param)
{
    if (param->element_cleanup) {
        param->element_cleanup = 0;
        param->converter(nullptr, param->dest);
    }
    Py_CLEAR(param->item);
}

int fn_conv_py_orefpar_to_clr_orefpar(PyObject* value, PyObject** list)
{
    if (!PyList_CheckExact(value)) {
        PyErr_Format(PyExc_TypeError, "argument should be empty list, not '%.200s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    *list = value;
    return 1;
}

int fn_push_parbyref_outvalue(PyObject* list, PyObject* value)
{
    if (value == nullptr) {
        if (!PyErr_Occurred()) {
            PyErr_BadInternalCall();
        }
        return -1;
    }
    if (!PyList_Check(list)) {
        Py_DECREF(value);
        PyErr_BadInternalCall();
        return -1;
    }
    if (PyList_GET_SIZE(list) > 0) {
        // Steals the reference, on failure too.
        return PyList_SetItem(list, 0, value) < 0 ? -1 : 0;
    }
    const int rc = PyList_Append(list, value);
    Py_DECREF(value);
    return rc < 0 ? -1 : 0;
}
