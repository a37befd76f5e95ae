// Test-only module velmor_convert_probe: lets the Python suites drive the
// runtime's value converters directly, the way argument parsers and the
// managed side call them.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "arg_checks.h"
#include "byref_convert.h"
#include "bytes_convert.h"
#include "datetime_convert.h"
#include "decimal_convert.h"
#include "guid_convert.h"
#include "interned_ids.h"
#include "nullable_convert.h"
#include "nullable_records.h"
#include "py_owned.h"
#include "records.h"
#include "scalar_convert.h"
#include "string_convert.h"
#include "version_convert.h"

namespace {

// The pending exception as a value (for outcome tuples), cleared.
PyObject* take_error()
{
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback != nullptr && value != nullptr) {
        PyException_SetTraceback(value, traceback);
    }
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    return value;
}

// A converter's result as Python sees it: the value, or the error it set.
// A converter that fails without an error, or succeeds with one, is a bug.
PyObject* converted(int rc, PyObject* value)
{
    if (rc == Py_CLEANUP_SUPPORTED) {
        rc = 1;
    }
    if (rc != 1) {
        Py_XDECREF(value);
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_AssertionError, "converter failed without an error");
        }
        return nullptr;
    }
    if (PyErr_Occurred()) {
        Py_XDECREF(value);
        PyErr_SetString(PyExc_AssertionError, "converter succeeded with an error set");
        return nullptr;
    }
    return value;
}

// --- scalars ---

PyObject* probe_conv_bool(PyObject*, PyObject* value)
{
    bool out = false;
    const int rc = fn_conv_py_bool_to_clr_bool(value, &out);
    return converted(rc, rc == 1 ? PyBool_FromLong(out) : nullptr);
}

// (result, pending error or None): the truth read leaves its error for the managed side.
PyObject* probe_read_bool(PyObject*, PyObject* value)
{
    const bool result = fn_read_py_bool(value);
    PyObject* error = PyErr_Occurred() ? take_error() : (Py_INCREF(Py_None), Py_None);
    return Py_BuildValue("(NN)", PyBool_FromLong(result), error);
}

PyObject* probe_check_long(PyObject*, PyObject* value)
{
    const int rc = PyShLong_Check(value);
    if (rc < 0) {
        return nullptr;
    }
    if (PyErr_Occurred()) {
        PyErr_SetString(PyExc_AssertionError, "check returned with an error set");
        return nullptr;
    }
    return PyLong_FromLong(rc);
}

template <typename T, int (*Convert)(PyObject*, T*)>
PyObject* convert_integer(PyObject* value)
{
    T out = 0;
    const int rc = Convert(value, &out);
    if (rc != 1) {
        return converted(rc, nullptr);
    }
    return converted(rc,
                     std::is_signed<T>::value ? PyLong_FromLongLong(static_cast<long long>(out))
                                              : PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(out)));
}

PyObject* probe_conv_int(PyObject*, PyObject* args)
{
    const char* width;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sO", &width, &value)) {
        return nullptr;
    }
    const std::string w(width);
    if (w == "int8")
        return convert_integer<int8_t, fn_conv_py_long_to_clr_int8>(value);
    if (w == "uint8")
        return convert_integer<uint8_t, fn_conv_py_ulong_to_clr_uint8>(value);
    if (w == "int16")
        return convert_integer<int16_t, fn_conv_py_long_to_clr_int16>(value);
    if (w == "uint16")
        return convert_integer<uint16_t, fn_conv_py_ulong_to_clr_uint16>(value);
    if (w == "int32")
        return convert_integer<int32_t, fn_conv_py_long_to_clr_int32>(value);
    if (w == "uint32")
        return convert_integer<uint32_t, fn_conv_py_ulong_to_clr_uint32>(value);
    if (w == "int64")
        return convert_integer<int64_t, fn_conv_py_long_to_clr_int64>(value);
    if (w == "uint64")
        return convert_integer<uint64_t, fn_conv_py_ulong_to_clr_uint64>(value);
    PyErr_Format(PyExc_ValueError, "unknown width %s", width);
    return nullptr;
}

PyObject* probe_read_vers_long(PyObject*, PyObject* value)
{
    int64_t out = 0;
    const int cls = fn_read_py_vers_long(value, &out);
    if (cls == 0) {
        return converted(0, nullptr);
    }
    if (PyErr_Occurred()) {
        return converted(2, nullptr);
    }
    // Class 3 carries the bits of an unsigned value.
    return Py_BuildValue("(iN)", cls,
                         cls == 3 ? PyLong_FromUnsignedLongLong(static_cast<uint64_t>(out)) : PyLong_FromLongLong(out));
}

PyObject* probe_write_int(PyObject*, PyObject* args)
{
    const char* kind;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sO", &kind, &value)) {
        return nullptr;
    }
    const std::string k(kind);
    if (k == "bool")
        return fn_write_py_bool(static_cast<uint32_t>(PyLong_AsUnsignedLongMask(value)));
    if (k == "long")
        return fn_write_py_long(static_cast<int32_t>(PyLong_AsUnsignedLongMask(value)));
    if (k == "ulong")
        return fn_write_py_ulong(static_cast<uint32_t>(PyLong_AsUnsignedLongMask(value)));
    if (k == "longlong")
        return fn_write_py_longlong(static_cast<int64_t>(PyLong_AsUnsignedLongLongMask(value)));
    if (k == "ulonglong")
        return fn_write_py_ulonglong(PyLong_AsUnsignedLongLongMask(value));
    PyErr_Format(PyExc_ValueError, "unknown kind %s", kind);
    return nullptr;
}

