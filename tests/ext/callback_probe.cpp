// Test-only module velmor_callback_probe: calls the collection and raw-stream callbacks the
// way the managed side does. Values it passes in are handed over as new references; items
// handed out are taken over and released the way the managed side releases them; memory lent
// to a file object is the probe's own, poisoned and freed as soon as the callback returns.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "callback_tables.h"
#include "error_raisers.h"
#include "generic_element_hooks.h"
#include "interned_ids.h"
#include "iterator_callbacks.h"
#include "list_callbacks.h"
#include "object_api.h"
#include "raw_stream_callbacks.h"
#include "sequence_callbacks.h"
#include "typed_collection_callbacks.h"
#include "ucol_callbacks.h"

// The generic tables whose entries the position check reads, besides those the header names.
namespace callback_tables {
extern void* m_pygn_pylist_1C150A13_pytocsfx[7];
extern void* m_pygn_pyseq_1C150A13_pytocsfx[3];
extern void* m_pygn_pylist_422E2CC8_pytocsfx[1];
extern void* m_pygn_pyseq_422E2CC8_pytocsfx[1];
extern void* m_pygn_pylist_B3A70401_pytocsfx[1];
extern void* m_pygn_pyseq_B3A70401_pytocsfx[1];
}  // namespace callback_tables

namespace {

// The pending exception as a value, cleared; None when nothing is pending.
PyObject* take_error()
{
    if (!PyErr_Occurred()) {
        Py_INCREF(Py_None);
        return Py_None;
    }
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback != nullptr && value != nullptr)
        PyException_SetTraceback(value, traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    return value;
}

PyObject* outcome(long long rc)
{
    PyObject* error = take_error();
    return Py_BuildValue("(LN)", rc, error);
}

// A handed-over reference to `value`, as the managed side passes one into a callback.
PyObject* hand_over(PyObject* value)
{
    Py_INCREF(value);
    return value;
}

// What a VariantArg carries, as Python sees it: the object for the object kinds, the handle
// as an int for the handle kinds (None when null). `owned` says whether the caller's
// reference to an object goes with it.
PyObject* variant_value(const VariantArg& v, bool owned)
{
    if (v.kind >= 2) {
        PyObject* obj = static_cast<PyObject*>(v.value);
        if (!owned)
            Py_INCREF(obj);
        return obj;
    }
    if (v.value == nullptr) {
        Py_INCREF(Py_None);
        return Py_None;
    }
    return PyLong_FromVoidPtr(v.value);
}

// --- object API ---

PyObject* probe_none(PyObject*, PyObject*)
{
    return fn_get_py_none();
}

PyObject* probe_xinc(PyObject*, PyObject* obj)
{
    fn_xinc_ref(obj);
    Py_RETURN_NONE;
}

PyObject* probe_xdec(PyObject*, PyObject* obj)
{
    fn_xdec_ref(obj);
    Py_RETURN_NONE;
}

PyObject* probe_xref_null(PyObject*, PyObject*)
{
    fn_xinc_ref(nullptr);
    fn_xdec_ref(nullptr);
    Py_RETURN_NONE;
}

PyObject* probe_intern(PyObject*, PyObject* args)
{
    const char* text;
    if (!PyArg_ParseTuple(args, "z", &text))
        return nullptr;
    PyObject* result = fn_intern_from_string(text);
    PyObject* error = take_error();
    return Py_BuildValue("(NN)", result != nullptr ? result : (Py_INCREF(Py_None), Py_None), error);
}

// --- ucol ---

PyObject* probe_length(PyObject*, PyObject* args)
{
    const char* which;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &which, &obj))
        return nullptr;
    const std::string w(which);
    int32_t rc;
    if (w == "list")
        rc = fn_clbk_ucol_list_length(obj);
    else if (w == "sequence")
        rc = fn_clbk_ucol_sequence_length(obj);
    else if (w == "object")
        rc = fn_clbk_ucol_object_length(obj);
    else
        return PyErr_Format(PyExc_ValueError, "unknown length %s", which);
    return outcome(rc);
}

PyObject* probe_remove_at(PyObject*, PyObject* args)
{
    PyObject* list;
    int index;
    if (!PyArg_ParseTuple(args, "Oi", &list, &index))
        return nullptr;
    return outcome(fn_clbk_ucol_remove_at(list, index));
}

