// Render keys and errors of the library: a key is made from a name, and every entity of one class
// names its renderer by the same key object (one per class, made on first use and kept to the
// end), so the keys of two cameras are equal and those of a camera and a light are not. A driver
// error keeps its code and message.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"

namespace standin {

namespace {

const ClassInfo& kEntity = standin_class_5EED8E41_Entity;
const ClassInfo& kProfile = standin_class_0EB68BA3_Profile;
const ClassInfo& kCurve = standin_class_4AC62BA0_Curve;
const ClassInfo& kKey = standin_class_E470FA43_EntityRendererKey;
const ClassInfo& kDriverError = standin_class_6C416BA6_DriverException;

ClassPtr new_key(const StringArg* name)
{
    auto key = std::make_shared<ClassState>(class_type(kKey).name);
    key->slot("name") = Stored::of(name);
    return key;
}

// The key of an entity's class, named by the class's simple name: one per class, whichever
// declaration of the method is called (profiles and curves declare it again).
void* class_key(void* handle)
{
    static std::mutex lock;
    static auto* keys = new std::map<std::string, ClassPtr>();  // kept to the end, as static fields are
    const std::string& type = class_object(handle).type_name;
    std::lock_guard<std::mutex> hold(lock);
    ClassPtr& key = (*keys)[type];
    if (!key) {
        const std::u16string name = utf8_to_utf16(type.substr(type.rfind('.') + 1));
        const StringArg arg{static_cast<int32_t>(name.size()), 2, name.data()};
        key = new_key(&arg);
    }
    return class_handle(key);
}

template <const ClassInfo& Host>
void* GetEntityRendererKey(void* handle)
{
    return managed_entry(Host.wrapper_type, "call_000_GetEntityRendererKey", "", static_cast<void*>(nullptr),
                         [&]() { return class_key(handle); });
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::EntityRendererKey_E470FA43::ctor_000_EntityRendererKey(const StringArg* name)
{
    return managed_entry(kKey.wrapper_type, "ctor_000_EntityRendererKey",
                         [&] { return std::string("name=") + (name == nullptr || name->length < 0 ? "null" : "set"); },
                         static_cast<void*>(nullptr), [&]() { return class_handle(new_key(name)); });
}

void* behaviour::Entity_5EED8E41::call_000_GetEntityRendererKey(void* a0)
{
    return GetEntityRendererKey<standin_class_5EED8E41_Entity>(a0);
}
void* behaviour::Profile_0EB68BA3::call_000_GetEntityRendererKey(void* a0)
{
    return GetEntityRendererKey<standin_class_0EB68BA3_Profile>(a0);
}
void* behaviour::Curve_4AC62BA0::call_000_GetEntityRendererKey(void* a0)
{
    return GetEntityRendererKey<standin_class_4AC62BA0_Curve>(a0);
}

void* behaviour::DriverException_6C416BA6::ctor_000_DriverException(uint32_t code, const StringArg* message)
{
    return managed_entry(kDriverError.wrapper_type, "ctor_000_DriverException",
                         [&] { return "code=" + std::to_string(code); }, static_cast<void*>(nullptr), [&]() {
        auto error = std::make_shared<ClassState>(class_type(kDriverError).name);
        error->slot("error_code") = Stored::of(code);
        error->slot("message") = Stored::of(message);
        return class_handle(error);
    });
}

}  // namespace standin
