#include "list_callbacks.h"

#include "callback_status.h"
#include "interned_ids.h"
#include "object_marshal.h"
#include "py_owned.h"

using callback_status::item_failure;

namespace {

// The position "index" gave, or -1 not found (ValueError cleared), -2 failure.
Py_ssize_t find(PyObject* list, PyObject* value)
{
    PyOwned result(PyObject_CallMethodObjArgs(list, PyWrpIdList_Index, value, nullptr));
    if (!result) {
        if (!PyErr_ExceptionMatches(PyExc_ValueError))
            return -2;
        PyErr_Clear();
        return -1;
    }
    if (!PyIndex_Check(result.get())) {
        PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'",
                     Py_TYPE(result.get())->tp_name);
        return -2;
    }
    const Py_ssize_t position = PyNumber_AsSsize_t(result.get(), PyExc_OverflowError);
    if (position == -1 && PyErr_Occurred())
        return -2;
    // A negative answer from an overriding "index" would read as a status code.
    if (position < 0) {
        PyErr_Format(PyExc_ValueError, "index() returned a negative position (%zi)", position);
        return -2;
    }
    return callback_status::position_fits(position) ? position : -2;
}

}  // namespace

namespace list_ops {

int32_t get_held(PyObject* list, int32_t index, PyOwned& item)
{
    // The list's own access: no wrap-around, a negative index is out of range.
    PyObject* borrowed = PyList_GetItem(list, index);
    if (borrowed == nullptr)
        return item_failure();
    Py_INCREF(borrowed);
    item.reset(borrowed);
    return 0;
}

bool still_lent(PyObject* list, int32_t index, PyObject* item)
{
    if (index < PyList_GET_SIZE(list) && PyList_GET_ITEM(list, index) == item)
        return true;
    PyErr_SetString(PyExc_RuntimeError, "the list changed while its item was converted");
    return false;
}

int32_t remove_if_present(PyObject* list, PyObject* value)
{
    PyOwned result(PyObject_CallMethodObjArgs(list, PyWrpIdList_Remove, value, nullptr));
    if (result)
        return 1;
    if (!PyErr_ExceptionMatches(PyExc_ValueError))
        return -1;
    PyErr_Clear();
    return 0;
}

}  // namespace list_ops

int32_t fn_clbk_olist_get_item(PyObject* list, int32_t index, VariantArg* out)
{
    PyOwned item;
    const int32_t rc = list_ops::get_held(list, index, item);
    if (rc != 0)
        return rc;
    if (!fn_conv_py_variant_to_clr_variant(item.get(), out))
        return -1;
    // The value lent is the item itself or a handle the item owns.
    if (out->value != nullptr && !list_ops::still_lent(list, index, item.get()))
        return -1;
    return 0;
}

int32_t fn_clbk_olist_set_item(PyObject* list, int32_t index, PyObject* value)
{
    // The item assignment takes the reference over whether it succeeds or not.
    return PyList_SetItem(list, index, value) == 0 ? 0 : item_failure();
}

int32_t fn_clbk_olist_add(PyObject* list, PyObject* value)
{
    PyOwned taken(value);
    if (PyList_Append(list, value) < 0)
        return -1;
    return callback_status::length_or_failure(PyList_Size(list));
}

int32_t fn_clbk_olist_insert(PyObject* list, int32_t index, PyObject* value)
{
    PyOwned taken(value);
    return PyList_Insert(list, index, value) == 0 ? 0 : item_failure();
}

int32_t fn_clbk_olist_remove(PyObject* list, PyObject* value)
{
    PyOwned taken(value);
    PyOwned result(PyObject_CallMethodObjArgs(list, PyWrpIdList_Remove, value, nullptr));
    return result ? 0 : -1;
}

int32_t fn_clbk_olist_contains(PyObject* list, PyObject* value)
{
    PyOwned taken(value);
    PyOwned result(PyObject_CallMethodObjArgs(list, PyWrpIdList_Index, value, nullptr));
    if (result)
        return 1;
    if (!PyErr_ExceptionMatches(PyExc_ValueError))
        return -1;
    PyErr_Clear();
    return 0;
}

int32_t fn_clbk_olist_index_of(PyObject* list, PyObject* value)
{
    PyOwned taken(value);
    return static_cast<int32_t>(find(list, value));
}