PyObject* probe_clear(PyObject*, PyObject* list)
{
    return outcome(fn_clbk_ucol_clear(list));
}

PyObject* probe_get_enumerator(PyObject*, PyObject* obj)
{
    PyObject* iterator = fn_clbk_ucol_get_enumerator(obj);
    PyObject* error = take_error();
    return Py_BuildValue("(NN)", iterator != nullptr ? iterator : (Py_INCREF(Py_None), Py_None), error);
}

// (status, count, the units copied from the data pointer, data pointer right after the
// holder's byte-order mark, error). The holder is released through the object API.
PyObject* probe_unicode_bytes(PyObject*, PyObject* obj)
{
    PyObject* holder = nullptr;
    int32_t count = -7;
    const void* data = nullptr;
    const int32_t rc = fn_clbk_ucol_get_unicode_bytes(obj, &holder, &count, &data);
    if (rc != 1) {
        PyObject* error = take_error();
        return Py_BuildValue("(iOOON)", rc, Py_None, Py_None, Py_None, error);
    }
    const bool after_mark = PyBytes_Check(holder) && data == PyBytes_AS_STRING(holder) + 2;
    PyObject* units = PyBytes_FromStringAndSize(static_cast<const char*>(data), Py_ssize_t(count) * 2);
    fn_xdec_ref(holder);
    if (units == nullptr)
        return nullptr;
    PyObject* error = take_error();
    return Py_BuildValue("(iiNON)", rc, count, units, after_mark ? Py_True : Py_False, error);
}

// --- olist, oseq, iter ---

PyObject* probe_olist_get_item(PyObject*, PyObject* args)
{
    PyObject* list;
    int index;
    if (!PyArg_ParseTuple(args, "Oi", &list, &index))
        return nullptr;
    VariantArg v {-1, nullptr};
    const int32_t rc = fn_clbk_olist_get_item(list, index, &v);
    PyObject* value = rc == 0 ? variant_value(v, false) : (Py_INCREF(Py_None), Py_None);
    PyObject* error = take_error();
    return Py_BuildValue("(iiNN)", rc, v.kind, value, error);
}

PyObject* probe_olist(PyObject*, PyObject* args)
{
    const char* op;
    PyObject* list;
    PyObject* a;
    PyObject* b = nullptr;
    if (!PyArg_ParseTuple(args, "sOO|O", &op, &list, &a, &b))
        return nullptr;
    const std::string o(op);
    int32_t rc;
    if (o == "set_item" || o == "insert") {
        const long index = PyLong_AsLong(a);
        if (PyErr_Occurred() || b == nullptr)
            return PyErr_Format(PyExc_TypeError, "%s takes an index and a value", op);
        rc = o == "set_item" ? fn_clbk_olist_set_item(list, int32_t(index), hand_over(b))
                             : fn_clbk_olist_insert(list, int32_t(index), hand_over(b));
    } else if (o == "add") {
        rc = fn_clbk_olist_add(list, hand_over(a));
    } else if (o == "remove") {
        rc = fn_clbk_olist_remove(list, hand_over(a));
    } else if (o == "contains") {
        rc = fn_clbk_olist_contains(list, hand_over(a));
    } else if (o == "index_of") {
        rc = fn_clbk_olist_index_of(list, hand_over(a));
    } else {
        return PyErr_Format(PyExc_ValueError, "unknown list operation %s", op);
    }
    return outcome(rc);
}

// The kept reference of an object item is taken over here, as the managed side releases it.
PyObject* probe_oseq_get_item(PyObject*, PyObject* args)
{
    PyObject* sequence;
    int index;
    if (!PyArg_ParseTuple(args, "Oi", &sequence, &index))
        return nullptr;
    VariantArg v {-1, nullptr};
    const int32_t rc = fn_clbk_oseq_get_item(sequence, index, &v);
    PyObject* value = rc == 0 ? variant_value(v, true) : (Py_INCREF(Py_None), Py_None);
    PyObject* error = take_error();
    return Py_BuildValue("(iiNN)", rc, v.kind, value, error);
}

PyObject* probe_oseq(PyObject*, PyObject* args)
{
    const char* op;
    PyObject* sequence;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sOO", &op, &sequence, &value))
        return nullptr;
    const std::string o(op);
    if (o == "contains")
        return outcome(fn_clbk_oseq_contains(sequence, hand_over(value)));
    if (o == "index_of")
        return outcome(fn_clbk_oseq_index_of(sequence, hand_over(value)));
    return PyErr_Format(PyExc_ValueError, "unknown sequence operation %s", op);
}

