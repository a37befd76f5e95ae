// Local transforms of the library's nodes: a node has one transform of its own, made on first
// use. Its fluent setters store the value they are given and hand the same transform back; its
// vectors read as zero (scaling as one) and its rotation as the identity until they are set.
#include <cstring>
#include <string>
#include <vector>

#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"

extern "C" const StandinEntry* velmor_standin_register_assembly(const StandinServices* services, size_t* count);

namespace standin {

namespace {

const ClassInfo& kNode = standin_class_5537FA29_Node;
const ClassInfo& kTransform = standin_class_71195157_Transform;
const ClassInfo& kVector3 = standin_class_9F231F2D_Vector3;
const ClassInfo& kQuaternion = standin_class_3566568D_Quaternion;

// An entry of another managed type as it is bound: the first one of that name.
void* entry_of(const ClassInfo& type, const char* member)
{
    size_t count = 0;
    const StandinEntry* table = velmor_standin_register_assembly(nullptr, &count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].type_name, type.wrapper_type) == 0 && std::strcmp(table[i].member_name, member) == 0)
            return table[i].function;
    throw_managed("System.MissingMethodException", std::string(type.managed_name) + "." + member);
}

// A new value, through the value type's own constructor; the constructor reports its failure.
Stored vector3(double x, double y, double z)
{
    void* made = reinterpret_cast<void* (*)(double, double, double)>(entry_of(kVector3, "ctor_000_Vector3"))(x, y, z);
    if (made == nullptr)
        throw_managed("System.InvalidOperationException", "The vector could not be made.");
    Stored value = Stored::of_handle(made);
    services().handle_free(made);
    return value;
}

Stored quaternion(double w, double x, double y, double z)
{
    void* made = reinterpret_cast<void* (*)(double, double, double, double)>(
        entry_of(kQuaternion, "ctor_000_Quaternion"))(w, x, y, z);
    if (made == nullptr)
        throw_managed("System.InvalidOperationException", "The quaternion could not be made.");
    Stored value = Stored::of_handle(made);
    services().handle_free(made);
    return value;
}

void* NodeTransform(void* handle)
{
    return managed_entry(kNode.wrapper_type, "get_Transform", "", static_cast<void*>(nullptr), [&]() {
        Stored& slot = class_object(handle).slot("transform");
        if (!slot.object())
            slot = Stored::of_object(std::make_shared<ClassState>(class_type(kTransform).name));
        return slot.new_handle();
    });
}

// A fluent setter: the value is stored, the transform itself comes back.
void* set_vector(void* handle, const char* member, const char* key, double x, double y, double z)
{
    return managed_entry(kTransform.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassState& transform = class_object(handle);
        transform.slot(key) = vector3(x, y, z);
        return class_handle(transform.shared_from_this());
    });
}

void* SetGeometricTranslation(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetGeometricTranslation", "geometric_translation", x, y, z);
}
void* SetGeometricScaling(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetGeometricScaling", "geometric_scaling", x, y, z);
}
void* SetGeometricRotation(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetGeometricRotation", "geometric_rotation", x, y, z);
}
void* SetTranslation(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetTranslation", "translation", x, y, z);
}
void* SetScale(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetScale", "scaling", x, y, z);
}
void* SetEulerAngles(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetEulerAngles", "euler_angles", x, y, z);
}
void* SetPreRotation(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetPreRotation", "pre_rotation", x, y, z);
}
void* SetPostRotation(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetPostRotation", "post_rotation", x, y, z);
}

void* SetRotation(void* handle, double w, double x, double y, double z)
{
    return managed_entry(kTransform.wrapper_type, "call_000_SetRotation", "", static_cast<void*>(nullptr), [&]() {
        ClassState& transform = class_object(handle);
        transform.slot("rotation") = quaternion(w, x, y, z);
        return class_handle(transform.shared_from_this());
    });
}

// A vector property: what was set, else its neutral value.
void* get_vector(void* handle, const char* member, const char* key, double neutral)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(kTransform.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        const Stored* value = class_object(handle).find(key);
        if (value != nullptr && value->kind() != Stored::Empty)
            return value->new_handle();
        return vector3(neutral, neutral, neutral).new_handle();
    });
}

