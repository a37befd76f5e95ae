// The library's parametric primitives and the linear extrusion: they start from the library's
// defaults and turn into a mesh drawn from their properties. The meshes are the stand-in's own
// model: y is up and every shape is centred on the origin, except the dish, which stands on it,
// and the extrusion, which starts in its profile's plane (z = 0, unless it is centred) and runs
// along its direction. Each face, side or band is a grid of quads with its own points (a closed
// band repeats its seam), caps are fans of triangles about a centre point, and angles are in
// radians. A cylinder's shears and fan option do not shape its mesh; a twisted extrusion, and the
// revolved and swept solids, have none here. The revolved solid keeps the library's defaults.
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "geometry_model.h"
#include "library_entries.h"
#include "profile_outline.h"
#include "vector_access.h"

namespace standin {

namespace {

const ClassInfo& kPrimitive = standin_class_4C51F60B_Primitive;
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
// The most points a mesh of the library may have: a larger one is refused before it is made.
constexpr double kMostPoints = 262144;

typedef std::array<double, 3> P3;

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

// --- the mesh model ---

double number(const ClassState& s, const char* key)
{
    const Stored* value = s.find(key);
    return value ? value->as_double() : 0.0;
}

P3 vector3(const ClassState& s, const char* key)
{
    static const double zero[3] = {0.0, 0.0, 0.0};
    P3 v;
    stored_components(s, key, kVector3Shape, zero, v.data());
    return v;
}

std::array<double, 2> vector2(const ClassState& s, const char* key)
{
    static const double zero[2] = {0.0, 0.0};
    std::array<double, 2> v;
    stored_components(s, key, kVector2Shape, zero, v.data());
    return v;
}

struct Model {
    std::vector<P3> points;
    std::vector<geo::Polygon> polygons;