PyObject* probe_iter_next(PyObject*, PyObject* iterator)
{
    PyObject* item = reinterpret_cast<PyObject*>(1);
    VariantArg v {-1, nullptr};
    const int32_t rc = fn_clbk_iter_next(iterator, &item, &v);
    if (rc != 0 && item != nullptr)
        return PyErr_Format(PyExc_AssertionError, "iter_next left an item on status %d", rc);
    PyObject* error = take_error();
    if (rc != 0)
        return Py_BuildValue("(iOiN)", rc, Py_None, v.kind, error);
    return Py_BuildValue("(iNiN)", rc, item, v.kind, error);
}

// --- typed families ---

template <typename T>
PyObject* native_to_py(const T& value)
{
    return std::is_floating_point<T>::value ? PyFloat_FromDouble(double(value))
                                            : PyLong_FromLongLong(static_cast<long long>(value));
}

template <>
PyObject* native_to_py<uint8_t>(const uint8_t& value)  // the bool element: one byte 0 or 1
{
    return PyLong_FromLong(value);
}

template <>
PyObject* native_to_py<PyStringArg>(const PyStringArg& value)
{
    if (value.length < 0) {
        Py_INCREF(Py_None);
        return Py_None;
    }
    const int kind = value.char_size == 1 ? PyUnicode_1BYTE_KIND
        : value.char_size == 2            ? PyUnicode_2BYTE_KIND
                                          : PyUnicode_4BYTE_KIND;
    return PyUnicode_FromKindAndData(kind, value.data, value.length);
}

template <typename T>
PyObject* list_get(int32_t (*get)(PyObject*, int32_t, T*), PyObject* list, int index)
{
    T out {};
    const int32_t rc = get(list, index, &out);
    PyObject* value = rc == 0 ? native_to_py(out) : (Py_INCREF(Py_None), Py_None);
    PyObject* error = take_error();
    return Py_BuildValue("(iNN)", rc, value, error);
}

// (status, value, item, error); the handed-out item is taken over here. The native value is
// read before the item goes, since it may point into it.
template <typename T>
PyObject* seq_get(int32_t (*get)(PyObject*, int32_t, PyObject**, T*), PyObject* sequence, int index)
{
    T out {};
    PyObject* item = reinterpret_cast<PyObject*>(1);
    const int32_t rc = get(sequence, index, &item, &out);
    if (rc != 0 && item != nullptr)
        return PyErr_Format(PyExc_AssertionError, "get_item left an item on status %d", rc);
    PyObject* value = rc == 0 ? native_to_py(out) : (Py_INCREF(Py_None), Py_None);
    PyObject* error = take_error();
    return Py_BuildValue("(iNNN)", rc, value, rc == 0 ? item : (Py_INCREF(Py_None), Py_None), error);
}

PyObject* probe_pylist_get_item(PyObject*, PyObject* args)
{
    const char* hash;
    PyObject* list;
    int index;
    if (!PyArg_ParseTuple(args, "sOi", &hash, &list, &index))
        return nullptr;
    const std::string h(hash);
    if (h == "1C150A13")
        return list_get(fn_clbk_pylist_1C150A13_get_item, list, index);
    if (h == "422E2CC8")
        return list_get(fn_clbk_pylist_422E2CC8_get_item, list, index);
    if (h == "23DE84C0")
        return list_get(fn_clbk_pylist_23DE84C0_get_item, list, index);
    if (h == "FAEE3A42")
        return list_get(fn_clbk_pylist_FAEE3A42_get_item, list, index);
    if (h == "A4A4219C")
        return list_get(fn_clbk_pylist_A4A4219C_get_item, list, index);
    if (h == "B3A70401")
        return list_get(fn_clbk_pylist_B3A70401_get_item, list, index);
    if (h == "4FC011C9")
        return list_get(fn_clbk_pylist_4FC011C9_get_item, list, index);
    if (h == "A987E49E")
        return list_get(fn_clbk_pylist_A987E49E_get_item, list, index);
    return PyErr_Format(PyExc_ValueError, "no list family %s", hash);
}

