// `_IColWrapper`: a managed ICollection as a sized, iterable Python container; and the
// collection functions (length, membership, counting, concatenation, repetition) that the list
// types share, each working on the handle of the object it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "fill_runs.h"
#include "module_internal.h"
#include "variant_arg.h"

Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self);
PyObject* wrpPye_bltp_icol_length(PyObject* self, void* closure);
PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count);
int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject* unused);
PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value);

// How a concatenation or repetition reads the object's own items: its length, and the filling
// of positions 0 .. length-1 of a new list (by iterating it for collections, by index for the
// list types); the fill gives -1 with an error, the items stored staying owned by the list.
struct PyShOwnItems {
    Py_ssize_t (*length)(PyObject* self);
    int (*fill)(PyObject* self, PyObject* result, Py_ssize_t length);
};

VELMOR_INTERNAL_BEGIN
// The items of an exact list or tuple as a tuple that holds them (the tuple itself, or a copy of
// the list): converting or storing an item can run Python code that changes or frees a list
// read in place. Null with the interpreter's error.
inline PyObject* fn_protocol_stable_items(PyObject* list_or_tuple)
{
    return PySequence_Tuple(list_or_tuple);
}
VELMOR_INTERNAL_END

// How `extend` takes its items in: each is converted into a record of `size` bytes, made in place
// by `convert` (false with the converter's error; the record is still ended), and only once every
// item converted is each record handed to `append` (0, or -1 with an error), so that an item
// refused changes nothing. `end` destroys a record; records end in the reverse of their making.
// `hold`, where given, is what is kept of an item taken from Python code that runs again before
// the items are stored (an iterator's, a sequence's __getitem__), since that code may change it:
// a new reference (a value copied), or null with the error. Without it the item itself is kept.
struct PyShExtendSteps {
    size_t size;
    bool (*convert)(void* record, PyObject* item);
    int (*append)(PyObject* self, void* record);
    void (*end)(void* record);
    PyObject* (*hold)(PyObject* item);
};

VELMOR_INTERNAL_BEGIN
// The `hold` of an argument record: its `kHold`, where it has one.
template <class Arg, class = void>
struct PyShHoldOf {
    static constexpr PyObject* (*fn)(PyObject*) = nullptr;
};
template <class Arg>
struct PyShHoldOf<Arg, std::void_t<decltype(Arg::kHold)>> {
    static constexpr PyObject* (*fn)(PyObject*) = Arg::kHold;
};

// The steps over an argument record `Arg` (default-constructed, then `convert(item)`), appended
// by `Append(self, arg)`. Made one after another, each record's handle keep is the innermost
// one while its own item converts.
template <class Arg, int (*Append)(PyObject* self, Arg& arg)>
struct PyShExtendStepsOf {
    static bool convert(void* record, PyObject* item) { return (new (record) Arg())->convert(item); }
    static int append(PyObject* self, void* record) { return Append(self, *static_cast<Arg*>(record)); }
    static void end(void* record) { static_cast<Arg*>(record)->~Arg(); }
    static constexpr PyShExtendSteps steps = {sizeof(Arg), convert, append, end, PyShHoldOf<Arg>::fn};
};

// An item taken from running Python code (a new reference, or null with the error) as `hold`
// keeps it, the reference taken over; the item itself where there is no `hold`. Null with the
// error.
inline PyObject* fn_protocol_held(PyObject* item, PyObject* (*hold)(PyObject* item))
{
    if (item == nullptr || hold == nullptr)
        return item;
    PyObject* kept = hold(item);
    Py_DECREF(item);
    return kept;
}

// Whether item `index` of a long run of items is one where the run looks for signals: every
// 4096 items, from the first.
inline bool fn_protocol_check_point(Py_ssize_t index)
{
    return (index & 4095) == 0;
}

// Whether a long run of items stops for a signal at item `index`: at each check point the
// handlers of pending signals run, since reading, converting or storing items natively runs no
// Python code that would run them, and Ctrl-C must still end a long one. True with the handler's
// error (KeyboardInterrupt) set.
inline bool fn_protocol_interrupted(Py_ssize_t index)
{
    return fn_protocol_check_point(index) && PyErr_CheckSignals() != 0;
}
VELMOR_INTERNAL_END

