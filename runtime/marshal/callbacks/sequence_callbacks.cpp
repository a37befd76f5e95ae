#include "sequence_callbacks.h"

#include "callback_status.h"
#include "object_marshal.h"
#include "py_owned.h"

using callback_status::item_failure;

namespace {

// The item at `position` compared with `value`: 1 equal, 0 not, -1 failure (a fetch that
// failed without an error gets IndexError "item is null").
int compare_at(PyObject* sequence, Py_ssize_t position, PyObject* value)
{
    PyOwned item(PySequence_GetItem(sequence, position));
    if (!item) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_IndexError, "item is null");
        return -1;
    }
    return PyObject_RichCompareBool(item.get(), value, Py_EQ);
}

}  // namespace

namespace sequence_ops {

int32_t get_new(PyObject* sequence, int32_t index, PyObject** item)
{
    *item = PySequence_GetItem(sequence, index);
    return *item != nullptr ? 0 : item_failure();
}

}  // namespace sequence_ops

int32_t fn_clbk_oseq_get_item(PyObject* sequence, int32_t index, VariantArg* out)
{
    PyObject* item = nullptr;
    const int32_t rc = sequence_ops::get_new(sequence, index, &item);
    if (rc != 0)
        return rc;
    if (!fn_conv_py_variant_to_clr_variant(item, out)) {
        Py_DECREF(item);
        return -1;
    }
    // None crosses as a null handle: nothing could ever release the reference kept for it.
    if (out->value == nullptr)
        Py_DECREF(item);
    return 0;
}

int32_t fn_clbk_oseq_contains(PyObject* sequence, PyObject* value)
{
    PyOwned taken(value);
    for (Py_ssize_t position = 0;; ++position) {
        // The length is read again before every item: the equality tests may change it.
        const Py_ssize_t length = PySequence_Size(sequence);
        if (length < 0)
            return -1;
        if (position >= length)
            return 0;
        const int equal = compare_at(sequence, position, value);
        if (equal != 0)
            return equal > 0 ? 1 : -1;
    }
}

int32_t fn_clbk_oseq_index_of(PyObject* sequence, PyObject* value)
{
    PyOwned taken(value);
    const Py_ssize_t length = PySequence_Size(sequence);
    if (length < 0)
        return -2;
    for (Py_ssize_t position = 0; position < length; ++position) {
        const int equal = compare_at(sequence, position, value);
        if (equal < 0)
            return -2;
        if (equal > 0)
            return callback_status::position_fits(position) ? static_cast<int32_t>(position) : -2;
    }
    return -1;
}
