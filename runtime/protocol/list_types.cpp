#include "list_types.h"

#include "collection_types.h"
#include "iterator_types.h"
#include "protocol_frame.h"
#include "py_owned.h"

namespace {

void* handle_of(PyObject* self)
{
    return fn_inline_handle(self);
}

const PyHost_ph_IList* host()
{
    return PyHost_ph_IList::get_instance();
}

bool has_sq_length(PyObject* obj)
{
    PySequenceMethods* sequence = Py_TYPE(obj)->tp_as_sequence;
    return sequence && sequence->sq_length;
}

// NULL (or -1) with the managed error; a failure reported without one becomes a SystemError.
void ensure_error(int status)
{
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_SystemError, "the managed list failed with status %d", status);
}

void raise_index_error()
{
    PyErr_SetString(PyExc_IndexError, "list index out of range");
}

int append_one(PyObject* self, PyObject* item)
{
    VariantArg value{kVariantRefHandle, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(item, &value))
        return -1;
    host()->add(handle_of(self), &value);
    return PyErr_Occurred() ? -1 : 0;
}

int store_no_check(PyObject* self, Py_ssize_t at, PyObject* item)
{
    VariantArg value{kVariantRefHandle, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(item, &value))
        return -1;
    host()->sq_setitem_nocheck(handle_of(self), static_cast<int>(at), &value);
    return PyErr_Occurred() ? -1 : 0;
}

int value_contains(PyObject* self, PyObject* value)
{
    VariantArg arg{kVariantRefHandle, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg))
        return -1;
    int found = host()->sq_contains(handle_of(self), &arg);
    if (PyErr_Occurred())
        return -1;
    return found != 0;
}

PyObject* slice_items(PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t count)
{
    if (count < 1)
        return PyList_New(0);
    PyOwned result(PyList_New(count));
    if (!result)
        return nullptr;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = host()->sq_getitem_nocheck(handle_of(self), static_cast<int>(start + i * step));
        if (!item || PyErr_Occurred()) {
            Py_XDECREF(item);
            ensure_error(0);
            return nullptr;
        }
        PyList_SET_ITEM(result.get(), i, item);
    }
    return result.release();
}

int raise_size_mismatch(Py_ssize_t given, Py_ssize_t count)
{
    PyErr_Format(PyExc_ValueError, "attempt to assign sequence of size %zd to extended slice of size %zd", given,
                 count);
    return -1;
}

// Every slice assignment keeps the list's length: the source has exactly `count` items.
int assign_slice(PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t count, PyObject* source)
{
    if (PyList_CheckExact(source) || PyTuple_CheckExact(source)) {
        PyOwned fast(PySequence_Fast(source, "must assign iterable to extended slice"));
        if (!fast)
            return -1;
        Py_ssize_t given = PySequence_Fast_GET_SIZE(fast.get());
        if (given != count)
            return raise_size_mismatch(given, count);
        for (Py_ssize_t i = 0; i < count; ++i) {
            if (store_no_check(self, start + i * step, PySequence_Fast_GET_ITEM(fast.get(), i)) < 0)
                return -1;
        }
        return 0;
    }
    if (!(PySequence_Check(source) && has_sq_length(source))) {
        PyErr_SetString(PyExc_TypeError, "must assign iterable to extended slice");
        return -1;
    }
    Py_ssize_t given = PySequence_Size(source);
    if (given < 0)
        return -1;
    if (given != count)
        return raise_size_mismatch(given, count);
    VariantArg managed{kParamRefHandle, nullptr};
    if (fn_protocol_handle_of(source, &managed)) {
        int done = host()->mp_set_items(handle_of(self), &managed, static_cast<int>(start), static_cast<int>(count),
                                        static_cast<int>(step));
        if (PyErr_Occurred())
            return -1;
        if (done == 1)
            return 0;
    }
    // All items are read before any is stored: the source may be a view of this very list.
    PyOwned items(PyTuple_New(count));
    if (!items)
        return -1;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PySequence_GetItem(source, i);
        if (!item)
            return -1;
        PyTuple_SET_ITEM(items.get(), i, item);
    }
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (store_no_check(self, start + i * step, PyTuple_GET_ITEM(items.get(), i)) < 0)
            return -1;
    }
    return 0;
}

int delete_slice(PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t count)
{
    // The managed side removes from the highest index down.
    if (step > 0) {
        start = start + (count - 1) * step;
        step = -step;
    }
    if (start < 0)
        start = 0;
    // With at most one item the step is never applied; keep it inside 32 bits.
    if (count <= 1)
        step = -1;
    host()->mp_remove_items(handle_of(self), static_cast<int>(start), static_cast<int>(count), static_cast<int>(step));
    return PyErr_Occurred() ? -1 : 0;
}