PyObject* probe_conv_double(PyObject*, PyObject* value)
{
    double out = 0;
    const int rc = fn_conv_py_float_to_clr_double(value, &out);
    return converted(rc, rc == 1 ? PyFloat_FromDouble(out) : nullptr);
}

PyObject* probe_conv_float(PyObject*, PyObject* value)
{
    float out = 0;
    const int rc = fn_conv_py_float_to_clr_float(value, &out);
    return converted(rc, rc == 1 ? PyFloat_FromDouble(out) : nullptr);
}

PyObject* probe_read_double(PyObject*, PyObject* value)
{
    double out = 0;
    const int rc = fn_read_py_double(value, &out);
    return converted(rc, rc == 1 ? PyFloat_FromDouble(out) : nullptr);
}

PyObject* probe_write_double(PyObject*, PyObject* value)
{
    const double v = PyFloat_AsDouble(value);
    if (v == -1.0 && PyErr_Occurred()) {
        return nullptr;
    }
    return fn_write_py_double(v);
}

// --- characters and strings ---

PyObject* probe_conv_char(PyObject*, PyObject* value)
{
    uint16_t out = 0;
    const int rc = fn_conv_py_string_to_clr_char(value, &out);
    return converted(rc, rc == 1 ? PyLong_FromLong(out) : nullptr);
}

PyObject* probe_char_to_str(PyObject*, PyObject* args)
{
    unsigned int unit;
    int write_entry = 0;
    if (!PyArg_ParseTuple(args, "I|p", &unit, &write_entry)) {
        return nullptr;
    }
    return write_entry ? fn_write_py_char(static_cast<uint16_t>(unit))
                       : fn_conv_clr_char_to_py_string(static_cast<uint16_t>(unit));
}

// (length, char size, whether data points into the str itself, the viewed bytes or None).
PyObject* view_result(int rc, const PyStringArg& view, PyObject* owner)
{
    if (rc != 1) {
        return converted(rc, nullptr);
    }
    const bool own = owner != nullptr && PyUnicode_Check(owner) && view.data == PyUnicode_DATA(owner);
    PyObject* bytes;
    if (view.length < 0 || view.data == nullptr) {
        Py_INCREF(Py_None);
        bytes = Py_None;
    } else {
        bytes = PyBytes_FromStringAndSize(static_cast<const char*>(view.data),
                                          static_cast<Py_ssize_t>(view.length) * view.char_size);
    }
    return converted(rc, Py_BuildValue("(iiNN)", view.length, view.char_size, PyBool_FromLong(own), bytes));
}

PyObject* probe_string_view(PyObject*, PyObject* args)
{
    PyObject* value;
    const char* entry = "conv";
    if (!PyArg_ParseTuple(args, "O|s", &value, &entry)) {
        return nullptr;
    }
    PyStringArg view {-1, 0, nullptr};
    const std::string e(entry);
    int rc;
    if (e == "conv") {
        rc = fn_conv_py_string_to_clr_string(value, &view);
    } else if (e == "value") {
        rc = fn_conv_py_string_to_clr_string_value(value, &view);
    } else if (e == "read") {
        rc = fn_read_py_string(value, &view);
    } else {
        PyErr_Format(PyExc_ValueError, "unknown entry %s", entry);
        return nullptr;
    }
    return view_result(rc, view, value);
}

// A str longer than the 32-bit length, left uninitialised: only its length is read.
PyObject* probe_string_view_of_huge(PyObject*, PyObject*)
{
    PyObject* huge = PyUnicode_New(Py_ssize_t(1) << 31, 127);
    if (huge == nullptr) {
        return nullptr;
    }
    PyStringArg view {-1, 0, nullptr};
    const int rc = fn_conv_py_string_to_clr_string(huge, &view);
    Py_DECREF(huge);
    if (rc == 1) {
        return Py_BuildValue("(ii)", view.length, view.char_size);
    }
    return converted(rc, nullptr);
}

// ((length, char size, own storage, bytes), temp or None); the temp's reference passes to the result.
PyObject* probe_strorpath_view(PyObject*, PyObject* value)
{
    static int marker_storage;
    PyObject* const marker = reinterpret_cast<PyObject*>(&marker_storage);
    PyEphStrArg arg {{-1, 0, nullptr}, marker};
    const int rc = fn_conv_py_strorpath_to_clr_string(value, &arg);
    if (rc != 1 && rc != Py_CLEANUP_SUPPORTED) {
        if (arg.temp != marker || arg.str.length != -1 || arg.str.data != nullptr) {
            PyErr_SetString(PyExc_AssertionError, "failed conversion wrote its output");
            return nullptr;
        }
        return converted(rc, nullptr);
    }
    if ((rc == Py_CLEANUP_SUPPORTED) != (arg.temp != nullptr)) {
        PyErr_SetString(PyExc_AssertionError, "cleanup result does not match the temp held");
        return nullptr;
    }
    PyObject* owner = arg.temp != nullptr ? arg.temp : value;
    PyObject* view = view_result(1, arg.str, owner);
    PyObject* temp = arg.temp != nullptr ? arg.temp : (Py_INCREF(Py_None), Py_None);
    if (view == nullptr) {
        Py_DECREF(temp);
        return nullptr;
    }
    return Py_BuildValue("(NN)", view, temp);
}

