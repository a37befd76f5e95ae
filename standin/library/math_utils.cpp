// The library's math helpers and its transform builder. MathUtils converts angles, tests points
// against triangles and rays against segments, and clamps; the builder keeps one 4x4 matrix (row
// vectors, as Matrix4: a point p becomes p M) and its compose order. APPEND applies each new step
// after what was built (M = M S), PREPEND before it (M = S M); `append` and `prepend` do so
// whatever the order, `compose` follows it. Every fluent step returns a new handle of the same
// builder, as the managed builder returns itself.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"
#include "transform_math.h"
#include "vector_access.h"

namespace standin {

namespace {

// Both references supply the wrapper_type that the entries below pass to managed_entry with their
// member name, so a call is reported under the right managed class.
const ClassInfo& kMath = standin_class_2AC9EF90_MathUtils;
const ClassInfo& kBuilder = standin_class_00892E08_TransformBuilder;

// --- MathUtils ---

// The log line shows the argument as the entry received it (a float prints nine digits).
std::string number_text(double value, int digits)
{
    // Forty characters are ample: with 17 digits the longest form is a sign, 17 digits, a point
    // and an exponent such as e-308, 24 characters in all. Nine digits tell any two floats apart
    // and 17 any two doubles.
    char text[40];
    std::snprintf(text, sizeof(text), "%.*g", digits, value);
    return text;
}

// The angle conversions of a vector, component by component.
void* convert3(const char* member, const double* c, double factor)
{
    // The factor alone decides the direction: 180/pi turns radians into degrees, pi/180 the
    // reverse. The result is boxed as a Vector3 even when the three numbers came in separately.
    const double out[3] = {c[0] * factor, c[1] * factor, c[2] * factor};
    return make_value(kVector3Shape, out);
}

// The argument is read inside the body given to managed_entry, so an error raised while reading it
// arises within the entry, whose failure value here is a null handle. `name` is the parameter name
// handed to the reader, "radian" or "degree".
void* vector_angles(const char* member, const VariantValue* v, const char* name, double factor)
{
    return managed_entry(kMath.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        double c[3];
        read_value_arg(kVector3Shape, v, name, c);
        return convert3(member, c, factor);
    });
}

// The variant for three plain numbers; it has no boxed argument to read and joins the vector
// variant at convert3.
void* number_angles(const char* member, double x, double y, double z, double factor)
{
    return managed_entry(kMath.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        const double c[3] = {x, y, z};
        return convert3(member, c, factor);
    });
}

// A plain 2D point or direction, so that the triangle and ray tests work on copies and not on the
// boxed arguments.
struct P2 {
    double x, y;
};

