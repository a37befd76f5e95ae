// Frustums of the library: cameras and lights keep their properties, start from the library's
// defaults, and aim as their rotation mode says. A frustum sits at the origin of its own space
// (the library's entities do not know the nodes that hold them), so its look-at point and its
// direction are two views of one aim: setting either turns the other with it, the look-at point
// keeping its distance. In the fixed-target mode a target node, when one is set, is the aim:
// the frustum looks at that node's origin in the scene. Frustums implement IOrientable, whose
// members reach the same aim.
#include <cmath>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"
#include "vector_access.h"

namespace standin {

namespace {

const ClassInfo& kFrustum = standin_class_F345BC27_Frustum;
const ClassInfo& kCamera = standin_class_44BB7725_Camera;
const ClassInfo& kLight = standin_class_9B359D1B_Light;
const ClassInfo& kOrientable = standin_class_9D78FD0F_IOrientable;

constexpr int32_t kFixedTarget = 0;  // RotationMode.FIXED_TARGET

struct Vec {
    double c[3];
    double length() const { return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]); }
    Vec scaled(double k) const { return {{c[0] * k, c[1] * k, c[2] * k}}; }
};

const Vec kForward = {{0.0, 0.0, -1.0}};

Vec vector_of(const ClassState& frustum, const char* key, const Vec& neutral)
{
    Vec v;
    stored_components(frustum, key, kVector3Shape, neutral.c, v.c);
    return v;
}

void keep_vector(ClassState& frustum, const char* key, const Vec& v)
{
    frustum.slot(key) = stored_value(kVector3Shape, v.c);
}

// --- construction: the library's defaults, then the arguments ---

void frustum_defaults(ClassState& f)
{
    f.slot("rotation_mode") = Stored::of(kFixedTarget);
    f.slot("near_plane") = Stored::of(1.0);
    f.slot("far_plane") = Stored::of(1000.0);
    f.slot("aspect") = Stored::of(1.0);
    f.slot("ortho_height") = Stored::of(100.0);
    keep_vector(f, "up", {{0.0, 1.0, 0.0}});
    keep_vector(f, "look_at", kForward);
    keep_vector(f, "direction", kForward);
}

void camera_defaults(ClassState& c)
{
    c.slot("field_of_view") = Stored::of(45.0);
    c.slot("field_of_view_x") = Stored::of(45.0);
    c.slot("field_of_view_y") = Stored::of(45.0);
    c.slot("aspect_ratio") = Stored::of(1.0);
    const double one[2] = {1.0, 1.0};
    c.slot("magnification") = stored_value(kVector2Shape, one);
}

void light_defaults(ClassState& l)
{
    keep_vector(l, "color", {{1.0, 1.0, 1.0}});
    l.slot("cast_light") = Stored::of(true);
    l.slot("intensity") = Stored::of(100.0);
    l.slot("hot_spot") = Stored::of(45.0);
    l.slot("falloff") = Stored::of(60.0);
    l.slot("constant_attenuation") = Stored::of(1.0);
    keep_vector(l, "shadow_color", {{0.0, 0.0, 0.0}});
}

// A new frustum of `info` with its defaults, the name (null: none) and the enumeration value
// kept under `kind_key` (null: the default).
void* new_frustum(const ClassInfo& info, const char* member, void (*defaults)(ClassState&), const StringArg* name,
                  const char* kind_key, const int32_t* kind)
{
    const auto summary = [&] {
        std::string text = std::string("name=") + (name == nullptr || name->length < 0 ? "null" : "set");
        return kind ? text + " " + kind_key + "=" + std::to_string(*kind) : text;
    };
    return managed_entry(info.wrapper_type, member, summary, static_cast<void*>(nullptr), [&]() {
        auto object = std::make_shared<ClassState>(class_type(info).name);
        frustum_defaults(*object);
        defaults(*object);
        if (name != nullptr)
            object->slot("name") = Stored::of(name);
        if (kind != nullptr)
            object->slot(kind_key) = Stored::of(*kind);
        return class_handle(object);
    });
}

// --- the aim ---

// The node the frustum aims at, in the fixed-target mode (null: none).
const ClassState* aimed_node(const ClassState& f)
{
    const Stored* mode = f.find("rotation_mode");
    const Stored* target = f.find("target");
    if ((mode != nullptr && mode->as_int() != kFixedTarget) || target == nullptr)
        return nullptr;
    return target->object().get();
}

Vec look_at_of(const ClassState& f)
{
    if (const ClassState* node = aimed_node(f)) {
        Vec at;
        node_global_translation(*node, at.c);
        return at;
    }
    return vector_of(f, "look_at", kForward);
}

