// The library's parametric primitives and solids: they start from the library's defaults, and the
// constructors whose arguments are not the properties they set keep them as those properties.
// Angles are in radians.
#include <cmath>
#include <string>
#include <vector>

#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"
#include "vector_access.h"

namespace standin {

namespace {

const ClassInfo& kBox = standin_class_085FC13A_Box;
const ClassInfo& kCylinder = standin_class_276FAAC1_Cylinder;
const ClassInfo& kDish = standin_class_FB45DDE2_Dish;
const ClassInfo& kPlane = standin_class_1B7EACE1_Plane;
const ClassInfo& kPyramid = standin_class_5F0C00EF_Pyramid;
const ClassInfo& kSphere = standin_class_CC8E6C4D_Sphere;
const ClassInfo& kTorus = standin_class_CA7F2B78_Torus;
const ClassInfo& kRectangularTorus = standin_class_18A0E8D3_RectangularTorus;
const ClassInfo& kExtrusion = standin_class_E5A1FB6A_LinearExtrusion;
const ClassInfo& kRevolved = standin_class_E2A4C62F_RevolvedAreaSolid;

constexpr double kPi = 3.14159265358979323846;

// --- construction ---

// The default of a property the constructor's arguments left unset.
void keep(ClassState& s, const char* key, Stored value)
{
    if (s.find(key) == nullptr)
        s.slot(key) = std::move(value);
}

void keep_vector(ClassState& s, const char* key, const ValueShape& shape, double a, double b, double c = 0.0)
{
    const double v[3] = {a, b, c};
    if (s.find(key) == nullptr)
        s.slot(key) = stored_value(shape, v);
}

void primitive_defaults(ClassState& s)
{
    keep(s, "cast_shadows", Stored::of(true));
    keep(s, "receive_shadows", Stored::of(true));
}

void complete_box(ClassState& s)
{
    primitive_defaults(s);
    for (const char* key : {"length", "width", "height"})
        keep(s, key, Stored::of(1.0));
    for (const char* key : {"length_segments", "width_segments", "height_segments"})
        keep(s, key, Stored::of(int32_t(1)));
}

void complete_cylinder(ClassState& s)
{
    primitive_defaults(s);
    for (const char* key : {"radius_top", "radius_bottom", "height"})
        keep(s, key, Stored::of(1.0));
    keep(s, "radial_segments", Stored::of(int32_t(16)));
    keep(s, "height_segments", Stored::of(int32_t(1)));
    keep(s, "open_ended", Stored::of(false));
    keep(s, "generate_fan_cylinder", Stored::of(false));
    keep(s, "theta_start", Stored::of(0.0));
    keep(s, "theta_length", Stored::of(2 * kPi));
}

void complete_dish(ClassState& s)
{
    primitive_defaults(s);
    keep(s, "radius", Stored::of(1.0));
    keep(s, "height", Stored::of(0.5));
    keep(s, "width_segments", Stored::of(int32_t(16)));
    keep(s, "height_segments", Stored::of(int32_t(8)));
}

void complete_plane(ClassState& s)
{
    primitive_defaults(s);
    keep(s, "length", Stored::of(1.0));
    keep(s, "width", Stored::of(1.0));
    keep(s, "length_segments", Stored::of(int32_t(1)));
    keep(s, "width_segments", Stored::of(int32_t(1)));
    keep_vector(s, "up", kVector3Shape, 0.0, 1.0, 0.0);
}

// A pyramid made without a top size comes to a point.
void complete_pyramid(ClassState& s)
{
    primitive_defaults(s);
    keep_vector(s, "bottom_area", kVector2Shape, 1.0, 1.0);
    keep_vector(s, "top_area", kVector2Shape, 0.0, 0.0);
    keep(s, "height", Stored::of(1.0));
}

void complete_sphere(ClassState& s)
{
    primitive_defaults(s);
    keep(s, "radius", Stored::of(1.0));
    keep(s, "width_segments", Stored::of(int32_t(16)));
    keep(s, "height_segments", Stored::of(int32_t(8)));
    keep(s, "phi_start", Stored::of(0.0));
    keep(s, "phi_length", Stored::of(2 * kPi));
    keep(s, "theta_start", Stored::of(0.0));
    keep(s, "theta_length", Stored::of(kPi));
}

void complete_torus(ClassState& s)
{
    primitive_defaults(s);
    keep(s, "radius", Stored::of(1.0));
    keep(s, "tube", Stored::of(0.25));
    keep(s, "radial_segments", Stored::of(int32_t(8)));
    keep(s, "tubular_segments", Stored::of(int32_t(16)));
    keep(s, "arc", Stored::of(2 * kPi));
}

void complete_rectangular_torus(ClassState& s)
{
    primitive_defaults(s);
    keep(s, "inner_radius", Stored::of(0.5));
    keep(s, "outer_radius", Stored::of(1.0));
    keep(s, "height", Stored::of(0.5));
    keep(s, "arc", Stored::of(2 * kPi));
    keep(s, "angle_start", Stored::of(0.0));
    keep(s, "radial_segments", Stored::of(int32_t(16)));
}

void complete_extrusion(ClassState& s)
{
    keep(s, "height", Stored::of(1.0));
    keep(s, "slices", Stored::of(int32_t(1)));
    keep(s, "center", Stored::of(false));
    keep(s, "twist", Stored::of(0.0));
    keep_vector(s, "direction", kVector3Shape, 0.0, 0.0, 1.0);
}

void complete_revolved(ClassState& s)
{
    keep(s, "angle_start", Stored::of(0.0));
    keep(s, "angle_end", Stored::of(2 * kPi));
    keep_vector(s, "axis", kVector3Shape, 0.0, 1.0, 0.0);
}

// The constructors whose arguments are not the properties they set: the one radius of a
// cylinder serves both ends; a pyramid's sizes come one by one and are kept in pairs.
void* Cylinder1(double radius, double height)
{
    NamedValue values[] = {{"radius_top", Stored::of(radius)}, {"radius_bottom", Stored::of(radius)},
                           {"height", Stored::of(height)}};
    return class_construct(kCylinder, "ctor_001_Cylinder", values, 3);
}

void* new_pyramid(const char* member, const StringArg* name, double xb, double yb, const double* top, double h)
{
    return class_construct(kPyramid, member, [&](std::vector<NamedValue>& v) {
        const double bottom[2] = {xb, yb};
        if (name != nullptr)
            v.push_back({"name", Stored::of(name)});
        v.push_back({"bottom_area", stored_value(kVector2Shape, bottom)});
        if (top != nullptr)
            v.push_back({"top_area", stored_value(kVector2Shape, top)});
        v.push_back({"height", Stored::of(h)});
    });
}

void* Pyramid1(double xb, double yb, double h)
{
    return new_pyramid("ctor_001_Pyramid", nullptr, xb, yb, nullptr, h);
}
void* Pyramid2(double xb, double yb, double xt, double yt, double h)
{
    const double top[2] = {xt, yt};
    return new_pyramid("ctor_002_Pyramid", nullptr, xb, yb, top, h);
}
void* Pyramid3(const StringArg* name, double xb, double yb, double xt, double yt, double h)
{
    const double top[2] = {xt, yt};
    return new_pyramid("ctor_003_Pyramid", name, xb, yb, top, h);
}

}  // namespace

void add_primitive_entries(std::vector<StandinEntry>& table)
{
    const std::pair<const ClassInfo*, void (*)(ClassState&)> completions[] = {
        {&kBox, complete_box}, {&kCylinder, complete_cylinder}, {&kDish, complete_dish},
        {&kPlane, complete_plane}, {&kPyramid, complete_pyramid}, {&kSphere, complete_sphere},
        {&kTorus, complete_torus}, {&kRectangularTorus, complete_rectangular_torus},
        {&kExtrusion, complete_extrusion}, {&kRevolved, complete_revolved},
    };
    for (const auto& c : completions)
        set_class_completion(*c.first, c.second);
    const StandinEntry entries[] = {
        {kCylinder.wrapper_type, "ctor_001_Cylinder", reinterpret_cast<void*>(Cylinder1)},
        {kPyramid.wrapper_type, "ctor_001_Pyramid", reinterpret_cast<void*>(Pyramid1)},
        {kPyramid.wrapper_type, "ctor_002_Pyramid", reinterpret_cast<void*>(Pyramid2)},
        {kPyramid.wrapper_type, "ctor_003_Pyramid", reinterpret_cast<void*>(Pyramid3)},
    };
    table.insert(table.end(), std::begin(entries), std::end(entries));
}

}  // namespace standin