P2 point(const VariantValue* v, const char* name)
{
    double c[2];
    read_value_arg(kVector2Shape, v, name, c);
    return {c[0], c[1]};
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a (Y up), negative to the right, zero on it. For o (0,0), a (1,0), b (0,1) it is 1 * 1 - 0
// * 0 = 1.
double cross(P2 o, P2 a, P2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// --- TransformBuilder ---

Matrix4x4 matrix_of(const ClassState& builder)
{
    // A state that does not hold exactly sixteen numbers counts as the identity, so multiplying
    // onto it simply yields the step.
    return builder.numbers.size() == 16 ? Matrix4x4::of(builder.numbers.data()) : identity();
}

void store(ClassState& builder, const Matrix4x4& m)
{
    builder.numbers = m.to_vector();
}

// APPEND is 0, PREPEND 1.
bool prepends(ClassState& builder)
{
    // A builder without a stored order, or with any value other than 1, appends.
    const Stored* order = builder.find("compose_order");
    return order != nullptr && order->as_int() == 1;
}

// Order matters as soon as steps do not commute. With a scale by 2 already built and a translation
// by (1,0,0) as the step, the point (1,0,0) goes to (3,0,0) when appending (scaled, then moved)
// and to (4,0,0) when prepending (moved, then scaled).
void apply_step(ClassState& builder, const Matrix4x4& step)
{
    const Matrix4x4 m = matrix_of(builder);
    store(builder, prepends(builder) ? multiply(step, m) : multiply(m, step));
}

// A new builder of the initial matrix that `initial()` gives.
template <typename Initial>
void* new_builder(const char* member, int32_t order, Initial initial)
{
    return managed_entry(kBuilder.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        // The matrix is obtained before the order is checked, so when both arguments are bad the
        // matrix error is the one raised. No state has been created at that point.
        const Matrix4x4 m = initial();
        if (order != 0 && order != 1)
            throw_managed("System.ArgumentOutOfRangeException",
                          "Specified argument was out of the range of valid values. (Parameter 'order')");
        auto builder = std::make_shared<ClassState>(class_type(kBuilder).name);
        builder->numbers = m.to_vector();
        // The order is fixed here: no other code in this file writes this slot, and replacing or
        // resetting the matrix leaves it alone.
        builder->slot("compose_order") = Stored::of(order);
        return class_handle(builder);
    });
}

// One fluent step: the step applied, then a new handle of the same builder.
template <typename Step>
void* step(void* handle, const char* member, Step make)
{
    return managed_entry(kBuilder.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr builder = class_ptr(handle);
        // make() has finished before apply_step begins, so a step whose arguments are rejected
        // leaves the builder's matrix as it was.
        apply_step(*builder, make());
        return class_handle(builder);
    });
}

// Bridges a boxed vector to the factory functions that take three numbers; `make` is scaling,
// translation or euler_xyz, and for the last the components are angles in radians.
Matrix4x4 vector_step(const VariantValue* v, const char* name, Matrix4x4 (*make)(double, double, double))
{
    double c[3];
    read_value_arg(kVector3Shape, v, name, c);
    return make(c[0], c[1], c[2]);
}

Matrix4x4 matrix_arg(const VariantValue* v, const char* name)
{
    Matrix4x4 m;
    read_value_arg(kMatrix4Shape, v, name, m.m);
    return m;
}

// The angle must already be in radians; the degree entry converts it before calling.
Matrix4x4 about_axis(double angle, const VariantValue* axis)
{
    double c[3];
    read_value_arg(kVector3Shape, axis, "axis", c);
    return axis_rotation(angle, c[0], c[1], c[2]);
}

// The rotations by a vector of angles and an order change the builder and return nothing.
void ordered(void* h, const char* member, const VariantValue* rot, int32_t order, double factor)
{
    managed_entry_void(kBuilder.wrapper_type, member, "", [&]() {
        // Six orders, 0 to 5, are accepted. The check comes before the argument is read and the
        // builder is touched, so a rejected order changes nothing.
        if (order < 0 || order > 5)
            throw_managed("System.ArgumentOutOfRangeException",
                          "Specified argument was out of the range of valid values. (Parameter 'order')");
        double c[3];
        read_value_arg(kVector3Shape, rot, "rot", c);
        // The factor brings the angles to radians, pi/180 for degrees and 1 for radians: 90
        // degrees becomes about 1.5708. The finished rotation then enters as one step, placed by
        // the compose order; `order` concerns only the three turns within it.
        apply_step(class_object(h), euler_ordered(c[0] * factor, c[1] * factor, c[2] * factor, order));
    });
}

// Append and prepend whatever the compose order.
void* joined(void* h, const char* member, const VariantValue* m, bool before)
{
    return managed_entry(kBuilder.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr builder = class_ptr(h);
        // Both matrices are held as local copies before the store, so the product never reads
        // numbers that are already overwritten.
        const Matrix4x4 step = matrix_arg(m, "m"), built = matrix_of(*builder);
        store(*builder, before ? multiply(step, built) : multiply(built, step));
        return class_handle(builder);
    });
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