PyObject* probe_pyseq_get_item(PyObject*, PyObject* args)
{
    const char* hash;
    PyObject* sequence;
    int index;
    if (!PyArg_ParseTuple(args, "sOi", &hash, &sequence, &index))
        return nullptr;
    const std::string h(hash);
    if (h == "1C150A13")
        return seq_get(fn_clbk_pyseq_1C150A13_get_item, sequence, index);
    if (h == "422E2CC8")
        return seq_get(fn_clbk_pyseq_422E2CC8_get_item, sequence, index);
    if (h == "23DE84C0")
        return seq_get(fn_clbk_pyseq_23DE84C0_get_item, sequence, index);
    if (h == "FAEE3A42")
        return seq_get(fn_clbk_pyseq_FAEE3A42_get_item, sequence, index);
    if (h == "A4A4219C")
        return seq_get(fn_clbk_pyseq_A4A4219C_get_item, sequence, index);
    if (h == "B3A70401")
        return seq_get(fn_clbk_pyseq_B3A70401_get_item, sequence, index);
    if (h == "4FC011C9")
        return seq_get(fn_clbk_pyseq_4FC011C9_get_item, sequence, index);
    if (h == "A987E49E")
        return seq_get(fn_clbk_pyseq_A987E49E_get_item, sequence, index);
    return PyErr_Format(PyExc_ValueError, "no sequence family %s", hash);
}

PyObject* probe_pylist_int32(PyObject*, PyObject* args)
{
    const char* op;
    PyObject* list;
    int a;
    int b = 0;
    if (!PyArg_ParseTuple(args, "sOi|i", &op, &list, &a, &b))
        return nullptr;
    const std::string o(op);
    if (o == "set_item")
        return outcome(fn_clbk_pylist_1C150A13_set_item(list, a, b));
    if (o == "insert")
        return outcome(fn_clbk_pylist_1C150A13_insert(list, a, b));
    if (o == "add")
        return outcome(fn_clbk_pylist_1C150A13_add(list, a));
    if (o == "remove")
        return outcome(fn_clbk_pylist_1C150A13_remove(list, a));
    if (o == "contains")
        return outcome(fn_clbk_pylist_1C150A13_contains(list, a));
    if (o == "index_of")
        return outcome(fn_clbk_pylist_1C150A13_index_of(list, a));
    return PyErr_Format(PyExc_ValueError, "unknown list operation %s", op);
}

PyObject* probe_pyseq_int32(PyObject*, PyObject* args)
{
    const char* op;
    PyObject* sequence;
    int a;
    if (!PyArg_ParseTuple(args, "sOi", &op, &sequence, &a))
        return nullptr;
    const std::string o(op);
    if (o == "contains")
        return outcome(fn_clbk_pyseq_1C150A13_contains(sequence, a));
    if (o == "index_of")
        return outcome(fn_clbk_pyseq_1C150A13_index_of(sequence, a));
    return PyErr_Format(PyExc_ValueError, "unknown sequence operation %s", op);
}

PyObject* probe_pyiter_int32(PyObject*, PyObject* iterator)
{
    PyObject* item = reinterpret_cast<PyObject*>(1);
    int32_t out = 0;
    const int32_t rc = fn_clbk_pyiter_1C150A13_iter_next(iterator, &item, &out);
    if (rc != 0 && item != nullptr)
        return PyErr_Format(PyExc_AssertionError, "iter_next left an item on status %d", rc);
    PyObject* error = take_error();
    if (rc != 0)
        return Py_BuildValue("(iOON)", rc, Py_None, Py_None, error);
    return Py_BuildValue("(iiNN)", rc, out, item, error);
}

// --- raw streams ---

// Memory of the probe's own, lent for one callback and then poisoned and freed, so that a
// view that outlived its call would show garbage (or trip the sanitizer) rather than data.
struct Lent {
    explicit Lent(Py_ssize_t n) : size(n), bytes(static_cast<unsigned char*>(std::malloc(n > 0 ? n : 1))) { }
    ~Lent()
    {
        std::memset(bytes, 0xDD, size > 0 ? size : 1);
        std::free(bytes);
    }
    Py_ssize_t size;
    unsigned char* bytes;
};

PyObject* probe_raw_write(PyObject*, PyObject* args)
{
    PyObject* file;
    Py_buffer data;
    if (!PyArg_ParseTuple(args, "Oy*", &file, &data))
        return nullptr;
    int32_t rc;
    {
        Lent memory(data.len);
        std::memcpy(memory.bytes, data.buf, data.len);
        PyBuffer_Release(&data);
        rc = fn_clbk_rawio_write(file, memory.bytes, int32_t(memory.size));
    }
    return outcome(rc);
}

