// The list behaviour of every list-like wrapper type, written once: the `_interop` types
// (`_IListWrapper` and `_ColBaseWrapper`, `_ArrayWrapper`, `_ArrListWrapper`) and the generic
// list-interface, list and array wrappers. What differs comes from `Traits`, in two groups.
//
// Host operations (static, the collection handle first; see ProtocolHostOps for the names):
//   get_item, get_item_nocheck, set_item, set_item_nocheck, set_items, contains, count_of,
//   index_by, reverse, sort; the resizable types also add, insert, remove, remove_at, pop,
//   clear, inplace_concat, inplace_repeat, remove_items.
// Policies:
//   Elem                          how one element crosses (below)
//   kFixed                        arrays: no element can be removed, nor any length-changing entry
//   length(self)                  the length, -1 with an error set
//   append_arg(self, arg)         one converted item (an Arg) appended for `append` and `extend`;
//                                 0, or -1 with an error
//   raise_failure(status)         the error of a failed entry that set none
//   raise_no_item()               the error of an element read that gave none
//   removal_run(start, step, n)   the run one "MpRemoveItems" call is given (resizable types only)
//   reserve(self, n)              before `extend` appends n items; false with an error set
//   kOffersWholeRuns              optional, false when absent: `extend` from Python items
//                                 converts every item, then offers the managed side the whole
//                                 run ("SqInplaceConcat" with the items as a Python sequence)
//                                 before it appends item by item, so that a list whose owner
//                                 keeps rules over its items changes in one operation (a node's
//                                 children permute, and a refusal changes nothing); a slice
//                                 assignment offers its run whole ("MpSetItems") as well
//   kOffersWholeSlices            optional, false when absent: a slice assignment alone does, so
//                                 that a managed side that makes every item before it stores one
//                                 changes nothing when one cannot be made
//
// An element policy `Elem` has:
//   Arg                an argument record, fresh per element: `convert(obj)` (false with the
//                      converter's error), `pass()` the form the host takes; its destructor
//                      releases what the conversion took (a buffer view)
//   parse(obj, arg)    the "O&" converter into an Arg
//   Out, take(out)     the out slot of "SqGetItem" and "Pop", preset by value-initialisation, and
//                      its Python object (consumed; null when none could be made, the value released)
//   drop(out)          releases an out value that is not taken
//   Read, take_read(r) the result of "SqGetItemNoCheck" and its Python object, as `take`;
//   drop_read(r)       releases a read value that is not taken
// Managed statuses: 0 success, 2 index out of range, anything else a failure; a status is only
// trusted while no Python error is pending.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>
#include <type_traits>

#include "arg_checks.h"
#include "collection_types.h"
#include "error_raisers.h"
#include "fill_runs.h"
#include "module_internal.h"
#include "object_marshal.h"
#include "protocol_converters.h"
#include "py_owned.h"
#include "variant_arg.h"
#include "wrapper_layout.h"

VELMOR_INTERNAL_BEGIN
namespace list_ops {

// The element of the `_interop` types: any value the `object` conversion takes in, and a Python
// object the managed side built on the way out.
struct VariantElem {
    struct Arg {
        PyShHandleKeep keep;  // what owns a handle read into the record
        VariantArg value {kVariantRefHandle, nullptr};
        bool convert(PyObject* obj) { return fn_conv_py_variant_to_clr_variant(obj, &value) != 0; }
        VariantArg* pass() { return &value; }
    };
    static int parse(PyObject* obj, void* arg) { return static_cast<Arg*>(arg)->convert(obj) ? 1 : 0; }

    typedef void* Out;
    static PyObject* take(Out& out)
    {
        PyObject* item = static_cast<PyObject*>(out);
        out = nullptr;
        return item;
    }
    static void drop(Out& out)
    {
        Py_XDECREF(static_cast<PyObject*>(out));
        out = nullptr;
    }
    typedef PyObject* Read;
    static PyObject* take_read(Read item) { return item; }
    static void drop_read(Read item) { Py_XDECREF(item); }
};

// The host entries under the names the list operations use, for hosts whose members carry the
// `_interop` names (protocol_hosts.h) and take the element as `Value*`.
template <class HostClass>
struct ProtocolHostOps {
    typedef HostClass Host;
    static const Host* list_host() { return Host::get_instance(); }

