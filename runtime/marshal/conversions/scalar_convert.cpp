#include "scalar_convert.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "interned_ids.h"
#include "py_owned.h"
#include "type_import.h"

// --- booleans ---

int fn_conv_py_bool_to_clr_bool(PyObject* value, bool* out)
{
    if (!PyBool_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build bool from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    *out = value == Py_True;
    return 1;
}

int fn_conv_py_bool_to_clr_byte(PyObject* value, uint8_t* out)
{
    bool flag = false;
    if (!fn_conv_py_bool_to_clr_bool(value, &flag)) {
        return 0;
    }
    *out = flag ? 1 : 0;
    return 1;
}

// A failing truth test reads as true; its error stays set for the managed side.
bool fn_read_py_bool(PyObject* value)
{
    return PyObject_IsTrue(value) != 0;
}

PyObject* fn_write_py_bool(uint32_t value)
{
    return PyBool_FromLong(value != 0);
}

// --- integers ---

namespace {

// 1 accepted, 0 failed with the error set.
int accept_integer(PyObject* value)
{
    const int accepted = PyShLong_Check(value);
    if (accepted == 0) {
        PyErr_Format(PyExc_TypeError, "integer argument expected, got '%s'", Py_TYPE(value)->tp_name);
    }
    return accepted == 1;
}

template <typename T>
int convert_signed(PyObject* value, T* out, long low, long high, const char* range_text)
{
    if (!accept_integer(value)) {
        return 0;
    }
    const long v = PyLong_AsLong(value);
    if (v == -1 && PyErr_Occurred()) {
        return 0;
    }
    if (v < low || v > high) {
        PyErr_Format(PyExc_OverflowError, range_text, v);
        return 0;
    }
    *out = static_cast<T>(v);
    return 1;
}

template <typename T>
int convert_unsigned(PyObject* value, T* out, unsigned long high, const char* range_text)
{
    if (!accept_integer(value)) {
        return 0;
    }
    const unsigned long v = PyLong_AsUnsignedLong(value);
    if (v == static_cast<unsigned long>(-1) && PyErr_Occurred()) {
        return 0;
    }
    if (v > high) {
        PyErr_Format(PyExc_OverflowError, range_text, v);
        return 0;
    }
    *out = static_cast<T>(v);
    return 1;
}

}  // namespace

int PyShLong_Check(PyObject* value)
{
    if (PyLong_CheckExact(value)) {
        return 1;
    }
    if (!PyLong_Check(value) || PyBool_Check(value)) {
        return 0;
    }
    // Of the other int subclasses only enumeration members (IntEnum, IntFlag)
    // pass: their type is an instance of the enumeration metaclass.
    PyOwned metaclass(PyShImport_ImportEnumType());
    if (!metaclass) {
        return -1;
    }
    const int is_member = PyObject_IsInstance(reinterpret_cast<PyObject*>(Py_TYPE(value)), metaclass.get());
    return is_member < 0 ? -1 : is_member;
}

int fn_conv_py_long_to_clr_int8(PyObject* value, int8_t* out)
{
    return convert_signed(value, out, INT8_MIN, INT8_MAX, "value '%li' is out of the INT8 range");
}

int fn_conv_py_ulong_to_clr_uint8(PyObject* value, uint8_t* out)
{
    return convert_unsigned(value, out, UINT8_MAX, "value '%lu' is out of the UINT8 range");
}

int fn_conv_py_long_to_clr_int16(PyObject* value, int16_t* out)
{
    return convert_signed(value, out, INT16_MIN, INT16_MAX, "value '%li' is out of the INT16 range");
}

int fn_conv_py_ulong_to_clr_uint16(PyObject* value, uint16_t* out)
{
    return convert_unsigned(value, out, UINT16_MAX, "value '%lu' is out of the UINT16 range");
}

int fn_conv_py_long_to_clr_int32(PyObject* value, int32_t* out)
{
    return convert_signed(value, out, INT32_MIN, INT32_MAX, "value '%li' is out of the INT32 range");
}

int fn_conv_py_ulong_to_clr_uint32(PyObject* value, uint32_t* out)
{
    return convert_unsigned(value, out, UINT32_MAX, "value '%lu' is out of the UINT32 range");
}

int fn_conv_py_long_to_clr_int64(PyObject* value, int64_t* out)
{
    if (!accept_integer(value)) {
        return 0;
    }
    const long long v = PyLong_AsLongLong(value);
    if (v == -1 && PyErr_Occurred()) {
        return 0;
    }
    *out = v;
    return 1;
}

int fn_conv_py_ulong_to_clr_uint64(PyObject* value, uint64_t* out)
{
    if (!accept_integer(value)) {
        return 0;
    }
    const unsigned long long v = PyLong_AsUnsignedLongLong(value);
    if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        return 0;
    }
    *out = v;
    return 1;
}