// Managed text given as the little-endian bytes of its code units.
PyObject* probe_from_utf16(PyObject*, PyObject* args)
{
    Py_buffer units;
    const char* entry = "string";
    if (!PyArg_ParseTuple(args, "y*|s", &units, &entry)) {
        return nullptr;
    }
    std::u16string text(static_cast<size_t>(units.len / 2), u'\0');
    std::memcpy(&text[0], units.buf, text.size() * 2);
    PyBuffer_Release(&units);
    const std::string e(entry);
    const auto count = static_cast<int32_t>(text.size());
    if (e == "string")
        return fn_conv_clr_string_to_py_string(text.data(), count);
    if (e == "value")
        return fn_conv_clr_string_to_py_string_value(text.data(), count);
    if (e == "unraisable") {
        PyObject* result = fn_conv_clr_string_to_py_unraisable(text.data(), count);
        if (result != nullptr) {
            return result;
        }
        if (PyErr_Occurred()) {
            PyErr_SetString(PyExc_AssertionError, "unraisable builder left an error pending");
            return nullptr;
        }
        Py_RETURN_NONE;
    }
    PyErr_Format(PyExc_ValueError, "unknown entry %s", entry);
    return nullptr;
}

PyObject* probe_from_utf16_count(PyObject*, PyObject* args)
{
    long long count;
    if (!PyArg_ParseTuple(args, "L", &count)) {
        return nullptr;
    }
    const char16_t unit = u'x';
    return fn_conv_clr_string_to_py_string_value(&unit, count);
}

// (units as little-endian bytes, whether a zero unit follows them); None when no buffer was built.
PyObject* probe_u16_buffer(PyObject*, PyObject* args)
{
    Py_buffer units;
    int count = -2;
    if (!PyArg_ParseTuple(args, "y*|i", &units, &count)) {
        return nullptr;
    }
    std::u16string source(static_cast<size_t>(units.len / 2), u'\0');
    std::memcpy(&source[0], units.buf, source.size() * 2);
    PyBuffer_Release(&units);
    std::u16string* buffer
        = fn_create_u16_buffer(source.data(), count == -2 ? static_cast<int32_t>(source.size()) : count);
    if (buffer == nullptr) {
        Py_RETURN_NONE;
    }
    PyObject* result = Py_BuildValue("(NN)",
                                     PyBytes_FromStringAndSize(reinterpret_cast<const char*>(buffer->data()),
                                                               static_cast<Py_ssize_t>(buffer->size() * 2)),
                                     PyBool_FromLong(buffer->c_str()[buffer->size()] == u'\0'));
    delete buffer;
    return result;
}

// --- bytes ---

// (error or None, acquired, length, bytes or None for a null data pointer);
// the view is released here whenever it was acquired.
PyObject* probe_bytes_view(PyObject*, PyObject* args)
{
    PyObject* value;
    const char* entry = "conv";
    if (!PyArg_ParseTuple(args, "O|s", &value, &entry)) {
        return nullptr;
    }
    const bool managed_order = std::string(entry) == "read";
    Py_buffer storage;
    if (managed_order) {
        if (fn_get_sizeof_py_byffer() != static_cast<int32_t>(sizeof storage)) {
            PyErr_SetString(PyExc_AssertionError, "buffer record size");
            return nullptr;
        }
        std::memset(&storage, 0xA5, sizeof storage);
        fn_create_py_byffer(&storage);
    } else {
        std::memset(&storage, 0, sizeof storage);
    }
    PyBytesArg arg {0, &storage, nullptr, 0};
    const int rc = managed_order ? fn_read_py_buffer(value, &arg) : fn_conv_py_bytes_to_clr_bytes(value, &arg);
    if (!managed_order && rc != 0 && (rc == Py_CLEANUP_SUPPORTED) != (arg.acquired == 1)) {
        if (arg.acquired == 1) {
            PyBuffer_Release(&storage);
        }
        PyErr_SetString(PyExc_AssertionError, "cleanup result does not match the view held");
        return nullptr;
    }
    PyObject* error = nullptr;
    PyObject* content = nullptr;
    if (rc != 0) {
        content = arg.data == nullptr ? (Py_INCREF(Py_None), Py_None)
                                      : PyBytes_FromStringAndSize(static_cast<const char*>(arg.data), arg.length);
        Py_INCREF(Py_None);
        error = Py_None;
    } else {
        error = take_error();
        if (error == nullptr) {
            PyErr_SetString(PyExc_AssertionError, "converter failed without an error");
            return nullptr;
        }
        Py_INCREF(Py_None);
        content = Py_None;
    }
    const int acquired = arg.acquired;
    if (acquired == 1) {
        if (managed_order) {
            fn_release_py_buffer(&storage);
        } else {
            PyBuffer_Release(&storage);
        }
    }
    return Py_BuildValue("(NiiN)", error, acquired, arg.length, content);
}

PyObject* probe_bytes_to_bytearray(PyObject*, PyObject* args)
{
    Py_buffer data;
    int null_data = 0;
    if (!PyArg_ParseTuple(args, "y*|p", &data, &null_data)) {
        return nullptr;
    }
    PyObject* result = fn_conv_clr_bytes_to_py_bytes(null_data ? nullptr : data.buf, static_cast<int32_t>(data.len));
    PyBuffer_Release(&data);
    return result;
}

// An exporter that hands out a simple buffer of any shape it was told to,
// and counts the views released, so the converters' release duties show.
struct ExporterObject {
    PyObject_HEAD char data[8];
    Py_ssize_t length;
    Py_ssize_t shape[1];
    Py_ssize_t strides[1];
    int contiguous;
    int exports;
    int releases;
};

int exporter_init(PyObject* self, PyObject* args, PyObject*)
{
    auto* e = reinterpret_cast<ExporterObject*>(self);
    Py_ssize_t length = 4;
    int contiguous = 1;
    if (!PyArg_ParseTuple(args, "|np", &length, &contiguous)) {
        return -1;
    }
    std::memcpy(e->data, "abcdefgh", 8);
    e->length = length;
    e->contiguous = contiguous;
    return 0;
}

