// Values of the managed `object` type as the stand-in collections keep them: numbers, text,
// booleans and null in managed form, read from Python through the registered read table and
// written back through the write table and builders; any other Python value is kept as a
// reference to the Python object itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "interop_registrations.h"

namespace standin {

// The tagged value of the boundary: a 32-bit kind and a pointer-sized value.
struct VariantValue {
    int32_t kind;
    void* value;
};

class Boxed {
public:
    enum Kind { Null, Int, Float, Bool, Text, PyRef };

    Boxed() = default;
    static Boxed of_int(int64_t v);
    static Boxed of_double(double v);
    static Boxed of_text(std::u16string text);
    Boxed(const Boxed& other);
    Boxed& operator=(const Boxed& other);
    // A move takes the text and the Python reference over: no copy, no reference traffic.
    Boxed(Boxed&& other) noexcept : kind_(other.kind_)
    {
        copy_bits(other);
        other.kind_ = Null;
        other.int_ = 0;
    }
    // A value is dropped inside a managed call or an object's release, where releasing its
    // Python reference waits until that has ended (py_release; only when there is no memory to
    // keep it does it go at once): its destructor runs no Python code, so the unwind that Python
    // code may start to end the thread (thread_unwind.h) never passes it. The releasing members
    // are noexcept, and a growing vector of values moves them instead of copying every text and
    // Python reference.
    Boxed& operator=(Boxed&& other) noexcept;
    ~Boxed()
    {
        if (kind_ == Text || kind_ == PyRef)
            release();
    }

    // The managed value of a parameter of the `object` type; throws for values it cannot take.
    static Boxed from_variant(const VariantValue* value);
    // A new Python reference (through the write table); throws when the build failed.
    PyObjectOpaque* to_python() const;

    Kind kind() const { return kind_; }
    const std::u16string* text() const { return kind_ == Text ? text_ : nullptr; }
    // The number of an Int, Bool or Float value (0 for any other kind).
    int64_t as_int() const
    {
        return kind_ == Int || kind_ == Bool ? int_ : kind_ == Float ? static_cast<int64_t>(float_) : 0;
    }
    double as_double() const
    {
        return kind_ == Float ? float_ : kind_ == Int || kind_ == Bool ? static_cast<double>(int_) : 0.0;
    }
    bool equals(const Boxed& other) const;
    // Sort order of comparable values; throws InvalidOperationException for mixed kinds.
    bool less(const Boxed& other) const;
    std::string describe() const;

private:
    void swap(Boxed& other) noexcept;
    void release() noexcept;
    // The 8 bytes of the value, whichever member holds it.
    void copy_bits(const Boxed& from) noexcept { std::memcpy(&int_, &from.int_, sizeof(int_)); }

    // Sixteen bytes a value: a collection of a million items stays small and moves cheaply.
    Kind kind_ = Null;
    union {
        int64_t int_ = 0;  // Int, Bool
        double float_;  // Float
        std::u16string* text_;  // Text, owned
        PyObjectOpaque* py_;  // PyRef, one reference
    };
};

static_assert(std::is_nothrow_move_constructible<Boxed>::value && std::is_nothrow_move_assignable<Boxed>::value,
              "a vector of values moves them when it grows only if a move cannot throw");

// Sorts stably in either direction, as Python's sort does; a failed comparison (mixed kinds)
// throws and leaves the items as they were.
void sort_boxed(std::vector<Boxed>& items, bool reverse);

// Python references through the registered object API: a new reference (throws when no API
// is registered), and a release (nothing happens when none is, as on a late shutdown path).
// A release during a managed call, or during an object's release, waits until the outermost of
// them has ended (managed_entry.h, release_object).
// py_release_now releases at once, inside a call too: for an item whose value was copied out,
// so that a long read holds no Python object per item until the call ends.
void py_incref(PyObjectOpaque* obj);
void py_release(PyObjectOpaque* obj);
void py_release_now(PyObjectOpaque* obj);

// The fixed item a benchmarked read hands out under the floor control: 0, built through the
// write table as a stored integer is. False, with nothing made, when the table is not there.
bool floor_item(PyObjectOpaque** out);

// The registered static callback table at `position` (read 0, write 1, ..., rawio 7).
void** static_callback_table(int position);
// Takes the Python error a failed callback left over (its text into a managed exception, the
// Python error cleared) and throws it.
[[noreturn]] void throw_python_error(const char* what);

}  // namespace standin