PyObject* probe_raw_write_byte(PyObject*, PyObject* args)
{
    PyObject* file;
    unsigned char byte;
    if (!PyArg_ParseTuple(args, "Ob", &file, &byte))
        return nullptr;
    return outcome(fn_clbk_rawio_write_byte(file, byte));
}

// (status, the whole lent buffer after the call, error); the buffer starts filled with 0xAA.
PyObject* probe_raw_read(PyObject*, PyObject* args)
{
    PyObject* file;
    int length;
    if (!PyArg_ParseTuple(args, "Oi", &file, &length))
        return nullptr;
    PyObject* seen;
    int32_t rc;
    {
        Lent memory(length);
        std::memset(memory.bytes, 0xAA, length);
        rc = fn_clbk_rawio_read(file, memory.bytes, length);
        seen = PyBytes_FromStringAndSize(reinterpret_cast<char*>(memory.bytes), length);
    }
    if (seen == nullptr)
        return nullptr;
    PyObject* error = take_error();
    return Py_BuildValue("(iNN)", rc, seen, error);
}

PyObject* probe_raw_seek(PyObject*, PyObject* args)
{
    PyObject* file;
    long long offset;
    int whence;
    if (!PyArg_ParseTuple(args, "OLi", &file, &offset, &whence))
        return nullptr;
    return outcome(fn_clbk_rawio_seek(file, offset, whence));
}

PyObject* probe_raw_truncate(PyObject*, PyObject* args)
{
    PyObject* file;
    long long length;
    if (!PyArg_ParseTuple(args, "OL", &file, &length))
        return nullptr;
    return outcome(fn_clbk_rawio_truncate(file, length));
}

PyObject* probe_raw_call(PyObject*, PyObject* args)
{
    const char* op;
    PyObject* file;
    if (!PyArg_ParseTuple(args, "sO", &op, &file))
        return nullptr;
    const std::string o(op);
    if (o == "readbyte")
        return outcome(fn_clbk_rawio_readbyte(file));
    if (o == "flush")
        return outcome(fn_clbk_rawio_flush(file));
    if (o == "readable")
        return outcome(fn_clbk_rawio_readable(file));
    if (o == "writable")
        return outcome(fn_clbk_rawio_writable(file));
    if (o == "seekable")
        return outcome(fn_clbk_rawio_seekable(file));
    if (o == "tell")
        return outcome(fn_clbk_rawio_tell(file));
    if (o == "length")
        return outcome(fn_clbk_rawio_length(file));
    return PyErr_Format(PyExc_ValueError, "unknown stream operation %s", op);
}

// close with `pending` (an exception instance, or None) set beforehand; returns what is
// pending afterwards.
PyObject* probe_raw_close(PyObject*, PyObject* args)
{
    PyObject* file;
    PyObject* pending;
    if (!PyArg_ParseTuple(args, "OO", &file, &pending))
        return nullptr;
    if (pending != Py_None)
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(pending)), pending);
    fn_clbk_rawio_close(file);
    return take_error();
}

// kept_for_return(): what waits for the next managed call's return (PyShlErr_Defer), raised;
// None when nothing waits.
PyObject* probe_kept_for_return(PyObject*, PyObject*)
{
    if (PyShlErr_RaiseDeferred())
        return nullptr;
    Py_RETURN_NONE;
}

// --- element hooks ---

int hook_read(PyObject*, void*)
{
    PyErr_SetString(PyExc_TypeError, "the probe's hook");
    return 0;
}

PyObject* hook_build(void*)
{
    PyErr_SetString(PyExc_TypeError, "the probe's hook");
    return nullptr;
}

// The hashes of the elements the runtime hooks, in its order.
PyObject* probe_hooked_elements(PyObject*, PyObject*)
{
    PyObject* hashes = PyList_New(kGnHookCount);
    for (int i = 0; hashes != nullptr && i < kGnHookCount; ++i)
        PyList_SET_ITEM(hashes, i, PyUnicode_FromString(PyShGn_ElementHash(i)));
    return hashes;
}