int exporter_getbuffer(PyObject* self, Py_buffer* view, int)
{
    auto* e = reinterpret_cast<ExporterObject*>(self);
    view->buf = e->data;
    view->obj = self;
    Py_INCREF(self);
    view->len = e->length;
    view->itemsize = 1;
    view->readonly = 1;
    view->format = nullptr;
    view->internal = nullptr;
    view->suboffsets = nullptr;
    if (e->contiguous) {
        view->ndim = 1;
        view->shape = nullptr;
        view->strides = nullptr;
    } else {
        // Every other byte: not C-contiguous, whatever the request said.
        view->ndim = 1;
        e->shape[0] = e->length;
        e->strides[0] = 2;
        view->shape = e->shape;
        view->strides = e->strides;
    }
    ++e->exports;
    return 0;
}

void exporter_releasebuffer(PyObject* self, Py_buffer*)
{
    ++reinterpret_cast<ExporterObject*>(self)->releases;
}

PyObject* exporter_counts(PyObject* self, PyObject*)
{
    auto* e = reinterpret_cast<ExporterObject*>(self);
    return Py_BuildValue("(ii)", e->exports, e->releases);
}

PyBufferProcs exporter_buffer = {exporter_getbuffer, exporter_releasebuffer};
PyMethodDef exporter_methods[] = {
    {"counts", exporter_counts, METH_NOARGS, "(views exported, views released)"},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject ExporterType = {PyVarObject_HEAD_INIT(nullptr, 0)};

// --- date and time ---

PyObject* probe_dt_to_ticks(PyObject*, PyObject* args)
{
    PyObject* value;
    long long initial = 0;
    if (!PyArg_ParseTuple(args, "O|L", &value, &initial)) {
        return nullptr;
    }
    int64_t out = initial;
    const int rc = fn_conv_py_datetime_to_clr_datetime(value, &out);
    return converted(rc, rc == 1 ? PyLong_FromLongLong(out) : nullptr);
}

PyObject* probe_ticks_to_dt(PyObject*, PyObject* args)
{
    unsigned long long value;  // the kind bits may fill the top bit
    long long offset = 0;
    int write_entry = 0;
    if (!PyArg_ParseTuple(args, "K|Lp", &value, &offset, &write_entry)) {
        return nullptr;
    }
    const ClrLocalDateTime local {static_cast<int64_t>(value), offset};
    return write_entry ? fn_write_py_date_time(&local.value) : fn_conv_clr_datetime_to_py_datetime(&local.value);
}

PyObject* probe_dt_to_offset(PyObject*, PyObject* value)
{
    int64_t pair[2] = {-7, -7};
    const int rc = fn_conv_py_datetime_to_clr_datetimeoffset(value, pair);
    if (rc != 1 && (pair[0] != -7 || pair[1] != -7)) {
        PyErr_SetString(PyExc_AssertionError, "failed conversion wrote its output");
        return nullptr;
    }
    return converted(rc, rc == 1 ? Py_BuildValue("(LL)", pair[0], pair[1]) : nullptr);
}

PyObject* probe_offset_to_dt(PyObject*, PyObject* args)
{
    unsigned long long clock;
    long long offset;
    int write_entry = 0;
    if (!PyArg_ParseTuple(args, "KL|p", &clock, &offset, &write_entry)) {
        return nullptr;
    }
    const int64_t pair[2] = {static_cast<int64_t>(clock), offset};
    return write_entry ? fn_write_py_date_time_offset(pair) : fn_conv_clr_datetimeoffset_to_py_datetime(pair);
}

PyObject* probe_td_to_ticks(PyObject*, PyObject* args)
{
    PyObject* value;
    int read_entry = 0;
    if (!PyArg_ParseTuple(args, "O|p", &value, &read_entry)) {
        return nullptr;
    }
    int64_t out = 0;
    const int rc
        = read_entry ? fn_read_py_datetimedelta(value, &out) : fn_conv_py_datetimedelta_to_clr_timespan(value, &out);
    return converted(rc, rc == 1 ? PyLong_FromLongLong(out) : nullptr);
}

PyObject* probe_ticks_to_td(PyObject*, PyObject* args)
{
    long long ticks;
    int write_entry = 0;
    if (!PyArg_ParseTuple(args, "L|p", &ticks, &write_entry)) {
        return nullptr;
    }
    return write_entry ? fn_write_py_datetimedelta(ticks) : fn_conv_clr_timespan_to_py_datetimedelta(ticks);
}

// (class, ticks word, offset word); unwritten words keep the marker None.
PyObject* read_pair_result(int cls, const int64_t pair[2], const int64_t marker)
{
    if (cls == 0) {
        if (pair[0] != marker || pair[1] != marker) {
            PyErr_SetString(PyExc_AssertionError, "failed read wrote its output");
            return nullptr;
        }
        return converted(0, nullptr);
    }
    auto word = [marker](int64_t w) { return w == marker ? (Py_INCREF(Py_None), Py_None) : PyLong_FromLongLong(w); };
    return converted(1, Py_BuildValue("(iNN)", cls, word(pair[0]), word(pair[1])));
}

PyObject* probe_read_datetime(PyObject*, PyObject* args)
{
    PyObject* value;
    const char* entry;
    if (!PyArg_ParseTuple(args, "Os", &value, &entry)) {
        return nullptr;
    }
    const int64_t marker = INT64_MIN;
    int64_t pair[2] = {marker, marker};
    const std::string e(entry);
    if (e == "datetime")
        return read_pair_result(fn_read_py_vers_datetime(value, pair), pair, marker);
    if (e == "time")
        return read_pair_result(fn_read_py_vers_time(value, pair), pair, marker);
    if (e == "date")
        return read_pair_result(fn_read_py_vers_date(value, &pair[0]), pair, marker);
    PyErr_Format(PyExc_ValueError, "unknown entry %s", entry);
    return nullptr;
}

PyObject* probe_write_timezone(PyObject*, PyObject* args)
{
    PyObject* name;
    long long offset;
    if (!PyArg_ParseTuple(args, "OL", &name, &offset)) {
        return nullptr;
    }
    if (name == Py_None) {
        return fn_write_py_timezone(nullptr, -1, offset);
    }
    Py_buffer units;
    if (PyObject_GetBuffer(name, &units, PyBUF_SIMPLE) < 0) {
        return nullptr;
    }
    std::u16string text(static_cast<size_t>(units.len / 2), u'\0');
    std::memcpy(&text[0], units.buf, text.size() * 2);
    PyBuffer_Release(&units);
    return fn_write_py_timezone(text.data(), static_cast<int32_t>(text.size()), offset);
}

// --- decimal, GUID, version ---

PyObject* probe_dec_to_words(PyObject*, PyObject* args)
{
    PyObject* value;
    const char* entry = "conv";
    if (!PyArg_ParseTuple(args, "O|s", &value, &entry)) {
        return nullptr;
    }
    uint32_t d[4] = {0, 0, 0, 0};
    const std::string e(entry);
    int rc;
    if (e == "conv") {
        rc = fn_conv_py_decimal_to_clr_decimal(value, d);
    } else if (e == "read") {
        rc = fn_read_py_decimal(value, d);
    } else if (e == "tuple") {
        rc = fn_read_py_decimal_tuple(value, d);
    } else {
        PyErr_Format(PyExc_ValueError, "unknown entry %s", entry);
        return nullptr;
    }
    return converted(rc, rc == 1 ? Py_BuildValue("(IIII)", d[0], d[1], d[2], d[3]) : nullptr);
}

PyObject* probe_words_to_dec(PyObject*, PyObject* args)
{
    unsigned int lo, mid, hi, flags;
    int write_entry = 0;
    if (!PyArg_ParseTuple(args, "IIII|p", &lo, &mid, &hi, &flags, &write_entry)) {
        return nullptr;
    }
    const uint32_t d[4] = {lo, mid, hi, flags};
    return write_entry ? fn_write_py_decimal(d) : fn_conv_clr_decimal_to_py_decimal(d);
}

PyObject* probe_uuid_to_guid(PyObject*, PyObject* args)
{
    PyObject* value;
    const char* entry = "conv";
    if (!PyArg_ParseTuple(args, "O|s", &value, &entry)) {
        return nullptr;
    }
    uint8_t g[16];
    std::memset(g, 0xEE, sizeof g);
    const std::string e(entry);
    int rc = 1;
    if (e == "conv") {
        rc = fn_conv_py_uuid_to_clr_guid(value, g);
    } else if (e == "value") {
        fn_conv_py_uuid_to_clr_guid_value(value, g);
        rc = PyErr_Occurred() ? 0 : 1;
    } else if (e == "read") {
        fn_read_py_guid(value, g);
        rc = PyErr_Occurred() ? 0 : 1;
    } else {
        PyErr_Format(PyExc_ValueError, "unknown entry %s", entry);
        return nullptr;
    }
    return converted(rc, rc == 1 ? PyBytes_FromStringAndSize(reinterpret_cast<char*>(g), 16) : nullptr);
}

PyObject* probe_guid_to_uuid(PyObject*, PyObject* args)
{
    Py_buffer data;
    int write_entry = 0;
    if (!PyArg_ParseTuple(args, "y*|p", &data, &write_entry)) {
        return nullptr;
    }
    if (data.len != 16) {
        PyBuffer_Release(&data);
        PyErr_SetString(PyExc_ValueError, "a GUID has 16 bytes");
        return nullptr;
    }
    uint8_t g[16];
    std::memcpy(g, data.buf, 16);
    PyBuffer_Release(&data);
    return write_entry ? fn_write_py_guid(g) : fn_conv_clr_guid_to_py_uuid(g);
}

// The five words; components after the count keep the marker -7.
PyObject* probe_tuple_to_version(PyObject*, PyObject* value)
{
    PySysVersionArg version {-7, -7, -7, -7, -7};
    const int rc = fn_conv_py_tuple_to_clr_version(value, &version);
    if (rc != 1 && (version.count != -7 || version.major != -7 || version.revision != -7)) {
        PyErr_SetString(PyExc_AssertionError, "failed conversion wrote its output");
        return nullptr;
    }
    return converted(
        rc,
        rc == 1 ? Py_BuildValue("(iiiii)", version.count, version.major, version.minor, version.build, version.revision)
                : nullptr);
}

PyObject* probe_write_version(PyObject*, PyObject* args)
{
    PySysVersionArg version {0, 0, 0, 0, 0};
    if (!PyArg_ParseTuple(args, "i|iiii", &version.count, &version.major, &version.minor, &version.build,
                          &version.revision)) {
        return nullptr;
    }
    return fn_write_py_sysversion(&version);
}

// --- by reference, nullables, argument checks ---

int int32_element(PyObject* value, void* dest)
{
    return fn_conv_py_long_to_clr_int32(value, static_cast<int32_t*>(dest));
}

// The input value a ref parameter carried, converted as an int32.
PyObject* probe_parbyref_int32(PyObject*, PyObject* value)
{
    int32_t dest = -7;
    PyParamByRef param {nullptr, int32_element, &dest};
    const int rc = fn_conv_py_parbyref_to_clr_parbyref(value, &param);
    const bool ok = rc == Py_CLEANUP_SUPPORTED;
    if (ok ? param.list != value || param.item != PyList_GET_ITEM(value, 0)
           : rc != 0 || param.list != nullptr || param.item != nullptr || dest != -7) {
        PyErr_SetString(PyExc_AssertionError,
                        ok ? "the list and item were not recorded" : "failed conversion wrote its output");
        return nullptr;
    }
    fn_conv_py_parbyref_to_clr_parbyref(nullptr, &param);
    if (param.item != nullptr) {
        PyErr_SetString(PyExc_AssertionError, "the release kept the item");
        return nullptr;
    }
    return converted(rc, ok ? PyLong_FromLong(dest) : nullptr);
}

PyObject* probe_orefpar(PyObject*, PyObject* value)
{
    PyObject* list = nullptr;
    const int rc = fn_conv_py_orefpar_to_clr_orefpar(value, &list);
    if (rc == 1) {
        Py_INCREF(list);
    }
    return converted(rc, rc == 1 ? list : nullptr);
}

// Pushes a new reference to `value`, as a result converter would hand it over.
PyObject* probe_push_outvalue(PyObject*, PyObject* args)
{
    PyObject *list, *value;
    if (!PyArg_ParseTuple(args, "OO", &list, &value)) {
        return nullptr;
    }
    Py_INCREF(value);
    if (fn_push_parbyref_outvalue(list, value) != 0) {
        return nullptr;
    }
    Py_RETURN_NONE;
}

// (has_value, element or None): the element storage starts at a marker.
PyObject* probe_nullable_arg(PyObject*, PyObject* args)
{
    const char* element;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sO", &element, &value)) {
        return nullptr;
    }
    const std::string e(element);
    union {
        int32_t i32;
        uint8_t byte;
        int64_t i64;
    } storage;
    storage.i64 = 0x7E7E7E7E7E7E7E7ELL;
    PyNullableGenArg arg {0, &storage};
    int rc;
    PyObject* stored = nullptr;
    if (e == "int32") {
        rc = wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_1C150A13(value, &arg);
        if (arg.has_value)
            stored = PyLong_FromLong(storage.i32);
    } else if (e == "bool") {
        rc = wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_422E2CC8(value, &arg);
        if (arg.has_value)
            stored = PyLong_FromLong(storage.byte);
    } else if (e == "datetime") {
        rc = wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_67DCD58E(value, &arg);
        if (arg.has_value)
            stored = PyLong_FromLongLong(storage.i64);
    } else {
        PyErr_Format(PyExc_ValueError, "unknown element %s", element);
        return nullptr;
    }
    if (rc != 1) {
        Py_XDECREF(stored);
        if (arg.has_value != 0) {
            PyErr_SetString(PyExc_AssertionError, "failed nullable conversion set has_value");
            return nullptr;
        }
        return take_error();
    }
    if (stored == nullptr) {
        Py_INCREF(Py_None);
        stored = Py_None;
    }
    return converted(rc, Py_BuildValue("(IN)", arg.has_value, stored));
}

