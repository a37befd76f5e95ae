// Test-only fixtures: "Velmor.Standin.Fixtures.Objects" makes objects of a small hierarchy, and
// "Velmor.Standin.Fixtures.Casts.<managed type>" holds, for each class of it, the cast entries
// that a generated wrapper type's cast built-ins call. The shipped modules never bind them.
#include <cstdint>
#include <map>
#include <string>

#include "interop_registrations.h"
#include "managed_entry.h"
#include "managed_types.h"

namespace standin {

namespace {

constexpr const char kFactory[] = "Velmor.Standin.Fixtures.Objects";

// How an instance of a fixture type behaves beyond the defaults of ManagedObject.
struct Behaviour {
    bool hashes_value = false;  // GetHashCode is the value
    bool compares_value = false;  // Equals compares the value (boxed value types)
    bool silent = false;  // ToString returns null
    bool late_failure = false;  // ToString gives its text and reports an exception beside it
};

struct FixtureObject : ManagedObject {
    FixtureObject(const std::string& type, int32_t v, Behaviour b) : ManagedObject(type), value(v), behaviour(b) { }

    bool text_form(std::string& text) const override
    {
        if (behaviour.silent)
            return false;
        if (behaviour.late_failure)
            report_exception("System.FormatException", "The text was made, then the call failed.");
        return ManagedObject::text_form(text);
    }
    int32_t hash_code() const override { return behaviour.hashes_value ? value : ManagedObject::hash_code(); }
    bool equals_object(const ManagedObject& other) const override
    {
        if (!behaviour.compares_value)
            return ManagedObject::equals_object(other);
        const FixtureObject* same = dynamic_cast<const FixtureObject*>(&other);
        return same && same->type_name == type_name && same->value == value;
    }

    int32_t value;
    Behaviour behaviour;
};

// The instantiable types of the fixture hierarchy.
const std::map<std::string, Behaviour>& fixture_types()
{
    static const std::map<std::string, Behaviour> types = []() {
        declare_managed_type("Demo.IDrawable", TypeKind::Interface, "");
        declare_managed_type("Demo.Shape", TypeKind::Class, "", {"Demo.IDrawable"});
        declare_managed_type("Demo.Circle", TypeKind::Class, "Demo.Shape");
        declare_managed_type("Demo.Label", TypeKind::Class, "");
        declare_managed_type("Demo.Extent", TypeKind::ValueType, "");
        declare_managed_type("Demo.Tag", TypeKind::Class, "");
        declare_managed_type("Demo.Mute", TypeKind::Class, "");
        declare_managed_type("Demo.Chatty", TypeKind::ValueType, "");
        Behaviour plain;
        Behaviour value_type;
        value_type.hashes_value = value_type.compares_value = true;
        Behaviour tag;
        tag.hashes_value = true;
        Behaviour mute;
        mute.silent = true;
        Behaviour chatty;
        chatty.late_failure = true;
        return std::map<std::string, Behaviour> {
            {"System.Object", plain},    {"Demo.Shape", plain}, {"Demo.Circle", plain}, {"Demo.Label", plain},
            {"Demo.Extent", value_type}, {"Demo.Tag", tag},     {"Demo.Mute", mute}, {"Demo.Chatty", chatty},
        };
    }();
    return types;
}

// A first ticket for a new object of a fixture type; `value` is its payload (hash or value).
void* NewObject(const char* type_name, int32_t value)
{
    const auto summary
        = [&] { return std::string("type=") + (type_name ? type_name : "null") + " value=" + std::to_string(value); };
    return managed_entry(kFactory, "NewObject", summary, static_cast<void*>(nullptr), [&]() {
        if (!type_name)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'typeName')");
        auto it = fixture_types().find(type_name);
        if (it == fixture_types().end())
            throw_managed("System.ArgumentException", std::string("No fixture type '") + type_name + "'.");
        return new_handle(new FixtureObject(type_name, value, it->second));
    });
}

// The tagged value of the cast entries: a 32-bit kind and a handle (kinds 0 and 1).
struct CastValue {
    int32_t kind;
    void* value;
};

// A cast target, with the one source type its explicit conversion accepts (if any).
struct CastTarget {
    const char* managed_name;
    const char* converts_from;
};

const CastTarget kTargets[] = {
    {"System.Object", nullptr}, {"Demo.Shape", "Demo.Label"},  // Shape declares an explicit conversion from Label
    {"Demo.Circle", nullptr},   {"Demo.Label", nullptr},      {"Demo.Extent", nullptr},
};
constexpr int kTargetCount = sizeof(kTargets) / sizeof(kTargets[0]);

std::string host_name(const CastTarget& target)
{
    return std::string("Velmor.Standin.Fixtures.Casts.") + target.managed_name;
}

// The object of `handle` as the target: the same object for a reference conversion, a new
// box for a value type (unboxing copies).
void* reference_cast(void* handle, const ManagedType& target)
{
    if (target.kind == TypeKind::ValueType) {
        const FixtureObject* boxed = dynamic_cast<const FixtureObject*>(&object_of(handle));
        if (boxed)
            return new_handle(new FixtureObject(boxed->type_name, boxed->value, boxed->behaviour));
    }
    void* shared = share_handle(handle);
    if (!shared)
        throw_managed("System.ObjectDisposedException", "The handle is not live.");
    return shared;
}

template <int I>
struct Casts {
    static const ManagedType& target()
    {
        fixture_types();
        return managed_type(kTargets[I].managed_name);
    }
    static const char* type()
    {
        static const std::string name = host_name(kTargets[I]);
        return name.c_str();
    }

