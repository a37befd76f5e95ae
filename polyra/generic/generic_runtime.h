// What the generic wrapper types are built on, per tag, written once over the hosts and the
// element categories: the validity state of each type and its gate, object creation, the
// enumerable iteration slot, the iterator slots, the collection element and bulk methods, and
// the argument and result converters. The generated per-tag functions (generic_tags.h) are thin
// instances of these.
//
// Nothing thrown crosses a Python frame: building a host or a state may throw std::bad_alloc,
// which becomes MemoryError where a Python caller waits.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "collection_types.h"
#include "error_raisers.h"
#include "generic_elements.h"
#include "generic_hosts.h"
#include "host_state.h"
#include "module_internal.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "thread_exit.h"
#include "thread_ready.h"
#include "variant_arg.h"
#include "wrapper_layout.h"

// ---- Validity state ----

typedef bool (*PyShGnQuery)(std::string& message);

// The state of a type from its own host's query and those of the hosts it refers to, asked in
// order and only while everything before bound. May throw std::bad_alloc.
PyHostState fn_gn_state(PyShGnQuery own, std::initializer_list<PyShGnQuery> referenced);

// The runtime `_ArrayWrapper` state as a referenced host of the generic arrays, and the
// IDisposable protocol host as one of the iterator types.
bool fn_gn_array_protocol_failed(std::string& message);
bool fn_gn_disposable_failed(std::string& message);

VELMOR_INTERNAL_BEGIN
// A state record filled once, on the first call (thread-safe; a throw leaves it unfilled for
// the next call); null with MemoryError.
template <PyHostState (*Fill)()>
const PyHostState* PyShGn_State()
{
    // Past its first filling the record is reached directly, without the thread's state.
    static std::atomic<const PyHostState*> filled {nullptr};
    if (const PyHostState* state = filled.load(std::memory_order_acquire))
        return state;
    if (!PyShThread_Ready()) {  // nothing could be thrown on this thread
        PyErr_NoMemory();
        return nullptr;
    }
    try {
        static const PyHostState state = Fill();
        filled.store(&state, std::memory_order_release);
        return &state;
    } catch (...) {
        if (PyShThreadExit_Caught())
            throw;
        PyErr_NoMemory();
        return nullptr;
    }
}

// The gate of a state: true with the TypeError raised (chained onto the referenced host's
// message when only a referenced host failed), false when the type may be used.
inline bool fn_gn_gate(const PyHostState* state)
{
    return state == nullptr || PyShHostState_Check(*state) != 0;
}
VELMOR_INTERNAL_END

// The creation slot of every generic wrapper type: the gate, then an instance holding no
// managed object (null handle, kind 0). Its creator stores the handle it owns.
PyObject* fn_gn_tp_new(bool (*gate)(), PyTypeObject* type);

// A new object of a registered wrapper type owning `handle` (None for null; the handle released
// when no object can be made).
PyObject* fn_gn_wrap(void* handle, PyTypeObject* type, const char* what);

// ---- Converters ----

// A Python-to-managed target: the list, array and list-interface parameters.
struct PyShGnTarget {
    const char* word;            // "List", "Array", "IList"
    PyTypeObject* const* own;    // the target's own wrapper type (its slot in the tag's types), or null
    bool (*gate)();              // the target type's gate
    bool handle_form;            // List, Array: reference objects only, the bare handle asked
    int32_t (*assignable)(VariantArg* value);  // the host's "btp_IsAssignable" (after the gate)
};

int fn_gn_to_managed(const PyShGnTarget& target, PyObject* obj, VariantArg* out);

// An enumerable parameter: None, a managed object the Iterable host takes (its state first), or
// any Python iterable or sequence, lent.
int fn_gn_to_managed_iterable(const PyHostState* (*state)(), int32_t (*assignable)(VariantArg*), PyObject* obj,
                              VariantArg* out);

// A managed list interface or collection result: a lent Python object as itself, else an owned
// handle (None for null) in a new object of the type.
PyObject* fn_gn_variant_result(const VariantArg& value, PyTypeObject* type, const char* what);

// ---- Iteration ----