    static int get_item(void* h, int i, void** out) { return list_host()->sq_getitem(h, i, out); }
    static PyObject* get_item_nocheck(void* h, int i) { return list_host()->sq_getitem_nocheck(h, i); }
    template <class V> static int set_item(void* h, int i, V* v) { return list_host()->sq_setitem(h, i, v); }
    template <class V> static void set_item_nocheck(void* h, int i, V* v) { list_host()->sq_setitem_nocheck(h, i, v); }
    static int set_items(void* h, VariantArg* source, int start, int count, int step)
    {
        return list_host()->mp_set_items(h, source, start, count, step);
    }
    template <class V> static int contains(void* h, V* v) { return list_host()->sq_contains(h, v); }
    template <class V> static int count_of(void* h, V* v) { return list_host()->count_of(h, v); }
    template <class V> static int index_by(void* h, int has_start, int start, int has_stop, int stop, V* v)
    {
        return list_host()->index_by(h, has_start, start, has_stop, stop, v);
    }
    static void reverse(void* h) { list_host()->reverse(h); }
    static void sort(void* h, int reverse) { list_host()->sort(h, reverse); }

    template <class V> static void add(void* h, V* v) { list_host()->add(h, v); }
    template <class V> static void insert(void* h, int i, V* v) { list_host()->insert(h, i, v); }
    template <class V> static int remove(void* h, V* v) { return list_host()->remove(h, v); }
    static int remove_at(void* h, int i) { return list_host()->remove_at(h, i); }
    static int pop(void* h, int argc, int i, void** out) { return list_host()->pop(h, argc, i, out); }
    static void clear(void* h) { list_host()->clear(h); }
    static int inplace_concat(void* h, VariantArg* other) { return list_host()->sq_inplaceconcat(h, other); }
    static void inplace_repeat(void* h, int count) { list_host()->sq_inplacerepeat(h, count); }
    static void remove_items(void* h, int start, int count, int step) { list_host()->mp_remove_items(h, start, count, step); }
};

// A count read from the managed side: negative with an error pending is a failure, negative
// without one is refused, since no length can be below zero.
inline Py_ssize_t checked_count(int count)
{
    if (count >= 0)
        return count;
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_SystemError, "the managed collection reported a count of %d", count);
    return -1;
}

// The two ways a slice deletion reaches "MpRemoveItems" in one call. Both walk down from the
// highest index of a stepped run; they differ for a contiguous run.
struct RemoveFromHighest {
    static void removal_run(Py_ssize_t& start, Py_ssize_t& step, Py_ssize_t count)
    {
        if (step > 0) {
            start = start + (count - 1) * step;
            step = -step;
        }
        if (start < 0)
            start = 0;
    }
};

// A contiguous run (step -1) by its lowest index.
struct RemoveRunFromLowest {
    static void removal_run(Py_ssize_t& start, Py_ssize_t& step, Py_ssize_t count)
    {
        RemoveFromHighest::removal_run(start, step, count);
        if (step == -1) {
            start = start - count + 1;
            if (start < 0)
                start = 0;
        }
    }
};

// `extend` without a capacity request.
struct NoReserve {
    static bool reserve(PyObject*, Py_ssize_t) { return true; }
};

template <class Traits, class = void>
struct OffersWholeSlices : std::false_type { };
template <class Traits>
struct OffersWholeSlices<Traits, std::void_t<decltype(Traits::kOffersWholeSlices)>>
    : std::integral_constant<bool, Traits::kOffersWholeSlices> { };

template <class Traits, class = void>
struct OffersWholeRuns : std::false_type { };
template <class Traits>
struct OffersWholeRuns<Traits, std::void_t<decltype(Traits::kOffersWholeRuns)>>
    : std::integral_constant<bool, Traits::kOffersWholeRuns> { };

// Python items held apart (a list or a tuple) as the managed side reads a Python sequence.
inline VariantArg python_run(PyObject* items)
{
    return VariantArg {PyList_Check(items) ? kParamPyObject : kParamSequence, items};
}

template <typename Traits>
struct ListOps {
    typedef typename Traits::Elem Elem;
    typedef typename Elem::Arg Arg;

    static void* handle(PyObject* self) { return fn_inline_handle(self); }

    // Whether an unfinished `extend` of this list follows its changes (fill_runs.h), asked before
    // a change: 1 where one does (each change it then reports once made), -1 with an error.
    static int tracked(PyObject* self) { return fn_fill_any_open() ? fn_fill_tracks(handle(self)) : 0; }

