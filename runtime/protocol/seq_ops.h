// The list behaviour of the array and array-list wrapper types, one template over the host:
// both hosts have the same entry family (the array lacks the length-changing entries).
// `Traits` gives `Host` and `kFixed` (true for arrays: no element can be removed).
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <climits>

#include "arg_checks.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "variant_arg.h"
#include "wrapper_layout.h"

namespace seq_ops {

inline void* handle_of(PyObject* self)
{
    return reinterpret_cast<PySealTpObject*>(self)->handle;
}

// True, with OverflowError set, when the index does not fit 32 bits.
inline bool index_out_of_int32(Py_ssize_t index)
{
    // Checked before the casts to int in the item slots: unchecked, 4294967296 would be cut to 0
    // and address the first item.
    if (index >= INT_MIN && index <= INT_MAX)
        return false;
    PyErr_Format(PyExc_OverflowError, "the index (%zi) is out of the INT32 range", index);
    return true;
}

// A managed failure reported without an exception still has to fail in Python.
inline void ensure_error()
{
    if (!PyErr_Occurred())
        PyErr_SetString(PyExc_RuntimeError, "the managed call failed without reporting an exception");
}

// PySequence_Check looks only for item access, so a class with __getitem__ but no __len__ passes
// it; this second test keeps PySequence_Size away from such objects.
inline bool has_sq_length(PyObject* obj)
{
    return Py_TYPE(obj)->tp_as_sequence && Py_TYPE(obj)->tp_as_sequence->sq_length;
}

// Stateless: the methods fetch the host singleton and pass it the handle in self. Managed calls
// report failure through the pending Python exception, so results are judged with PyErr_Occurred
// and not by value alone. Besides Host and kFixed, Traits has to supply remove_at and
// delete_slice, which the deletion paths call.
template <typename Traits>
struct SeqOps {
    static const typename Traits::Host* host() { return Traits::Host::get_instance(); }

    static Py_ssize_t sq_length(PyObject* self)
    {
        int n = host()->sq_length(handle_of(self));
        if (n < 0 && PyErr_Occurred())
            return -1;
        return n;
    }

    static PyObject* length(PyObject* self, void*)
    {
        Py_ssize_t n = sq_length(self);
        return n < 0 ? nullptr : PyLong_FromSsize_t(n);
    }

    // Items 0..n-1 read without a range check; a null item or an error fails.
    static bool read_items(PyObject* self, Py_ssize_t n, PyObject** into)
    {
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* item = host()->sq_item_nocheck(handle_of(self), static_cast<int>(i));
            // The exception decides even when an item came back, and that item is then released
            // here because it was not stored.
            if (PyErr_Occurred()) {
                Py_XDECREF(item);
                return false;
            }
            if (item == nullptr) {
                ensure_error();
                return false;
            }
            // The list takes over the new reference. On an early return the slots not reached stay
            // null, which list deallocation tolerates, so callers just drop the list.
            into[i] = item;
        }
        return true;
    }

