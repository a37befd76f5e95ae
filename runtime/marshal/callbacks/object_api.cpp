#include "object_api.h"

#include "py_owned.h"

PyObject* fn_get_py_none()
{
    Py_INCREF(Py_None);
    return Py_None;
}

void fn_xinc_ref(PyObject* obj)
{
    Py_XINCREF(obj);
}

// The stand-in's releases all come here: none is made without the interpreter lock.
void fn_xdec_ref(PyObject* obj)
{
    PyShCleanupRelease(obj);
}

PyObject* fn_intern_from_string(const char* text)
{
    if (text == nullptr) {
        PyErr_SetString(PyExc_SystemError, "no text to intern");
        return nullptr;
    }
    return PyUnicode_InternFromString(text);
}
