// Records that cross between native code and the managed interop assembly.
// The managed side reads and writes them with the same layout: fields in this
// order, natural alignment of the 64-bit platform. The asserts below pin it.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>

struct VariantArg;

// A str lent without copying: code-point count (-1 for None), bytes per code
// point (1, 2 or 4), the str's own storage. Callers start from {-1, 0, nullptr}.
struct PyStringArg {
    int32_t length;
    int32_t char_size;
    const void* data;
};

// A str-or-path argument: the view plus the str decoded from a non-str
// argument (owned; released by the caller after the managed call). A failed
// conversion leaves the record as it was.
struct PyEphStrArg {
    PyStringArg str;
    PyObject* temp;
};

// A bytes-like object lent for one call. `view` points at caller storage of
// the interpreter's buffer record (zero-filled); when `acquired` is 1 the
// caller releases it with PyBuffer_Release after the managed call. A failed
// conversion leaves `acquired` 0 and holds nothing.
struct PyBytesArg {
    int32_t acquired;
    Py_buffer* view;
    const void* data;
    int32_t length;
};

// A managed System.Version: count -1 for None, else 2 to 4 meaningful words.
struct PySysVersionArg {
    int32_t count;
    int32_t major;
    int32_t minor;
    int32_t build;
    int32_t revision;
};

// The view through which the nullable argument converters write one element.
struct PyNullableGenArg {
    uint32_t has_value;
    void* value;
};

// Managed decimal: 96-bit unsigned mantissa in three words, then the flags
// word (scale in bits 16-23, sign in bit 31).
struct ClrDecimal {
    uint32_t lo;
    uint32_t mid;
    uint32_t hi;
    uint32_t flags;
};

// DateTime value: ticks (100 ns since 0001-01-01) in bits 0-61, kind in 62-63.
using ClrDateTime = int64_t;

constexpr int64_t kClrDateTimeTicksMask = (int64_t(1) << 62) - 1;
constexpr int64_t kClrDateTimeKindUtc = int64_t(1) << 62;
constexpr int64_t kClrDateTimeMaxTicks = 3155378975999999999LL;

// A DateTime of kind local (2 or 3) is followed by its UTC offset in ticks.
struct ClrLocalDateTime {
    int64_t value;
    int64_t utc_offset;
};

// DateTimeOffset: clock time as seen at the offset, and the offset (clock - UTC).
struct ClrDateTimeOffset {
    int64_t clock;
    int64_t offset;
};

// What the datetime/time read entries fill: the object's own clock ticks and,
// for an aware object, its UTC offset.
struct ClrDateTimeReadPair {
    int64_t ticks;
    int64_t offset;
};


static_assert(sizeof(void*) == 8, "the records are laid out for a 64-bit platform");

static_assert(sizeof(PyStringArg) == 16, "PyStringArg layout");
static_assert(offsetof(PyStringArg, char_size) == 4, "PyStringArg layout");
static_assert(offsetof(PyStringArg, data) == 8, "PyStringArg layout");

static_assert(sizeof(PyEphStrArg) == 24, "PyEphStrArg layout");
static_assert(offsetof(PyEphStrArg, temp) == 16, "PyEphStrArg layout");

static_assert(sizeof(Py_buffer) == 80, "the managed side allocates 80 bytes per buffer record");
static_assert(sizeof(PyBytesArg) == 32, "PyBytesArg layout");
static_assert(offsetof(PyBytesArg, view) == 8, "PyBytesArg layout");
static_assert(offsetof(PyBytesArg, data) == 16, "PyBytesArg layout");
static_assert(offsetof(PyBytesArg, length) == 24, "PyBytesArg layout");

static_assert(sizeof(PySysVersionArg) == 20, "PySysVersionArg layout");
static_assert(offsetof(PySysVersionArg, revision) == 16, "PySysVersionArg layout");

static_assert(sizeof(PyNullableGenArg) == 16, "PyNullableGenArg layout");
static_assert(offsetof(PyNullableGenArg, value) == 8, "PyNullableGenArg layout");

static_assert(sizeof(ClrDecimal) == 16 && offsetof(ClrDecimal, flags) == 12, "decimal layout");
static_assert(sizeof(ClrLocalDateTime) == 16 && offsetof(ClrLocalDateTime, utc_offset) == 8, "local DateTime layout");
static_assert(sizeof(ClrDateTimeOffset) == 16 && offsetof(ClrDateTimeOffset, offset) == 8, "DateTimeOffset layout");
static_assert(sizeof(ClrDateTimeReadPair) == 16 && offsetof(ClrDateTimeReadPair, offset) == 8, "read pair layout");