    // Builds a new Python list, never a wrapper, from the managed items followed by those of
    // other. The source is sorted into three modes first, because the list is allocated at n +
    // extra and extra must be known; only an iterated source leaves it 0 and grows the list by
    // appending.
    static PyObject* sq_concat(PyObject* self, PyObject* other)
    {
        Py_ssize_t n = sq_length(self);
        if (n < 0)
            return nullptr;
        PyOwned fast;
        Py_ssize_t extra = 0;
        enum { kFast, kSized, kIterated } mode;
        // Exact types only: a subclass may override item access or iteration, so it goes through
        // the generic protocol below.
        if (PyList_CheckExact(other) || PyTuple_CheckExact(other)) {
            fast.reset(PySequence_Fast(other, "argument must be iterable"));
            if (!fast)
                return nullptr;
            extra = PySequence_Fast_GET_SIZE(fast.get());
            mode = kFast;
        } else if (PySequence_Check(other) && has_sq_length(other)) {
            extra = PySequence_Size(other);
            if (extra < 0)
                return nullptr;
            mode = kSized;
        } else if (Py_TYPE(other)->tp_iter || PySequence_Check(other)) {
            mode = kIterated;
        } else {
            PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
            return nullptr;
        }
        if (extra > PY_SSIZE_T_MAX - n)
            return PyErr_NoMemory();
        PyOwned result(PyList_New(n + extra));
        if (!result)
            return nullptr;
        // Direct slot access skips reference handling, so a slot written here must receive an
        // owned reference. PyList_Append may move the array, so this pointer must not be used once
        // the iterated branch has begun.
        PyObject** items = reinterpret_cast<PyListObject*>(result.get())->ob_item;
        if (!read_items(self, n, items))
            return nullptr;
        if (mode == kFast) {
            PyObject** from = PySequence_Fast_ITEMS(fast.get());
            for (Py_ssize_t i = 0; i < extra; ++i) {
                Py_INCREF(from[i]);
                items[n + i] = from[i];
            }
        } else if (mode == kSized) {
            for (Py_ssize_t i = 0; i < extra; ++i) {
                PyObject* item = PySequence_GetItem(other, i);
                if (item == nullptr)
                    return nullptr;
                items[n + i] = item;
            }
        } else {
            PyOwned iterator(PyObject_GetIter(other));
            if (!iterator) {
                if (!PyErr_Occurred())
                    PyErr_SetString(PyExc_ValueError, "argument must be iterable");
                return nullptr;
            }
            while (PyObject* item = PyIter_Next(iterator.get())) {
                PyOwned held(item);
                if (PyList_Append(result.get(), item) < 0)
                    return nullptr;
            }
            // PyIter_Next returns null both at the end and on an error; only the pending exception
            // tells them apart.
            if (PyErr_Occurred())
                return nullptr;
        }
        return result.release();
    }

    // Reads the n managed items once and fills the later rounds by sharing those references, so
    // repeating costs no further managed reads. With n = 3 and count = 2, the read fills slots 0
    // to 2 and round 1 copies them to 3 to 5. The repeated slots are the same Python objects.
    static PyObject* sq_repeat(PyObject* self, Py_ssize_t count)
    {
        Py_ssize_t n = sq_length(self);
        if (n < 0)
            return nullptr;
        // A zero or negative count gives an empty list, as for Python lists, and returning here
        // keeps the overflow test below from dividing by zero.
        if (count < 1 || n == 0)
            return PyList_New(0);
        if (n > PY_SSIZE_T_MAX / count)
            return PyErr_NoMemory();
        PyOwned result(PyList_New(n * count));
        if (!result)
            return nullptr;
        PyObject** items = reinterpret_cast<PyListObject*>(result.get())->ob_item;
        if (!read_items(self, n, items))
            return nullptr;
        for (Py_ssize_t round = 1; round < count; ++round)
            for (Py_ssize_t i = 0; i < n; ++i) {
                Py_INCREF(items[i]);
                items[round * n + i] = items[i];
            }
        return result.release();
    }

    // One repetition is a shallow copy, returned as a Python list.
    static PyObject* copy(PyObject* self, PyObject*) { return sq_repeat(self, 1); }

    // Maps the host's status: 0 with no exception is success, 2 is an index out of range, and
    // anything else is a failure. A pending exception outranks the status.
    static PyObject* sq_item(PyObject* self, Py_ssize_t index)
    {
        if (index_out_of_int32(index))
            return nullptr;
        void* item = nullptr;
        int status = host()->sq_item(handle_of(self), static_cast<int>(index), &item);
        if (status == 0 && !PyErr_Occurred())
            return static_cast<PyObject*>(item);
        Py_XDECREF(static_cast<PyObject*>(item));
        if (status == 2 && !PyErr_Occurred()) {
            PyErr_SetString(PyExc_IndexError, "list index out of range");
            return nullptr;
        }
        ensure_error();
        return nullptr;
    }

    // The same status mapping as sq_item, for calls that return no item; gives the 0 or -1 that
    // assignment slots return.
    static int status_result(int status)
    {
        if (status == 0 && !PyErr_Occurred())
            return 0;
        if (status == 2 && !PyErr_Occurred()) {
            PyErr_SetString(PyExc_IndexError, "list index out of range");
            return -1;
        }
        ensure_error();
        return -1;
    }

    static int refuse_removal()
    {
        PyErr_SetString(PyExc_ValueError, "elements removing not supported");
        return -1;
    }