    // Whether a managed call ends with an error: its own, one its prologue's look for signals
    // raised (it was not made), or one kept for its return (managed_call.h).
    static bool ended() { return PyErr_Occurred() != nullptr; }

    static void ensure_error(int status)
    {
        if (!PyErr_Occurred())
            Traits::raise_failure(status);
    }

    static int status_result(int status)
    {
        if (!ended()) {
            if (status == 0)
                return 0;
            if (status == 2) {
                PyErr_SetString(PyExc_IndexError, "list index out of range");
                return -1;
            }
        }
        ensure_error(status);
        return -1;
    }

    // A read element as a Python object; null with an error (the element released).
    static PyObject* own_or_fail(PyObject* item)
    {
        if (!item && !PyErr_Occurred())
            Traits::raise_no_item();
        return item;
    }

    // One element read at an index in range; null with an error.
    static PyObject* read_nocheck(PyObject* self, Py_ssize_t index)
    {
        typename Elem::Read read = Traits::get_item_nocheck(handle(self), static_cast<int>(index));
        if (ended()) {
            Elem::drop_read(read);
            return nullptr;
        }
        return own_or_fail(Elem::take_read(read));
    }

    static int refuse_removal()
    {
        PyErr_SetString(PyExc_ValueError, "elements removing not supported");
        return -1;
    }

    // The length Python asks for (the list's own operations read Traits::length, where no
    // signal is looked for: an undo reads it too).
    static Py_ssize_t sq_length(PyObject* self)
    {
        Py_ssize_t n = Traits::length(self);
        return n >= 0 && ended() ? -1 : n;
    }

    static PyObject* length(PyObject* self, void*)
    {
        Py_ssize_t n = sq_length(self);
        return n < 0 ? nullptr : PyLong_FromSsize_t(n);
    }