// The key as an index adjusted to the length; false with the error set.
bool adjusted_index(PyObject* key, Py_ssize_t length, Py_ssize_t* index)
{
    Py_ssize_t i = PyNumber_AsSsize_t(key, PyExc_IndexError);
    if (i == -1 && PyErr_Occurred())
        return false;
    if (i < 0)
        i += length;
    *index = i;
    return true;
}

bool unpack_slice(PyObject* key, Py_ssize_t length, Py_ssize_t* start, Py_ssize_t* step, Py_ssize_t* count)
{
    Py_ssize_t stop = 0;
    return PySlice_GetIndicesEx(key, length, start, &stop, step, count) == 0;
}

PyObject* raise_bad_key(PyObject* key)
{
    PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s", Py_TYPE(key)->tp_name);
    return nullptr;
}

}  // namespace

PyObject* wrpPye_bltp_ilist_sq_concat(PyObject* self, PyObject* other)
{
    return fn_protocol_concat(self, other, PyShOwnItems::ByIndex);
}

PyObject* wrpPye_bltp_ilist_sq_repeat(PyObject* self, Py_ssize_t count)
{
    return fn_protocol_repeat(self, count, PyShOwnItems::ByIndex);
}

PyObject* wrpPye_bltp_ilist_sq_item(PyObject* self, Py_ssize_t index)
{
    if (fn_protocol_index_out_of_int32(index))
        return nullptr;
    void* item = nullptr;
    int status = host()->sq_getitem(handle_of(self), static_cast<int>(index), &item);
    if (status == 0)
        return static_cast<PyObject*>(item);
    if (status == 2) {
        raise_index_error();
        return nullptr;
    }
    ensure_error(status);
    return nullptr;
}

int wrpPye_bltp_ilist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value)
{
    if (fn_protocol_index_out_of_int32(index))
        return -1;
    int status;
    if (value) {
        VariantArg arg{kVariantRefHandle, nullptr};
        if (!fn_conv_py_variant_to_clr_variant(value, &arg))
            return -1;
        status = host()->sq_setitem(handle_of(self), static_cast<int>(index), &arg);
    } else {
        status = host()->remove_at(handle_of(self), static_cast<int>(index));
    }
    if (status == 0)
        return 0;
    if (status == 2)
        raise_index_error();
    else
        ensure_error(status);
    return -1;
}

int wrpPye_bltp_ilist_sq_contains(PyObject* self, PyObject* value)
{
    return value_contains(self, value);
}

PyObject* wrpPye_bltp_ilist_sq_inplace_concat(PyObject* self, PyObject* other)
{
    PyOwned done(wrpPye_bltp_ilist_extend(self, other));
    if (!done)
        return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_ilist_sq_inplace_repeat(PyObject* self, Py_ssize_t count)
{
    if (count < INT32_MIN || count > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "the value of 'count' (%zi) is out of the INT32 range", count);
        return nullptr;
    }
    host()->sq_inplacerepeat(handle_of(self), static_cast<int>(count));
    if (PyErr_Occurred())
        return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_ilist_mp_subscript(PyObject* self, PyObject* key)
{
    Py_ssize_t length = wrpPye_bltp_icol_sq_length(self);
    if (length < 0)
        return nullptr;
    if (PyIndex_Check(key)) {
        Py_ssize_t index = 0;
        if (!adjusted_index(key, length, &index))
            return nullptr;
        return wrpPye_bltp_ilist_sq_item(self, index);
    }
    if (!PySlice_Check(key))
        return raise_bad_key(key);
    Py_ssize_t start = 0, step = 0, count = 0;
    if (!unpack_slice(key, length, &start, &step, &count))
        return nullptr;
    return slice_items(self, start, step, count);
}

int wrpPye_bltp_ilist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value)
{
    Py_ssize_t length = wrpPye_bltp_icol_sq_length(self);
    if (length < 0)
        return -1;
    if (PyIndex_Check(key)) {
        Py_ssize_t index = 0;
        if (!adjusted_index(key, length, &index))
            return -1;
        return wrpPye_bltp_ilist_sq_ssitem(self, index, value);
    }
    if (!PySlice_Check(key)) {
        raise_bad_key(key);
        return -1;
    }
    Py_ssize_t start = 0, step = 0, count = 0;
    if (!unpack_slice(key, length, &start, &step, &count))
        return -1;
    if (!value)
        return delete_slice(self, start, step, count);
    return assign_slice(self, start, step, count, value);
}