#define VELMOR_TRANSFORM_VECTOR(Name, key, neutral)                                                              \
    void* Get##Name(void* h) { return get_vector(h, "get_" #Name, key, neutral); }
VELMOR_TRANSFORM_VECTOR(GeometricTranslation, "geometric_translation", 0.0)
VELMOR_TRANSFORM_VECTOR(GeometricScaling, "geometric_scaling", 1.0)
VELMOR_TRANSFORM_VECTOR(GeometricRotation, "geometric_rotation", 0.0)
VELMOR_TRANSFORM_VECTOR(Translation, "translation", 0.0)
VELMOR_TRANSFORM_VECTOR(Scaling, "scaling", 1.0)
VELMOR_TRANSFORM_VECTOR(ScalingOffset, "scaling_offset", 0.0)
VELMOR_TRANSFORM_VECTOR(ScalingPivot, "scaling_pivot", 0.0)
VELMOR_TRANSFORM_VECTOR(PreRotation, "pre_rotation", 0.0)
VELMOR_TRANSFORM_VECTOR(RotationOffset, "rotation_offset", 0.0)
VELMOR_TRANSFORM_VECTOR(RotationPivot, "rotation_pivot", 0.0)
VELMOR_TRANSFORM_VECTOR(PostRotation, "post_rotation", 0.0)
VELMOR_TRANSFORM_VECTOR(EulerAngles, "euler_angles", 0.0)
#undef VELMOR_TRANSFORM_VECTOR

void* GetRotation(void* handle)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(kTransform.wrapper_type, "get_Rotation", "", static_cast<void*>(nullptr), [&]() {
        const Stored* value = class_object(handle).find("rotation");
        if (value != nullptr && value->kind() != Stored::Empty)
            return value->new_handle();
        return quaternion(1.0, 0.0, 0.0, 0.0).new_handle();
    });
}

}  // namespace

void add_transform_entries(std::vector<StandinEntry>& table)
{
    const char* t = kTransform.wrapper_type;
    const StandinEntry entries[] = {
        {kNode.wrapper_type, "get_Transform", reinterpret_cast<void*>(NodeTransform)},
        {t, "call_000_SetGeometricTranslation", reinterpret_cast<void*>(SetGeometricTranslation)},
        {t, "call_000_SetGeometricScaling", reinterpret_cast<void*>(SetGeometricScaling)},
        {t, "call_000_SetGeometricRotation", reinterpret_cast<void*>(SetGeometricRotation)},
        {t, "call_000_SetTranslation", reinterpret_cast<void*>(SetTranslation)},
        {t, "call_000_SetScale", reinterpret_cast<void*>(SetScale)},
        {t, "call_000_SetEulerAngles", reinterpret_cast<void*>(SetEulerAngles)},
        {t, "call_000_SetRotation", reinterpret_cast<void*>(SetRotation)},
        {t, "call_000_SetPreRotation", reinterpret_cast<void*>(SetPreRotation)},
        {t, "call_000_SetPostRotation", reinterpret_cast<void*>(SetPostRotation)},
        {t, "get_GeometricTranslation", reinterpret_cast<void*>(GetGeometricTranslation)},
        {t, "get_GeometricScaling", reinterpret_cast<void*>(GetGeometricScaling)},
        {t, "get_GeometricRotation", reinterpret_cast<void*>(GetGeometricRotation)},
        {t, "get_Translation", reinterpret_cast<void*>(GetTranslation)},
        {t, "get_Scaling", reinterpret_cast<void*>(GetScaling)},
        {t, "get_ScalingOffset", reinterpret_cast<void*>(GetScalingOffset)},
        {t, "get_ScalingPivot", reinterpret_cast<void*>(GetScalingPivot)},
        {t, "get_PreRotation", reinterpret_cast<void*>(GetPreRotation)},
        {t, "get_RotationOffset", reinterpret_cast<void*>(GetRotationOffset)},
        {t, "get_RotationPivot", reinterpret_cast<void*>(GetRotationPivot)},
        {t, "get_PostRotation", reinterpret_cast<void*>(GetPostRotation)},
        {t, "get_EulerAngles", reinterpret_cast<void*>(GetEulerAngles)},
        {t, "get_Rotation", reinterpret_cast<void*>(GetRotation)},
    };
    table.insert(table.end(), std::begin(entries), std::end(entries));
}

}  // namespace standin