PyObject* probe_nullable_result(PyObject*, PyObject* args)
{
    const char* element;
    unsigned int has_value;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sIO", &element, &has_value, &value)) {
        return nullptr;
    }
    const std::string e(element);
    if (e == "int32") {
        const NullBlittCsToPyArg_1C150A13 record {has_value, static_cast<int32_t>(PyLong_AsLong(value))};
        return PyErr_Occurred() ? nullptr : wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_1C150A13(record);
    }
    if (e == "bool") {
        const NullBlittCsToPyArg_422E2CC8 record {has_value, static_cast<uint8_t>(PyLong_AsLong(value))};
        return PyErr_Occurred() ? nullptr : wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_422E2CC8(record);
    }
    if (e == "datetime") {
        // The record owns a reference, as the managed side's record would.
        PyObject* owned = value == Py_None ? nullptr : value;
        Py_XINCREF(owned);
        const NullBlittCsToPyArg_67DCD58E record {has_value, owned};
        PyObject* result = wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_67DCD58E(record);
        if (!has_value) {
            Py_XDECREF(owned);
        }
        return result;
    }
    PyErr_Format(PyExc_ValueError, "unknown element %s", element);
    return nullptr;
}

// (has_value, element or None), or the error, for an enumeration type made in Python.
PyObject* probe_nullable_enum_arg(PyObject*, PyObject* args)
{
    PyObject *enum_type, *value;
    const char* name;
    if (!PyArg_ParseTuple(args, "OsO", &enum_type, &name, &value)) {
        return nullptr;
    }
    int32_t storage = -7;
    PyNullableGenArg arg {0, &storage};
    const int rc = fn_conv_py_enum_to_clr_nullable(value, enum_type == Py_None ? nullptr : enum_type, name, &arg);
    if (rc != 1) {
        if (arg.has_value != 0 || storage != -7) {
            PyErr_SetString(PyExc_AssertionError, "failed nullable conversion wrote its output");
            return nullptr;
        }
        return take_error();
    }
    return converted(rc,
                     arg.has_value ? Py_BuildValue("(Ii)", arg.has_value, storage)
                                   : Py_BuildValue("(IO)", arg.has_value, Py_None));
}

