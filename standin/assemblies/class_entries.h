// The managed side of the 3D library's classes, as far as the generated adapters need it: every
// object of a described class keeps its property values by name, constructors store the
// arguments that name a property, getters and setters read and write them, and the type
// operations follow the declared class hierarchy. A member with no behaviour of its own throws
// NotSupportedException naming itself; the hand-written managed library (standin/library)
// registers its own entries ahead of the generated ones and so replaces them.
#pragma once

#include <functional>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "boxed_values.h"
#include "managed_entry.h"
#include "managed_object.h"
#include "managed_types.h"

namespace standin {

// A described class: its managed name, its managed base (null for System.Object; for an
// interface, the interface it extends) and the wrapper type its entries are bound on.
struct ClassInfo {
    const char* managed_name;
    const ClassInfo* base;
    const char* wrapper_type;
    bool interface = false;
    bool value_type = false;  // a struct: its objects are boxed values, copied on every hand-over
    const ClassInfo* const* interfaces = nullptr;  // the interfaces it implements, null-terminated
    // The managed type once declared (class_type): declaring it again would cost a lookup by name
    // per object made.
    mutable std::atomic<const ManagedType*> declared {nullptr};
};

// The string record of the boundary: a length in code points (-1 for null), the character width
// and the characters.
struct StringArg {
    int32_t length;
    int32_t char_size;
    const void* data;
};

// The byte-array record of the boundary: the caller's buffer view, lent for the call (no data
// for a null array).
struct BytesArg {
    int32_t acquired;
    void* view;
    const void* data;
    int32_t length;
};

// The decimal, GUID and version records of the boundary (decimal words lo, mid, hi, flags; GUID
// bytes in the bytes_le order; a version of count -1 is null).
struct DecimalArg {
    uint32_t d[4];
};
struct GuidArg {
    uint8_t g[16];
};
struct VersionArg {
    int32_t count, major, minor, build, revision;
};

struct ClassState;
typedef std::shared_ptr<ClassState> ClassPtr;
namespace gn {
struct ListCore;
}

// One stored property value: a managed value, a string, another object of a described class
// (shared, so that object graphs need no handles of their own), several of them, or a ticket for
// any other managed object.
class Stored {
public:
    enum Kind { Empty, Value, Text, Object, Many, Ticket, Bits, Bytes };

    Stored() = default;
    Stored(const Stored&) = delete;
    Stored& operator=(const Stored&) = delete;
    Stored(Stored&& other) noexcept;
    Stored& operator=(Stored&& other) noexcept;
    ~Stored();

    static Stored of(bool v);
    static Stored of(int32_t v);
    static Stored of(uint32_t v);
    static Stored of(uint8_t v);
    static Stored of(int8_t v);
    static Stored of(int16_t v);
    static Stored of(uint16_t v);
    static Stored of(int64_t v);
    static Stored of(uint64_t v);
    // A record kept as its bytes (decimal, GUID and version values).
    static Stored of_bits(const void* data, size_t size);
    // The same, taking the bytes over: no allocation.
    static Stored of_bits(std::string&& bits) noexcept;
    // A byte array (a copy of the lent buffer; empty for a null array), handed back through the
    // bytes builder.
    static Stored of_bytes(const BytesArg* v);
    static Stored of(float v);
    static Stored of(double v);
    static Stored of(const StringArg* v);
    static Stored of(const VariantValue* v);
    static Stored of_handle(void* handle);  // the object of a handle (null: empty; a value: a copy)
    // A value-type argument: a copy of its value; NullReferenceException for none.
    static Stored of_value(const VariantValue* v);
    static Stored of_object(ClassPtr object);

