#include "string_convert.h"

#include <climits>
#include <exception>
#include <new>

#include "interned_ids.h"
#include "thread_ready.h"

namespace {

// Little-endian whatever the platform; the empty handler name is deliberate:
// malformed text fails with the interpreter's unknown-handler LookupError.
PyObject* decode_utf16(const char16_t* units, Py_ssize_t count)
{
    if (count < 0 || (units == nullptr && count != 0)) {
        PyErr_BadInternalCall();
        return nullptr;
    }
    if (count > PY_SSIZE_T_MAX / 2) {
        PyErr_NoMemory();
        return nullptr;
    }
    int byteorder = -1;
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units), count * 2, "", &byteorder);
}

// Before 3.12 a str may still have to build its canonical storage: 1 when it has it.
int ready(PyObject* value)
{
#if PY_VERSION_HEX < 0x030C0000
    if (!PyUnicode_IS_READY(value) && _PyUnicode_Ready(value) < 0) {
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return 0;
    }
#else
    (void)value;
#endif
    return 1;
}

template <typename Unit>
Py_ssize_t first_surrogate(const void* data, Py_ssize_t length)
{
    const Unit* units = static_cast<const Unit*>(data);
    for (Py_ssize_t i = 0; i < length; ++i)
        if (units[i] >= 0xD800 && units[i] <= 0xDFFF)
            return i;
    return -1;
}

// A str of 2- or 4-byte storage: 1 when it holds no surrogate, else 0 with the error.
int refuse_wide_surrogates(PyObject* value, int kind, Py_ssize_t length)
{
    const Py_ssize_t at = kind == PyUnicode_2BYTE_KIND ? first_surrogate<Py_UCS2>(PyUnicode_DATA(value), length)
                                                       : first_surrogate<Py_UCS4>(PyUnicode_DATA(value), length);
    if (at < 0)
        return 1;
    // Managed text is UTF-16: a surrogate code point would be read back as part of a pair or as
    // malformed text. The interpreter's own encoder raises the error a Char parameter gives.
    PyObject* encoded = PyUnicode_AsUTF16String(value);
    if (encoded != nullptr) {
        Py_DECREF(encoded);
        PyErr_SetString(PyExc_SystemError, "a surrogate code point passed the UTF-16 encoder");
    }
    return 0;
}

void view_of(PyObject* value, int kind, Py_ssize_t length, PyStringArg* out)
{
    out->length = static_cast<int32_t>(length);
    out->char_size = kind;
    out->data = PyUnicode_DATA(value);
}

// The view of any other str, a call of its own so that a Latin-1 str's path stays short: the
// storage's kind and length are checked, and wider storage is scanned for surrogates.
__attribute__((noinline)) int view_of_other(PyObject* value, int kind, Py_ssize_t length, PyStringArg* out)
{
    if (kind != 1 && kind != 2 && kind != 4) {
        PyErr_Format(PyExc_TypeError, "unknown unicode encoding '%i'", kind);
        return 0;
    }
    // The managed length is 32 bits: a longer str must not pass truncated.
    if (length > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "string is too long");
        return 0;
    }
    if (kind != PyUnicode_1BYTE_KIND && !refuse_wide_surrogates(value, kind, length))
        return 0;
    view_of(value, kind, length, out);
    return 1;
}

}  // namespace

int fn_refuse_surrogates(PyObject* value)
{
    if (!ready(value))
        return 0;
    // Latin-1 storage cannot hold one; wider storage is scanned, without a copy.
    const int kind = static_cast<int>(PyUnicode_KIND(value));
    if (kind == PyUnicode_1BYTE_KIND)
        return 1;
    return refuse_wide_surrogates(value, kind, PyUnicode_GET_LENGTH(value));
}

int fn_refuse_surrogate_items(PyObject* value)
{
    if (PyUnicode_Check(value))
        return fn_refuse_surrogates(value);
    if (!PyList_CheckExact(value) && !PyTuple_CheckExact(value))
        return 1;
    // Only strs are looked at, and nothing here runs Python code: the items stay as they are.
    PyObject** items = PySequence_Fast_ITEMS(value);
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(value);
    for (Py_ssize_t i = 0; i < count; ++i)
        if (PyUnicode_Check(items[i]) && !fn_refuse_surrogates(items[i]))
            return 0;
    return 1;
}

