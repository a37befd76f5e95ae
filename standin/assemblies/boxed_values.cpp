#include "boxed_values.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "managed_entry.h"
#include "managed_exception.h"
#include "thread_state.h"

namespace standin {

namespace {

// Kinds of the `object` values the host writes.
constexpr int32_t kRefHandle = 0;
constexpr int32_t kStructHandle = 1;
constexpr int32_t kStr = 2;
constexpr int32_t kBool = 4;
constexpr int32_t kInt = 5;
constexpr int32_t kFloat = 6;

struct StringView {
    int32_t length;
    int32_t char_size;
    const void* data;
};

typedef int (*ReadString)(PyObjectOpaque*, StringView*);
typedef bool (*ReadBool)(PyObjectOpaque*);
typedef int (*ReadLong)(PyObjectOpaque*, int64_t*);
typedef int (*ReadDouble)(PyObjectOpaque*, double*);
typedef PyObjectOpaque* (*WriteBool)(uint32_t);
typedef PyObjectOpaque* (*WriteLongLong)(int64_t);
typedef PyObjectOpaque* (*WriteDouble)(double);
typedef PyObjectOpaque* (*GetNone)();
typedef void (*RefFn)(PyObjectOpaque*);

void* read_entry(int index)
{
    void** table = static_callback_table(0);
    if (!table[index])
        throw_managed("System.InvalidOperationException", "the read callbacks are incomplete.");
    return table[index];
}

void* write_entry(int index)
{
    void** table = static_callback_table(1);
    if (!table[index])
        throw_managed("System.InvalidOperationException", "the write callbacks are incomplete.");
    return table[index];
}

void* obj_api(int index)
{
    void** api = registrations().obj_api;
    if (!api || !api[index])
        throw_managed("System.InvalidOperationException", "no object API registered.");
    return api[index];
}

}  // namespace

void py_incref(PyObjectOpaque* obj)
{
    reinterpret_cast<RefFn>(obj_api(1))(obj);
}

namespace {

// The references dropped during a call, released when the outermost call ends: plain memory in
// the thread's state (thread_state.h), reached once thread_ready() said it is made; each
// function looks the state up once.
typedef ThreadState::Dropped Dropped;

// Keeps `obj` for the end of the outermost call; false when the list cannot grow.
bool keep_dropped(Dropped& list, PyObjectOpaque* obj) noexcept
{
    if (list.size == list.capacity) {
        const size_t capacity = list.capacity != 0 ? list.capacity * 2 : 16;
        void* grown = std::realloc(list.items, capacity * sizeof(PyObjectOpaque*));
        if (grown == nullptr)
            return false;
        list.items = static_cast<PyObjectOpaque**>(grown);
        list.capacity = capacity;
    }
    list.items[list.size++] = obj;
    return true;
}

}  // namespace

void enter_managed_call() noexcept
{
    ++own_thread_state().call_depth;
}

void leave_managed_call()
{
    ThreadState& state = own_thread_state();
    if (--state.call_depth > 0 || state.dropped.size == 0)
        return;
    // Taken out first: a finalizer run by one of these releases may make managed calls of its
    // own, which drop and release theirs.
    struct Taken {
        Dropped list;
        ~Taken() { std::free(list.items); }
    } taken {state.dropped};
    state.dropped = Dropped {};
    for (size_t i = 0; i < taken.list.size; ++i)
        py_release(taken.list.items[i]);
}

void abandon_managed_call(bool leave) noexcept
{
    ThreadState& state = own_thread_state();
    if (leave)
        --state.call_depth;
    state.thread_ending = true;
    std::free(state.dropped.items);
    state.dropped = Dropped {};
}

void py_release(PyObjectOpaque* obj)
{
    void** api = registrations().obj_api;
    if (!obj || !api || !api[2])
        return;
    // A thread whose state cannot be made (a release with no memory left, see release_object)
    // has no call to wait for.
    if (!thread_ready()) {
        reinterpret_cast<RefFn>(api[2])(obj);
        return;
    }
    ThreadState& state = own_thread_state();
    if (state.thread_ending)
        return;
    if (state.call_depth > 0 && keep_dropped(state.dropped, obj))
        return;  // else no room to keep it: released at once
    reinterpret_cast<RefFn>(api[2])(obj);
}

void py_release_now(PyObjectOpaque* obj)
{
    void** api = registrations().obj_api;
    if (obj && api && api[2] && (!thread_ready() || !own_thread_state().thread_ending))
        reinterpret_cast<RefFn>(api[2])(obj);
}

namespace {

std::u16string to_units(const StringView& view)
{
    std::u16string out;
    for (int32_t i = 0; i < view.length; ++i) {
        uint32_t cp;
        if (view.char_size == 1)
            cp = static_cast<const uint8_t*>(view.data)[i];
        else if (view.char_size == 2)
            cp = static_cast<const uint16_t*>(view.data)[i];
        else
            cp = static_cast<const uint32_t*>(view.data)[i];
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string to_utf8(const StringView& view)
{
    std::string out;
    for (int32_t i = 0; i < view.length; ++i) {
        uint32_t cp = view.char_size == 1 ? static_cast<const uint8_t*>(view.data)[i]
            : view.char_size == 2         ? static_cast<const uint16_t*>(view.data)[i]
                                          : static_cast<const uint32_t*>(view.data)[i];
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }
    return out;
}

}  // namespace

void** static_callback_table(int position)
{
    void*** tables = registrations().static_tables;
    if (!tables || !tables[position])
        throw_managed("System.InvalidOperationException", "the static callback tables are not registered.");
    return tables[position];
}

bool floor_item(PyObjectOpaque** out)
{
    void*** tables = registrations().static_tables;
    void* write_long = tables && tables[1] ? tables[1][4] : nullptr;
    if (!write_long)
        return false;
    PyObjectOpaque* made = reinterpret_cast<WriteLongLong>(write_long)(0);
    if (!made)
        return false;
    *out = made;
    return true;
}

// The Python error is taken over (and cleared) as the managed side does: its text becomes the
// message of a managed exception, which the entry's boundary reports back.
void throw_python_error(const char* what)
{
    std::string message = std::string(what) + " failed in Python";
    CatchAndClearCallback take = registrations().catch_and_clear;
    PyObjectOpaque* text = nullptr;
    StringView view {};
    if (take && take(&text, &view) == 0) {
        message += ": " + to_utf8(view);
        py_release(text);
    }
    throw ManagedException {"Velmor.Loomix.Interop.PythonException", message};
}

void sort_boxed(std::vector<Boxed>& items, bool reverse)
{
    std::vector<Boxed> sorted = items;
    if (reverse)
        std::stable_sort(sorted.begin(), sorted.end(), [](const Boxed& a, const Boxed& b) { return b.less(a); });
    else
        std::stable_sort(sorted.begin(), sorted.end(), [](const Boxed& a, const Boxed& b) { return a.less(b); });
    items.swap(sorted);
}

Boxed Boxed::of_int(int64_t v)
{
    Boxed b;
    b.kind_ = Int;
    b.int_ = v;
    return b;
}

Boxed Boxed::of_text(std::u16string text)
{
    Boxed b;
    b.text_ = new std::u16string(std::move(text));
    b.kind_ = Text;
    return b;
}

Boxed Boxed::of_double(double v)
{
    Boxed b;
    b.kind_ = Float;
    b.float_ = v;
    return b;
}

Boxed::Boxed(const Boxed& other)
{
    if (other.kind_ == Text) {
        text_ = new std::u16string(*other.text_);
    } else {
        if (other.kind_ == PyRef)
            py_incref(other.py_);
        copy_bits(other);
    }
    kind_ = other.kind_;
}

Boxed& Boxed::operator=(const Boxed& other)
{
    if (this != &other) {
        Boxed copy(other);
        swap(copy);
    }
    return *this;
}

Boxed& Boxed::operator=(Boxed&& other) noexcept
{
    if (this != &other) {
        Boxed taken(std::move(other));
        swap(taken);  // the old value leaves with `taken`
    }
    return *this;
}

void Boxed::swap(Boxed& other) noexcept
{
    std::swap(kind_, other.kind_);
    int64_t bits;
    std::memcpy(&bits, &int_, sizeof(bits));
    copy_bits(other);
    std::memcpy(&other.int_, &bits, sizeof(bits));
}

void Boxed::release() noexcept
{
    if (kind_ == Text)
        delete text_;
    else if (kind_ == PyRef)
        py_release(py_);
}

Boxed Boxed::from_variant(const VariantValue* value)
{
    if (!value)
        throw_managed("System.ArgumentNullException", "Value cannot be null.");
    PyObjectOpaque* obj = static_cast<PyObjectOpaque*>(value->value);
    Boxed b;
    switch (value->kind) {
    case kRefHandle:
        if (value->value)
            throw_managed("System.NotSupportedException", "managed objects are not kept in these collections.");
        return b;
    case kStructHandle:
        // A handle, not a Python object: a boxed value type is no more kept than a reference.
        throw_managed("System.NotSupportedException", "managed objects are not kept in these collections.");
    case kInt: {
        b.kind_ = Int;
        int read = reinterpret_cast<ReadLong>(read_entry(2))(obj, &b.int_);
        if (read == 0)
            throw_python_error("reading an integer");
        if (read == 3)
            throw_managed("System.OverflowException", "Value was either too large or too small for an Int64.");
        return b;
    }
    case kFloat:
        b.kind_ = Float;
        if (!reinterpret_cast<ReadDouble>(read_entry(3))(obj, &b.float_))
            throw_python_error("reading a float");
        return b;
    case kBool:
        b.kind_ = Bool;
        b.int_ = reinterpret_cast<ReadBool>(read_entry(1))(obj) ? 1 : 0;
        return b;
    case kStr: {
        StringView view {};
        if (!reinterpret_cast<ReadString>(read_entry(0))(obj, &view))
            throw_python_error("reading a string");
        b.text_ = new std::u16string(to_units(view));
        b.kind_ = Text;
        return b;
    }
    default:
        py_incref(obj);
        b.py_ = obj;
        b.kind_ = PyRef;
        return b;
    }
}

PyObjectOpaque* Boxed::to_python() const
{
    PyObjectOpaque* made = nullptr;
    switch (kind_) {
    case Null:
        made = reinterpret_cast<GetNone>(obj_api(0))();
        break;
    case Int:
        made = reinterpret_cast<WriteLongLong>(write_entry(4))(int_);
        break;
    case Float:
        made = reinterpret_cast<WriteDouble>(write_entry(6))(float_);
        break;
    case Bool:
        made = reinterpret_cast<WriteBool>(write_entry(1))(static_cast<uint32_t>(int_));
        break;
    case Text:
        if (!registrations().string_builder)
            throw_managed("System.InvalidOperationException", "no string builder registered.");
        made = registrations().string_builder(text_->data(), static_cast<int32_t>(text_->size()));
        break;
    case PyRef:
        py_incref(py_);
        made = py_;
        break;
    }
    if (!made)
        throw_python_error("building a value");
    return made;
}

bool Boxed::equals(const Boxed& other) const
{
    bool numeric = (kind_ == Int || kind_ == Float || kind_ == Bool);
    bool other_numeric = (other.kind_ == Int || other.kind_ == Float || other.kind_ == Bool);
    if (numeric && other_numeric) {
        if (kind_ != Float && other.kind_ != Float)
            return int_ == other.int_;
        double a = kind_ == Float ? float_ : static_cast<double>(int_);
        double b = other.kind_ == Float ? other.float_ : static_cast<double>(other.int_);
        return a == b;
    }
    if (kind_ != other.kind_)
        return false;
    if (kind_ == Text)
        return *text_ == *other.text_;
    if (kind_ == PyRef)
        return py_ == other.py_;
    return true;  // both null
}

bool Boxed::less(const Boxed& other) const
{
    bool numeric = (kind_ == Int || kind_ == Float || kind_ == Bool);
    bool other_numeric = (other.kind_ == Int || other.kind_ == Float || other.kind_ == Bool);
    if (numeric && other_numeric) {
        if (kind_ != Float && other.kind_ != Float)
            return int_ < other.int_;
        double a = kind_ == Float ? float_ : static_cast<double>(int_);
        double b = other.kind_ == Float ? other.float_ : static_cast<double>(other.int_);
        return a < b;
    }
    if (kind_ == Text && other.kind_ == Text)
        return *text_ < *other.text_;
    throw_managed("System.InvalidOperationException", "Failed to compare two elements in the array.");
}

std::string Boxed::describe() const
{
    switch (kind_) {
    case Null:
        return "null";
    case Int:
        return std::to_string(int_);
    case Float:
        return std::to_string(float_);
    case Bool:
        return int_ ? "True" : "False";
    case Text:
        return "text(" + std::to_string(text_->size()) + ")";
    case PyRef:
        return "pyobject";
    }
    return "?";
}

}  // namespace standin