// (rc, error) of PyShGn_SetElementHooks over [(hash or None, has reader, has builder)].
PyObject* probe_set_element_hooks(PyObject*, PyObject* rows)
{
    PyObject* seq = PySequence_Fast(rows, "a list of hooks");
    if (seq == nullptr)
        return nullptr;
    Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
    std::string hashes[64];
    PyShGnElementHook hooks[64] = {};
    for (Py_ssize_t i = 0; i < n && i < 64; ++i) {
        PyObject* hash = nullptr;
        int read = 0, build = 0;
        if (!PyArg_ParseTuple(PySequence_Fast_GET_ITEM(seq, i), "Opp", &hash, &read, &build)) {
            Py_DECREF(seq);
            return nullptr;
        }
        if (hash != Py_None) {
            const char* text = PyUnicode_AsUTF8(hash);
            if (text == nullptr) {
                Py_DECREF(seq);
                return nullptr;
            }
            hashes[i] = text;
            hooks[i].hash = hashes[i].c_str();
        }
        hooks[i].read = read ? hook_read : nullptr;
        hooks[i].build = build ? hook_build : nullptr;
    }
    Py_DECREF(seq);
    int rc = PyShGn_SetElementHooks(hooks, static_cast<size_t>(n < 64 ? n : 64));
    return outcome(rc);
}

// --- table positions ---

#define AT(f) reinterpret_cast<void*>(&f)

// {table name: [entry i is the expected function]} for the tables these callbacks fill.
PyObject* probe_table_positions(PyObject*, PyObject*)
{
    using namespace callback_tables;
    struct Expected {
        const char* name;
        void** table;
        std::initializer_list<void*> functions;
    };
    const Expected expected[] = {
        {"obj_api",
         m_py_obj_api_callbacks,
         {AT(fn_get_py_none), AT(fn_xinc_ref), AT(fn_xdec_ref), AT(fn_intern_from_string)}},
        {"iter", m_py_iter_callbacks, {AT(fn_clbk_iter_next), nullptr}},
        {"ucol",
         m_py_ucol_callbacks,
         {AT(fn_clbk_ucol_list_length), AT(fn_clbk_ucol_remove_at), AT(fn_clbk_ucol_clear),
          AT(fn_clbk_ucol_sequence_length), AT(fn_clbk_ucol_get_enumerator), AT(fn_clbk_ucol_object_length),
          AT(fn_clbk_ucol_get_unicode_bytes), nullptr}},
        {"olist",
         m_py_olist_callbacks,
         {AT(fn_clbk_olist_get_item), AT(fn_clbk_olist_set_item), AT(fn_clbk_olist_add), AT(fn_clbk_olist_insert),
          AT(fn_clbk_olist_remove), AT(fn_clbk_olist_contains), AT(fn_clbk_olist_index_of), nullptr}},
        {"oseq",
         m_py_oseq_callbacks,
         {AT(fn_clbk_oseq_get_item), AT(fn_clbk_oseq_contains), AT(fn_clbk_oseq_index_of), nullptr}},
        {"rawio",
         m_py_rawio_callbacks,
         {AT(fn_clbk_rawio_write), AT(fn_clbk_rawio_write_byte), AT(fn_clbk_rawio_read), AT(fn_clbk_rawio_readbyte),
          AT(fn_clbk_rawio_seek), AT(fn_clbk_rawio_truncate), AT(fn_clbk_rawio_flush), AT(fn_clbk_rawio_close),
          AT(fn_clbk_rawio_readable), AT(fn_clbk_rawio_writable), AT(fn_clbk_rawio_seekable), AT(fn_clbk_rawio_tell),
          AT(fn_clbk_rawio_length), nullptr}},
        {"pylist_1C150A13",
         m_pygn_pylist_1C150A13_pytocsfx,
         {AT(fn_clbk_pylist_1C150A13_get_item), AT(fn_clbk_pylist_1C150A13_set_item), AT(fn_clbk_pylist_1C150A13_add),
          AT(fn_clbk_pylist_1C150A13_insert), AT(fn_clbk_pylist_1C150A13_remove), AT(fn_clbk_pylist_1C150A13_contains),
          AT(fn_clbk_pylist_1C150A13_index_of)}},
        {"pyseq_1C150A13",
         m_pygn_pyseq_1C150A13_pytocsfx,
         {AT(fn_clbk_pyseq_1C150A13_get_item), AT(fn_clbk_pyseq_1C150A13_contains),
          AT(fn_clbk_pyseq_1C150A13_index_of)}},
        {"pyiter_1C150A13", m_pygn_pyiter_1C150A13_pytocsfx, {AT(fn_clbk_pyiter_1C150A13_iter_next)}},
        {"pylist_422E2CC8", m_pygn_pylist_422E2CC8_pytocsfx, {AT(fn_clbk_pylist_422E2CC8_get_item)}},
        {"pyseq_422E2CC8", m_pygn_pyseq_422E2CC8_pytocsfx, {AT(fn_clbk_pyseq_422E2CC8_get_item)}},
        {"pylist_B3A70401", m_pygn_pylist_B3A70401_pytocsfx, {AT(fn_clbk_pylist_B3A70401_get_item)}},
        {"pyseq_B3A70401", m_pygn_pyseq_B3A70401_pytocsfx, {AT(fn_clbk_pyseq_B3A70401_get_item)}},
        {"pyseq_A987E49E", m_pygn_pyseq_A987E49E_pytocsfx, {AT(fn_clbk_pyseq_A987E49E_get_item)}},
    };
    PyObject* result = PyDict_New();
    if (result == nullptr)
        return nullptr;
    for (const Expected& e : expected) {
        PyObject* row = PyList_New(0);
        size_t i = 0;
        for (void* function : e.functions) {
            PyObject* same = e.table[i++] == function ? Py_True : Py_False;
            if (row == nullptr || PyList_Append(row, same) < 0)
                break;
        }
        if (row == nullptr || PyDict_SetItemString(result, e.name, row) < 0) {
            Py_XDECREF(row);
            Py_DECREF(result);
            return nullptr;
        }
        Py_DECREF(row);
    }
    return result;
}