    int32_t add(const P3& p)
    {
        points.push_back(p);
        return static_cast<int32_t>(points.size() - 1);
    }
    // A grid of (nu + 1) x (nv + 1) points at(u, v) for u, v from 0 to 1, and its quads, each
    // turning from u towards v.
    template <class At>
    void grid(int32_t nu, int32_t nv, At at)
    {
        const int32_t first = static_cast<int32_t>(points.size());
        for (int32_t j = 0; j <= nv; ++j)
            for (int32_t i = 0; i <= nu; ++i)
                add(at(double(i) / nu, double(j) / nv));
        for (int32_t j = 0; j < nv; ++j)
            for (int32_t i = 0; i < nu; ++i) {
                const int32_t a = first + j * (nu + 1) + i;
                polygons.push_back({a, a + 1, a + nu + 2, a + nu + 1});
            }
    }
    // A cap: triangles about a centre point, turning as the rim does (reversed: the other way).
    void fan(const P3& centre, const std::vector<P3>& rim, bool reversed)
    {
        const int32_t c = add(centre), first = static_cast<int32_t>(points.size());
        for (const P3& p : rim)
            add(p);
        for (int32_t k = 0; k + 1 < static_cast<int32_t>(rim.size()); ++k)
            polygons.push_back(reversed ? geo::Polygon{c, first + k + 1, first + k}
                                        : geo::Polygon{c, first + k, first + k + 1});
    }
};

// The segment counts a primitive's mesh is made with: at least one each, and not more points than
// the library makes.
void check_counts(const ClassInfo& info, std::initializer_list<int64_t> counts, double points)
{
    for (int64_t n : counts)
        if (n < 1)
            throw_managed("System.ArgumentOutOfRangeException",
                          std::string("A segment count of the ") + info.managed_name + " is less than 1.");
    if (points > kMostPoints)
        throw_managed("System.ArgumentOutOfRangeException",
                      std::string("The ") + info.managed_name + " has too many segments for a mesh.");
}

int32_t count(const ClassState& s, const char* key)
{
    const Stored* value = s.find(key);
    return value ? static_cast<int32_t>(value->as_int()) : 0;
}

// The six faces, each a grid of its own; x along the length, y the height, z the width.
Model box_model(const ClassState& s)
{
    const double size[3] = {number(s, "length"), number(s, "height"), number(s, "width")};
    const int32_t seg[3] = {count(s, "length_segments"), count(s, "height_segments"), count(s, "width_segments")};
    check_counts(kBox, {seg[0], seg[1], seg[2]},
                 2.0 * ((seg[0] + 1.0) * (seg[1] + 1.0) + (seg[1] + 1.0) * (seg[2] + 1.0) + (seg[2] + 1.0) * (seg[0] + 1.0)));
    Model m;
    // (axis of the normal, its sign, the axis along u, the axis along v): u x v is the normal.
    const int faces[6][4] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};
    for (const auto& f : faces)
        m.grid(seg[f[2]], seg[f[3]], [&](double u, double v) {
            P3 p;
            p[f[0]] = f[1] * size[f[0]] / 2;
            p[f[2]] = (u - 0.5) * size[f[2]];
            p[f[3]] = (v - 0.5) * size[f[3]];
            return p;
        });
    return m;
}

// The side from the bottom ring to the top one, each ring moved by its offset; then the caps.
Model cylinder_model(const ClassState& s)
{
    const int32_t radial = count(s, "radial_segments"), rows = count(s, "height_segments");
    check_counts(kCylinder, {radial, rows}, (radial + 1.0) * (rows + 1.0) + 2.0 * (radial + 2.0));
    const double rt = number(s, "radius_top"), rb = number(s, "radius_bottom"), h = number(s, "height");
    const double t0 = number(s, "theta_start"), tl = number(s, "theta_length");
    const P3 ob = vector3(s, "offset_bottom"), ot = vector3(s, "offset_top");
    const auto ring = [&](double u, double v) {
        const double r = rb + v * (rt - rb), a = t0 + u * tl;
        return P3{r * std::sin(a) + ob[0] + v * (ot[0] - ob[0]), -h / 2 + v * h + ob[1] + v * (ot[1] - ob[1]),
                  r * std::cos(a) + ob[2] + v * (ot[2] - ob[2])};
    };
    Model m;
    m.grid(radial, rows, ring);
    if (!count(s, "open_ended")) {
        for (int end = 0; end < 2; ++end) {
            std::vector<P3> rim;
            for (int32_t i = 0; i <= radial; ++i)
                rim.push_back(ring(double(i) / radial, end));
            const P3& o = end ? ot : ob;
            m.fan({o[0], (end ? h / 2 : -h / 2) + o[1], o[2]}, rim, end == 0);
        }
    }
    return m;
}

// A quarter of an ellipse turned about the y axis: from the rim on the ground to the top.
Model dish_model(const ClassState& s)
{
    const int32_t around = count(s, "width_segments"), rows = count(s, "height_segments");
    check_counts(kDish, {around, rows}, (around + 1.0) * (rows + 1.0));
    const double r = number(s, "radius"), h = number(s, "height");
    Model m;
    m.grid(around, rows, [&](double u, double v) {
        const double a = 2 * kPi * u, phi = kPi / 2 * v;
        return P3{r * std::cos(phi) * std::sin(a), h * std::sin(phi), r * std::cos(phi) * std::cos(a)};
    });
    return m;
}

// The length runs along e1 and the width along e2, which with up make a right-handed frame
// (x and z for the default up, y).
Model plane_model(const ClassState& s)
{
    const int32_t nl = count(s, "length_segments"), nw = count(s, "width_segments");
    check_counts(kPlane, {nl, nw}, (nl + 1.0) * (nw + 1.0));
    P3 n = vector3(s, "up");
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0))
        throw_managed("System.InvalidOperationException", "The up vector of the plane has no direction.");
    for (double& c : n)
        c /= len;
    // e1 = n x z, or x when up runs along z; e2 = e1 x n.
    P3 e1 = {n[1], -n[0], 0.0};
    const double e1len = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1]);
    e1 = e1len > 1e-12 ? P3{e1[0] / e1len, e1[1] / e1len, 0.0} : P3{1.0, 0.0, 0.0};
    const P3 e2 = {e1[1] * n[2] - e1[2] * n[1], e1[2] * n[0] - e1[0] * n[2], e1[0] * n[1] - e1[1] * n[0]};
    const double l = number(s, "length"), w = number(s, "width");
    Model m;
    m.grid(nw, nl, [&](double u, double v) {
        P3 p;
        for (int k = 0; k < 3; ++k)
            p[k] = (v - 0.5) * l * e1[k] + (u - 0.5) * w * e2[k];
        return p;
    });
    return m;
}

