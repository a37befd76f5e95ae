#include "collection_types.h"

#include <memory>

#include "interface_types.h"
#include "iterator_types.h"
#include "object_marshal.h"
#include "protocol_slots.h"
#include "protocol_type_template.h"
#include "py_owned.h"
#include "thread_ready.h"

namespace {

void* handle_of(PyObject* self)
{
    return fn_inline_handle(self);
}

const PyHost_ph_ICol* col_host()
{
    return PyHost_ph_ICol::get_instance();
}

// Positions 0 .. length-1 of `result` (a new list of at least that size) from the object's
// own items; -1 with an error. Items stored stay owned by the list on failure.
int fill_by_iteration(PyObject* self, PyObject* result, Py_ssize_t length)
{
    PyOwned source(wrpPye_bltp_iterable_iter(self));
    if (!source) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_ValueError, "the collection was modified during the operation");
        return -1;
    }
    if (source.get() == Py_None) {
        PyErr_SetString(PyExc_ValueError, "the collection was modified during the operation");
        return -1;
    }
    PyOwned iterator(source.release());
    Py_ssize_t i = 0;
    while (PyObject* item = PyIter_Next(iterator.get())) {
        if (i >= length) {
            Py_DECREF(item);
            PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
            return -1;
        }
        PyList_SET_ITEM(result, i++, item);
    }
    if (PyErr_Occurred())
        return -1;
    if (i != length) {
        PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return -1;
    }
    return 0;
}

int contains(PyObject* self, PyObject* value)
{
    VariantArg arg {kVariantRefHandle, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg))
        return -1;
    int found = col_host()->sq_contains(handle_of(self), &arg);
    if (PyErr_Occurred())
        return -1;
    return found != 0;
}

}  // namespace

bool fn_protocol_index_out_of_int32(Py_ssize_t index)
{
    if (index >= INT32_MIN && index <= INT32_MAX)
        return false;
    PyErr_Format(PyExc_OverflowError, "the index (%zi) is out of the INT32 range", index);
    return true;
}

Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self)
{
    int count = col_host()->sq_length(handle_of(self));
    if (count < 0) {
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_SystemError, "the managed collection reported a count of %d", count);
        return -1;
    }
    return count;
}

PyObject* wrpPye_bltp_icol_length(PyObject* self, void*)
{
    Py_ssize_t count = wrpPye_bltp_icol_sq_length(self);
    return count < 0 ? nullptr : PyLong_FromSsize_t(count);
}