    Kind kind() const { return kind_; }
    int64_t as_int() const;
    double as_double() const;
    // A new Python object for string, byte-array and object values; null for an empty value.
    PyObjectOpaque* to_python() const;
    // A new ticket for a stored object (a copy of a stored value); null when none is stored.
    void* new_handle() const;
    // The ticket of a Ticket value itself (null for any other kind), valid while it is stored.
    void* ticket() const { return kind_ == Ticket ? ticket_ : nullptr; }
    // The same stored value again (values copied, objects shared).
    Stored copy() const;
    // Value equality: values and copies of boxed values by value, objects by identity.
    bool equals(const Stored& other) const;
    const ClassPtr& object() const { return object_; }
    std::vector<ClassPtr>& many();
    // Each object pointer the value keeps, for the release loop to take over (see ~ClassState).
    template <typename Take>
    void take_objects(Take take)
    {
        if (kind_ == Object)
            take(object_);
        else if (kind_ == Many)
            for (ClassPtr& object : many_)
                take(object);
    }
    const std::u16string& text() const { return text_; }
    const std::string& bits() const { return bits_; }
    const Boxed& boxed() const { return boxed_; }

private:
    static Stored of_value(Boxed value);

    Kind kind_ = Empty;
    Boxed boxed_;
    std::u16string text_;
    std::string bits_;
    ClassPtr object_;
    std::vector<ClassPtr> many_;
    void* ticket_ = nullptr;
};

struct NamedValue {
    const char* key;
    Stored value;
};

// The state of one object of a described class; handles point at ClassRef objects that share it,
// so that a new handle for an object can be made from the object alone.
struct ClassState : std::enable_shared_from_this<ClassState> {
    explicit ClassState(std::string type) : type_name(std::move(type)) { }
    // Frees what it keeps without recursing and without memory of its own: the objects it alone
    // held are chained through `release_next` and freed after it, by a loop, so that a chain of
    // objects of any length is freed on a stack of fixed depth, with no memory left too.
    ~ClassState();
    // By view: a key the library names in its code is compared in place, never copied.
    Stored& slot(std::string_view key);
    const Stored* find(std::string_view key) const;
    Stored* find(std::string_view key);