// Eight corners: the bottom on the ground about the bottom offset, the top at the height about
// the axis; six quads.
Model pyramid_model(const ClassState& s)
{
    const auto b = vector2(s, "bottom_area"), t = vector2(s, "top_area");
    const P3 o = vector3(s, "bottom_offset");
    const double h = number(s, "height");
    Model m;
    for (int k = 0; k < 4; ++k) {
        const double sx = (k == 1 || k == 2) ? 0.5 : -0.5, sz = k >= 2 ? -0.5 : 0.5;
        m.add({o[0] + sx * b[0], o[1], o[2] + sz * b[1]});
    }
    for (int k = 0; k < 4; ++k) {
        const double sx = (k == 1 || k == 2) ? 0.5 : -0.5, sz = k >= 2 ? -0.5 : 0.5;
        m.add({sx * t[0], h, sz * t[1]});
    }
    m.polygons = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    return m;
}

// phi turns about the y axis, theta runs down from the north pole.
Model sphere_model(const ClassState& s)
{
    const int32_t around = count(s, "width_segments"), rows = count(s, "height_segments");
    check_counts(kSphere, {around, rows}, (around + 1.0) * (rows + 1.0));
    const double r = number(s, "radius"), p0 = number(s, "phi_start"), pl = number(s, "phi_length");
    const double t0 = number(s, "theta_start"), tl = number(s, "theta_length");
    Model m;
    m.grid(around, rows, [&](double u, double v) {
        const double phi = p0 + u * pl, theta = t0 + v * tl;
        return P3{-r * std::cos(phi) * std::sin(theta), r * std::cos(theta), r * std::sin(phi) * std::sin(theta)};
    });
    return m;
}

// The ring lies in the xz plane; u runs along the arc, v about the tube.
Model torus_model(const ClassState& s)
{
    const int32_t radial = count(s, "radial_segments"), tubular = count(s, "tubular_segments");
    check_counts(kTorus, {radial, tubular}, (radial + 1.0) * (tubular + 1.0));
    const double R = number(s, "radius"), r = number(s, "tube"), arc = number(s, "arc");
    Model m;
    m.grid(tubular, radial, [&](double u, double v) {
        const double a = arc * u, b = 2 * kPi * v;
        return P3{(R + r * std::cos(b)) * std::cos(a), r * std::sin(b), (R + r * std::cos(b)) * std::sin(a)};
    });
    return m;
}

// Four corners of the cross-section at each step of the arc, four quads between steps, and two
// end quads when the arc is not a full turn.
Model rectangular_torus_model(const ClassState& s)
{
    const int32_t n = count(s, "radial_segments");
    check_counts(kRectangularTorus, {n}, 4.0 * (n + 1.0));
    const double ri = number(s, "inner_radius"), ro = number(s, "outer_radius"), h = number(s, "height");
    const double a0 = number(s, "angle_start"), arc = number(s, "arc");
    Model m;
    for (int32_t j = 0; j <= n; ++j) {
        const double a = a0 + arc * j / n, c = std::cos(a), sn = std::sin(a);
        m.add({ri * c, -h / 2, ri * sn});
        m.add({ro * c, -h / 2, ro * sn});
        m.add({ro * c, h / 2, ro * sn});
        m.add({ri * c, h / 2, ri * sn});
    }
    for (int32_t j = 0; j < n; ++j)
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t a = 4 * j + k, b = 4 * j + (k + 1) % 4;
            m.polygons.push_back({a, a + 4, b + 4, b});
        }
    if (std::fabs(arc) < 2 * kPi - 1e-9) {
        m.polygons.push_back({0, 1, 2, 3});
        m.polygons.push_back({4 * n + 3, 4 * n + 2, 4 * n + 1, 4 * n});
    }
    return m;
}

