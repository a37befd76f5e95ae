#include "decimal_convert.h"

#include <exception>
#include <new>
#include <vector>

#include "interned_ids.h"
#include "py_owned.h"
#include "thread_ready.h"
#include "type_import.h"

namespace {

constexpr int kMaxDigits = 29;  // 2^96 - 1 has 29 digits
constexpr int kMaxScale = 28;
constexpr int kGroupDigits = 9;
const uint64_t kPow10[kGroupDigits + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

const char kTooLarge[] = "value too large for .Net decimal";

void add_one(PyDecimalConvInfo* info, uint32_t m[3])
{
    for (int i = 0; i < 3; ++i) {
        if (++m[i] != 0) {
            return;
        }
    }
    info->overflow = 1;
}

// M from the first `kept` digits. With a rounding digit (0-based index `round`)
// the value is rounded half to even, every digit after the rounding one
// taking part, as the managed decimal rounds.
void accumulate(const std::vector<uint8_t>& digits, int64_t kept, int64_t round, PyDecimalConvInfo* info, uint32_t m[3])
{
    m[0] = m[1] = m[2] = 0;
    info->overflow = 0;
    info->count = 0;
    info->round_position = round < 0 ? -1 : static_cast<int32_t>(round + 1);
    for (int64_t start = 0; start < kept; start += kGroupDigits) {
        const int64_t end = start + kGroupDigits < kept ? start + kGroupDigits : kept;
        uint64_t group = 0;
        for (int64_t i = start; i < end; ++i) {
            group = group * 10 + digits[i];
        }
        py_to_clr_accept_decimal_mantissa(info, m, group, static_cast<int32_t>(end - start));
    }
    if (round < 0) {
        return;
    }
    const uint8_t digit = digits[round];
    bool up = digit > 5;
    if (digit == 5) {
        bool beyond = false;
        for (size_t i = static_cast<size_t>(round) + 1; i < digits.size() && !beyond; ++i) {
            beyond = digits[i] != 0;
        }
        const bool odd = kept > 0 && (digits[kept - 1] & 1) != 0;
        up = beyond || odd;
    }
    if (up) {
        add_one(info, m);
    }
}

int from_digits(const std::vector<uint8_t>& digits, int64_t e, int32_t sign, uint32_t d[4])
{
    const int64_t n = static_cast<int64_t>(digits.size());
    if (n >= 2 && e > kMaxDigits - n) {
        PyErr_SetString(PyExc_OverflowError, kTooLarge);
        return 0;
    }
    int64_t kept = n;
    int64_t round = -1;
    if (e < -kMaxScale) {
        kept = n + e + kMaxScale;
        e = -kMaxScale;
        if (kept < 0) {
            kept = 0;
        } else {
            round = kept;
        }
    }
    if (kept > kMaxDigits) {
        e += kept - kMaxDigits;
        kept = kMaxDigits;
        round = kMaxDigits;
    }
    PyDecimalConvInfo info {0, e, sign, 0, -1};
    uint32_t m[3];
    accumulate(digits, kept, round, &info, m);
    // 29 fractional digits that do not fit: keep 28, rounded from the original digits.
    if (info.overflow && kept == kMaxDigits && e < 0) {
        ++e;
        accumulate(digits, kMaxDigits - 1, kMaxDigits - 1, &info, m);
    }
    if (info.overflow) {
        PyErr_SetString(PyExc_OverflowError, kTooLarge);
        return 0;
    }
    if (m[0] == 0 && m[1] == 0 && m[2] == 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
        return 1;
    }
    uint32_t scale = 0;
    if (e > 0) {
        // 10^29 alone exceeds 96 bits, so the loop stays short.
        for (int64_t i = 0; i < e && !info.overflow; ++i) {
            py_to_clr_accept_decimal_mantissa(&info, m, 0, 1);
        }
        if (info.overflow) {
            PyErr_SetString(PyExc_OverflowError, kTooLarge);
            return 0;
        }
    } else {
        scale = static_cast<uint32_t>(-e);
    }
    d[0] = m[0];
    d[1] = m[1];
    d[2] = m[2];
    d[3] = scale << 16 | (static_cast<uint32_t>(sign) & 1) << 31;
    return 1;
}

// e from the "exponent" attribute: an int, or one of the special-value strings.
int read_exponent(PyObject* exponent, int64_t* e)
{
    if (PyUnicode_Check(exponent)) {
        if (PyUnicode_CompareWithASCIIString(exponent, "F") == 0) {
            PyErr_Format(PyExc_OverflowError, "value too large for .Net '%s'", "Decimal");
        } else if (PyUnicode_CompareWithASCIIString(exponent, "n") == 0
                   || PyUnicode_CompareWithASCIIString(exponent, "N") == 0) {
            PyErr_SetString(PyExc_OverflowError, "value is not a number");
        } else {
            PyErr_Format(PyExc_TypeError, "can't build '%s' from exponent value '%U'", "Decimal", exponent);
        }
        return 0;
    }
    if (!PyLong_Check(exponent)) {
        PyErr_Format(PyExc_TypeError, "unknown exponent type '%s'", Py_TYPE(exponent)->tp_name);
        return 0;
    }
    const long long v = PyLong_AsLongLong(exponent);
    if (v == -1 && PyErr_Occurred()) {
        return 0;
    }
    *e = v;
    return 1;
}

int read_digits(PyObject* sequence, std::vector<uint8_t>* digits)
{
    // A tuple of our own: reading a digit may run Python code (__index__) that changes a
    // list given here, and the items must stay alive and in place while they are read.
    PyOwned stable;
    if (PyTuple_CheckExact(sequence)) {
        Py_INCREF(sequence);
        stable.reset(sequence);
    } else {
        PyOwned iterator(PyObject_GetIter(sequence));
        if (!iterator) {
            if (PyErr_ExceptionMatches(PyExc_TypeError)) {
                PyErr_SetString(PyExc_TypeError, "decimal digits must be a sequence");
            }
            return 0;
        }
        stable.reset(PySequence_Tuple(iterator.get()));
        if (!stable) {
            return 0;
        }
    }
    const Py_ssize_t n = PyTuple_GET_SIZE(stable.get());
    PyObject** items = &PyTuple_GET_ITEM(stable.get(), 0);
    if (!PyShThread_Ready()) {  // nothing could be thrown on this thread
        PyErr_NoMemory();
        return 0;
    }
    try {
        digits->reserve(static_cast<size_t>(n));
    } catch (const std::exception&) {
        PyErr_NoMemory();
        return 0;
    }
    for (Py_ssize_t i = 0; i < n; ++i) {
        const long digit = PyLong_AsLong(items[i]);
        if (digit == -1 && PyErr_Occurred()) {
            return 0;
        }
        // Anything but a decimal digit would silently corrupt the mantissa.
        if (digit < 0 || digit > 9) {
            PyErr_Format(PyExc_ValueError, "a decimal digit must be 0 to 9, not %ld", digit);
            return 0;
        }
        digits->push_back(static_cast<uint8_t>(digit));
    }
    return 1;
}

}  // namespace

void py_to_clr_accept_decimal_mantissa(PyDecimalConvInfo* info, uint32_t m[3], uint64_t group_value,
                                       int32_t group_digits)
{
    const uint64_t multiplier = kPow10[group_digits];
    uint64_t carry = group_value;
    for (int i = 0; i < 3; ++i) {
        const uint64_t product = static_cast<uint64_t>(m[i]) * multiplier + carry;
        m[i] = static_cast<uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        info->overflow = 1;
    }
    info->count += group_digits;
}

int fn_conv_py_decimal_tuple_to_clr_decimal(PyObject* value, uint32_t d[4])
{
    int64_t e = 0;
    {
        PyOwned exponent(PyObject_GetAttr(value, PyWrpIdDecimal_Exponent));
        if (!exponent || !read_exponent(exponent.get(), &e)) {
            return 0;
        }
    }
    long sign = 0;
    {
        PyOwned sign_object(PyObject_GetAttr(value, PyWrpIdDecimal_Sign));
        if (!sign_object) {
            return 0;
        }
        sign = PyLong_AsLong(sign_object.get());
        if (sign == -1 && PyErr_Occurred()) {
            return 0;
        }
    }
    std::vector<uint8_t> digits;
    {
        PyOwned digits_object(PyObject_GetAttr(value, PyWrpIdDecimal_Digits));
        if (!digits_object || !read_digits(digits_object.get(), &digits)) {
            return 0;
        }
    }
    return from_digits(digits, e, static_cast<int32_t>(sign & 1), d);
}

int fn_conv_py_decimal_to_clr_decimal(PyObject* value, uint32_t d[4])
{
    const int is_tuple = PyShImport_IsInstance(value, PyWrpIdModuleName_Decimal, PyWrpIdTypeName_DecimalTuple);
    if (is_tuple < 0) {
        return 0;
    }
    if (is_tuple) {
        return fn_conv_py_decimal_tuple_to_clr_decimal(value, d);
    }
    const int is_decimal = PyShImport_IsInstance(value, PyWrpIdModuleName_Decimal, PyWrpIdTypeName_Decimal);
    if (is_decimal < 0) {
        return 0;
    }
    if (!is_decimal) {
        PyErr_Format(PyExc_TypeError, "can't build Decimal from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    PyOwned tuple(PyObject_CallMethodObjArgs(value, PyWrpIdDecimal_AsTuple, nullptr));
    if (!tuple) {
        return 0;
    }
    return fn_conv_py_decimal_tuple_to_clr_decimal(tuple.get(), d);
}

PyObject* fn_conv_clr_decimal_to_py_decimal(const uint32_t d[4])
{
    // Digits of the 96-bit mantissa, least significant first.
    uint32_t m[3] = {d[0], d[1], d[2]};
    char reversed[kMaxDigits + 1];
    int count = 0;
    do {
        uint64_t remainder = 0;
        for (int i = 2; i >= 0; --i) {
            const uint64_t part = remainder << 32 | m[i];
            m[i] = static_cast<uint32_t>(part / 10);
            remainder = part % 10;
        }
        reversed[count++] = static_cast<char>(remainder);
    } while (m[0] != 0 || m[1] != 0 || m[2] != 0);

    PyOwned digits(PyTuple_New(count));
    if (!digits) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        PyObject* digit = PyLong_FromLong(reversed[count - 1 - i]);
        if (digit == nullptr) {
            return nullptr;
        }
        PyTuple_SET_ITEM(digits.get(), i, digit);
    }
    const long scale = (d[3] >> 16) & 255;
    PyOwned tuple(Py_BuildValue("(lOl)", static_cast<long>(d[3] >> 31), digits.get(), -scale));
    if (!tuple) {
        return nullptr;
    }
    PyOwned decimal_type(PyShImport_ImportType(PyWrpIdModuleName_Decimal, PyWrpIdTypeName_Decimal));
    if (!decimal_type) {
        return nullptr;
    }
    PyOwned args(Py_BuildValue("(O)", tuple.get()));
    if (!args) {
        return nullptr;
    }
    return PyObject_Call(decimal_type.get(), args.get(), nullptr);
}

int fn_read_py_decimal(PyObject* value, uint32_t d[4])
{
    return fn_conv_py_decimal_to_clr_decimal(value, d);
}

int fn_read_py_decimal_tuple(PyObject* value, uint32_t d[4])
{
    return fn_conv_py_decimal_tuple_to_clr_decimal(value, d);
}

PyObject* fn_write_py_decimal(const uint32_t d[4])
{
    return fn_conv_clr_decimal_to_py_decimal(d);
}