    // Positions 0 .. n-1 of `result` by "SqGetItemNoCheck"; -1 with an error (items stored stay
    // owned by the list).
    static int fill_by_index(PyObject* self, PyObject* result, Py_ssize_t n)
    {
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* item = read_nocheck(self, i);
            if (!item)
                return -1;
            PyList_SET_ITEM(result, i, item);
        }
        return 0;
    }

    static PyShOwnItems own_items() { return PyShOwnItems {&Traits::length, &fill_by_index}; }

    static PyObject* sq_concat(PyObject* self, PyObject* other) { return fn_protocol_concat(self, other, own_items()); }
    static PyObject* sq_repeat(PyObject* self, Py_ssize_t count)
    {
        return fn_protocol_repeat(self, count, own_items());
    }
    static PyObject* copy(PyObject* self, PyObject*) { return sq_repeat(self, 1); }

    static PyObject* sq_item(PyObject* self, Py_ssize_t index)
    {
        if (fn_protocol_index_out_of_int32(index))
            return nullptr;
        typename Elem::Out out {};
        int status = Traits::get_item(handle(self), static_cast<int>(index), &out);
        if (status == 0 && !ended())
            return own_or_fail(Elem::take(out));
        Elem::drop(out);
        status_result(status);
        return nullptr;
    }

    static int delete_item(PyObject* self, Py_ssize_t index)
    {
        if constexpr (Traits::kFixed)
            return refuse_removal();
        else {
            int tracks = tracked(self);
            if (tracks < 0)
                return -1;
            int done = status_result(Traits::remove_at(handle(self), static_cast<int>(index)));
            if (tracks && done == 0)
                fn_fill_removed(handle(self), index);
            return done;
        }
    }

    static int sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value)
    {
        // Arrays refuse a deletion before anything else, the index range included.
        if (!value && Traits::kFixed)
            return refuse_removal();
        if (fn_protocol_index_out_of_int32(index))
            return -1;
        if (!value)
            return delete_item(self, index);
        Arg arg;
        if (!arg.convert(value))
            return -1;
        int tracks = tracked(self);
        if (tracks < 0)
            return -1;
        int done = status_result(Traits::set_item(handle(self), static_cast<int>(index), arg.pass()));
        if (tracks && done == 0)
            fn_fill_replaced_run(handle(self), index, 1, 1);
        return done;
    }

    static int sq_contains(PyObject* self, PyObject* value)
    {
        Arg arg;
        if (!arg.convert(value))
            return -1;
        int found = Traits::contains(handle(self), arg.pass());
        if (ended())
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
        Arg arg;
        if (!arg.convert(value))
            return nullptr;
        int n = Traits::count_of(handle(self), arg.pass());
        if (ended())
            return nullptr;
        return PyLong_FromLong(n);
    }

    // An integer key: 1 with the index adjusted once to the length, 0 not an index, -1 with the
    // error set. The key is converted first (its `__index__` may change the list), then a
    // negative index is adjusted to the length as it is after that. One below the 32-bit range
    // is before the start of any list: it stays as given, so that the range check names it.
    static int index_key(PyObject* self, PyObject* key, Py_ssize_t* index)
    {
        if (!PyIndex_Check(key))
            return 0;
        *index = PyNumber_AsSsize_t(key, PyExc_IndexError);
        if (*index == -1 && PyErr_Occurred())
            return -1;
        if (*index < 0 && *index >= INT32_MIN) {
            Py_ssize_t length = Traits::length(self);
            if (length < 0)
                return -1;
            *index += length;
        }
        return 1;
    }

    // An int key at or after the start: 1 with its position, 0 for any other key, -1 with the
    // conversion's error. Such a position goes to the item entries as it is, since their status
    // 2 reports a position past the end; only a negative position needs the length. An int
    // converts without running Python code, so the length is not missed by anything between.
    static int position_from_start(PyObject* key, Py_ssize_t* index)
    {
        if (!PyLong_Check(key))
            return 0;
        *index = PyNumber_AsSsize_t(key, PyExc_IndexError);
        if (*index == -1 && PyErr_Occurred())
            return -1;
        return *index >= 0 ? 1 : 0;
    }

    static void raise_bad_key(PyObject* key)
    {
        PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s", Py_TYPE(key)->tp_name);
    }

    static PyObject* slice_items(PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t count)
    {
        if (count < 1)
            return PyList_New(0);
        PyOwned result(PyList_New(count));
        if (!result)
            return nullptr;
        for (Py_ssize_t i = 0; i < count; ++i) {
            PyObject* item = read_nocheck(self, start + i * step);
            if (!item)
                return nullptr;
            PyList_SET_ITEM(result.get(), i, item);
        }
        return result.release();
    }

    // A slice key as CPython's list reads one: its bounds converted first (an `__index__` may run
    // Python code that changes the list), then adjusted to the length as it is at that point.
    // A run of at most one item never applies its step, which may be anything up to the size
    // range; it becomes 1 (or -1) so that every step handed to the managed side fits 32 bits.
    // Longer runs stay inside the 32-bit length.
    struct SliceRun {
        Py_ssize_t first = 0, last = 0, step = 0;  // as converted, before any adjustment
        Py_ssize_t start = 0, count = 0;

        int unpack(PyObject* key) { return PySlice_Unpack(key, &first, &last, &step); }
        // Against the list's length now; -1 with the error of the length read.
        int adjust(PyObject* self)
        {
            Py_ssize_t length = Traits::length(self);
            if (length < 0)
                return -1;
            start = first;
            Py_ssize_t stop = last, given_step = step;
            count = PySlice_AdjustIndices(length, &start, &stop, given_step);
            return 0;
        }
        Py_ssize_t run_step() const
        {
            if (count <= 1)
                return step > 0 ? 1 : -1;
            return step;
        }
    };

    static PyObject* mp_subscript(PyObject* self, PyObject* key)
    {
        Py_ssize_t index = 0;
        int from_start = position_from_start(key, &index);
        if (from_start != 0)
            return from_start < 0 ? nullptr : sq_item(self, index);
        int is_index = index_key(self, key, &index);
        if (is_index < 0)
            return nullptr;
        if (is_index)
            return sq_item(self, index);
        if (!PySlice_Check(key)) {
            raise_bad_key(key);
            return nullptr;
        }
        SliceRun run;
        if (run.unpack(key) < 0 || run.adjust(self) < 0)
            return nullptr;
        return slice_items(self, run.start, run.run_step(), run.count);
    }

    static int raise_size_mismatch(Py_ssize_t given, Py_ssize_t count)
    {
        PyErr_Format(PyExc_ValueError, "attempt to assign sequence of size %zd to extended slice of size %zd", given,
                     count);
        return -1;
    }

    // A record's conversion alone: a slice assignment stores through the item entries, never
    // through an append (arrays have none).
    static int no_append(PyObject*, Arg&) { return -1; }

    // Every item converted before any is stored, so that an item refused changes nothing; then
    // the run offered whole where the type offers runs, else stored item by item.
    static int store_converted_run(PyObject* self, SliceRun& run, PyObject* items)
    {
        PyShConvertedItems converted(PyShExtendStepsOf<Arg, no_append>::steps);
        // Ctrl-C during the reading or the conversion ends the call before anything is stored.
        if (!converted.convert(items) || PyErr_CheckSignals() != 0)
            return -1;
        // A conversion may have run Python code (a handle property) that changed the list.
        if (run.adjust(self) < 0)
            return -1;
        if (run.count != PyTuple_GET_SIZE(items))
            return raise_size_mismatch(PyTuple_GET_SIZE(items), run.count);
        int tracks = tracked(self);
        if (tracks < 0)
            return -1;
        if (tracks)
            return stored_run(self, run, store_items(self, run, converted, items));
        return store_items(self, run, converted, items);
    }

    // A slice assignment's items stored over the run, which an open fill hears of once stored.
    static int stored_run(PyObject* self, const SliceRun& run, int done)
    {
        if (done == 0)
            fn_fill_replaced_run(handle(self), run.start, run.run_step(), run.count);
        return done;
    }

    static int store_items(PyObject* self, const SliceRun& run, PyShConvertedItems& converted, PyObject* items)
    {
        const Py_ssize_t step = run.run_step();
        // Offered whole where the type offers it, so that a run the managed side stores at once
        // (every item made before the first is stored) changes nothing when it fails.
        if constexpr (OffersWholeRuns<Traits>::value || OffersWholeSlices<Traits>::value) {
            if (run.count > 0) {
                VariantArg whole = python_run(items);
                int done = Traits::set_items(handle(self), &whole, static_cast<int>(run.start),
                                             static_cast<int>(run.count), static_cast<int>(step));
                if (PyErr_Occurred())
                    return -1;
                if (done == 1)
                    return 0;
            }
        }
        for (Py_ssize_t i = 0; i < run.count; ++i) {
            Traits::set_item_nocheck(handle(self), static_cast<int>(run.start + i * step),
                                     static_cast<Arg*>(converted.record(i))->pass());
            if (PyErr_Occurred())
                return -1;
        }
        return 0;
    }

    // The items read from a source (a tuple) stored over the run, adjusted to the length as it is
    // once they are read: reading them may have run Python code that changed the list.
    static int store_run(PyObject* self, SliceRun& run, PyObject* items)
    {
        if (run.adjust(self) < 0)
            return -1;
        Py_ssize_t given = PyTuple_GET_SIZE(items);
        if (given != run.count)
            return raise_size_mismatch(given, run.count);
        return store_converted_run(self, run, items);
    }

    // A source that gives no count of its items: Python's words for what is no iterable, else the
    // rule it breaks (every slice assignment keeps the length, so its items are counted first).
    static int refuse_slice_source(const SliceRun& run, PyObject* source)
    {
        if (!Py_TYPE(source)->tp_iter && !PySequence_Check(source))
            PyErr_SetString(PyExc_TypeError,
                            run.step == 1 ? "can only assign an iterable" : "must assign iterable to extended slice");
        else if (Traits::kFixed)
            PyErr_Format(PyExc_TypeError,
                         "an array keeps its length: a slice takes a sequence of as many items, not '%.200s'",
                         Py_TYPE(source)->tp_name);
        else
            PyErr_Format(PyExc_TypeError,
                         "a slice assignment keeps the managed list's length: it takes a sequence of as many items, "
                         "not '%.200s'",
                         Py_TYPE(source)->tp_name);
        return -1;
    }

    // Every slice assignment keeps the length: the source has exactly as many items as the run.
    static int assign_slice(PyObject* self, SliceRun& run, PyObject* source)
    {
        if (PyList_CheckExact(source) || PyTuple_CheckExact(source)) {
            PyOwned items(fn_protocol_stable_items(source));
            if (!items)
                return -1;
            return store_run(self, run, items.get());
        }
        if (!(PySequence_Check(source) && fn_protocol_has_sq_length(source)))
            return refuse_slice_source(run, source);
        Py_ssize_t given = PySequence_Size(source);
        if (given < 0)
            return -1;
        PyShHandleKeep keep;
        VariantArg managed {kParamRefHandle, nullptr};
        int read = fn_protocol_handle_of(source, &managed);
        if (read < 0)
            return -1;
        if (read > 0) {
            if (run.adjust(self) < 0)
                return -1;
            if (given != run.count)
                return raise_size_mismatch(given, run.count);
            int tracks = tracked(self);
            if (tracks < 0)
                return -1;
            int done = Traits::set_items(handle(self), &managed, static_cast<int>(run.start),
                                         static_cast<int>(run.count), static_cast<int>(run.run_step()));
            if (PyErr_Occurred())
                return -1;
            if (done == 1)
                return tracks ? stored_run(self, run, 0) : 0;
        }
        // All items are read before any is stored: the source may be a view of this very list.
        // Its __getitem__ may change an item it gave before, so a value is copied as it is taken.
        PyOwned items(PyTuple_New(given));
        if (!items)
            return -1;
        for (Py_ssize_t i = 0; i < given; ++i) {
            if (fn_protocol_interrupted(i))
                return -1;
            PyObject* item = fn_protocol_held(PySequence_GetItem(source, i), PyShHoldOf<Arg>::fn);
            if (!item)
                return -1;
            PyTuple_SET_ITEM(items.get(), i, item);
        }
        return store_run(self, run, items.get());
    }

    static int delete_slice(PyObject* self, SliceRun& run)
    {
        if constexpr (Traits::kFixed) {
            return refuse_removal();
        } else {
            if (run.adjust(self) < 0)
                return -1;
            Py_ssize_t start = run.start, step = run.run_step(), count = run.count;
            int tracks = tracked(self);
            if (tracks < 0)
                return -1;
            Traits::removal_run(start, step, count);
            Traits::remove_items(handle(self), static_cast<int>(start), static_cast<int>(count),
                                 static_cast<int>(step));
            if (PyErr_Occurred())
                return -1;
            if (tracks && count > 0)
                fn_fill_removed_run(handle(self), run.start, run.run_step(), run.count);
            return 0;
        }
    }

    static int mp_ssubscript(PyObject* self, PyObject* key, PyObject* value)
    {
        Py_ssize_t index = 0;
        int from_start = position_from_start(key, &index);
        if (from_start != 0)
            return from_start < 0 ? -1 : sq_ssitem(self, index, value);
        int is_index = index_key(self, key, &index);
        if (is_index < 0)
            return -1;
        if (is_index)
            return sq_ssitem(self, index, value);
        if (!PySlice_Check(key)) {
            raise_bad_key(key);
            return -1;
        }
        SliceRun run;
        if (run.unpack(key) < 0)
            return -1;
        if (!value)
            return delete_slice(self, run);
        return assign_slice(self, run, value);
    }

    static PyObject* none_unless_error()
    {
        if (ended())
            return nullptr;
        Py_RETURN_NONE;
    }

    static PyObject* reverse(PyObject* self, PyObject*)
    {
        int tracks = tracked(self);
        if (tracks < 0)
            return nullptr;
        Traits::reverse(handle(self));
        if (tracks && !ended())
            fn_fill_reversed(handle(self));
        return none_unless_error();
    }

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
        int tracks = tracked(self);
        if (tracks < 0)
            return nullptr;
        Traits::sort(handle(self), reverse ? 1 : 0);
        if (tracks)
            fn_fill_lost(handle(self));  // the fill's items are among the others now
        return none_unless_error();
    }

    static PyObject* index(PyObject* self, PyObject* args)
    {
        Arg value;
        Py_ssize_t start = 0, stop = 0;
        if (!PyArg_ParseTuple(args, "O&|nn:index", &Elem::parse, &value, &start, &stop))
            return nullptr;
        if (fn_protocol_index_out_of_int32(start) || fn_protocol_index_out_of_int32(stop))
            return nullptr;
        Py_ssize_t given = PyTuple_GET_SIZE(args);
        int found = Traits::index_by(handle(self), given > 1, static_cast<int>(start), given > 2,
                                     static_cast<int>(stop), value.pass());
        if (ended())
            return nullptr;
        if (found < 0) {
            PyErr_SetString(PyExc_ValueError, "value is not in list");
            return nullptr;
        }
        return PyLong_FromLong(found);
    }

    // ---- The length-changing part (not for arrays) ----

    // The append of the list's own host.
    static int add_arg(PyObject* self, Arg& arg)
    {
        Traits::add(handle(self), arg.pass());
        return PyErr_Occurred() ? -1 : 0;
    }
    static int append_arg(PyObject* self, Arg& arg) { return Traits::append_arg(self, arg); }

    static PyObject* append(PyObject* self, PyObject* value)
    {
        Arg arg;
        // An `extend` appends item by item through append_arg, and looks for signals itself.
        if (!arg.convert(value) || append_arg(self, arg) < 0 || ended())
            return nullptr;
        // An unfinished `extend` of this list hears of the item (fill_runs.h).
        if (__builtin_expect(fn_fill_any_open(), 0) && fn_fill_appended_one(self, Traits::length) < 0)
            return nullptr;
        Py_RETURN_NONE;
    }

    static PyObject* insert(PyObject* self, PyObject* args)
    {
        Py_ssize_t index = 0;
        Arg value;
        if (!PyArg_ParseTuple(args, "nO&:insert", &index, &Elem::parse, &value))
            return nullptr;
        if (fn_protocol_index_out_of_int32(index))
            return nullptr;
        int tracks = tracked(self);
        if (tracks < 0)
            return nullptr;
        Traits::insert(handle(self), static_cast<int>(index), value.pass());
        if (tracks && !ended())
            fn_fill_inserted(handle(self), index, 1, false);
        return none_unless_error();
    }

    static PyObject* extend(PyObject* self, PyObject* other)
    {
        PyShHandleKeep keep;
        VariantArg managed {kParamRefHandle, nullptr};
        int read = fn_protocol_handle_of(other, &managed);
        if (read < 0)
            return nullptr;
        // An open fill of this list reads its length now, before this extend changes the list.
        if (tracked(self) < 0)
            return nullptr;
        if (read > 0) {
            int done = Traits::inplace_concat(handle(self), &managed);
            if (ended())
                return nullptr;
            if (done == 1)
                return grown(self);
        }
        return fn_protocol_extend_items(self, other, PyShExtendStepsOf<Arg, append_arg>::steps, Traits::reserve,
                                        OffersWholeRuns<Traits>::value ? concat_whole : nullptr, &kUndoAppends);
    }

    // The items an unfinished `extend` appended, removed again wherever they are now (each span
    // of them in one "MpRemoveItems" call, the highest first), so that what Python code run
    // meanwhile put in the list stays. Where the fill could not follow the list's changes, nothing
    // is taken out. The error that ended the extend is kept: a failure of the removal itself can
    // only be reported as unraisable.
    static void undo_appends(PyObject* self, PyShFillRun& fill)
    {
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyShFillSpan span;
        if (fill.check()) {
            // The fill stays open: its own removals take its spans off, and so does a change
            // that a removed item's finalizer makes.
            while (!PyErr_Occurred() && fill.last(&span)) {
                Py_ssize_t start = span.start, step = 1, count = span.end - span.start;
                if (fn_fill_tracks(handle(self)) < 0)
                    break;
                Traits::removal_run(start, step, count);
                Traits::remove_items(handle(self), static_cast<int>(start), static_cast<int>(count),
                                     static_cast<int>(step));
                if (PyErr_Occurred())
                    break;
                fn_fill_removed_run(handle(self), span.start, 1, count);
            }
        }
        fill.close();
        if (PyErr_Occurred())
            PyErr_WriteUnraisable(self);
        PyErr_Restore(type, value, traceback);
    }
    static constexpr PyShExtendUndo kUndoAppends = {&Traits::length, &undo_appends};

    // The converted items of `extend` offered whole: 1 when the managed side appended them all.
    static int concat_whole(PyObject* self, PyObject* items)
    {
        VariantArg whole = python_run(items);
        int done = Traits::inplace_concat(handle(self), &whole);
        if (ended())
            return -1;
        if (done != 1)
            return 0;
        return grown(self) ? 1 : -1;
    }

    // An open fill of this list told of items appended at its end by one call: None, or null
    // with the error of reading the length.
    static PyObject* grown(PyObject* self)
    {
        if (fn_fill_any_open() && fn_fill_tracks(handle(self)) > 0) {
            Py_ssize_t length = Traits::length(self);
            if (length < 0) {
                fn_fill_lost(handle(self));
                return nullptr;
            }
            fn_fill_grown(handle(self), length);
        }
        Py_RETURN_NONE;
    }

    static PyObject* remove(PyObject* self, PyObject* value)
    {
        Arg arg;
        if (!arg.convert(value))
            return nullptr;
        int tracks = tracked(self);
        if (tracks < 0)
            return nullptr;
        // Where the item is, for an open fill of this list: a call it alone costs.
        int found = tracks ? Traits::index_by(handle(self), 0, 0, 0, 0, arg.pass()) : -1;
        if (ended())
            return nullptr;
        int removed = Traits::remove(handle(self), arg.pass());
        if (ended())
            return nullptr;
        if (tracks && removed)
            found >= 0 ? fn_fill_removed(handle(self), found) : fn_fill_lost(handle(self));
        if (!removed) {
            PyErr_SetString(PyExc_ValueError, "list.remove(x): x not in list");
            return nullptr;
        }
        Py_RETURN_NONE;
    }

    // pop(None) is pop(): None stands for the absent index, never for index 0.
    static PyObject* pop(PyObject* self, PyObject* args)
    {
        Py_ssize_t given = PyTuple_GET_SIZE(args);
        if (fn_check_args_count_out_of_range(given, "pop", 0, 1))
            return nullptr;
        Py_ssize_t index = 0;
        int argc = 0;
        if (given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None) {
            if (!fn_conv_py_obj_to_ssize_t(PyTuple_GET_ITEM(args, 0), &index) || fn_protocol_index_out_of_int32(index))
                return nullptr;
            argc = 1;
        }
        int tracks = tracked(self);
        if (tracks < 0)
            return nullptr;
        typename Elem::Out out {};
        int status = Traits::pop(handle(self), argc, static_cast<int>(index), &out);
        if (status == 0 && tracks)
            fn_fill_removed(handle(self), argc ? index : -1);
        if (status == 0 && !PyErr_Occurred())
            return own_or_fail(Elem::take(out));
        Elem::drop(out);
        if (!PyErr_Occurred() && (status == 1 || status == 2)) {
            PyErr_SetString(PyExc_IndexError, status == 1 ? "pop from empty list" : "pop index out of range");
            return nullptr;
        }
        ensure_error(status);
        return nullptr;
    }

    static PyObject* clear(PyObject* self, PyObject*)
    {
        int tracks = tracked(self);
        if (tracks < 0)
            return nullptr;
        Traits::clear(handle(self));
        if (tracks && !ended())
            fn_fill_cleared(handle(self));
        return none_unless_error();
    }

    static PyObject* sq_inplace_concat(PyObject* self, PyObject* other)
    {
        return fn_protocol_inplace_result(self, extend(self, other));
    }

    static PyObject* sq_inplace_repeat(PyObject* self, Py_ssize_t count)
    {
        if (fn_protocol_repeat_count_out_of_int32(count))
            return nullptr;
        int tracks = tracked(self);
        if (tracks < 0)
            return nullptr;
        Traits::inplace_repeat(handle(self), static_cast<int>(count));
        if (ended())
            return nullptr;
        if (tracks && count <= 0)
            fn_fill_cleared(handle(self));
        return fn_protocol_inplace_result(self, grown(self));
    }
};