    // 1 by reference (or unboxing), 2 by the explicit conversion, 0 not possible.
    static int32_t cast(void* handle, bool with_conversions, void** out)
    {
        *out = nullptr;
        const ManagedType& to = target();
        if (!handle)  // null is any reference type, and no value
            return to.kind == TypeKind::ValueType ? 0 : 1;
        const ManagedType& from = runtime_type_of(object_of(handle));
        if (is_assignable_to(from, to)) {
            *out = reference_cast(handle, to);
            return 1;
        }
        if (with_conversions && kTargets[I].converts_from && from.name == kTargets[I].converts_from) {
            *out = new_handle(new FixtureObject(to.name, 0, fixture_types().at(to.name)));
            return 2;
        }
        return 0;
    }

    static int32_t btp_IsAssignable(void* handle)
    {
        return managed_entry(
            type(), "btp_IsAssignable", [&] { return "handle=" + pointer_text(handle); }, int32_t(0),
            [&]() { return handle && is_assignable_to(runtime_type_of(object_of(handle)), target()) ? 1 : 0; });
    }
    static int32_t btp_TypeOf(void** out)
    {
        return managed_entry(type(), "btp_TypeOf", "", int32_t(0), [&]() {
            *out = new_type_handle(target());
            return 1;
        });
    }
    static int32_t btp_CastTo(const CastValue* value, void** out)
    {
        const auto summary = [&] {
            return value ? "kind=" + std::to_string(value->kind) + " handle=" + pointer_text(value->value)
                         : std::string("value=null");
        };
        return managed_entry(type(), "btp_CastTo", summary, int32_t(-1), [&]() {
            if (!value || (value->kind != 0 && value->kind != 1))
                throw_managed("System.NotSupportedException", "btp_CastTo: only handles are supported.");
            return cast(value->value, true, out);
        });
    }
    static int32_t btp_CastAs(void* handle, void** out)
    {
        return managed_entry(
            type(), "btp_CastAs", [&] { return "handle=" + pointer_text(handle); }, int32_t(-1),
            [&]() { return cast(handle, false, out); });
    }
    static int32_t btp_ReInterpretObj(void* handle, void** out)
    {
        return managed_entry(
            type(), "btp_ReInterpretObj", [&] { return "handle=" + pointer_text(handle); }, int32_t(0),
            [&]() {
                if (cast(handle, false, out) == 0)
                    throw_managed("System.InvalidCastException",
                                  "Unable to cast object of type '" + runtime_type_of(object_of(handle)).name
                                      + "' to type '" + target().name + "'.");
                return 1;
            });
    }

    static void add(std::vector<StandinEntry>& table)
    {
        table.push_back({type(), "btp_IsAssignable", reinterpret_cast<void*>(btp_IsAssignable)});
        table.push_back({type(), "btp_TypeOf", reinterpret_cast<void*>(btp_TypeOf)});
        table.push_back({type(), "btp_CastTo", reinterpret_cast<void*>(btp_CastTo)});
        table.push_back({type(), "btp_CastAs", reinterpret_cast<void*>(btp_CastAs)});
        table.push_back({type(), "btp_ReInterpretObj", reinterpret_cast<void*>(btp_ReInterpretObj)});
    }
};

template <int I>
void add_casts(std::vector<StandinEntry>& table)
{
    Casts<I>::add(table);
    add_casts<I + 1>(table);
}

template <>
void add_casts<kTargetCount>(std::vector<StandinEntry>&)
{ }

}  // namespace

void add_object_fixture_entries(std::vector<StandinEntry>& table)
{
    fixture_types();
    table.push_back({kFactory, "NewObject", reinterpret_cast<void*>(NewObject)});
    add_casts<0>(table);
}

}  // namespace standin