    std::string type_name;
    std::vector<std::pair<std::string, Stored>> values;
    std::weak_ptr<ClassState> parent;  // for object trees: the owner, which holds this strongly
    std::vector<double> numbers;       // a list of numbers a library type keeps (a bone's weights)
    bool value_type = false;           // the state of a boxed value: copied, compared by value
    // What the live views of each list it keeps share, by the list's key (see gn::list_core): held
    // by the views alone, each taken off here by the release of its last view.
    std::vector<std::pair<std::string, gn::ListCore*>> list_cores;
    // The next object of the release loop under way, set only while the loop alone holds this
    // one (see ~ClassState).
    ClassPtr release_next;
};

// How many property values (slots) objects were given so far, for the tests: a read that makes
// none leaves the objects it read as they were.
uint64_t slots_made();

struct ClassRef : ManagedObject {
    // Named by its state's type name, which the state keeps unchanged as long as it lives.
    explicit ClassRef(ClassPtr s) : ManagedObject(&s->type_name), state(std::move(s)) { }
    ClassRef* as_class_ref() override { return this; }
    bool text_form(std::string& text) const override;
    int32_t hash_code() const override;
    // A reference object is equal to itself alone; a boxed value to a value of its type whose
    // stored values are all equal.
    bool equals_object(const ManagedObject& other) const override;
    ManagedObject* clone_value() const override;
    ClassPtr state;
};

// A new ticket, owned by the caller, for an object (null for none).
void* class_handle(const ClassPtr& object);

// The object of a handle (NullReferenceException for null, InvalidCastException for objects of
// no described class).
ClassState& class_object(void* handle);
ClassPtr class_ptr(void* handle);
// Declares the class (and its bases) in the managed type hierarchy.
const ManagedType& class_type(const ClassInfo& info);

// The library's own part in constructing a class: run on the new object after the constructor's
// arguments are stored under their keywords, it fills in the defaults the arguments left and
// turns the arguments that name no property into the properties they set.
void set_class_completion(const ClassInfo& type, void (*complete)(ClassState& object));

// Behaviours of the generated adapters, each run inside the managed entry boundary.
void* class_construct(const ClassInfo& info, const char* member, NamedValue* args, size_t count);
// The same with the arguments made inside the managed call (reading them may fail there).
void* class_construct(const ClassInfo& info, const char* member, const std::function<void(std::vector<NamedValue>&)>& args);
// The setter's value is made by `value` inside the managed call: converting it may throw (an
// integer beyond the property's type), and so may reading a Python value.
void class_set(const ClassInfo& info, const char* member, void* handle, const char* key,
               const std::function<Stored()>& value);
int64_t class_get_int(const ClassInfo& info, const char* member, void* handle, const char* key);
// A stored value that may be absent: false when there is none, else true with its number.
bool class_get_optional(const ClassInfo& info, const char* member, void* handle, const char* key, int64_t* value);
// Date-time (the packed 64-bit value) and time-span (ticks) values, built as Python objects through
// the write table; the nullable date-time is false when none is stored.
PyObjectOpaque* class_get_time(const ClassInfo& info, const char* member, void* handle, const char* key, bool span);
bool class_get_optional_time(const ClassInfo& info, const char* member, void* handle, const char* key,
                             PyObjectOpaque** out);
// A record kept as bytes; `out` keeps what the caller put there when none is stored.
void class_get_bits(const ClassInfo& info, const char* member, void* handle, const char* key, void* out, size_t size);
double class_get_double(const ClassInfo& info, const char* member, void* handle, const char* key);
PyObjectOpaque* class_get_object(const ClassInfo& info, const char* member, void* handle, const char* key);
// A string property: class_get_object, but under the floor control a short fixed text.
PyObjectOpaque* class_get_text(const ClassInfo& info, const char* member, void* handle, const char* key);
void* class_get_handle(const ClassInfo& info, const char* member, void* handle, const char* key);
// A property of a value type `type`: what is stored, else the type's default value, since a
// managed struct property always holds a value.
void* class_get_value(const ClassInfo& info, const char* member, void* handle, const char* key, const ClassInfo& type);
// The default value of a value type (every field zero), a new ticket: made by the maker the
// managed library gave for the type, else an object of the type with nothing stored.
void* value_default(const ClassInfo& type);
void set_value_default(const ClassInfo& type, void* (*make)(const ClassInfo& type));
[[noreturn]] void not_supported(const ClassInfo& info, const char* member);
// A static member of a class type with no behaviour of its own: one object of the declared type,
// made on first use and handed out anew (a new ticket) on every read.
void* class_static_object(const ClassInfo& owner, const char* member, const ClassInfo& type);
// The static member of `owner` whose object `object` is ("getsa_GLTF2"), or "" when it is none.
std::string class_static_member(const ClassInfo& owner, const ClassState& object);

// The type operations of a reference class.
int32_t class_type_of(const ClassInfo& info, void** out);
int32_t class_cast_to(const ClassInfo& info, const VariantValue* source, void** out);
int32_t class_reinterpret(const ClassInfo& info, void* handle, void** out);
int32_t class_cast_as(const ClassInfo& info, void* handle, void** out);
int32_t class_is_assignable(const ClassInfo& info, void* handle);

// The type operations of a value type, which take the object as a variant and hand out copies.
int32_t value_cast_to(const ClassInfo& info, const VariantValue* source, void** out);
int32_t value_cast_from(const ClassInfo& info, void* handle, void* type, void** out);
int32_t value_reinterpret(const ClassInfo& info, void* handle, void** out);
int32_t value_cast_as(const ClassInfo& info, const VariantValue* source, void** out);
int32_t value_is_assignable(const ClassInfo& info, const VariantValue* source);
void* value_extra_bind(const ClassInfo& info);
void* value_extra_tie(const ClassInfo& info);
// A new ticket for a copy of a value (a share of a reference object); null for null.
void* value_copy_handle(void* handle);

// The type operations of an interface, which take the object as a variant.
int32_t interface_cast(const ClassInfo& info, const char* member, const VariantValue* source, void** out);
int32_t interface_is_assignable(const ClassInfo& info, const VariantValue* source);
int32_t interface_get_type(const ClassInfo& info, void* handle, void** out);
// A new managed object of the interface's type, the binding object of a Python implementation.
void* interface_extra_bind(const ClassInfo& info);

}  // namespace standin