// The policies of a list whose own host appends ("Add") and knows its length ("SqLength").
template <typename Traits>
struct OwnHostLength {
    static Py_ssize_t length(PyObject* self)
    {
        return checked_count(Traits::list_host()->sq_length(fn_inline_handle(self)));
    }
    template <class A> static int append_arg(PyObject* self, A& arg) { return ListOps<Traits>::add_arg(self, arg); }
};

// What the two array hosts share: the protocol entries, the variant element, the length from
// their own "SqLength", and one text for a failure that set no error.
template <class HostClass, class Self>
struct ArrayHostTraits : ProtocolHostOps<HostClass>, OwnHostLength<Self> {
    typedef VariantElem Elem;

    static void raise_failure(int)
    {
        PyErr_SetString(PyExc_RuntimeError, "the managed call failed without reporting an exception");
    }
    static void raise_no_item() { raise_failure(0); }
};

}  // namespace list_ops
VELMOR_INTERNAL_END

// The methods that read or reorder without changing the length, in the array types' table order.
#define VELMOR_LIST_OPS_ARRAY_METHODS(Ops)                                                                             \
    {"index", Ops::index, METH_VARARGS, nullptr}, {"count", Ops::count, METH_O, nullptr},                              \
        {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Ops::sort)), METH_VARARGS | METH_KEYWORDS, \
         nullptr},                                                                                                     \
        {"reverse", Ops::reverse, METH_NOARGS, nullptr}, {"copy", Ops::copy, METH_NOARGS, nullptr},                    \
    {                                                                                                                  \
        "contains", Ops::contains, METH_O, nullptr                                                                     \
    }