float behaviour::MathUtils_2AC9EF90::call_001_ToDegree(float radian)
{
    return managed_entry(
        kMath.wrapper_type, "call_001_ToDegree", [&] { return "radian=" + number_text(radian, 9); }, 0.0f,
        [&]() { return static_cast<float>(radian * (180.0 / kPi)); });
}

double behaviour::MathUtils_2AC9EF90::call_002_ToDegree(double radian)
{
    return managed_entry(
        kMath.wrapper_type, "call_002_ToDegree", [&] { return "radian=" + number_text(radian, 17); }, 0.0,
        [&]() { return radian * (180.0 / kPi); });
}

float behaviour::MathUtils_2AC9EF90::call_001_ToRadian(float degree)
{
    return managed_entry(
        kMath.wrapper_type, "call_001_ToRadian", [&] { return "degree=" + number_text(degree, 9); }, 0.0f,
        [&]() { return static_cast<float>(degree * (kPi / 180.0)); });
}

double behaviour::MathUtils_2AC9EF90::call_002_ToRadian(double degree)
{
    return managed_entry(
        kMath.wrapper_type, "call_002_ToRadian", [&] { return "degree=" + number_text(degree, 17); }, 0.0,
        [&]() { return degree * (kPi / 180.0); });
}

double behaviour::MathUtils_2AC9EF90::call_000_Clamp(double val, double min, double max)
{
    // The lower bound is tested first, so it wins when the bounds are crossed: Clamp(5, 10, 0)
    // gives 10. A NaN value fails both comparisons and comes back unchanged.
    return managed_entry(kMath.wrapper_type, "call_000_Clamp", "", 0.0, [&]() {
        if (val < min)
            return min;
        return val > max ? max : val;
    });
}

void* behaviour::MathUtils_2AC9EF90::call_000_ToDegree(const VariantValue* v)
{
    return vector_angles("call_000_ToDegree", v, "radian", 180.0 / kPi);
}

void* behaviour::MathUtils_2AC9EF90::call_003_ToDegree(double x, double y, double z)
{
    return number_angles("call_003_ToDegree", x, y, z, 180.0 / kPi);
}

void* behaviour::MathUtils_2AC9EF90::call_000_ToRadian(const VariantValue* v)
{
    return vector_angles("call_000_ToRadian", v, "degree", kPi / 180.0);
}

void* behaviour::MathUtils_2AC9EF90::call_003_ToRadian(double x, double y, double z)
{
    return number_angles("call_003_ToRadian", x, y, z, kPi / 180.0);
}

// Inside or on an edge: the point lies on no strict outer side of the three edges.
bool behaviour::MathUtils_2AC9EF90::call_000_PointInsideTriangle(const VariantValue* p, const VariantValue* p0,
                                                                 const VariantValue* p1, const VariantValue* p2)
{
    return managed_entry(kMath.wrapper_type, "call_000_PointInsideTriangle", "", false, [&]() {
        const P2 q = point(p, "p"), a = point(p0, "p0"), b = point(p1, "p1"), c = point(p2, "p2");
        // Each value tells on which side of one edge the point lies. For the triangle (0,0),
        // (4,0), (0,4) the point (1,1) gives 4, 8, 4 and is inside; (5,5) gives 20, -24, 20 and is
        // outside.
        const double d1 = cross(a, b, q), d2 = cross(b, c, q), d3 = cross(c, a, q);
        // Only mixed signs mean outside, so clockwise and counterclockwise triangles both work. A
        // zero counts for neither side, which is what lets edge points pass.
        const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
        return !(negative && positive);
    });
}

