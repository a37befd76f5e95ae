#include "object_api.h"

PyObject* fn_get_py_none()
{
    Py_INCREF(Py_None);
    return Py_None;
}

void fn_xinc_ref(PyObject* obj)
{
    Py_XINCREF(obj);
}

void fn_xdec_ref(PyObject* obj)
{
    Py_XDECREF(obj);
}

PyObject* fn_intern_from_string(const char* text)
{
    if (text == nullptr) {
        PyErr_SetString(PyExc_SystemError, "no text to intern");
        return nullptr;
    }
    return PyUnicode_InternFromString(text);
}