namespace {

// A read that failed because the value does not fit (or is no integer) moves on to the next
// width; any other error (from an __index__, MemoryError) is not ours to drop.
bool width_refused()
{
    if (PyErr_ExceptionMatches(PyExc_OverflowError) || PyErr_ExceptionMatches(PyExc_TypeError)) {
        PyErr_Clear();
        return true;
    }
    return false;
}

}  // namespace

int fn_read_py_vers_long(PyObject* value, int64_t* out)
{
    const long v = PyLong_AsLong(value);
    const bool failed = v == -1 && PyErr_Occurred();
    if (!failed && v >= INT32_MIN && v <= INT32_MAX) {
        *out = v;
        return 1;
    }
    if (failed && !width_refused()) {
        return 0;
    }
    const long long wide = PyLong_AsLongLong(value);
    if (!(wide == -1 && PyErr_Occurred())) {
        *out = wide;
        return 2;
    }
    if (!width_refused()) {
        return 0;
    }
    const unsigned long long uwide = PyLong_AsUnsignedLongLong(value);
    if (!(uwide == static_cast<unsigned long long>(-1) && PyErr_Occurred())) {
        *out = static_cast<int64_t>(uwide);
        return 3;
    }
    if (!width_refused()) {
        return 0;
    }
    PyErr_Format(PyExc_TypeError, "can't build integer value from '%s'", Py_TYPE(value)->tp_name);
    return 0;
}

PyObject* fn_write_py_long(int32_t value)
{
    return PyLong_FromLong(value);
}

PyObject* fn_write_py_ulong(uint32_t value)
{
    return PyLong_FromUnsignedLong(value);
}

PyObject* fn_write_py_longlong(int64_t value)
{
    return PyLong_FromLongLong(value);
}

PyObject* fn_write_py_ulonglong(uint64_t value)
{
    return PyLong_FromUnsignedLongLong(value);
}

// --- floating point ---

int fn_conv_py_float_to_clr_double(PyObject* value, double* out)
{
    if (!PyFloat_Check(value)) {
        PyErr_Format(PyExc_TypeError, "numeric argument expected, got '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    // A float or a subclass holds its value: read at once, as PyFloat_AsDouble would, nothing can fail.
    *out = PyFloat_AS_DOUBLE(value);
    return 1;
}

int fn_conv_py_float_to_clr_float(PyObject* value, float* out)
{
    double v = 0.0;
    if (!fn_conv_py_float_to_clr_double(value, &v)) {
        return 0;
    }
    // Round to nearest, written out so that no out-of-range conversion is left to the compiler: a
    // finite value at or beyond the halfway point between FLT_MAX and 2**128 becomes an infinity
    // of its sign, anything between FLT_MAX and that point rounds down to FLT_MAX.
    const double halfway = 3.4028235677973366e38;
    if (std::isfinite(v) && std::fabs(v) >= halfway)
        *out = std::copysign(HUGE_VALF, static_cast<float>(v > 0 ? 1 : -1));
    else if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
        *out = std::copysign(FLT_MAX, static_cast<float>(v > 0 ? 1 : -1));
    else
        *out = static_cast<float>(v);
    return 1;
}

int fn_read_py_double(PyObject* value, double* out)
{
    const double v = PyFloat_AsDouble(value);
    if (v == -1.0 && PyErr_Occurred()) {
        return 0;
    }
    *out = v;
    return 1;
}

PyObject* fn_write_py_double(double value)
{
    return PyFloat_FromDouble(value);
}