VELMOR_INTERNAL_BEGIN
// The enumerable iteration slot: an enumerator from the tag's Iterable host, as an object of
// the tag's iterator type (or the Python object the managed side lent in its place).
template <class Iterable>
PyObject* PyShGn_IterableIter(PyObject* self, PyTypeObject* iterator_type, const char* what)
{
    const Iterable* host = PyShGn_Instance<Iterable>();
    if (host == nullptr)
        return nullptr;
    if (host->is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, host->error_msg()->c_str());
        return nullptr;
    }
    VariantArg enumerator {kInOwnedHandle, nullptr};
    int32_t status = host->get_enumerator(fn_inline_handle(self), &enumerator);
    if (status < 0 || PyErr_Occurred()) {
        if (enumerator.kind != kInLentPyObject)
            fn_release_clr_handle(enumerator.value);
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_SystemError, "GetEnumerator failed with status %d and no error", status);
        return nullptr;
    }
    if (enumerator.kind == kInLentPyObject) {
        PyObject* obj = static_cast<PyObject*>(enumerator.value);
        if (obj == nullptr)
            Py_RETURN_NONE;
        Py_INCREF(obj);
        return obj;
    }
    return fn_gn_wrap(enumerator.value, iterator_type, what);
}
VELMOR_INTERNAL_END

PyObject* fn_gn_iter_self(PyObject* self);

VELMOR_INTERNAL_BEGIN
// The next element of an iterator object: StopIteration at the end, the element's Python object
// otherwise (an element that cannot be wrapped fails this step only, its handle released).
template <class Iter>
PyObject* PyShGn_IterNext(PyObject* self)
{
    typedef typename Iter::Element Cat;
    const Iter* host = PyShGn_Instance<Iter>();
    if (host == nullptr)
        return nullptr;
    typename Cat::Out item = fn_gn_empty_out<Cat>();
    int32_t status = host->move_next(fn_inline_handle(self), &item);
    if (status == 0 && !PyErr_Occurred())
        return Cat::to_py(item);
    if (status == 0 || status == 1)
        fn_gn_drop_out<Cat>(item);
    if (status == 1 && !PyErr_Occurred()) {
        PyErr_SetNone(PyExc_StopIteration);
        return nullptr;
    }
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_SystemError, "MoveNext failed with status %d and no error", status);
    return nullptr;
}
VELMOR_INTERNAL_END

// ---- Collection methods ----

// A count the managed side reported: negative with an error pending is a failure, and a negative
// one without an error is refused (SystemError) rather than passed on as a length.
Py_ssize_t fn_gn_count(int32_t count);

// Concatenation, repetition and copy: a new list of the collection's own elements, read by
// iterating it (exactly as many as its length), and the other operand's items.
PyObject* fn_gn_concat(PyObject* self, PyObject* other, Py_ssize_t (*length)(PyObject* self));
PyObject* fn_gn_repeat(PyObject* self, Py_ssize_t count, Py_ssize_t (*length)(PyObject* self));

VELMOR_INTERNAL_BEGIN
// The element and bulk methods of a collection (ICollection<T>) over the tag's collection host
// `Col` (full or operations-only), by the functions a type installs.
template <class Col>
struct PyShGnCollection {
    typedef typename Col::Element Cat;

    static const Col* host() { return PyShGn_Instance<Col>(); }
    static void* handle(PyObject* self) { return fn_inline_handle(self); }