#undef AT

PyMethodDef probe_methods[] = {
    {"table_positions", probe_table_positions, METH_NOARGS, nullptr},
    {"hooked_elements", probe_hooked_elements, METH_NOARGS, nullptr},
    {"set_element_hooks", probe_set_element_hooks, METH_O, nullptr},
    {"none", probe_none, METH_NOARGS, nullptr},
    {"xinc", probe_xinc, METH_O, nullptr},
    {"xdec", probe_xdec, METH_O, nullptr},
    {"xref_null", probe_xref_null, METH_NOARGS, nullptr},
    {"intern", probe_intern, METH_VARARGS, nullptr},
    {"length", probe_length, METH_VARARGS, nullptr},
    {"remove_at", probe_remove_at, METH_VARARGS, nullptr},
    {"clear", probe_clear, METH_O, nullptr},
    {"get_enumerator", probe_get_enumerator, METH_O, nullptr},
    {"unicode_bytes", probe_unicode_bytes, METH_O, nullptr},
    {"olist_get_item", probe_olist_get_item, METH_VARARGS, nullptr},
    {"olist", probe_olist, METH_VARARGS, nullptr},
    {"oseq_get_item", probe_oseq_get_item, METH_VARARGS, nullptr},
    {"oseq", probe_oseq, METH_VARARGS, nullptr},
    {"iter_next", probe_iter_next, METH_O, nullptr},
    {"pylist_get_item", probe_pylist_get_item, METH_VARARGS, nullptr},
    {"pyseq_get_item", probe_pyseq_get_item, METH_VARARGS, nullptr},
    {"pylist_int32", probe_pylist_int32, METH_VARARGS, nullptr},
    {"pyseq_int32", probe_pyseq_int32, METH_VARARGS, nullptr},
    {"pyiter_int32", probe_pyiter_int32, METH_O, nullptr},
    {"raw_write", probe_raw_write, METH_VARARGS, nullptr},
    {"raw_write_byte", probe_raw_write_byte, METH_VARARGS, nullptr},
    {"raw_read", probe_raw_read, METH_VARARGS, nullptr},
    {"raw_seek", probe_raw_seek, METH_VARARGS, nullptr},
    {"raw_truncate", probe_raw_truncate, METH_VARARGS, nullptr},
    {"raw_call", probe_raw_call, METH_VARARGS, nullptr},
    {"raw_close", probe_raw_close, METH_VARARGS, nullptr},
    {"kept_for_return", probe_kept_for_return, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_module = {
    PyModuleDef_HEAD_INIT, "velmor_callback_probe", "Calls the collection and raw-stream callbacks.", -1, probe_methods,
};

}  // namespace

PyMODINIT_FUNC PyInit_velmor_callback_probe()
{
    if (fn_intern_static_ucso() < 0)
        return nullptr;
    return PyModule_Create(&probe_module);
}