Vec direction_of(const ClassState& f)
{
    if (aimed_node(f) != nullptr) {
        const Vec at = look_at_of(f);
        if (at.length() > 0.0)
            return at.scaled(1.0 / at.length());
    }
    return vector_of(f, "direction", kForward);
}

// Turns the aim: the direction (a unit vector, or zero) and the look-at point `distance` along it.
void aim(ClassState& f, const Vec& toward, double distance)
{
    const double length = toward.length();
    const Vec unit = length > 0.0 ? toward.scaled(1.0 / length) : toward;
    keep_vector(f, "direction", unit);
    keep_vector(f, "look_at", unit.scaled(distance));
}

// A vector argument, refused as every struct argument is when it holds no value.
Vec vector_arg(const VariantValue* value)
{
    const Stored given = Stored::of_value(value);
    OwnedHandle copy(given.new_handle());
    Vec v;
    read_value(kVector3Shape, copy.handle, v.c);
    return v;
}

void* vector_handle(const Vec& v)
{
    void* made = make_value(kVector3Shape, v.c);
    if (made == nullptr)
        throw_managed("System.InvalidOperationException", "The vector could not be made.");
    return made;
}

template <const ClassInfo& Host>
void* GetDirection(void* handle)
{
    return managed_entry(Host.wrapper_type, "get_Direction", "", static_cast<void*>(nullptr),
                         [&]() { return vector_handle(direction_of(class_object(handle))); });
}

template <const ClassInfo& Host>
void SetDirection(void* handle, const VariantValue* value)
{
    managed_entry_void(Host.wrapper_type, "set_Direction", "", [&]() {
        const Vec toward = vector_arg(value);
        ClassState& f = class_object(handle);
        const double distance = vector_of(f, "look_at", kForward).length();
        aim(f, toward, distance > 0.0 ? distance : 1.0);
    });
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::Camera_44BB7725::ctor_000_Camera()
{
    return new_frustum(kCamera, "ctor_000_Camera", camera_defaults, nullptr, "projection_type", nullptr);
}

void* behaviour::Camera_44BB7725::ctor_001_Camera(int32_t type)
{
    return new_frustum(kCamera, "ctor_001_Camera", camera_defaults, nullptr, "projection_type", &type);
}

void* behaviour::Camera_44BB7725::ctor_002_Camera(const StringArg* name)
{
    return new_frustum(kCamera, "ctor_002_Camera", camera_defaults, name, "projection_type", nullptr);
}

void* behaviour::Camera_44BB7725::ctor_003_Camera(const StringArg* name, int32_t type)
{
    return new_frustum(kCamera, "ctor_003_Camera", camera_defaults, name, "projection_type", &type);
}

// The light's constructor names its type `type`; the property is `light_type`.
void* behaviour::Light_9B359D1B::ctor_000_Light()
{
    return new_frustum(kLight, "ctor_000_Light", light_defaults, nullptr, "light_type", nullptr);
}

void* behaviour::Light_9B359D1B::ctor_001_Light(const StringArg* name)
{
    return new_frustum(kLight, "ctor_001_Light", light_defaults, name, "light_type", nullptr);
}

void* behaviour::Light_9B359D1B::ctor_002_Light(const StringArg* name, int32_t type)
{
    return new_frustum(kLight, "ctor_002_Light", light_defaults, name, "light_type", &type);
}

// The members of the aim (the direction also as IOrientable's); the target is kept as any
// object property is.
void* behaviour::Frustum_F345BC27::get_LookAt(void* handle)
{
    return managed_entry(kFrustum.wrapper_type, "get_LookAt", "", static_cast<void*>(nullptr),
                         [&]() { return vector_handle(look_at_of(class_object(handle))); });
}

void behaviour::Frustum_F345BC27::set_LookAt(void* handle, const VariantValue* value)
{
    managed_entry_void(kFrustum.wrapper_type, "set_LookAt", "", [&]() {
        const Vec at = vector_arg(value);
        ClassState& f = class_object(handle);
        keep_vector(f, "look_at", at);
        if (at.length() > 0.0)
            keep_vector(f, "direction", at.scaled(1.0 / at.length()));
    });
}

void* behaviour::Frustum_F345BC27::get_Direction(void* a0) { return GetDirection<standin_class_F345BC27_Frustum>(a0); }
void behaviour::Frustum_F345BC27::set_Direction(void* a0, const VariantValue* a1)
{
    SetDirection<standin_class_F345BC27_Frustum>(a0, a1);
}
void* behaviour::IOrientable_9D78FD0F::get_Direction(void* a0)
{
    return GetDirection<standin_class_9D78FD0F_IOrientable>(a0);
}
void behaviour::IOrientable_9D78FD0F::set_Direction(void* a0, const VariantValue* a1)
{
    SetDirection<standin_class_9D78FD0F_IOrientable>(a0, a1);
}

}  // namespace standin