PyObject* probe_nullable_enum_result(PyObject*, PyObject* args)
{
    PyObject* enum_type;
    const char* name;
    unsigned int has_value;
    int value;
    if (!PyArg_ParseTuple(args, "OsIi", &enum_type, &name, &has_value, &value)) {
        return nullptr;
    }
    return fn_conv_clr_nullable_to_py_enum(enum_type == Py_None ? nullptr : enum_type, name, has_value, value);
}

// --- converters in one argument parse ---

// Every record a converter of the pair may fill; the int32 one fails for anything not an int.
struct ParseRecords {
    Py_buffer view;
    PyBytesArg bytes;
    PyEphStrArg path;
    int32_t number;
    Py_buffer ref_view;
    PyBytesArg ref_bytes;
    PyParamByRef ref;
    PyStringArg ref_str_view;
    PyParamByRef ref_str;
};

int ref_str_element(PyObject* value, void* dest)
{
    return fn_conv_py_string_to_clr_string(value, static_cast<PyStringArg*>(dest));
}

int ref_bytes_element(PyObject* value, void* dest)
{
    return fn_conv_py_bytes_to_clr_bytes(value, static_cast<PyBytesArg*>(dest));
}

// The converter and record for a kind: "bytes", "path", "int32" or "ref_bytes" (a ref
// parameter whose element is a byte array).
bool pick(const std::string& kind, ParseRecords* r, void** converter, void** record)
{
    if (kind == "bytes") {
        *converter = reinterpret_cast<void*>(fn_conv_py_bytes_to_clr_bytes);
        *record = &r->bytes;
    } else if (kind == "path") {
        *converter = reinterpret_cast<void*>(fn_conv_py_strorpath_to_clr_string);
        *record = &r->path;
    } else if (kind == "int32") {
        *converter = reinterpret_cast<void*>(fn_conv_py_long_to_clr_int32);
        *record = &r->number;
    } else if (kind == "ref_bytes") {
        *converter = reinterpret_cast<void*>(fn_conv_py_parbyref_to_clr_parbyref);
        *record = &r->ref;
    } else if (kind == "ref_str") {
        *converter = reinterpret_cast<void*>(fn_conv_py_parbyref_to_clr_parbyref);
        *record = &r->ref_str;
    } else {
        PyErr_Format(PyExc_ValueError, "unknown kind %s", kind.c_str());
        return false;
    }
    return true;
}