// The prism of the profile's outline: every loop (the outer one, then the holes) is repeated at
// each slice along the direction, its edges joined by quads; a profile without holes is closed
// by its outline at both ends.
Model extrusion_model(const ClassState& s)
{
    const Stored* shape = s.find("shape");
    if (shape == nullptr || shape->kind() != Stored::Object)
        throw_managed("System.InvalidOperationException", "The extrusion has no shape.");
    if (number(s, "twist") != 0.0)
        not_supported(kExtrusion, "call_000_ToMesh of a twisted extrusion");
    const int32_t slices = count(s, "slices");
    const Outline outline = profile_outline(*shape->object(), kExtrusion, "call_000_ToMesh");
    std::vector<const Loop*> loops = {&outline.outer};
    double points = 0;
    for (const Loop& hole : outline.holes)
        loops.push_back(&hole);
    for (const Loop* loop : loops)
        points += (slices + 1.0) * loop->size();
    check_counts(kExtrusion, {slices}, points);
    P3 d = vector3(s, "direction");
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0))
        throw_managed("System.InvalidOperationException", "The direction of the extrusion has no length.");
    const double h = number(s, "height"), start = count(s, "center") ? -h / 2 : 0.0;
    Model m;
    for (const Loop* loop : loops) {
        const int32_t first = static_cast<int32_t>(m.points.size()), n = static_cast<int32_t>(loop->size());
        for (int32_t k = 0; k <= slices; ++k) {
            const double t = (start + h * k / slices) / len;
            for (const Point2& q : *loop)
                m.add({q[0] + t * d[0], q[1] + t * d[1], t * d[2]});
        }
        for (int32_t k = 0; k < slices; ++k)
            for (int32_t i = 0; i < n; ++i) {
                const int32_t a = first + k * n + i, b = first + k * n + (i + 1) % n;
                m.polygons.push_back({a, b, b + n, a + n});
            }
    }
    if (outline.holes.empty() && !outline.outer.empty()) {
        const int32_t n = static_cast<int32_t>(outline.outer.size());
        geo::Polygon bottom, top;
        for (int32_t i = 0; i < n; ++i) {
            bottom.push_back(n - 1 - i);
            top.push_back(slices * n + i);
        }
        m.polygons.push_back(bottom);
        m.polygons.push_back(top);
    }
    return m;
}

// A new mesh of the model, named as the object and casting shadows as it does.
void* new_mesh(const ClassState& object, Model model)
{
    ClassPtr mesh = geo::new_geometry(geo::kMesh, nullptr);
    if (const Stored* name = object.find("name"))
        mesh->slot("name") = name->copy();
    for (const char* flag : {"cast_shadows", "receive_shadows"})
        if (const Stored* value = object.find(flag))
            mesh->slot(flag) = value->copy();
    std::vector<geo::Point> points;
    for (const P3& p : model.points) {
        geo::Point q;
        q.v[0] = p[0];
        q.v[1] = p[1];
        q.v[2] = p[2];
        q.v[3] = 1.0;
        q.present = true;
        points.push_back(q);
    }
    geo::set_control_points(mesh, points);
    geo::set_polygons(mesh, std::move(model.polygons));
    return class_handle(mesh);
}

struct Modeller {
    const ClassInfo* info;
    Model (*model)(const ClassState&);
};

const Modeller kModellers[] = {
    {&kBox, box_model}, {&kCylinder, cylinder_model}, {&kDish, dish_model}, {&kPlane, plane_model},
    {&kPyramid, pyramid_model}, {&kSphere, sphere_model}, {&kTorus, torus_model},
    {&kRectangularTorus, rectangular_torus_model}, {&kExtrusion, extrusion_model},
};