int fn_conv_py_string_to_clr_string_value(PyObject* value, PyStringArg* out)
{
    if (!ready(value))
        return 0;
    const int kind = static_cast<int>(PyUnicode_KIND(value));
    const Py_ssize_t length = PyUnicode_GET_LENGTH(value);
    if (kind == PyUnicode_1BYTE_KIND && length <= INT32_MAX) {
        view_of(value, kind, length, out);
        return 1;
    }
    return view_of_other(value, kind, length, out);
}

int fn_conv_py_string_to_clr_string(PyObject* value, PyStringArg* out)
{
    if (value == Py_None) {
        out->length = -1;
        return 1;
    }
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build String from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    return fn_conv_py_string_to_clr_string_value(value, out);
}

int fn_read_py_string(PyObject* value, PyStringArg* out)
{
    // The view reads the object's storage: only a str may reach it.
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build String from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    return fn_conv_py_string_to_clr_string_value(value, out);
}

int fn_conv_py_strorpath_to_clr_string(PyObject* value, PyEphStrArg* out)
{
    if (value == nullptr) {
        fn_release_py_strorpath_arg(out);
        return 1;
    }
    if (value == Py_None) {
        out->temp = nullptr;
        out->str.length = -1;
        return 1;
    }
    if (PyUnicode_Check(value)) {
        PyStringArg view = out->str;
        if (!fn_conv_py_string_to_clr_string_value(value, &view)) {
            return 0;
        }
        out->str = view;
        out->temp = nullptr;
        return 1;
    }
    PyObject* decoded = nullptr;
    if (!PyUnicode_FSDecoder(value, &decoded)) {
        return 0;
    }
    PyStringArg view = out->str;
    if (!fn_conv_py_string_to_clr_string_value(decoded, &view)) {
        Py_DECREF(decoded);
        return 0;
    }
    out->str = view;
    out->temp = decoded;
    return Py_CLEANUP_SUPPORTED;
}

void fn_release_py_strorpath_arg(PyEphStrArg* arg)
{
    if (arg->temp != nullptr) {
        PyObject* temp = arg->temp;
        // The view pointed into the released str.
        arg->temp = nullptr;
        arg->str = PyStringArg {-1, 0, nullptr};
        Py_DECREF(temp);
    }
}

int fn_conv_py_string_to_clr_char(PyObject* value, uint16_t* out)
{
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build Char from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    PyObject* encoded = PyUnicode_AsUTF16String(value);
    if (encoded == nullptr) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_TypeError, "cannot convert unicode object to byte string");
        }
        return 0;
    }
    // A byte-order mark, then exactly one unit.
    if (PyBytes_GET_SIZE(encoded) != 4) {
        Py_DECREF(encoded);
        PyErr_SetString(PyExc_TypeError, "string must contain one UTF-16 code unit");
        return 0;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(encoded));
    *out = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8));
    Py_DECREF(encoded);
    return 1;
}

std::u16string* fn_create_u16_buffer(const char16_t* units, int32_t count)
{
    if (count < 0 || (units == nullptr && count != 0)) {
        return nullptr;
    }
    // The managed side owns the copy; no exception may leave this entry.
    if (!PyShThread_Ready())
        return nullptr;
    try {
        return count == 0 ? new std::u16string() : new std::u16string(units, static_cast<size_t>(count));
    } catch (const std::exception&) {
        return nullptr;
    }
}

PyObject* fn_conv_clr_string_to_py_string(const char16_t* units, int32_t count)
{
    return decode_utf16(units, count);
}

PyObject* fn_conv_clr_string_to_py_string_value(const char16_t* units, int64_t count)
{
    return decode_utf16(units, static_cast<Py_ssize_t>(count));
}

PyObject* fn_conv_clr_string_to_py_unraisable(const char16_t* units, int32_t count)
{
    PyObject* result = decode_utf16(units, count);
    if (result == nullptr) {
        PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
    }
    return result;
}

PyObject* fn_conv_clr_char_to_py_string(uint16_t unit)
{
    const char16_t c = static_cast<char16_t>(unit);
    return decode_utf16(&c, 1);
}

PyObject* fn_write_py_char(uint16_t unit)
{
    return fn_conv_clr_char_to_py_string(unit);
}