// (kind, kind, first, second): both converters in one "O&O&" parse, as a generated method
// parses its arguments. Returns the parse's error, or after the success path released what
// the converters hold (each called again with a null value, as after a managed call) None, or
// for a "ref_str" kind the text its view showed before the release.
// Either way, what the records still hold afterwards is an AssertionError.
PyObject* probe_parse_pair(PyObject*, PyObject* args)
{
    const char *first_kind, *second_kind;
    PyObject *first, *second;
    if (!PyArg_ParseTuple(args, "ssOO", &first_kind, &second_kind, &first, &second)) {
        return nullptr;
    }
    ParseRecords r;
    std::memset(&r, 0, sizeof r);
    r.bytes = PyBytesArg {0, &r.view, nullptr, 0};
    r.path = PyEphStrArg {{-1, 0, nullptr}, nullptr};
    r.ref_bytes = PyBytesArg {0, &r.ref_view, nullptr, 0};
    r.ref = PyParamByRef {nullptr, ref_bytes_element, &r.ref_bytes};
    r.ref_str = PyParamByRef {nullptr, ref_str_element, &r.ref_str_view};
    void *convert1, *record1, *convert2, *record2;
    if (!pick(first_kind, &r, &convert1, &record1) || !pick(second_kind, &r, &convert2, &record2)) {
        return nullptr;
    }
    PyOwned pair(PyTuple_Pack(2, first, second));
    if (!pair) {
        return nullptr;
    }
    using Converter = int (*)(PyObject*, void*);
    const int parsed = PyArg_ParseTuple(pair.get(), "O&O&:parse_pair", reinterpret_cast<Converter>(convert1), record1,
                                        reinterpret_cast<Converter>(convert2), record2);
    PyObject* outcome = nullptr;
    if (parsed) {
        // What a managed call reads of a ref str parameter: its view, before the release.
        PyOwned text;
        if (r.ref_str.list != nullptr) {
            const PyStringArg& v = r.ref_str_view;
            const int kind = v.char_size == 1 ? PyUnicode_1BYTE_KIND
                : v.char_size == 2            ? PyUnicode_2BYTE_KIND
                                              : PyUnicode_4BYTE_KIND;
            text.reset(PyUnicode_FromKindAndData(kind, v.data, v.length));
        }
        // The release after the managed call.
        if (std::string(first_kind) != "int32")
            reinterpret_cast<Converter>(convert1)(nullptr, record1);
        if (std::string(second_kind) != "int32")
            reinterpret_cast<Converter>(convert2)(nullptr, record2);
        if (text) {
            outcome = text.release();
        } else if (PyErr_Occurred()) {
            return nullptr;
        } else {
            Py_INCREF(Py_None);
            outcome = Py_None;
        }
    } else {
        outcome = take_error();
    }
    if (r.bytes.acquired != 0 || r.ref_bytes.acquired != 0 || r.path.temp != nullptr || r.ref.item != nullptr
        || r.ref_str.item != nullptr) {
        Py_XDECREF(outcome);
        PyErr_SetString(PyExc_AssertionError, "a converter still holds what it acquired");
        return nullptr;
    }
    return outcome;
}