// ToMesh of a class or of a base it is reached through: the model of the object's own class.
template <const ClassInfo& Host>
void* ToMesh(void* handle)
{
    return managed_entry(Host.wrapper_type, "call_000_ToMesh", "", static_cast<void*>(nullptr), [&]() -> void* {
        const ClassState& object = class_object(handle);
        for (const Modeller& m : kModellers)
            if (object.type_name == class_type(*m.info).name)
                return new_mesh(object, m.model(object));
        not_supported(Host, "call_000_ToMesh");
    });
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

// The constructors whose arguments are not the properties they set: the one radius of a
// cylinder serves both ends; a pyramid's sizes come one by one and are kept in pairs.
void* behaviour::Cylinder_276FAAC1::ctor_001_Cylinder(double radius, double height)
{
    NamedValue values[] = {{"radius_top", Stored::of(radius)}, {"radius_bottom", Stored::of(radius)},
                           {"height", Stored::of(height)}};
    return class_construct(kCylinder, "ctor_001_Cylinder", values, 3);
}

void* behaviour::Pyramid_5F0C00EF::ctor_001_Pyramid(double xb, double yb, double h)
{
    return new_pyramid("ctor_001_Pyramid", nullptr, xb, yb, nullptr, h);
}

void* behaviour::Pyramid_5F0C00EF::ctor_002_Pyramid(double xb, double yb, double xt, double yt, double h)
{
    const double top[2] = {xt, yt};
    return new_pyramid("ctor_002_Pyramid", nullptr, xb, yb, top, h);
}

void* behaviour::Pyramid_5F0C00EF::ctor_003_Pyramid(const StringArg* name, double xb, double yb, double xt, double yt,
                                                    double h)
{
    const double top[2] = {xt, yt};
    return new_pyramid("ctor_003_Pyramid", name, xb, yb, top, h);
}

void* behaviour::Primitive_4C51F60B::call_000_ToMesh(void* a0) { return ToMesh<standin_class_4C51F60B_Primitive>(a0); }
void* behaviour::Box_085FC13A::call_000_ToMesh(void* a0) { return ToMesh<standin_class_085FC13A_Box>(a0); }
void* behaviour::Cylinder_276FAAC1::call_000_ToMesh(void* a0) { return ToMesh<standin_class_276FAAC1_Cylinder>(a0); }
void* behaviour::Dish_FB45DDE2::call_000_ToMesh(void* a0) { return ToMesh<standin_class_FB45DDE2_Dish>(a0); }
void* behaviour::Plane_1B7EACE1::call_000_ToMesh(void* a0) { return ToMesh<standin_class_1B7EACE1_Plane>(a0); }
void* behaviour::Pyramid_5F0C00EF::call_000_ToMesh(void* a0) { return ToMesh<standin_class_5F0C00EF_Pyramid>(a0); }
void* behaviour::Sphere_CC8E6C4D::call_000_ToMesh(void* a0) { return ToMesh<standin_class_CC8E6C4D_Sphere>(a0); }
void* behaviour::Torus_CA7F2B78::call_000_ToMesh(void* a0) { return ToMesh<standin_class_CA7F2B78_Torus>(a0); }
void* behaviour::RectangularTorus_18A0E8D3::call_000_ToMesh(void* a0)
{
    return ToMesh<standin_class_18A0E8D3_RectangularTorus>(a0);
}
void* behaviour::LinearExtrusion_E5A1FB6A::call_000_ToMesh(void* a0)
{
    return ToMesh<standin_class_E5A1FB6A_LinearExtrusion>(a0);
}

void set_up_primitives()
{
    const std::pair<const ClassInfo*, void (*)(ClassState&)> completions[] = {
        {&kBox, complete_box}, {&kCylinder, complete_cylinder}, {&kDish, complete_dish},
        {&kPlane, complete_plane}, {&kPyramid, complete_pyramid}, {&kSphere, complete_sphere},
        {&kTorus, complete_torus}, {&kRectangularTorus, complete_rectangular_torus},
        {&kExtrusion, complete_extrusion}, {&kRevolved, complete_revolved},
    };
    for (const auto& c : completions)
        set_class_completion(*c.first, c.second);
}

}  // namespace standin