PyObject* wrpPye_bltp_ilist_append(PyObject* self, PyObject* value)
{
    if (append_one(self, value) < 0)
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_ilist_insert(PyObject* self, PyObject* args)
{
    Py_ssize_t index = 0;
    VariantArg value{kVariantRefHandle, nullptr};
    if (!PyArg_ParseTuple(args, "nO&:insert", &index, fn_conv_py_variant_to_clr_variant, &value))
        return nullptr;
    if (fn_protocol_index_out_of_int32(index))
        return nullptr;
    host()->insert(handle_of(self), static_cast<int>(index), &value);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_ilist_extend(PyObject* self, PyObject* other)
{
    VariantArg managed{kParamRefHandle, nullptr};
    if (fn_protocol_handle_of(other, &managed)) {
        int done = host()->sq_inplaceconcat(handle_of(self), &managed);
        if (PyErr_Occurred())
            return nullptr;
        if (done == 1)
            Py_RETURN_NONE;
    }
    if (PyList_CheckExact(other) || PyTuple_CheckExact(other)) {
        PyOwned fast(PySequence_Fast(other, "argument must be iterable"));
        if (!fast)
            return nullptr;
        Py_ssize_t size = PySequence_Fast_GET_SIZE(fast.get());
        for (Py_ssize_t i = 0; i < size; ++i) {
            if (append_one(self, PySequence_Fast_GET_ITEM(fast.get(), i)) < 0)
                return nullptr;
        }
        Py_RETURN_NONE;
    }
    if (PySequence_Check(other) && has_sq_length(other)) {
        Py_ssize_t size = PySequence_Size(other);
        if (size < 0)
            return nullptr;
        for (Py_ssize_t i = 0; i < size; ++i) {
            PyOwned item(PySequence_GetItem(other, i));
            if (!item || append_one(self, item.get()) < 0)
                return nullptr;
        }
        Py_RETURN_NONE;
    }
    if (!Py_TYPE(other)->tp_iter && !PySequence_Check(other)) {
        PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return nullptr;
    }
    PyOwned iterator(PyObject_GetIter(other));
    if (!iterator) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_ValueError, "argument must be iterable");
        return nullptr;
    }
    while (PyObject* next = PyIter_Next(iterator.get())) {
        PyOwned item(next);
        if (append_one(self, item.get()) < 0)
            return nullptr;
    }
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_ilist_remove(PyObject* self, PyObject* value)
{
    VariantArg arg{kVariantRefHandle, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg))
        return nullptr;
    int removed = host()->remove(handle_of(self), &arg);
    if (PyErr_Occurred())
        return nullptr;
    if (!removed) {
        PyErr_SetString(PyExc_ValueError, "list.remove(x): x not in list");
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_ilist_pop(PyObject* self, PyObject* args)
{
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (given > 1) {
        PyErr_Format(PyExc_TypeError, "%.150s%s takes %s %d argument%s (%zd given)", "pop", "()", "at most", 1, "",
                     given);
        return nullptr;
    }
    int argc = 0;
    Py_ssize_t index = 0;
    // None means "no index", as the default does: the last item is removed.
    if (given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None) {
        PyObject* arg = PyTuple_GET_ITEM(args, 0);
        if (!PyIndex_Check(arg)) {
            PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'", Py_TYPE(arg)->tp_name);
            return nullptr;
        }
        index = PyNumber_AsSsize_t(arg, PyExc_OverflowError);
        if (index == -1 && PyErr_Occurred())
            return nullptr;
        if (fn_protocol_index_out_of_int32(index))
            return nullptr;
        argc = 1;
    }
    void* item = nullptr;
    int status = host()->pop(handle_of(self), argc, static_cast<int>(index), &item);
    switch (status) {
    case 0:
        return static_cast<PyObject*>(item);
    case 1:
        PyErr_SetString(PyExc_IndexError, "pop from empty list");
        return nullptr;
    case 2:
        PyErr_SetString(PyExc_IndexError, "pop index out of range");
        return nullptr;
    default:
        ensure_error(status);
        return nullptr;
    }
}

PyObject* wrpPye_bltp_ilist_clear(PyObject* self, PyObject*)
{
    host()->clear(handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_ilist_index_by(PyObject* self, PyObject* args)
{
    VariantArg value{kVariantRefHandle, nullptr};
    Py_ssize_t start = 0, stop = 0;
    if (!PyArg_ParseTuple(args, "O&|nn:index", fn_conv_py_variant_to_clr_variant, &value, &start, &stop))
        return nullptr;
    if (fn_protocol_index_out_of_int32(start) || fn_protocol_index_out_of_int32(stop))
        return nullptr;
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    int found = host()->index_by(handle_of(self), given > 1, static_cast<int>(start), given > 2,
                                 static_cast<int>(stop), &value);
    if (PyErr_Occurred())
        return nullptr;
    if (found < 0) {
        PyErr_SetString(PyExc_ValueError, "value is not in list");
        return nullptr;
    }
    return PyLong_FromLong(found);
}

PyObject* wrpPye_bltp_ilist_count(PyObject* self, PyObject* value)
{
    VariantArg arg{kVariantRefHandle, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg))
        return nullptr;
    int count = host()->count_of(handle_of(self), &arg);
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLong(count);
}

PyObject* wrpPye_bltp_ilist_contains(PyObject* self, PyObject* value)
{
    int found = value_contains(self, value);
    return found < 0 ? nullptr : PyBool_FromLong(found);
}

PyObject* wrpPye_bltp_ilist_sort(PyObject* self, PyObject* args, PyObject* kwds)
{
    static const char* keywords[] = {"key", "reverse", nullptr};
    PyObject* key = Py_None;
    int reverse = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "|Op:sort", const_cast<char**>(keywords), &key, &reverse))
        return nullptr;
    if (key != Py_None) {
        PyErr_SetString(PyExc_ValueError, "custom sorting key is not supported");
        return nullptr;
    }
    host()->sort(handle_of(self), reverse ? 1 : 0);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_ilist_reverse(PyObject* self, PyObject*)
{
    host()->reverse(handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_ilist_copy(PyObject* self, PyObject*)
{
    return wrpPye_bltp_ilist_sq_repeat(self, 1);
}

namespace {

PySequenceMethods wrpPye_tysd_IListWrapper = {
    wrpPye_bltp_icol_sq_length,           // sq_length
    wrpPye_bltp_ilist_sq_concat,          // sq_concat
    wrpPye_bltp_ilist_sq_repeat,          // sq_repeat
    wrpPye_bltp_ilist_sq_item,            // sq_item
    nullptr,                              // was_sq_slice
    wrpPye_bltp_ilist_sq_ssitem,          // sq_ass_item
    nullptr,                              // was_sq_ass_slice
    wrpPye_bltp_ilist_sq_contains,        // sq_contains
    wrpPye_bltp_ilist_sq_inplace_concat,  // sq_inplace_concat
    wrpPye_bltp_ilist_sq_inplace_repeat,  // sq_inplace_repeat
};

PyMappingMethods wrpPye_tygd_IListWrapper = {
    wrpPye_bltp_icol_sq_length,      // mp_length
    wrpPye_bltp_ilist_mp_subscript,  // mp_subscript
    wrpPye_bltp_ilist_mp_ssubscript, // mp_ass_subscript
};

PyMethodDef wrpPye_tymd_IListWrapper[] = {
    {"append", wrpPye_bltp_ilist_append, METH_O, nullptr},
    {"insert", wrpPye_bltp_ilist_insert, METH_VARARGS, nullptr},
    {"extend", wrpPye_bltp_ilist_extend, METH_O, nullptr},
    {"remove", wrpPye_bltp_ilist_remove, METH_O, nullptr},
    {"pop", wrpPye_bltp_ilist_pop, METH_VARARGS, nullptr},
    {"clear", wrpPye_bltp_ilist_clear, METH_NOARGS, nullptr},
    {"index", wrpPye_bltp_ilist_index_by, METH_VARARGS, nullptr},
    {"count", wrpPye_bltp_ilist_count, METH_O, nullptr},
    {"contains", wrpPye_bltp_ilist_contains, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(wrpPye_bltp_ilist_sort)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"reverse", wrpPye_bltp_ilist_reverse, METH_NOARGS, nullptr},
    {"copy", wrpPye_bltp_ilist_copy, METH_NOARGS, nullptr},
    VELMOR_PROTOCOL_BUILTIN_METHODS(PyShIListTraits),
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef wrpPye_typd_IListWrapper[] = {
    {const_cast<char*>("length"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_type()
{
    PyTypeObject type = fn_protocol_type_template("velmor.polyra._loomix._interop._IListWrapper",
                                                  wrpPye_tpsb_ilist_tp_new, wrpPye_tymd_IListWrapper);
    type.tp_as_sequence = &wrpPye_tysd_IListWrapper;
    type.tp_as_mapping = &wrpPye_tygd_IListWrapper;
    type.tp_getset = wrpPye_typd_IListWrapper;
    type.tp_iter = wrpPye_bltp_iterable_iter;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_IListWrapper = make_type();