PyObject* probe_check_args_count(PyObject*, PyObject* args)
{
    Py_ssize_t given, min, max;
    PyObject* name;
    if (!PyArg_ParseTuple(args, "nOnn", &given, &name, &min, &max)) {
        return nullptr;
    }
    const char* text = name == Py_None ? nullptr : PyUnicode_AsUTF8(name);
    if (name != Py_None && text == nullptr) {
        return nullptr;
    }
    if (fn_check_args_count_out_of_range(given, text, min, max)) {
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* probe_to_ssize_t(PyObject*, PyObject* args)
{
    PyObject* value;
    const char* entry = "obj";
    if (!PyArg_ParseTuple(args, "O|s", &value, &entry)) {
        return nullptr;
    }
    Py_ssize_t out = -77;  // the caller's default
    const int rc = std::string(entry) == "optional" ? fn_conv_py_optional_to_ssize_t(value, &out)
                                                    : fn_conv_py_obj_to_ssize_t(value, &out);
    return converted(rc, rc == 1 ? PyLong_FromSsize_t(out) : nullptr);
}

#define PROBE_O(name, doc)                                                                                             \
    {                                                                                                                  \
#name, probe_##name, METH_O, doc                                                                               \
    }
#define PROBE_VA(name, doc)                                                                                            \
    {                                                                                                                  \
#name, probe_##name, METH_VARARGS, doc                                                                         \
    }

PyMethodDef probe_methods[] = {
    PROBE_O(conv_bool, "fn_conv_py_bool_to_clr_bool"),
    PROBE_O(read_bool, "fn_read_py_bool -> (result, pending error)"),
    PROBE_O(check_long, "PyShLong_Check"),
    PROBE_VA(conv_int, "(width, value): the integer converter of that width"),
    PROBE_O(read_vers_long, "fn_read_py_vers_long -> (class, value)"),
    PROBE_VA(write_int, "(kind, value): fn_write_py_<kind> with the value's low bits"),
    PROBE_O(conv_double, "fn_conv_py_float_to_clr_double"),
    PROBE_O(conv_float, "fn_conv_py_float_to_clr_float"),
    PROBE_O(read_double, "fn_read_py_double"),
    PROBE_O(write_double, "fn_write_py_double"),
    PROBE_O(conv_char, "fn_conv_py_string_to_clr_char"),
    PROBE_VA(char_to_str, "(unit[, write entry])"),
    PROBE_VA(string_view, "(value[, 'conv'|'value'|'read']) -> (length, char size, own storage, bytes)"),
    {"string_view_of_huge", probe_string_view_of_huge, METH_NOARGS, "a str of 2^31 code points"},
    PROBE_O(strorpath_view, "fn_conv_py_strorpath_to_clr_string -> ((view), temp)"),
    PROBE_VA(from_utf16, "(utf-16-le bytes[, 'string'|'value'|'unraisable'])"),
    PROBE_VA(from_utf16_count, "(count): the 64-bit builder with an odd count"),
    PROBE_VA(u16_buffer, "(utf-16-le bytes[, count]) -> (units, zero after) or None"),
    PROBE_VA(bytes_view, "(value[, 'conv'|'read']) -> (error, acquired, length, bytes)"),
    PROBE_VA(bytes_to_bytearray, "(bytes[, null data])"),
    PROBE_VA(dt_to_ticks, "(value[, initial output])"),
    PROBE_VA(ticks_to_dt, "(value[, offset[, write entry]])"),
    PROBE_O(dt_to_offset, "fn_conv_py_datetime_to_clr_datetimeoffset -> (clock, offset)"),
    PROBE_VA(offset_to_dt, "(clock, offset[, write entry])"),
    PROBE_VA(td_to_ticks, "(value[, read entry])"),
    PROBE_VA(ticks_to_td, "(ticks[, write entry])"),
    PROBE_VA(read_datetime, "(value, 'datetime'|'date'|'time') -> (class, ticks, offset)"),
    PROBE_VA(write_timezone, "(utf-16-le name or None, offset ticks)"),
    PROBE_VA(dec_to_words, "(value[, 'conv'|'read'|'tuple']) -> (lo, mid, hi, flags)"),
    PROBE_VA(words_to_dec, "(lo, mid, hi, flags[, write entry])"),
    PROBE_VA(uuid_to_guid, "(value[, 'conv'|'value'|'read']) -> 16 bytes"),
    PROBE_VA(guid_to_uuid, "(16 bytes[, write entry])"),
    PROBE_O(tuple_to_version, "fn_conv_py_tuple_to_clr_version -> (count, major, minor, build, revision)"),
    PROBE_VA(write_version, "(count, components...)"),
    PROBE_O(parbyref_int32, "a ref int32 parameter"),
    PROBE_O(orefpar, "an out parameter"),
    PROBE_VA(push_outvalue, "(list, value)"),
    PROBE_VA(nullable_arg, "(element, value) -> (has_value, stored) or the error"),
    PROBE_VA(nullable_result, "(element, has_value, value)"),
    PROBE_VA(nullable_enum_arg, "(enum type or None, name, value)"),
    PROBE_VA(nullable_enum_result, "(enum type or None, name, has_value, value)"),
    PROBE_VA(parse_pair, "(kind, kind, first, second): one \"O&O&\" parse, released after"),
    PROBE_VA(check_args_count, "(given, name or None, min, max)"),
    PROBE_VA(to_ssize_t, "(value[, 'obj'|'optional'])"),
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_module = {
    PyModuleDef_HEAD_INIT, "velmor_convert_probe", "Drives the runtime's value converters.", -1, probe_methods,
};

}  // namespace

PyMODINIT_FUNC PyInit_velmor_convert_probe()
{
    if (fn_intern_static_ucso() < 0) {
        return nullptr;
    }
    ExporterType.tp_name = "velmor_convert_probe.Exporter";
    ExporterType.tp_basicsize = sizeof(ExporterObject);
    ExporterType.tp_flags = Py_TPFLAGS_DEFAULT;
    ExporterType.tp_doc = "Exporter(length=4, contiguous=True): a simple buffer of the given shape.";
    ExporterType.tp_new = PyType_GenericNew;
    ExporterType.tp_init = exporter_init;
    ExporterType.tp_as_buffer = &exporter_buffer;
    ExporterType.tp_methods = exporter_methods;
    if (PyType_Ready(&ExporterType) < 0) {
        return nullptr;
    }
    PyObject* module = PyModule_Create(&probe_module);
    if (module == nullptr) {
        return nullptr;
    }
    Py_INCREF(&ExporterType);
    if (PyModule_AddObject(module, "Exporter", reinterpret_cast<PyObject*>(&ExporterType)) < 0) {
        Py_DECREF(&ExporterType);
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