// The records `steps` makes of the items of a list or tuple, one after another (each record's
// handle keep is the innermost one while its own item converts), ended in the reverse of their
// making when this ends.
class PyShConvertedItems {
public:
    explicit PyShConvertedItems(const PyShExtendSteps& steps) : steps_(steps) { }
    PyShConvertedItems(const PyShConvertedItems&) = delete;
    PyShConvertedItems& operator=(const PyShConvertedItems&) = delete;
    ~PyShConvertedItems() noexcept(false);  // ending a record may run Python code
    // Every item of `items` converted; false with the converter's error (or MemoryError).
    bool convert(PyObject* items);
    void* record(Py_ssize_t i) { return &records_[slots_ * i]; }

private:
    const PyShExtendSteps& steps_;
    size_t slots_ = (steps_.size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    std::unique_ptr<std::max_align_t[]> records_;
    Py_ssize_t made_ = 0;
};

// How `extend` takes out again what it appended when it cannot finish: `length` reads the list's
// length, and `remove` takes out the items `fill` tracked as its own (fill_runs.h), wherever the
// list's other users moved them meanwhile, with the error that ended the extend kept. Only those
// are taken out, so that what Python code run meanwhile put in the list (a signal handler's
// append, the source's own changes) stays.
struct PyShExtendUndo {
    Py_ssize_t (*length)(PyObject* self);
    void (*remove)(PyObject* self, PyShFillRun& fill);
};

// The item-by-item part of `extend`: the items of an exact list or tuple, another sized sequence
// or any other iterable, all read (as `steps.hold` keeps them) and converted by `steps` before
// the first is appended; `reserve`, where given, is told the count first when it is known (false
// with an error). `whole`, where given, is first offered the items held apart once every one
// converted (1 when it appended them all, 0 when the records are to be appended, -1 with an
// error). Ctrl-C ends the reading and the conversion within a few thousand items, and is looked
// for once more before the list changes; `undo`, where given, lets it end the appending too, the
// list then as it was.
// Items that a `hold` copies (values) and that running Python code makes (an iterator's, a
// sequence's __getitem__) are instead each converted and appended as they are taken, where an
// `undo` is given: the list keeps a copy of the value, and the item is given back before the next
// is made, so that a fill of any length holds one item's handle at a time. Whatever ends such a
// fill early (an item refused, the source's error, Ctrl-C) takes the run out again.
PyObject* fn_protocol_extend_items(PyObject* self, PyObject* other, const PyShExtendSteps& steps,
                                   bool (*reserve)(PyObject* self, Py_ssize_t count),
                                   int (*whole)(PyObject* self, PyObject* items) = nullptr,
                                   const PyShExtendUndo* undo = nullptr);

// Room asked for `count` more items: refused with MemoryError past the longest managed array,
// as a Python list refuses a length it cannot allocate.
bool fn_protocol_capacity_refused(Py_ssize_t count);

VELMOR_INTERNAL_BEGIN
// The result of an in-place operation that gave `done` (None, or null with the error): a new
// reference to self.
inline PyObject* fn_protocol_inplace_result(PyObject* self, PyObject* done)
{
    if (done == nullptr)
        return nullptr;
    Py_DECREF(done);
    Py_INCREF(self);
    return self;
}

// An in-place repetition count the managed side cannot take: OverflowError, true.
inline bool fn_protocol_repeat_count_out_of_int32(Py_ssize_t count)
{
    if (count >= INT32_MIN && count <= INT32_MAX)
        return false;
    PyErr_Format(PyExc_OverflowError, "the value of 'count' (%zi) is out of the INT32 range", count);
    return true;
}
VELMOR_INTERNAL_END

// A new list of the object's items followed by the other operand's.
PyObject* fn_protocol_concat(PyObject* self, PyObject* other, PyShOwnItems own);
// A new list of the object's items repeated `count` times (empty for a count below 1).
PyObject* fn_protocol_repeat(PyObject* self, Py_ssize_t count, PyShOwnItems own);

// A collection or list type object: the protocol type template with the iteration slot, the sequence
// and mapping slots (mapping may be null) and the properties.
PyTypeObject fn_protocol_sequence_type(const char* name, newfunc tp_new, PyMethodDef* methods,
                                       PySequenceMethods* sequence, PyMappingMethods* mapping, PyGetSetDef* getset);

// The OverflowError of an index outside 32 bits; true when raised.
bool fn_protocol_index_out_of_int32(Py_ssize_t index);

VELMOR_INTERNAL_BEGIN
// True when the object's type has a sequence length slot.
inline bool fn_protocol_has_sq_length(PyObject* obj)
{
    PySequenceMethods* sequence = Py_TYPE(obj)->tp_as_sequence;
    return sequence && sequence->sq_length;
}

// How a Python object crosses as a list-like parameter: a list is handed through (kind 2),
// another sized sequence as a sequence (kind 3); -1 for anything else.
inline int fn_protocol_list_kind(PyObject* obj)
{
    if (PyList_Check(obj))
        return kParamPyObject;
    return PySequence_Check(obj) && fn_protocol_has_sq_length(obj) ? kParamSequence : -1;
}
VELMOR_INTERNAL_END