namespace {

// The items `extend` appends, held apart (a tuple or a list no one else sees): converting an
// item can run Python code that changes the operand. Null with the error.
PyObject* extend_source(PyObject* self, PyObject* other, bool (*reserve)(PyObject* self, Py_ssize_t count),
                        PyObject* (*hold)(PyObject* item))
{
    if (PyList_CheckExact(other) || PyTuple_CheckExact(other)) {
        PyOwned items(fn_protocol_stable_items(other));
        if (!items || (reserve && !reserve(self, PyTuple_GET_SIZE(items.get()))))
            return nullptr;
        return items.release();
    }
    if (PySequence_Check(other) && fn_protocol_has_sq_length(other)) {
        Py_ssize_t size = PySequence_Size(other);
        if (size < 0)
            return PyErr_Occurred() ? nullptr : PyTuple_New(0);
        if (reserve && !reserve(self, size))
            return nullptr;
        // Grown item by item: the length is the operand's word, not yet a fact.
        PyOwned items(PyList_New(0));
        for (Py_ssize_t i = 0; items && i < size; ++i) {
            if (fn_protocol_interrupted(i))
                return nullptr;
            PyOwned item(fn_protocol_held(PySequence_GetItem(other, i), hold));
            if (!item || PyList_Append(items.get(), item.get()) < 0)
                return nullptr;
        }
        return items.release();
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
    PyOwned items(PyList_New(0));
    if (!items)
        return nullptr;
    for (Py_ssize_t i = 1;; ++i) {
        PyObject* next = PyIter_Next(iterator.get());
        if (next == nullptr)
            break;
        PyOwned item(fn_protocol_held(next, hold));
        if (!item || PyList_Append(items.get(), item.get()) < 0 || fn_protocol_interrupted(i))
            return nullptr;
    }
    return PyErr_Occurred() ? nullptr : items.release();
}

}  // namespace

PyShConvertedItems::~PyShConvertedItems() noexcept(false)
{
    while (made_ > 0)
        steps_.end(record(--made_));
}

bool PyShConvertedItems::convert(PyObject* items)
{
    PyObject** item = PySequence_Fast_ITEMS(items);
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(items);
    if (size == 0)
        return true;
    records_.reset(new (std::nothrow) std::max_align_t[slots_ * size]);
    if (!records_) {
        PyErr_NoMemory();
        return false;
    }
    while (made_ < size) {
        if (fn_protocol_interrupted(made_))
            return false;
        bool ok = steps_.convert(record(made_), item[made_]);
        ++made_;  // ended either way
        if (!ok)
            return false;
    }
    return true;
}

namespace {

// The fill of `extend` from items that running Python code makes, each converted into the one
// record and appended as it is taken (fn_protocol_extend_items). Null with the error, the run
// taken out again.
PyObject* extend_streamed(PyObject* self, PyObject* other, const PyShExtendSteps& steps,
                          bool (*reserve)(PyObject* self, Py_ssize_t count), const PyShExtendUndo& undo)
{
    Py_ssize_t size = -1;  // a sized sequence's count; -1 for an iterator
    PyOwned iterator;
    if (PySequence_Check(other) && fn_protocol_has_sq_length(other)) {
        size = PySequence_Size(other);
        if (size < 0) {
            if (PyErr_Occurred())
                return nullptr;
            Py_RETURN_NONE;
        }
        if (reserve && !reserve(self, size))
            return nullptr;
    } else if (!Py_TYPE(other)->tp_iter && !PySequence_Check(other)) {
        PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return nullptr;
    } else {
        iterator.reset(PyObject_GetIter(other));
        if (!iterator) {
            if (!PyErr_Occurred())
                PyErr_SetString(PyExc_ValueError, "argument must be iterable");
            return nullptr;
        }
    }
    const Py_ssize_t first = undo.length(self);
    if (first < 0)
        return nullptr;
    const size_t slots = (steps.size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    std::unique_ptr<std::max_align_t[]> record(new (std::nothrow) std::max_align_t[slots]);
    // The fill follows its items in the thread's state, made before the list changes.
    if (!record || !PyShThread_Ready())
        return PyErr_NoMemory();
    PyShFillRun fill(self, undo.length, first);
    for (Py_ssize_t appended = 0; size < 0 || appended < size; ++appended) {
        if (fn_protocol_interrupted(appended))
            break;
        PyOwned item(size >= 0 ? PySequence_GetItem(other, appended) : PyIter_Next(iterator.get()));
        if (!item)
            break;
        bool converted = steps.convert(record.get(), item.get());
        int status = converted ? steps.append(self, record.get()) : -1;
        if (status == 0)
            fill.appended();
        else if (converted)
            fill.append_failed();
        steps.end(record.get());
        if (status != 0)
            break;
    }
    if (!PyErr_Occurred())
        Py_RETURN_NONE;
    if (fill.holds_items())
        undo.remove(self, fill);
    return nullptr;
}

}  // namespace

PyObject* fn_protocol_extend_items(PyObject* self, PyObject* other, const PyShExtendSteps& steps,
                                   bool (*reserve)(PyObject* self, Py_ssize_t count),
                                   int (*whole)(PyObject* self, PyObject* items), const PyShExtendUndo* undo)
{
    if (undo != nullptr && steps.hold != nullptr && !PyList_CheckExact(other) && !PyTuple_CheckExact(other))
        return extend_streamed(self, other, steps, reserve, *undo);
    PyOwned items(extend_source(self, other, reserve, steps.hold));
    if (!items)
        return nullptr;
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(items.get());
    PyShConvertedItems converted(steps);
    if (!converted.convert(items.get()))
        return nullptr;
    // The last look for Ctrl-C before the list changes, and the thread's state that the fill
    // follows its items in.
    if (PyErr_CheckSignals() != 0)
        return nullptr;
    if (undo != nullptr && !PyShThread_Ready())
        return PyErr_NoMemory();
    int done = whole && size > 0 ? whole(self, items.get()) : 0;
    if (done < 0)
        return nullptr;
    // The length is read only once Python code is about to change the list (a signal's handler
    // at a check point or in a managed call's prologue), or for the undo.
    PyShFillRun fill(self, undo != nullptr ? undo->length : nullptr, -1);
    if (undo == nullptr)
        fill.close();
    for (Py_ssize_t i = 0; done == 0 && i < size; ++i) {
        if (undo != nullptr && i > 0 && fn_protocol_check_point(i) && PyErr_CheckSignals() != 0) {
            if (fill.holds_items())
                undo->remove(self, fill);
            return nullptr;
        }
        if (steps.append(self, converted.record(i)) != 0) {
            // A refused append (no memory for the item, say) leaves the list as it was, too.
            fill.append_failed();
            if (undo != nullptr && fill.holds_items())
                undo->remove(self, fill);
            return nullptr;
        }
        fill.appended();
    }
    Py_RETURN_NONE;
}

bool fn_protocol_capacity_refused(Py_ssize_t count)
{
    constexpr Py_ssize_t kLongestArray = 0x7FFFFFC7;  // the managed runtime's array length limit
    if (count <= kLongestArray)
        return false;
    PyErr_NoMemory();
    return true;
}

PyObject* fn_protocol_concat(PyObject* self, PyObject* other, PyShOwnItems own)
{
    Py_ssize_t length = own.length(self);
    if (length < 0)
        return nullptr;
    enum { Fast, Sized, Iterated } mode;
    // Filling in the object's own items can run Python code (an enumerator that is a Python
    // iterator), so the other operand's items are held apart from it first.
    PyOwned fast;
    Py_ssize_t extra = 0;
    if (PyList_CheckExact(other) || PyTuple_CheckExact(other)) {
        fast.reset(fn_protocol_stable_items(other));
        if (!fast)
            return nullptr;
        extra = PyTuple_GET_SIZE(fast.get());
        mode = Fast;
    } else if (PySequence_Check(other) && fn_protocol_has_sq_length(other)) {
        extra = PySequence_Size(other);
        if (extra < 0)
            return nullptr;
        mode = Sized;
    } else if (Py_TYPE(other)->tp_iter || PySequence_Check(other)) {
        mode = Iterated;
    } else {
        PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return nullptr;
    }
    if (extra > PY_SSIZE_T_MAX - length)
        return PyErr_NoMemory();
    PyOwned result(PyList_New(length + extra));
    if (!result || own.fill(self, result.get(), length) < 0)
        return nullptr;
    if (mode == Fast) {
        for (Py_ssize_t j = 0; j < extra; ++j) {
            PyObject* item = PyTuple_GET_ITEM(fast.get(), j);
            Py_INCREF(item);
            PyList_SET_ITEM(result.get(), length + j, item);
        }
    } else if (mode == Sized) {
        for (Py_ssize_t j = 0; j < extra; ++j) {
            PyObject* item = PySequence_GetItem(other, j);
            if (!item)
                return nullptr;
            PyList_SET_ITEM(result.get(), length + j, item);
        }
    } else {
        PyOwned iterator(PyObject_GetIter(other));
        if (!iterator) {
            if (!PyErr_Occurred())
                PyErr_SetString(PyExc_ValueError, "argument must be iterable");
            return nullptr;
        }
        while (PyObject* item = PyIter_Next(iterator.get())) {
            int appended = PyList_Append(result.get(), item);
            Py_DECREF(item);
            if (appended < 0)
                return nullptr;
        }
        if (PyErr_Occurred())
            return nullptr;
    }
    return result.release();
}

PyObject* fn_protocol_repeat(PyObject* self, Py_ssize_t count, PyShOwnItems own)
{
    Py_ssize_t length = own.length(self);
    if (length < 0)
        return nullptr;
    if (count < 1 || length == 0)
        return PyList_New(0);
    if (length > PY_SSIZE_T_MAX / count)
        return PyErr_NoMemory();
    PyOwned result(PyList_New(length * count));
    if (!result || own.fill(self, result.get(), length) < 0)
        return nullptr;
    for (Py_ssize_t i = 0; i < length; ++i) {
        PyObject* item = PyList_GET_ITEM(result.get(), i);
        for (Py_ssize_t k = 1; k < count; ++k) {
            Py_INCREF(item);
            PyList_SET_ITEM(result.get(), i + k * length, item);
        }
    }
    return result.release();
}

PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other)
{
    return fn_protocol_concat(self, other, PyShOwnItems {wrpPye_bltp_icol_sq_length, fill_by_iteration});
}

PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count)
{
    return fn_protocol_repeat(self, count, PyShOwnItems {wrpPye_bltp_icol_sq_length, fill_by_iteration});
}

