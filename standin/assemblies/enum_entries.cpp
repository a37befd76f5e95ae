/*
 * Boxes enumeration values as managed objects and answers the type operations on them. as_uni_enum
 * puts a value into a BoxedEnum behind a new handle; cast_to, cast_as and reinterpret_obj get it
 * back through unbox, which accepts a box whose run-time type fits the type that enum_type
 * declares. The three differ in how they treat a misfit: the casts answer 0, while reinterpret_obj
 * throws for a non-null object. is_assignable makes the type test alone, and type_of and get_type
 * hand out the type without looking at a box.
 */
#include "enum_entries.h"

#include <string>

#include "managed_types.h"

namespace standin {

namespace {

// A boxed enumeration value: equal to, and hashing like, another box of the same type and value.
struct BoxedEnum : ManagedObject {
    BoxedEnum(const EnumInfo& e, int64_t v) : ManagedObject(e.managed_name), info(e), value(v) { }

    bool text_form(std::string& text) const override
    {
        // The first member with the value gives the text, so where two names share a value the
        // earlier one in the table wins. A value without a member is written as its decimal
        // number, for example "7".
        for (int i = 0; i < info.member_count; ++i) {
            if (info.members[i].value == value) {
                text = info.members[i].name;
                return true;
            }
        }
        text = std::to_string(value);
        return true;
    }
    // The low 32 bits are enough: equal boxes hash alike, and values that differ only in the upper
    // bits are told apart by equals_object.
    int32_t hash_code() const override { return static_cast<int32_t>(value); }
    bool equals_object(const ManagedObject& other) const override
    {
        const BoxedEnum* same = dynamic_cast<const BoxedEnum*>(&other);
        return same && same->type_name == type_name && same->value == value;
    }

    // Held by reference, so the EnumInfo must outlive the boxes made from it.
    const EnumInfo& info;
    int64_t value;
};

const ManagedType& enum_type(const EnumInfo& e)
{
    // May be called for each operation, since declaring the same type again returns the type
    // already kept.
    return declare_managed_type(e.managed_name, TypeKind::ValueType, "System.Enum");
}

// The value of a managed object that is a box of this enumeration; false for anything else.
bool unbox(const EnumInfo& e, void* handle, int64_t* value)
{
    if (!handle)
        return false;
    // Two tests are needed: the object must be a box at all, and its type must be this
    // enumeration, since boxes of different enumerations share the C++ class.
    const BoxedEnum* boxed = dynamic_cast<const BoxedEnum*>(&object_of(handle));
    if (!boxed || !is_assignable_to(runtime_type_of(*boxed), enum_type(e)))
        return false;
    *value = boxed->value;
    return true;
}

}  // namespace

template <typename Value>
int32_t EnumEntries<Value>::type_of(const EnumInfo& e, void** out)
{
    return managed_entry(e.wrapper_type, "btp_TypeOf", "", int32_t(0), [&]() {
        *out = new_type_handle(enum_type(e));
        return 1;
    });
}

template <typename Value>
int32_t EnumEntries<Value>::cast_to(const EnumInfo& e, const EnumCastSource* source, Value* out)
{
    const auto summary = [&] {
        return source ? "kind=" + std::to_string(source->kind) + " handle=" + pointer_text(source->value)
                      : std::string("value=null");
    };
    return managed_entry(e.wrapper_type, "btp_CastTo", summary, int32_t(-1), [&]() {
        int64_t value = 0;
        // A source that holds a null handle fails in unbox and gives 0, like an object of another
        // type; *out is then not written.
        if (!source || !unbox(e, source->value, &value))
            return 0;
        *out = static_cast<Value>(value);
        return 1;
    });
}

template <typename Value>
int32_t EnumEntries<Value>::reinterpret_obj(const EnumInfo& e, void* handle, Value* out)
{
    return managed_entry(
        e.wrapper_type, "btp_ReInterpretObj", [&] { return "handle=" + pointer_text(handle); }, int32_t(0),
        [&]() {
            int64_t value = 0;
            if (!handle)
                return 0;  // null unboxes to nothing: not done
            // Null has already left with 0, so this exception means a real object of the wrong
            // type.
            if (!unbox(e, handle, &value))
                throw_managed("System.InvalidCastException",
                              std::string("Specified cast is not valid: the object is no ") + e.managed_name + ".");
            *out = static_cast<Value>(value);
            return 1;
        });
}

template <typename Value>
int32_t EnumEntries<Value>::as_uni_enum(const EnumInfo& e, Value value, void** out)
{
    return managed_entry(
        e.wrapper_type, "btp_AsUniEnum", [&] { return "value=" + std::to_string(value); }, int32_t(0),
        [&]() {
            // Called for its effect: the type is declared before a box of it exists, so a later
            // look at the box's run-time type finds it.
            enum_type(e);
            *out = new_handle(new BoxedEnum(e, value));
            return 1;
        });
}

template <typename Value>
int32_t EnumEntries<Value>::cast_as(const EnumInfo& e, void* handle, Value* out)
{
    return managed_entry(
        e.wrapper_type, "btp_CastAs", [&] { return "handle=" + pointer_text(handle); }, int32_t(-1),
        [&]() {
            int64_t value = 0;
            if (!unbox(e, handle, &value))
                return 0;
            *out = static_cast<Value>(value);
            return 1;
        });
}

template <typename Value>
int32_t EnumEntries<Value>::is_assignable(const EnumInfo& e, void* handle)
{
    return managed_entry(
        e.wrapper_type, "btp_IsAssignable", [&] { return "handle=" + pointer_text(handle); }, int32_t(0),
        [&]() { return handle && is_assignable_to(runtime_type_of(object_of(handle)), enum_type(e)) ? 1 : 0; });
}

template <typename Value>
int32_t EnumEntries<Value>::get_type(const EnumInfo& e, Value value, void** out)
{
    // The value matters to the call summary alone; the type is the same for all values of the
    // enumeration.
    return managed_entry(
        e.wrapper_type, "btp_GetType", [&] { return "value=" + std::to_string(value); }, int32_t(0),
        [&]() {
            *out = new_type_handle(enum_type(e));
            return 1;
        });
}

// These definitions answer the extern template lines of the header. A further value width needs a
// line in both places.
template struct EnumEntries<int32_t>;
template struct EnumEntries<uint8_t>;

}  // namespace standin