// Where the ray origin + t dir (t >= 0) meets the segment a-b; no value when it misses or runs
// parallel to it.
NullBlittCsToPyArg_690D13E3 behaviour::MathUtils_2AC9EF90::call_000_RayIntersect(const VariantValue* origin,
                                                                                 const VariantValue* dir,
                                                                                 const VariantValue* a,
                                                                                 const VariantValue* b)
{
    return managed_entry(kMath.wrapper_type, "call_000_RayIntersect", "", NullBlittCsToPyArg_690D13E3 {},
                         [&]() -> NullBlittCsToPyArg_690D13E3 {
                             const P2 o = point(origin, "origin"), d = point(dir, "dir"), p = point(a, "a"),
                                      q = point(b, "b");
                             // The segment is written as p + u e with u from 0 to 1, and the ray
                             // as o + t d; the code below solves for t and u by 2D cross products.
                             const P2 e = {q.x - p.x, q.y - p.y};
                             const double denominator = d.x * e.y - d.y * e.x;
                             // Zero means that d and e are parallel or that one of them has no
                             // length. The test must precede the divisions by this value.
                             if (denominator == 0.0)
                                 return {0, nullptr};
                             const P2 w = {p.x - o.x, p.y - o.y};
                             // For the origin (0,0), direction (1,0) and segment (2,-1) to (2,1):
                             // e = (0,2), the denominator is 2, w = (2,-1), so t = 4/2 = 2 and u =
                             // 1/2, and the hit is (2,0).
                             const double t = (w.x * e.y - w.y * e.x) / denominator;
                             const double u = (w.x * d.y - w.y * d.x) / denominator;
                             // The bounds are inclusive, so a hit on either end of the segment or
                             // at the origin counts. t is measured in lengths of `dir`, which need
                             // not be a unit vector, and has no upper limit.
                             if (t < 0.0 || u < 0.0 || u > 1.0)
                                 return {0, nullptr};
                             const double hit[2] = {o.x + t * d.x, o.y + t * d.y};
                             // The leading 1 marks a result that holds a value; the misses above
                             // return 0 with a null handle.
                             return {1, make_value(kVector2Shape, hit)};
                         });
}

void* behaviour::TransformBuilder_00892E08::ctor_000_TransformBuilder(const VariantValue* initial, int32_t order)
{
    return new_builder("ctor_000_TransformBuilder", order, [&] {
        Matrix4x4 m;
        read_value_arg(kMatrix4Shape, initial, "initial", m.m);
        return m;
    });
}

void* behaviour::TransformBuilder_00892E08::ctor_001_TransformBuilder(int32_t order)
{
    return new_builder("ctor_001_TransformBuilder", order, [] { return identity(); });
}

void* behaviour::TransformBuilder_00892E08::call_002_Scale(void* h, const VariantValue* s)
{
    return step(h, "call_002_Scale", [&] { return vector_step(s, "s", scaling); });
}

void* behaviour::TransformBuilder_00892E08::call_000_RotateDegree(void* h, double angle, const VariantValue* axis)
{
    return step(h, "call_000_RotateDegree", [&] { return about_axis(angle * kPi / 180.0, axis); });
}

void behaviour::TransformBuilder_00892E08::call_001_RotateDegree(void* h, const VariantValue* rot, int32_t order)
{
    ordered(h, "call_001_RotateDegree", rot, order, kPi / 180.0);
}

void* behaviour::TransformBuilder_00892E08::call_000_RotateRadian(void* h, double angle, const VariantValue* axis)
{
    return step(h, "call_000_RotateRadian", [&] { return about_axis(angle, axis); });
}

void behaviour::TransformBuilder_00892E08::call_001_RotateRadian(void* h, const VariantValue* rot, int32_t order)
{
    ordered(h, "call_001_RotateRadian", rot, order, 1.0);
}

void* behaviour::TransformBuilder_00892E08::call_001_RotateEulerRadian(void* h, const VariantValue* r)
{
    return step(h, "call_001_RotateEulerRadian", [&] { return vector_step(r, "r", euler_xyz); });
}

void* behaviour::TransformBuilder_00892E08::call_001_Translate(void* h, const VariantValue* v)
{
    return step(h, "call_001_Translate", [&] { return vector_step(v, "v", translation); });
}