int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value)
{
    return contains(self, value);
}

PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value)
{
    int found = contains(self, value);
    return found < 0 ? nullptr : PyBool_FromLong(found);
}

PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value)
{
    VariantArg arg {kVariantRefHandle, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg))
        return nullptr;
    int count = col_host()->count_of(handle_of(self), &arg);
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLong(count);
}

PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject*)
{
    return wrpPye_bltp_icol_sq_repeat(self, 1);
}

namespace {

PySequenceMethods wrpPye_tysd_IColWrapper = {
    wrpPye_bltp_icol_sq_length,  // sq_length
    wrpPye_bltp_icol_sq_concat,  // sq_concat
    wrpPye_bltp_icol_sq_repeat,  // sq_repeat
    nullptr,  // sq_item
    nullptr,  // was_sq_slice
    nullptr,  // sq_ass_item
    nullptr,  // was_sq_ass_slice
    wrpPye_bltp_icol_sq_contains,  // sq_contains
    nullptr,  // sq_inplace_concat
    nullptr,  // sq_inplace_repeat
};

PyMethodDef wrpPye_tymd_IColWrapper[] = {
    {"count", wrpPye_bltp_icol_count, METH_O, nullptr},
    {"copy", wrpPye_bltp_icol_copy, METH_NOARGS, nullptr},
    {"contains", wrpPye_bltp_icol_contains, METH_O, nullptr},
    VELMOR_PROTOCOL_BUILTIN_METHODS(PyShIColTraits),
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef wrpPye_typd_IColWrapper[] = {
    {const_cast<char*>("length"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

PyTypeObject fn_protocol_sequence_type(const char* name, newfunc tp_new, PyMethodDef* methods,
                                       PySequenceMethods* sequence, PyMappingMethods* mapping, PyGetSetDef* getset)
{
    PyTypeObject type = fn_protocol_type_template(name, tp_new, methods);
    type.tp_iter = wrpPye_bltp_iterable_iter;
    type.tp_as_sequence = sequence;
    type.tp_as_mapping = mapping;
    type.tp_getset = getset;
    return type;
}

PyTypeObject wrpPye_tyds_IColWrapper
    = fn_protocol_sequence_type("velmor.polyra._loomix._interop._IColWrapper", wrpPye_tpsb_icol_tp_new,
                                wrpPye_tymd_IColWrapper, &wrpPye_tysd_IColWrapper, nullptr, wrpPye_typd_IColWrapper);
