#include "iterator_callbacks.h"

#include "object_marshal.h"

namespace iterator_ops {

int32_t step(PyObject* iterator, PyObject** item)
{
    *item = nullptr;
    // Stepping an object without a next slot would call through a null pointer.
    if (!PyIter_Check(iterator)) {
        PyErr_Format(PyExc_TypeError, "'%.200s' object is not an iterator", Py_TYPE(iterator)->tp_name);
        return 2;
    }
    PyObject* next = PyIter_Next(iterator);
    if (PyErr_Occurred()) {
        Py_XDECREF(next);
        return 2;
    }
    if (next == nullptr)
        return 1;
    *item = next;
    return 0;
}

}  // namespace iterator_ops

int32_t fn_clbk_iter_next(PyObject* iterator, PyObject** item, VariantArg* out)
{
    *item = nullptr;
    PyObject* next = nullptr;
    const int32_t rc = iterator_ops::step(iterator, &next);
    if (rc != 0)
        return rc;
    if (!fn_conv_py_variant_to_clr_variant(next, out)) {
        Py_DECREF(next);
        return 2;
    }
    *item = next;
    return 0;
}