void behaviour::TransformBuilder_00892E08::call_000_Compose(void* h, const VariantValue* m)
{
    // Unlike the fluent steps this one changes the builder and returns nothing, and unlike Append
    // and Prepend it lets the stored order choose the side.
    managed_entry_void(kBuilder.wrapper_type, "call_000_Compose", "",
                       [&]() { apply_step(class_object(h), matrix_arg(m, "m")); });
}

void* behaviour::TransformBuilder_00892E08::call_000_Append(void* h, const VariantValue* m)
{
    return joined(h, "call_000_Append", m, false);
}

void* behaviour::TransformBuilder_00892E08::call_000_Prepend(void* h, const VariantValue* m)
{
    return joined(h, "call_000_Prepend", m, true);
}

void* behaviour::TransformBuilder_00892E08::call_000_Rotate(void* h, const VariantValue* q)
{
    return step(h, "call_000_Rotate", [&] {
        double c[4];
        read_value_arg(kQuaternionShape, q, "q", c);
        // The components are passed on in stored order, and a quaternion's box keeps w first.
        return quaternion_rotation(c[0], c[1], c[2], c[3]);
    });
}

void* behaviour::TransformBuilder_00892E08::get_Matrix(void* h)
{
    // The caller gets a separate matrix; changing it does not affect the builder until it is
    // assigned back through set_Matrix.
    return managed_entry(kBuilder.wrapper_type, "get_Matrix", "", static_cast<void*>(nullptr),
                         [&]() { return make_value(kMatrix4Shape, matrix_of(class_object(h)).m); });
}

void behaviour::TransformBuilder_00892E08::set_Matrix(void* h, const VariantValue* m)
{
    // Replaces everything built so far instead of multiplying, so the compose order plays no part
    // here but still governs later steps.
    managed_entry_void(kBuilder.wrapper_type, "set_Matrix", "",
                       [&]() { store(class_object(h), matrix_arg(m, "value")); });
}

void* behaviour::TransformBuilder_00892E08::call_000_Scale(void* h, double s)
{
    return step(h, "call_000_Scale", [&] { return scaling(s, s, s); });
}

void* behaviour::TransformBuilder_00892E08::call_001_Scale(void* h, double x, double y, double z)
{
    return step(h, "call_001_Scale", [&] { return scaling(x, y, z); });
}

void* behaviour::TransformBuilder_00892E08::call_000_RotateEulerRadian(void* h, double x, double y, double z)
{
    return step(h, "call_000_RotateEulerRadian", [&] { return euler_xyz(x, y, z); });
}

void* behaviour::TransformBuilder_00892E08::call_000_RotateEulerDegree(void* h, double x, double y, double z)
{
    const double k = kPi / 180.0;
    return step(h, "call_000_RotateEulerDegree", [&] { return euler_xyz(x * k, y * k, z * k); });
}

void* behaviour::TransformBuilder_00892E08::call_000_Translate(void* h, double x, double y, double z)
{
    return step(h, "call_000_Translate", [&] { return translation(x, y, z); });
}

void* behaviour::TransformBuilder_00892E08::call_000_Rearrange(void* h, int32_t x, int32_t y, int32_t z)
{
    return step(h, "call_000_Rearrange", [&] {
        Matrix4x4 m;
        // The exception leaves the step before anything is applied, so a repeated or invalid axis
        // keeps the builder's matrix intact.
        if (!rearrangement(x, y, z, m))
            throw_managed("System.ArgumentException", "The axes must name three different directions.");
        return m;
    });
}

void behaviour::TransformBuilder_00892E08::call_000_Reset(void* h)
{
    // Goes back to the identity, not to the matrix the builder was constructed with; the compose
    // order stays.
    managed_entry_void(kBuilder.wrapper_type, "call_000_Reset", "", [&]() { store(class_object(h), identity()); });
}

}  // namespace standin