    static Py_ssize_t sq_length(PyObject* self)
    {
        const Col* col = host();
        return col ? fn_gn_count(col->sq_length(handle(self))) : -1;
    }
    static PyObject* length(PyObject* self, void*)
    {
        Py_ssize_t n = sq_length(self);
        return n < 0 ? nullptr : PyLong_FromSsize_t(n);
    }
    // Whether a managed call ends with an error: its own, one its prologue's look for signals
    // raised (it was not made), or one kept for its return (managed_call.h).
    static bool ended() { return PyErr_Occurred() != nullptr; }
    static PyObject* none_unless_error()
    {
        if (ended())
            return nullptr;
        Py_RETURN_NONE;
    }
    static PyObject* append(PyObject* self, PyObject* value)
    {
        PyShGnElement<Cat> item(value);
        if (!item.ok)
            return nullptr;
        const Col* col = host();
        if (col == nullptr)
            return nullptr;
        col->add(handle(self), item.in());
        if (ended())
            return nullptr;
        // An unfinished `extend` of this list hears of the item (fill_runs.h).
        if (__builtin_expect(fn_fill_any_open(), 0) && fn_fill_appended_one(self, sq_length) < 0)
            return nullptr;
        Py_RETURN_NONE;
    }
    // Whether an unfinished `extend` of this list follows its changes (fill_runs.h): only a list
    // is extended so, and it hears of each change once made. -1 with an error.
    static int tracked(PyObject* self) { return fn_fill_any_open() ? fn_fill_tracks(handle(self)) : 0; }
    static PyObject* remove(PyObject* self, PyObject* value)
    {
        PyShGnElement<Cat> item(value);
        if (!item.ok)
            return nullptr;
        const Col* col = host();
        if (col == nullptr)
            return nullptr;
        int tracks = tracked(self);
        if (tracks < 0)
            return nullptr;
        // Where the item is, for an open fill of the list (its own `index`): a call it alone costs.
        Py_ssize_t found = -1;
        if (tracks) {
            PyOwned at(PyObject_CallMethod(self, "index", "O", value));
            if (!at && !PyErr_ExceptionMatches(PyExc_ValueError))
                return nullptr;
            PyErr_Clear();  // not there: the removal says so below
            found = at ? PyLong_AsSsize_t(at.get()) : -1;
            if (found < 0 && PyErr_Occurred())
                return nullptr;
        }
        int32_t removed = col->remove(handle(self), item.in());
        if (ended())
            return nullptr;
        if (tracks && removed != 0)
            found >= 0 ? fn_fill_removed(handle(self), found) : fn_fill_lost(handle(self));
        if (removed == 0) {
            PyErr_SetString(PyExc_ValueError, "list.remove(x): x not in list");
            return nullptr;
        }
        Py_RETURN_NONE;
    }
    static PyObject* clear(PyObject* self, PyObject*)
    {
        const Col* col = host();
        if (col == nullptr)
            return nullptr;
        int tracks = tracked(self);
        if (tracks < 0)
            return nullptr;
        col->clear(handle(self));
        if (tracks && !ended())
            fn_fill_cleared(handle(self));
        return none_unless_error();
    }
    static int sq_contains(PyObject* self, PyObject* value)
    {
        PyShGnElement<Cat> item(value);
        if (!item.ok)
            return -1;
        const Col* col = host();
        if (col == nullptr)
            return -1;
        int32_t found = col->sq_contains(handle(self), item.in());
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
        PyShGnElement<Cat> item(value);
        if (!item.ok)
            return nullptr;
        const Col* col = host();
        if (col == nullptr)
            return nullptr;
        int32_t n = col->count_of(handle(self), item.in());
        if (ended())
            return nullptr;
        return PyLong_FromLong(n);
    }

    static int add_element(PyObject* self, PyShGnElement<Cat>& item)
    {
        const Col* col = host();
        if (col == nullptr)
            return -1;
        col->add(handle(self), item.in());
        return PyErr_Occurred() ? -1 : 0;
    }
    // A managed argument first (one "SqInplaceConcat" call), else item by item.
    static int inplace_concat_managed(PyObject* self, PyObject* other, bool* done)
    {
        *done = false;
        PyShHandleKeep keep;
        VariantArg managed {kParamRefHandle, nullptr};
        int read = fn_conv_py_obj_to_clr_gen_not_null_handle(other, &managed);
        if (read < 0)
            return -1;
        if (read == 0)
            return 0;
        const Col* col = host();
        if (col == nullptr)
            return -1;
        int32_t status = col->sq_inplace_concat(handle(self), &managed);
        if (ended())
            return -1;
        *done = status == 1;
        return 0;
    }
    static PyObject* extend(PyObject* self, PyObject* other)
    {
        bool done = false;
        if (inplace_concat_managed(self, other, &done) < 0)
            return nullptr;
        if (done)
            Py_RETURN_NONE;
        return fn_protocol_extend_items(self, other, PyShExtendStepsOf<PyShGnElement<Cat>, add_element>::steps, nullptr);
    }
    static PyObject* sq_inplace_concat(PyObject* self, PyObject* other)
    {
        return fn_protocol_inplace_result(self, extend(self, other));
    }
    static PyObject* sq_inplace_repeat(PyObject* self, Py_ssize_t count)
    {
        if (fn_protocol_repeat_count_out_of_int32(count))
            return nullptr;
        const Col* col = host();
        if (col == nullptr)
            return nullptr;
        col->sq_inplace_repeat(handle(self), static_cast<int32_t>(count));
        return fn_protocol_inplace_result(self, none_unless_error());
    }
    static PyObject* sq_concat(PyObject* self, PyObject* other) { return fn_gn_concat(self, other, sq_length); }
    static PyObject* sq_repeat(PyObject* self, Py_ssize_t count) { return fn_gn_repeat(self, count, sq_length); }
    static PyObject* copy(PyObject* self, PyObject*) { return sq_repeat(self, 1); }
};
VELMOR_INTERNAL_END