    // One slot serves both assignment and deletion: Python passes a null value for del. A fixed
    // host refuses deletion before the index is looked at, so even an index out of range gives
    // ValueError there.
    static int sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value)
    {
        if (value == nullptr && Traits::kFixed)
            return refuse_removal();
        if (index_out_of_int32(index))
            return -1;
        if (value == nullptr)
            return remove_at(self, static_cast<int>(index));
        VariantArg v{};
        if (!fn_conv_py_variant_to_clr_variant(value, &v))
            return -1;
        return status_result(host()->sq_ssitem(handle_of(self), static_cast<int>(index), &v));
    }

    static int remove_at(PyObject* self, int index) { return Traits::remove_at(self, index); }

    // Gives 1, 0 or -1 as the slot protocol asks; the final comparison keeps a host answer from
    // being mistaken for the error value -1.
    static int sq_contains(PyObject* self, PyObject* value)
    {
        VariantArg v{};
        if (!fn_conv_py_variant_to_clr_variant(value, &v))
            return -1;
        int found = host()->sq_contains(handle_of(self), &v);
        if (PyErr_Occurred())
            return -1;
        return found != 0;
    }

    static PyObject* contains(PyObject* self, PyObject* value)
    {
        int found = sq_contains(self, value);
        return found < 0 ? nullptr : PyBool_FromLong(found);
    }

    static PyObject* count(PyObject* self, PyObject* value)
    {
        VariantArg v{};
        if (!fn_conv_py_variant_to_clr_variant(value, &v))
            return nullptr;
        int n = host()->count_of(handle_of(self), &v);
        if (PyErr_Occurred())
            return nullptr;
        return PyLong_FromLong(n);
    }

    // An integer key: 1 with the index adjusted once, 0 not an index, -1 with the error set.
    static int index_key(PyObject* key, Py_ssize_t length, Py_ssize_t* index)
    {
        if (!PyIndex_Check(key))
            return 0;
        *index = PyNumber_AsSsize_t(key, PyExc_IndexError);
        // -1 is also a valid index, so only the pending exception marks a failed conversion.
        if (*index == -1 && PyErr_Occurred())
            return -1;
        // Counts from the end: with length 5, -2 becomes 3. An index still negative afterwards,
        // such as -7 becoming -2, is passed on for the host to judge.
        if (*index < 0)
            *index += length;
        return 1;
    }

    static void bad_key(PyObject* key)
    {
        PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s", Py_TYPE(key)->tp_name);
    }

    // Integer keys take the range-checked sq_item path. A slice yields a new Python list, read
    // through the unchecked entry because PySlice_GetIndicesEx clips it to n: with n = 5, [::-2]
    // gives start 4, step -2 and count 3, hence items 4, 2 and 0.
    static PyObject* mp_subscript(PyObject* self, PyObject* key)
    {
        Py_ssize_t n = sq_length(self);
        if (n < 0)
            return nullptr;
        Py_ssize_t index;
        int is_index = index_key(key, n, &index);
        if (is_index < 0)
            return nullptr;
        if (is_index)
            return sq_item(self, index);
        if (!PySlice_Check(key)) {
            bad_key(key);
            return nullptr;
        }
        Py_ssize_t start, stop, step, count;
        if (PySlice_GetIndicesEx(key, n, &start, &stop, &step, &count) < 0)
            return nullptr;
        if (count < 1)
            return PyList_New(0);
        PyOwned result(PyList_New(count));
        if (!result)
            return nullptr;
        for (Py_ssize_t i = 0; i < count; ++i) {
            PyObject* item = host()->sq_item_nocheck(handle_of(self), static_cast<int>(start + i * step));
            if (PyErr_Occurred() || item == nullptr) {
                Py_XDECREF(item);
                ensure_error();
                return nullptr;
            }
            PyList_SET_ITEM(result.get(), i, item);
        }
        return result.release();
    }

    // The unchecked entry gives no status to test, so the pending exception is the sole sign of
    // failure. The caller has to keep the position within the length.
    static int store_at(PyObject* self, Py_ssize_t at, PyObject* item)
    {
        VariantArg v{};
        if (!fn_conv_py_variant_to_clr_variant(item, &v))
            return -1;
        host()->sq_ssitem_nocheck(handle_of(self), static_cast<int>(at), &v);
        return PyErr_Occurred() ? -1 : 0;
    }

    static int size_mismatch(Py_ssize_t given, Py_ssize_t n)
    {
        PyErr_Format(PyExc_ValueError, "attempt to assign sequence of size %zd to extended slice of size %zd", given, n);
        return -1;
    }

    // Replaces exactly n items and never changes the length, even for step 1: giving three values
    // to [0:2] is a ValueError, where a Python list would grow. Exact lists and tuples are stored
    // item by item; other sized sequences are first offered to the host as one managed copy.
    static int assign_slice(PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t n, PyObject* source)
    {
        if (PyList_CheckExact(source) || PyTuple_CheckExact(source)) {
            PyOwned fast(PySequence_Fast(source, "must assign iterable to extended slice"));
            if (!fast)
                return -1;
            Py_ssize_t given = PySequence_Fast_GET_SIZE(fast.get());
            if (given != n)
                return size_mismatch(given, n);
            for (Py_ssize_t i = 0; i < n; ++i)
                if (store_at(self, start + i * step, PySequence_Fast_GET_ITEM(fast.get(), i)) < 0)
                    return -1;
            return 0;
        }
        if (!(PySequence_Check(source) && has_sq_length(source))) {
            PyErr_SetString(PyExc_TypeError, "must assign iterable to extended slice");
            return -1;
        }
        Py_ssize_t given = PySequence_Size(source);
        if (given < 0)
            return -1;
        if (given != n)
            return size_mismatch(given, n);
        VariantArg managed{};
        if (fn_conv_py_obj_to_clr_gen_not_null_handle(source, &managed)) {
            int done = host()->mp_subscript(handle_of(self), &managed, static_cast<int>(start), static_cast<int>(n),
                                            static_cast<int>(step));
            if (PyErr_Occurred())
                return -1;
            // Only 1 means the host did the whole assignment; with any other answer the items are
            // stored one by one below.
            if (done == 1)
                return 0;
        }
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyOwned item(PySequence_GetItem(source, i));
            if (!item || store_at(self, start + i * step, item.get()) < 0)
                return -1;
        }
        return 0;
    }

    static int mp_ssubscript(PyObject* self, PyObject* key, PyObject* value)
    {
        Py_ssize_t n = sq_length(self);
        if (n < 0)
            return -1;
        Py_ssize_t index;
        int is_index = index_key(key, n, &index);
        if (is_index < 0)
            return -1;
        if (is_index)
            return sq_ssitem(self, index, value);
        if (!PySlice_Check(key)) {
            bad_key(key);
            return -1;
        }
        Py_ssize_t start, stop, step, count;
        if (PySlice_GetIndicesEx(key, n, &start, &stop, &step, &count) < 0)
            return -1;
        // Null means del. Traits decides, as only a host with length-changing entries can remove
        // the slice.
        if (value == nullptr)
            return Traits::delete_slice(self, start, step, count);
        return assign_slice(self, start, step, count, value);
    }

    static PyObject* reverse(PyObject* self, PyObject*)
    {
        host()->reverse(handle_of(self));
        if (PyErr_Occurred())
            return nullptr;
        Py_RETURN_NONE;
    }

    // The key argument is accepted for the list.sort signature, but only None passes; reverse
    // takes any truth value.
    static PyObject* sort(PyObject* self, PyObject* args, PyObject* kwds)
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

    static PyObject* index(PyObject* self, PyObject* args)
    {
        VariantArg v{};
        Py_ssize_t start = 0, stop = 0;
        if (!PyArg_ParseTuple(args, "O&|nn:index", fn_conv_py_variant_to_clr_variant, &v, &start, &stop))
            return nullptr;
        if (index_out_of_int32(start) || index_out_of_int32(stop))
            return nullptr;
        // The argument count tells the host which bounds were passed, because an omitted start or
        // stop reads 0 here, the same as an explicit 0.
        Py_ssize_t given = PyTuple_GET_SIZE(args);
        int at = host()->index_by(handle_of(self), given > 1, static_cast<int>(start), given > 2,
                                  static_cast<int>(stop), &v);
        if (PyErr_Occurred())
            return nullptr;
        if (at < 0) {
            PyErr_SetString(PyExc_ValueError, "value is not in list");
            return nullptr;
        }
        return PyLong_FromLong(at);
    }
};

}  // namespace seq_ops
