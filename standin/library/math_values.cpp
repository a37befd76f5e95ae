// The managed library's vectors, matrices and quaternion: boxed values that compute for real.
// Every handle stands for one boxed value of its own; a value handed out (a property read, a
// result, a constant) is a new box, so a change to it reaches nothing else.
//
// Conventions: vectors are rows and a matrix applies to them from the right (p' = p * M), so the
// translation of a matrix is its last row (m30, m31, m32), Concatenate(m2) is this * m2, and
// the rotation from Euler angles turns about X first, then Y, then Z (Rx * Ry * Rz). Quaternions
// are (w, x, y, z) and rotate as q * v * conj(q); the quaternion of Euler angles is qz * qy * qx.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "boxed_values.h"
#include "behaviours.h"
#include "class_entries.h"
#include "generic_containers.h"
#include "generated_classes.h"
#include "library_entries.h"
#include "managed_entry.h"
#include "vector_access.h"

namespace standin {

namespace {

// The order is relied on: the values index kInfo and kSize, and the six vector types come first so
// that `shape <= kFV4` selects exactly those that have an entry in kKinds. kShapes is the count. A
// new shape needs an entry in both tables at the same position.
enum Shape { kV2, kV3, kV4, kFV2, kFV3, kFV4, kM4, kFM4, kQ, kShapes };

// One entry per Shape, in the order of the enum. Types are recognised by the address of their
// ClassInfo, so these must be the very objects that callers pass, not copies.
const ClassInfo* const kInfo[kShapes] = {
    &standin_class_36A91C07_Vector2, &standin_class_9F231F2D_Vector3, &standin_class_C0CA0D23_Vector4,
    &standin_class_0829A688_FVector2, &standin_class_71A3A8AE_FVector3, &standin_class_7E07B56C_FVector4,
    &standin_class_E2E12ED3_Matrix4, &standin_class_BCA5E873_FMatrix4, &standin_class_3566568D_Quaternion,
};
// Number of components in use for each shape; loops over a box run to this limit, never beyond the
// sixteen slots that MathValue holds.
const int kSize[kShapes] = {2, 3, 4, 2, 3, 4, 16, 16, 4};

// True for the types whose components have float precision. They are still stored as doubles;
// MathValue::set rounds them, and text_form prints them with as many digits as a float needs.
bool single(Shape s)
{
    return s == kFV2 || s == kFV3 || s == kFV4 || s == kFM4;
}

// The managed (float) conversion: round to nearest; beyond the float range an infinity of the
// value's sign, written out so that no out-of-range conversion is ever made.
double narrow(double v)
{
    // Only finite values beyond the float range take this path; NaN and the infinities go straight
    // to the cast below, which is defined for them.
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
        // Halfway between FLT_MAX and 2^128 rounds to even, which is the infinity.
        const double halfway = 3.4028235677973366e38;
        // Values past FLT_MAX but short of the halfway point round back to FLT_MAX, so
        // 3.4028235e38 stays finite while 3.5e38 becomes Infinity and -3.5e38 becomes -Infinity.
        return std::fabs(v) >= halfway ? std::copysign(INFINITY, v) : std::copysign(FLT_MAX, v);
    }
    // Rounding to float and widening again leaves the nearest float in a double: 0.1 becomes
    // 0.10000000149011612.
    return static_cast<double>(static_cast<float>(v));
}

// The shortest text that reads back as the same number (as float for the single types).
std::string number_text(double v, bool as_float)
{
    // NaN has to be caught first: it equals nothing, so the search for a text that reads back the
    // same would never succeed.
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    char text[48];
    int digits = 1;
    // Tries one digit, then two, and so on, and stops at the first text that reads back equal; 17
    // digits suffice for any double. A float 0.1 stops at one digit, although the stored double is
    // 0.10000000149011612, because the comparison is made as float.
    for (; digits <= 17; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, v);
        double back = std::strtod(text, nullptr);
        if (as_float ? static_cast<float>(back) == static_cast<float>(v) : back == v)
            break;
    }
    // Positional notation within the usual range (180, not 1.8e+02); exponents only for very
    // large or very small magnitudes, as the managed round-trip format writes them.
    double magnitude = std::fabs(v);
    if (magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e15)) {
        // The decimal exponent of the digits found, read from their scientific form (log10 can
        // round up just below a power of ten).
        char scientific[48];
        std::snprintf(scientific, sizeof(scientific), "%.*e", digits - 1, v);
        const char* e = std::strchr(scientific, 'e');
        int exponent = e != nullptr ? std::atoi(e + 1) : 0;
        // Digits after the point, from the digits found and the exponent. 180 needs 2 digits with
        // exponent 2, so 2 - 1 - 2 = -1, taken as 0, which prints 180; 0.05 needs 1 digit with
        // exponent -2, so 1 - 1 + 2 = 2 decimals.
        int decimals = digits - 1 - exponent;
        std::snprintf(text, sizeof(text), "%.*f", decimals > 0 ? decimals : 0, v);
    }
    return text;
}

// How lists keep the vectors: their components (vector_access.h).
void* box_value(const gn::ValueKind& kind, const double* c)
{
    return new_value(*kind.info, c, kind.components);
}

// Indexed by Shape from kV2 to kFV4, so the order must follow the enum. MathValue::value_kind
// hands out pointers into this array. It must stay above register_kinds, since objects of one
// source file are constructed in the order of their definition.
const gn::ValueKind kKinds[kFV4 + 1] = {
    gn::ValueKind::fixed<2>(kInfo[kV2], box_value),  gn::ValueKind::fixed<3>(kInfo[kV3], box_value),
    gn::ValueKind::fixed<4>(kInfo[kV4], box_value),  gn::ValueKind::fixed<2>(kInfo[kFV2], box_value),
    gn::ValueKind::fixed<3>(kInfo[kFV3], box_value), gn::ValueKind::fixed<4>(kInfo[kFV4], box_value),
};

// Its single static instance registers the six vector kinds while the program's static objects are
// being constructed.
struct RegisterKinds {
    RegisterKinds()
    {
        for (const gn::ValueKind& kind : kKinds)
            gn::register_value_kind(kind);
    }
} const register_kinds;

// Declared ahead because equals_object needs the check, while the check itself needs the complete
// class for its cast.
struct MathValue;
const MathValue* math_value(const ManagedObject& object);
MathValue* math_value(ManagedObject& object);

// One boxed vector, matrix or quaternion; the shape tells which. Every type uses the same
// sixteen-slot storage, so one class serves them all and the helpers need only the shape and its
// size. It must remain final: math_value compares the exact type and would not recognise a derived
// class.
struct MathValue final : ManagedObject {
    explicit MathValue(Shape s) : ManagedObject(class_type(*kInfo[s])), shape(s) { }

    bool text_form(std::string& text) const override
    {
        // A vector prints as (1, 2.5). A matrix gets a second level of parentheses for its rows,
        // ((1, 0, 0, 0), (0, 1, 0, 0), ...): a row opens at each index divisible by 4, and every
        // row but the first also closes the one before.
        text = "(";
        for (int i = 0; i < kSize[shape]; ++i) {
            if (shape == kM4 || shape == kFM4) {
                if (i % 4 == 0)
                    text += i ? "), (" : "(";
                else
                    text += ", ";
            } else if (i) {
                text += ", ";
            }
            text += number_text(c[i], single(shape));
        }
        text += shape == kM4 || shape == kFM4 ? "))" : ")";
        return true;
    }
    // Gives a pointer to the live components, not a copy, so it is good only as long as the box.
    // Asking for any other type yields null, even one of the same size: a Vector3 does not pass as
    // an FVector3.
    const double* components_of(const ClassInfo& type) const override { return kInfo[shape] == &type ? c : nullptr; }
    // Null for the matrices and the quaternion, which have no entry in kKinds.
    const gn::ValueKind* value_kind() const override { return shape <= kFV4 ? &kKinds[shape] : nullptr; }
    int32_t hash_code() const override
    {
        // The shape enters the hash first, because equal components in different types do not make
        // equal objects. Each component's bits are then mixed in turn, so the order of the
        // components matters too.
        uint64_t hash = 1469598103934665603ull + static_cast<uint64_t>(shape);
        for (int i = 0; i < kSize[shape]; ++i) {
            double v = c[i] == 0.0 ? 0.0 : c[i];  // 0 and -0 are equal, so they hash alike
            uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof(bits));
            hash = (hash ^ bits) * 1099511628211ull;
        }
        // Folds the upper half into the lower one, so that all 64 bits affect the 32-bit result.
        return static_cast<int32_t>(hash ^ (hash >> 32));
    }
    bool equals_object(const ManagedObject& other) const override
    {
        const MathValue* same = math_value(other);
        if (same == nullptr || same->shape != shape)
            return false;
        // Exact comparison without tolerance. A NaN component makes two values unequal, even a
        // value and itself, whereas compare() treats two NaNs as a tie. 0 and -0 are equal, which
        // hash_code has to honour.
        for (int i = 0; i < kSize[shape]; ++i)
            if (!(c[i] == same->c[i]))
                return false;
        return true;
    }
    ManagedObject* clone_value() const override
    {
        MathValue* copy = new MathValue(shape);
        // The raw copy may bypass set() because the source's components were already narrowed when
        // they were stored.
        std::memcpy(copy->c, c, sizeof(c));
        return copy;
    }

    // Apart from clone_value, components are written through here, and that keeps the rule that a
    // single-precision type holds only values a float can represent. The index is not checked;
    // callers keep it within the shape's size.
    void set(int i, double v) { c[i] = single(shape) ? narrow(v) : v; }

    Shape shape;
    // Starts as all zeros, and slots past the shape's size stay zero. Components lie in the order
    // of the names: X, Y, Z, W for vectors, W, X, Y, Z for the quaternion, row by row for
    // matrices.
    double c[16] = {};
};

// The object as a value of this file, or null: the class is final, so its type alone tells,
// without the search of a dynamic cast.
const MathValue* math_value(const ManagedObject& object)
{
    return typeid(object) == typeid(MathValue) ? static_cast<const MathValue*>(&object) : nullptr;
}

MathValue* math_value(ManagedObject& object)
{
    // Casting const away is legitimate here, since the object came in through a non-const
    // reference.
    return const_cast<MathValue*>(math_value(static_cast<const ManagedObject&>(object)));
}

// Working form of the mathematics below: plain doubles, detached from any box. Results are rounded
// to float only when make() stores them, so an FMatrix4 product is computed in double and rounded
// once per element.
typedef std::vector<double> Values;

const char* wrapper(Shape s)
{
    return kInfo[s]->wrapper_type;
}

// The common frame of the entries that return something: it supplies the class's wrapper type, and
// `failure` is the value handed to managed_entry for a body that does not complete. Handles and
// arguments are resolved inside the body, where the exceptions they raise belong.
template <typename R, typename F>
R run(Shape s, const char* member, R failure, F body)
{
    return managed_entry(wrapper(s), member, "", failure, body);
}

template <typename F>
void run_void(Shape s, const char* member, F body)
{
    managed_entry_void(wrapper(s), member, "", body);
}

// Resolves a handle to its box and insists on the exact shape; there is no implicit conversion, so
// an FVector3 handle where a Vector3 is expected raises InvalidCastException. The reference points
// at the live box, which is how setters and in-place entries change the caller's value.
MathValue& value_of(void* handle, Shape s)
{
    MathValue* value = math_value(object_of(handle));
    if (value == nullptr || value->shape != s)
        throw_managed("System.InvalidCastException",
                      "Specified cast is not valid: the value is no " + std::string(kInfo[s]->managed_name) + ".");
    return *value;
}

// Like value_of for an argument; a missing argument or an empty one is reported as a null
// reference before any cast is tried.
MathValue& arg_of(const VariantValue* arg, Shape s)
{
    if (arg == nullptr || arg->value == nullptr)
        throw_managed("System.NullReferenceException", "Object reference not set to an instance of an object.");
    return value_of(arg->value, s);
}

// Copies exactly as many components as the shape uses. The vector helpers rely on that length, as
// they loop to the size of their first operand.
Values values(const MathValue& v)
{
    return Values(v.c, v.c + kSize[v.shape]);
}

// Boxes components as a new value of the shape. Fewer than sixteen numbers leave the remaining
// slots zero, and set() does the rounding for the float types.
void* make(Shape s, const Values& c)
{
    MathValue* v = new MathValue(s);
    for (size_t i = 0; i < c.size() && i < 16; ++i)
        v->set(static_cast<int>(i), c[i]);
    return new_handle(v);
}

// Under the floor control an entry that yields a value hands out a new ticket of one value made
// once, which costs no more than the handle itself.
void* floor_value(Shape s)
{
    static void* kept[kShapes] = {};
    // One all-zero value per shape, made when first asked for; later calls only share it. Its
    // numbers are not meant as a result, so callers test floor_mode() before coming here.
    if (kept[s] == nullptr)
        kept[s] = kept_ticket(make(s, Values(16, 0.0)));
    return share_handle(kept[s]);
}

// Vectors.

double dot(const Values& a, const Values& b)
{
    // Loops over the length of `a`, so `b` must be at least as long; callers pass two values of
    // one shape or two three-component ones.
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

double length(const Values& a)
{
    return std::sqrt(dot(a, a));
}

Values normalized(const Values& a)
{
    double len = length(a);
    Values out(a);
    // A zero-length input is returned as it is instead of being divided by zero. Otherwise each
    // component is divided by the length: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    // Quaternions use this as well.
    if (len > 0.0)
        for (double& v : out)
            v /= len;
    return out;
}

Values cross(const Values& a, const Values& b)
{
    // Right-handed: X cross Y gives (0, 0, 1), which is Z. Swapping the operands flips the sign.
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Component by component; NaN sorts before every number, as the managed double comparison does.
int32_t compare(const Values& a, const Values& b)
{
    // The first differing component decides, so (1, 5) sorts before (1, 7) and the rest is looked
    // at only after a tie.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] < b[i])
            return -1;
        if (a[i] > b[i])
            return 1;
        // Reached when neither value is less: they are equal, or at least one is NaN. A single NaN
        // decides the order; two of them tie and the next component is examined.
        bool na = std::isnan(a[i]), nb = std::isnan(b[i]);
        if (na != nb)
            return na ? -1 : 1;
    }
    return 0;
}

Values resized(Values v, size_t n, double fill = 0.0)
{
    // Drops the tail or appends `fill`. This is how the conversions between vector sizes work: (1,
    // 2, 3) resized to 4 with fill 1 becomes (1, 2, 3, 1).
    v.resize(n, fill);
    return v;
}

// Matrices (row-major, 16 values).

Values identity()
{
    Values m(16, 0.0);
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// For row vectors the left factor acts first: p * (a * b) is (p * a) * b. The result must start at
// zero since the inner loop accumulates, and being a separate array it lets a matrix be multiplied
// by itself.
Values multiply(const Values& a, const Values& b)
{
    Values m(16, 0.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
    return m;
}

Values transposed(const Values& a)
{
    Values m(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[c * 4 + r] = a[r * 4 + c];
    return m;
}

// Determinant of the 3x3 matrix formed by the chosen rows and columns, expanded along its first
// row.
double minor3(const Values& m, int r0, int r1, int r2, int c0, int c1, int c2)
{
    auto e = [&](int r, int c) { return m[r * 4 + c]; };
    return e(r0, c0) * (e(r1, c1) * e(r2, c2) - e(r1, c2) * e(r2, c1))
        - e(r0, c1) * (e(r1, c0) * e(r2, c2) - e(r1, c2) * e(r2, c0))
        + e(r0, c2) * (e(r1, c0) * e(r2, c1) - e(r1, c1) * e(r2, c0));
}

// The cofactor of element (r, c).
double cofactor(const Values& m, int r, int c)
{
    // Collects the three rows and three columns that remain once r and c are struck out; for r = 1
    // the rows are 0, 2, 3. They stay in ascending order, on which the sign rule below depends.
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r)
            rows[k++] = i;
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != c)
            cols[k++] = i;
    double minor = minor3(m, rows[0], rows[1], rows[2], cols[0], cols[1], cols[2]);
    return (r + c) % 2 ? -minor : minor;
}

double determinant(const Values& m)
{
    // Expansion along the first row, using the same cofactors as inverse().
    double det = 0.0;
    for (int c = 0; c < 4; ++c)
        det += m[c] * cofactor(m, 0, c);
    return det;
}

Values inverse(const Values& m)
{
    double det = determinant(m);
    // Only an exact zero or a non-finite determinant is refused; there is no tolerance, so a
    // nearly singular matrix is still inverted and yields very large elements.
    if (det == 0.0 || !std::isfinite(det))
        throw_managed("System.InvalidOperationException", "The matrix is not invertible.");
    Values out(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = cofactor(m, r, c) / det;
    return out;
}

Values translation(double x, double y, double z)
{
    Values m = identity();
    // Slots 12 to 14 are m30, m31 and m32, the last row. They take effect through a fourth
    // coordinate of 1 in the row vector.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Values scaling(double x, double y, double z)
{
    Values m = identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

// Rotation by `angle` about the unit axis, in the row-vector form.
Values axis_rotation(double angle, const Values& axis)
{
    // The formula holds only for a unit axis, so the axis is normalised here and callers may pass
    // any length. A quarter turn about Z gives c = 0 and s = 1, so m[1] = 1 and m[4] = -1, and the
    // row vector X is carried to Y.
    Values a = normalized(axis);
    double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    double x = a[0], y = a[1], z = a[2];
    Values m = identity();
    m[0] = t * x * x + c;
    m[1] = t * x * y + s * z;
    m[2] = t * x * z - s * y;
    m[4] = t * x * y - s * z;
    m[5] = t * y * y + c;
    m[6] = t * y * z + s * x;
    m[8] = t * x * z + s * y;
    m[9] = t * y * z - s * x;
    m[10] = t * z * z + c;
    return m;
}

// The leftmost factor acts first on a row vector, which yields the turn about X, then Y, then Z.
// Angles are in radians. q_euler has to describe the same turn.
Values euler_rotation(double rx, double ry, double rz)
{
    return multiply(multiply(axis_rotation(rx, {1, 0, 0}), axis_rotation(ry, {0, 1, 0})), axis_rotation(rz, {0, 0, 1}));
}

// Quaternions (w, x, y, z).

Values q_multiply(const Values& a, const Values& b)
{
    // The product is not commutative. As quaternions rotate by q * v * conj(q), a * b turns by b
    // first and then by a, the reverse of how matrix products read in this file.
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

Values q_axis(double angle, const Values& axis)
{
    Values a = normalized(axis);
    // A quaternion carries half the angle, since it is applied on both sides of the vector. A
    // quarter turn about Z is therefore (cos 45, 0, 0, sin 45), about (0.7071, 0, 0, 0.7071).
    double s = std::sin(angle / 2);
    return {std::cos(angle / 2), a[0] * s, a[1] * s, a[2] * s};
}

Values q_euler(double rx, double ry, double rz)
{
    // Z stands leftmost because the rightmost factor turns first; the result is the same rotation
    // as euler_rotation with the same angles.
    return q_multiply(q_multiply(q_axis(rz, {0, 0, 1}), q_axis(ry, {0, 1, 0})), q_axis(rx, {1, 0, 0}));
}

Values q_matrix(const Values& q)
{
    // Normalising first means that a quaternion of any length gives a pure rotation without
    // scaling. An all-zero quaternion stays zero and yields the identity.
    Values n = normalized(q);
    double w = n[0], x = n[1], y = n[2], z = n[3];
    Values m = identity();
    m[0] = 1 - 2 * (y * y + z * z);
    // The signs follow the row-vector form and must agree with axis_rotation. For a quarter turn
    // about Z, w = z = 0.7071 gives m[1] = 2 * 0.5 = 1 and m[4] = -1, just as there.
    m[1] = 2 * (x * y + w * z);
    m[2] = 2 * (x * z - w * y);
    m[4] = 2 * (x * y - w * z);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z + w * x);
    m[8] = 2 * (x * z + w * y);
    m[9] = 2 * (y * z - w * x);
    m[10] = 1 - 2 * (x * x + y * y);
    return m;
}

// The quaternion of the rotation in the upper 3x3 of a row-vector matrix.
Values q_of_matrix(const Values& m)
{
    double trace = m[0] + m[5] + m[10];
    Values q(4);
    // s is four times one component of the quaternion, and the other three are found by dividing
    // by it. The branches pick a component that is not near zero, so the division stays accurate.
    // The identity has trace 3, so s = 4 and q = (1, 0, 0, 0).
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        q = {0.25 * s, (m[6] - m[9]) / s, (m[8] - m[2]) / s, (m[1] - m[4]) / s};
    } else if (m[0] > m[5] && m[0] > m[10]) {
        double s = std::sqrt(1.0 + m[0] - m[5] - m[10]) * 2;
        q = {(m[6] - m[9]) / s, 0.25 * s, (m[4] + m[1]) / s, (m[8] + m[2]) / s};
    } else if (m[5] > m[10]) {
        double s = std::sqrt(1.0 + m[5] - m[0] - m[10]) * 2;
        q = {(m[8] - m[2]) / s, (m[4] + m[1]) / s, 0.25 * s, (m[9] + m[6]) / s};
    } else {
        double s = std::sqrt(1.0 + m[10] - m[0] - m[5]) * 2;
        q = {(m[1] - m[4]) / s, (m[8] + m[2]) / s, (m[9] + m[6]) / s, 0.25 * s};
    }
    return q;
}

// The Euler angles (X, then Y, then Z) of a rotation matrix Rx * Ry * Rz.
Values euler_of_matrix(const Values& m)
{
    // In Rx * Ry * Rz the element m02 is minus the sine of the Y angle. Rounding can push it
    // slightly past 1, for which asin would return NaN, hence the clamp. The Y angle therefore
    // lies between -pi/2 and pi/2.
    double sy = std::max(-1.0, std::min(1.0, -m[2]));
    double ry = std::asin(sy);
    // m12 and m22 are the sine and cosine of the X angle, both multiplied by cos(ry); the common
    // factor cancels in atan2. The Z angle comes from m01 and m00 in the same way.
    double rx = std::atan2(m[6], m[10]);
    double rz = std::atan2(m[1], m[0]);
    return {rx, ry, rz};
}

Values q_conjugate(const Values& q)
{
    // Reverses the turn of a unit quaternion; for other lengths the result must also be divided by
    // the squared length, as Quaternion's Inverse does.
    return {q[0], -q[1], -q[2], -q[3]};
}

Values q_slerp(double t, Values a, Values b)
{
    double d = dot(a, b);
    // q and -q stand for the same rotation, so flipping b when the dot product is negative makes
    // the path take the shorter way round. b is a copy, so the caller's value is not affected.
    if (d < 0) {
        for (double& v : b)
            v = -v;
        d = -d;
    }
    // Close to 1 the angle is tiny (0.9995 is about 1.8 degrees) and dividing by its sine would
    // lose accuracy, so a straight blend, brought back to unit length, replaces the arc.
    if (d > 0.9995) {
        Values out(4);
        for (int i = 0; i < 4; ++i)
            out[i] = a[i] + t * (b[i] - a[i]);
        return normalized(out);
    }
    double theta = std::acos(d), s = std::sin(theta);
    // The weights run from (1, 0) at t = 0 to (0, 1) at t = 1 and move along the arc at constant
    // speed. With theta at 90 degrees and t = 0.5 both are sin 45 = 0.7071. Unit inputs are
    // assumed, as d is used as a cosine.
    double wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    Values out(4);
    for (int i = 0; i < 4; ++i)
        out[i] = wa * a[i] + wb * b[i];
    return out;
}

// Text of a Parse argument: numbers separated by commas or spaces, in optional parentheses.
Values parse_numbers(const StringArg* text, size_t count, Shape s)
{
    if (text == nullptr || text->length < 0)
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'input')");
    std::string ascii;
    for (int32_t i = 0; i < text->length; ++i) {
        // The text arrives with one, two or four bytes per character, and char_size says which.
        // Characters outside ASCII become a question mark, which is no part of a number and so
        // ends in the format error below.
        uint32_t ch = text->char_size == 1 ? static_cast<const uint8_t*>(text->data)[i]
            : text->char_size == 2        ? static_cast<const uint16_t*>(text->data)[i]
                                          : static_cast<const uint32_t*>(text->data)[i];
        ascii.push_back(ch < 128 ? static_cast<char>(ch) : '?');
    }
    Values out;
    const char* p = ascii.c_str();
    while (*p) {
        // Separators are skipped one by one in any number and order, so "(1, 2, 3)", "1 2 3" and
        // "1,2,3" read alike; parentheses are not checked for pairing.
        if (*p == ' ' || *p == ',' || *p == '(' || *p == ')' || *p == '\t') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // Nothing was consumed, so this is not a number. Leaving the loop with text still ahead is
        // what the check below recognises.
        if (end == p)
            break;
        out.push_back(v);
        p = end;
    }
    // Both conditions are needed: the first catches text that is no number, the second a wrong
    // count, such as "(1, 2)" where three are wanted.
    if (*p || out.size() != count)
        throw_managed("System.FormatException", "Input string was not in a correct format for " +
                                                    std::string(kInfo[s]->managed_name) + ".");
    return out;
}

// Entries, built per shape from these pieces.

const char* const kVectorNames[] = {"X", "Y", "Z", "W"};
// W comes first, matching the storage order of the quaternion; for vectors W is last.
const char* const kQuaternionNames[] = {"W", "X", "Y", "Z"};

const std::string& component_name(Shape s, int i)
{
    // Built once, on the first call, and never freed, so the references returned stay valid for
    // the rest of the run.
    static std::vector<std::string>* names = [] {
        auto* all = new std::vector<std::string>[kShapes];
        for (int s = 0; s < kShapes; ++s)
            for (int i = 0; i < kSize[s]; ++i) {
                if (s == kM4 || s == kFM4)
                    all[s].push_back("m" + std::to_string(i / 4) + std::to_string(i % 4));
                else
                    all[s].push_back(s == kQ ? kQuaternionNames[i] : kVectorNames[i]);
            }
        return all;
    }();
    return names[s][i];
}

template <Shape S, int I, typename T>
T get_component(void* handle)
{
    // Under the floor control nothing is looked up, not even the handle, and zero is returned.
    if (floor_mode())
        return T(0);
    // The name is put together on the first call of each instantiation and kept. get_U and get_X
    // of Vector2 share an instantiation, so both run under the name get_X.
    static const std::string member = "get_" + component_name(S, I);
    return run(S, member.c_str(), T(0), [&] { return static_cast<T>(value_of(handle, S).c[I]); });
}

template <Shape S, int I, typename T>
void set_component(void* handle, T v)
{
    // Under the floor control the assignment is dropped and the value stays as it was.
    if (floor_mode())
        return;
    static const std::string member = "set_" + component_name(S, I);
    // The write goes through MathValue::set on the live box, so the float types round here too and
    // a later read through the same handle sees the new number.
    run_void(S, member.c_str(), [&] { value_of(handle, S).set(I, v); });
}

// Item access of the three-component vectors: status 2 outside 0..2.
template <Shape S, typename T>
int32_t get_item(void* handle, int32_t index, T* out)
{
    // Three outcomes are kept apart: 0 for success, 2 for an index out of range, and -1 as the
    // failure value. The handle is resolved before the index is checked, so a wrong type is
    // reported first. Negative indices are not counted from the end, and *out is left alone unless
    // the status is 0.
    return run(S, "btp_SqGetItem", int32_t(-1), [&]() -> int32_t {
        MathValue& v = value_of(handle, S);
        if (index < 0 || index >= kSize[S])
            return 2;
        *out = static_cast<T>(v.c[index]);
        return 0;
    });
}

template <Shape S, typename T>
int32_t set_item(void* handle, int32_t index, T value)
{
    // Uses the same status values as get_item; an index out of range changes nothing.
    return run(S, "btp_SqSetItem", int32_t(-1), [&]() -> int32_t {
        MathValue& v = value_of(handle, S);
        if (index < 0 || index >= kSize[S])
            return 2;
        v.set(index, value);
        return 0;
    });
}

// Both operands must have shape S; a null one raises instead of sorting first. The failure value 0
// looks like a tie, so the result means something only when no exception was raised.
template <Shape S>
int32_t compare_to(void* handle, const VariantValue* other)
{
    return run(S, "call_000_CompareTo", int32_t(0),
               [&] { return compare(values(value_of(handle, S)), values(arg_of(other, S))); });
}

template <Shape S>
bool equals(void* handle, const VariantValue* other)
{
    // arg_of insists on the same type, so null or another type raises here instead of giving
    // false. The shape test in equals_object serves callers that pass arbitrary objects.
    return run(S, "call_000_Equals", false, [&] { return value_of(handle, S).equals_object(arg_of(other, S)); });
}

// Returns a new box and leaves the one behind the handle unchanged; a zero vector comes back as a
// zero vector.
template <Shape S>
void* normalize(void* handle)
{
    return run(S, "call_000_Normalize", static_cast<void*>(nullptr),
               [&] { return make(S, normalized(values(value_of(handle, S)))); });
}

// Only for the three-component shapes, because cross() reads indices 0 to 2 of both operands.
template <Shape S>
void* cross_of(void* handle, const VariantValue* other)
{
    return run(S, "call_000_Cross", static_cast<void*>(nullptr),
               [&] { return make(S, cross(values(value_of(handle, S)), values(arg_of(other, S)))); });
}

// The count is fixed at three, so this fits Vector3 and FVector3 only.
template <Shape S>
void* parse(const StringArg* text)
{
    return run(S, "call_000_Parse", static_cast<void*>(nullptr), [&] { return make(S, parse_numbers(text, 3, S)); });
}

template <Shape S>
double length_of(void* handle)
{
    return run(S, "get_Length", 0.0, [&] { return length(values(value_of(handle, S))); });
}

// A constant: a new box on every read.
template <Shape S, int X, int Y, int Z>
void* constant()
{
    // The member name follows from the components: three equal ones mean One or Zero, and
    // otherwise the first non-zero one names the axis. <0, 1, 0> skips X and gives getsa_UnitY.
    const char* member = X == Y && Y == Z ? (X ? "getsa_One" : "getsa_Zero")
        : X                             ? "getsa_UnitX"
        : Y                             ? "getsa_UnitY"
                                        : "getsa_UnitZ";
    return run(S, member, static_cast<void*>(nullptr), [&] { return make(S, {double(X), double(Y), double(Z)}); });
}

template <Shape S>
void* identity_constant()
{
    // Four components with w = 1 for the quaternion, the unit diagonal for matrices.
    return run(S, "getsa_Identity", static_cast<void*>(nullptr),
               [&] { return make(S, S == kQ ? Values {1, 0, 0, 0} : identity()); });
}

// The components are computed by the caller, before run() is entered. That suits plain numbers and
// helpers that raise no managed exception; entries that must read a boxed argument do their work
// inside run() instead.
template <Shape S>
void* construct(const char* member, const Values& c)
{
    return run(S, member, static_cast<void*>(nullptr), [&] { return make(S, c); });
}

// Conversion between vector sizes and between double and float types: `n` cuts or extends, `fill`
// supplies missing components. The source must have exactly the shape From. Going to a float type
// rounds in make(); going to a double type keeps the float's value exactly.
template <Shape S, Shape From>
void* convert(const char* member, const VariantValue* from, size_t n, double fill)
{
    return run(S, member, static_cast<void*>(nullptr),
               [&] { return make(S, resized(values(arg_of(from, From)), n, fill)); });
}

// Lays the rows one after another, which is the row-major order of the storage: four rows of four
// make the sixteen numbers. A null row, or one of another type, raises before any matrix is made.
Values rows_of(std::initializer_list<const VariantValue*> rows, Shape row_shape)
{
    Values m;
    for (const VariantValue* r : rows) {
        Values v = values(arg_of(r, row_shape));
        m.insert(m.end(), v.begin(), v.end());
    }
    return m;
}

// Applies a function from matrix to matrix to a copy and boxes the result, so Transpose, Normalize
// and Inverse leave the original as it was.
template <Shape S>
void* matrix_result(const char* member, void* h, Values (*f)(const Values&))
{
    return run(S, member, static_cast<void*>(nullptr), [&] { return make(S, f(values(value_of(h, S)))); });
}

template <Shape S, Shape With>
void* concatenate(void* h, const VariantValue* m2)
{
    // Tested before the handle and argument are resolved, so neither is checked under the floor
    // control.
    if (floor_mode())
        return floor_value(S);
    // The overload number in the name tells FMatrix4 times Matrix4 from the product of two like
    // matrices. The result has the type of the left operand: the mixed product is computed in
    // double and rounded when boxed as FMatrix4.
    const char* member = S == With || S == kM4 ? "call_000_Concatenate" : "call_001_Concatenate";
    return run(S, member, static_cast<void*>(nullptr),
               [&] { return make(S, multiply(values(value_of(h, S)), values(arg_of(m2, With)))); });
}

Values normalized_matrix(const Values& m)
{
    Values out(m);
    // Brings the first three rows to unit length in their first three columns, which removes
    // scaling along the axes. The fourth column and the translation row are copied unchanged, a
    // zero row stays zero, and the rows are not made perpendicular to one another.
    for (int r = 0; r < 3; ++r) {
        double len = std::sqrt(m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2]);
        if (len > 0)
            for (int c = 0; c < 3; ++c)
                out[r * 4 + c] = m[r * 4 + c] / len;
    }
    return out;
}

bool decompose(const Values& m, Values& t, Values& s, Values& q)
{
    t = {m[12], m[13], m[14]};
    s.assign(3, 0.0);
    // A scale applied before the rotation multiplies the rows of the upper 3x3, and a rotation
    // keeps lengths, so the length of each row is the size of that scale.
    for (int r = 0; r < 3; ++r)
        s[r] = std::sqrt(m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2]);
    // Lengths cannot show a mirroring, but a negative determinant does; the sign is put on X by
    // convention. Scaling by (-2, 3, 4) comes out as such, while (2, -3, 4) yields (-2, 3, 4) with
    // a rotation that makes up the difference.
    if (determinant(m) < 0)
        s[0] = -s[0];
    // Without a length in some row the division below is impossible. The rotation is then reported
    // as the identity, while the translation and scale already found remain valid.
    if (s[0] == 0 || s[1] == 0 || s[2] == 0) {
        q = {1, 0, 0, 0};
        return false;
    }
    Values rot = identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rot[r * 4 + c] = m[r * 4 + c] / s[r];
    q = q_of_matrix(rot);
    return true;
}

// The typed collection callbacks the host registered for one element type: the positions of its
// list and sequence tables among the generic tables, laid out as the runtime's element list
// gives them (an element's iterator table before or after its list table, the sequence tables
// after all of those).
enum IterPosition { kIter_NO_ITER, kIter_ITER_FIRST, kIter_ITER_AFTER };

// -1 means that the element is not in the list.
struct ElementTables {
    int list = -1;
    int sequence = -1;
};

ElementTables element_tables(const std::string& hash)
{
    static const std::vector<std::pair<std::string, IterPosition>> order = {
#define VELMOR_GENERIC_ELEMENT(h, element, members, iterator, state, type, reader, writer) {#h, kIter_##iterator},
#include "api_lists.def"
#undef VELMOR_GENERIC_ELEMENT
    };
    ElementTables found;
    int position = 0;
    // Walks the elements in list order and counts tables: each has one list table, and those with
    // an iterator table have one more, before or after it.
    for (const auto& element : order) {
        if (element.second == kIter_ITER_FIRST)
            ++position;
        if (element.first == hash)
            found.list = position;
        ++position;
        if (element.second == kIter_ITER_AFTER)
            ++position;
    }
    // The sequence tables follow in the same element order. With A (iterator first) and B (no
    // iterator), A's iterator is 0, A's list 1, B's list 2, and the sequences of A and B are 3 and
    // 4.
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i].first == hash)
            found.sequence = position + static_cast<int>(i);
    return found;
}

// The sixteen numbers of an array argument: a managed double array (kind 0), or a Python list
// (kind 2) or other sized sequence (kind 3) read item by item through the element's typed
// callbacks, which take Python floats alone.
template <typename T>
Values array_argument(const VariantValue* arg, const char* element_hash)
{
    if (arg == nullptr || arg->value == nullptr)
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'm')");
    Values out;
    // Managed containers are read directly through their typed items, without any Python callback;
    // kinds 0 and 1 are handled alike.
    if (arg->kind == 0 || arg->kind == 1) {
        const gn::TagInfo* tag = gn::find_tag("23DE84C0");
        if (tag == nullptr)
            throw_managed("System.InvalidOperationException", "double arrays are not known.");
        for (double v : gn::typed<gn::NumberCat<double>>(arg->value, *tag).items())
            out.push_back(v);
    } else if (arg->kind == 2 || arg->kind == 3) {
        auto* source = static_cast<PyObjectOpaque*>(arg->value);
        const bool is_list = arg->kind == 2;
        void*** tables = registrations().generic_tables;
        ElementTables at = element_tables(element_hash);
        // Testing the list position is enough for both kinds, because element_tables finds the
        // sequence position by the same hash in the same list.
        if (tables == nullptr || at.list < 0)
            throw_managed("System.InvalidOperationException", "no collection callbacks are registered.");
        void** ucol = static_callback_table(4);
        // Slot 0 of this table measures a list, slot 3 any other sequence. A negative length means
        // that a Python error is pending.
        auto length = reinterpret_cast<int32_t (*)(PyObjectOpaque*)>(ucol[is_list ? 0 : 3]);
        int32_t n = length(source);
        if (n < 0)
            throw_python_error("the length");
        for (int32_t i = 0; i < n; ++i) {
            T item = 0;
            int32_t status = 0;
            if (is_list) {
                status = reinterpret_cast<int32_t (*)(PyObjectOpaque*, int32_t, T*)>(tables[at.list][0])(source, i, &item);
            } else {
                // The sequence callback also hands out an object through `held`. It is released
                // after each item and before the status is examined, so that a failed read
                // releases it too.
                PyObjectOpaque* held = nullptr;
                status = reinterpret_cast<int32_t (*)(PyObjectOpaque*, int32_t, PyObjectOpaque**, T*)>(
                    tables[at.sequence][0])(source, i, &held, &item);
                py_release(held);
            }
            if (status != 0)
                throw_python_error("reading an item");
            out.push_back(item);
        }
    } else {
        throw_managed("System.ArgumentException", "unknown collection value kind " + std::to_string(arg->kind));
    }
    // Checked once for all kinds of source: a matrix needs exactly sixteen numbers, row by row,
    // and shorter input is not padded.
    if (out.size() != 16)
        throw_managed("System.ArgumentException", "A matrix takes 16 values, not " + std::to_string(out.size()) + ".");
    return out;
}

// Runs under the quaternion's name whatever the type of the result, since the entry belongs to
// Quaternion even when it returns a matrix or a vector.
template <Shape Result>
void* q_result(const char* member, void* h, Values (*f)(const Values&))
{
    return run(kQ, member, static_cast<void*>(nullptr), [&] { return make(Result, f(values(value_of(h, kQ)))); });
}

// The default value of each of these types: every component zero.
void* zero_value(const ClassInfo& type)
{
    // Sixteen zeros serve every type, as new_value stops at the size of the shape. The default
    // quaternion is therefore all zero, unlike the one its constructor without arguments makes,
    // which is the identity.
    static const double kZero[16] = {};
    return new_value(type, kZero, 16);
}

}  // namespace

const gn::ValueKind& value_kind(const ValueShape& shape)
{
    // Only the six vector shapes are searched; a matrix or a quaternion ends in the exception.
    for (int s = 0; s <= kFV4; ++s)
        if (kInfo[s] == shape.info)
            return kKinds[s];
    throw_managed("System.InvalidOperationException", std::string("no list keeps ") + shape.info->managed_name);
}

gn::ValueCat::Item value_item(const ValueShape& shape, const double* c)
{
    const gn::ValueKind& kind = value_kind(shape);
    double kept[4] = {0.0, 0.0, 0.0, 0.0};
    // List items do not pass through MathValue::set, so the rounding of the float types has to be
    // repeated here. Components the kind does not use stay zero.
    for (int i = 0; i < kind.components; ++i)
        kept[i] = shape.single ? narrow(c[i]) : c[i];
    return gn::ValueCat::of(kind, kept);
}

// The pointer leads into the box itself and must not be kept longer than the box lives.
const double* value_components(void* handle, const ClassInfo& type)
{
    return object_of(handle).components_of(type);
}

// Finds the shape by the address of the class record, so `type` must be one of the nine in kInfo;
// anything else raises. A count below the shape's size leaves the rest zero, and a larger one is
// cut off. `kept` is passed on to new_handle.
void* new_value(const ClassInfo& type, const double* c, int count, bool kept)
{
    for (int s = 0; s < kShapes; ++s)
        if (kInfo[s] == &type) {
            MathValue* v = new MathValue(static_cast<Shape>(s));
            for (int i = 0; i < count && i < kSize[s]; ++i)
                v->set(i, c[i]);
            return new_handle(v, kept);
        }
    throw_managed("System.InvalidOperationException", std::string("no math value ") + type.managed_name);
}

// The behaviours of the vectors, matrices and the quaternion (behaviours.h).
void* behaviour::Vector2_36A91C07::ctor_000_Vector2(double s) { return construct<kV2>("ctor_000_Vector2", {s, s}); }
// Z is dropped; nothing is divided or projected.
void* behaviour::Vector2_36A91C07::ctor_Vector2__Vector3(const VariantValue* v)
{
    return convert<kV2, kV3>("ctor_001_Vector2", v, 2, 0);
}
void* behaviour::Vector2_36A91C07::ctor_Vector2__FVector2(const VariantValue* v)
{
    return convert<kV2, kFV2>("ctor_002_Vector2", v, 2, 0);
}
void* behaviour::Vector2_36A91C07::ctor_003_Vector2(double x, double y)
{
    return construct<kV2>("ctor_003_Vector2", {x, y});
}
void* behaviour::Vector2_36A91C07::ctor_004_Vector2() { return construct<kV2>("ctor_004_Vector2", {0, 0}); }
double behaviour::Vector2_36A91C07::call_000_Dot(void* h, const VariantValue* o)
{
    return run(kV2, "call_000_Dot", 0.0, [&] { return dot(values(value_of(h, kV2)), values(arg_of(o, kV2))); });
}
bool behaviour::Vector2_36A91C07::call_000_Equals(void* a0, const VariantValue* a1) { return equals<kV2>(a0, a1); }
// In two dimensions the cross product is a number, the signed area spanned by the two vectors: (1,
// 0) and (0, 1) give 1, and swapping them gives -1.
double behaviour::Vector2_36A91C07::call_000_Cross(void* h, const VariantValue* o)
{
    return run(kV2, "call_000_Cross", 0.0, [&] {
        Values a = values(value_of(h, kV2)), b = values(arg_of(o, kV2));
        return a[0] * b[1] - a[1] * b[0];
    });
}
void* behaviour::Vector2_36A91C07::call_000_Normalize(void* a0) { return normalize<kV2>(a0); }
int32_t behaviour::Vector2_36A91C07::call_000_CompareTo(void* a0, const VariantValue* a1)
{
    return compare_to<kV2>(a0, a1);
}
// U and V are X and Y under their texture names.
double behaviour::Vector2_36A91C07::get_U(void* a0) { return get_component<kV2, 0, double>(a0); }
// Writes slot 0, so X changes with it; likewise V and Y are the same number.
void behaviour::Vector2_36A91C07::set_U(void* a0, double a1) { set_component<kV2, 0, double>(a0, a1); }
double behaviour::Vector2_36A91C07::get_V(void* a0) { return get_component<kV2, 1, double>(a0); }
void behaviour::Vector2_36A91C07::set_V(void* a0, double a1) { set_component<kV2, 1, double>(a0, a1); }
double behaviour::Vector2_36A91C07::get_Length(void* a0) { return length_of<kV2>(a0); }
double behaviour::Vector2_36A91C07::get_X(void* a0) { return get_component<kV2, 0, double>(a0); }
void behaviour::Vector2_36A91C07::set_X(void* a0, double a1) { set_component<kV2, 0, double>(a0, a1); }
double behaviour::Vector2_36A91C07::get_Y(void* a0) { return get_component<kV2, 1, double>(a0); }
void behaviour::Vector2_36A91C07::set_Y(void* a0, double a1) { set_component<kV2, 1, double>(a0, a1); }
void* behaviour::Vector3_9F231F2D::ctor_000_Vector3(double x, double y, double z)
{
    if (floor_mode())
        return floor_value(kV3);
    return construct<kV3>("ctor_000_Vector3", {x, y, z});
}
void* behaviour::Vector3_9F231F2D::ctor_Vector3__FVector3(const VariantValue* v)
{
    return convert<kV3, kFV3>("ctor_001_Vector3", v, 3, 0);
}
void* behaviour::Vector3_9F231F2D::ctor_002_Vector3(double v) { return construct<kV3>("ctor_002_Vector3", {v, v, v}); }
// W is simply cut off, without dividing X, Y and Z by it.
void* behaviour::Vector3_9F231F2D::ctor_Vector3__Vector4(const VariantValue* v)
{
    return convert<kV3, kV4>("ctor_003_Vector3", v, 3, 0);
}
void* behaviour::Vector3_9F231F2D::ctor_004_Vector3() { return construct<kV3>("ctor_004_Vector3", {0, 0, 0}); }
// The angle to `dir`; with `up`, negative when the turn runs against it.
double behaviour::Vector3_9F231F2D::call_000_AngleBetween(void* h, const VariantValue* dir, const VariantValue* up)
{
    return run(kV3, "call_000_AngleBetween", 0.0, [&] {
        Values a = values(value_of(h, kV3)), b = values(arg_of(dir, kV3)), u = values(arg_of(up, kV3));
        // Rounding can take the dot product of two unit vectors just past 1, where acos returns
        // NaN, so it is clamped first. The angle is in radians, from 0 to pi.
        double angle = std::acos(std::max(-1.0, std::min(1.0, dot(normalized(a), normalized(b)))));
        // Only the sign of the cross product along `up` matters, so none of the vectors needs unit
        // length. From X to Y with up = Z gives +pi/2, with up = -Z it gives -pi/2; a cross
        // product perpendicular to `up` counts as positive.
        return dot(cross(a, b), u) < 0 ? -angle : angle;
    });
}
// Without an `up` direction the angle has no sign. A zero vector normalises to itself, so the dot
// product is 0 and the result pi/2.
double behaviour::Vector3_9F231F2D::call_001_AngleBetween(void* h, const VariantValue* dir)
{
    return run(kV3, "call_001_AngleBetween", 0.0, [&] {
        Values a = values(value_of(h, kV3)), b = values(arg_of(dir, kV3));
        return std::acos(std::max(-1.0, std::min(1.0, dot(normalized(a), normalized(b)))));
    });
}
void* behaviour::Vector3_9F231F2D::call_000_Parse(const StringArg* a0) { return parse<kV3>(a0); }
double behaviour::Vector3_9F231F2D::call_000_Dot(void* h, const VariantValue* o)
{
    return run(kV3, "call_000_Dot", 0.0, [&] { return dot(values(value_of(h, kV3)), values(arg_of(o, kV3))); });
}
void* behaviour::Vector3_9F231F2D::call_000_Normalize(void* a0) { return normalize<kV3>(a0); }
void* behaviour::Vector3_9F231F2D::call_000_Sin(void* h)
{
    // Takes the sine of each component on its own, as an angle in radians; the result is a new
    // vector.
    return run(kV3, "call_000_Sin", static_cast<void*>(nullptr), [&] {
        Values a = values(value_of(h, kV3));
        return make(kV3, {std::sin(a[0]), std::sin(a[1]), std::sin(a[2])});
    });
}
void* behaviour::Vector3_9F231F2D::call_000_Cos(void* h)
{
    return run(kV3, "call_000_Cos", static_cast<void*>(nullptr), [&] {
        Values a = values(value_of(h, kV3));
        return make(kV3, {std::cos(a[0]), std::cos(a[1]), std::cos(a[2])});
    });
}
void* behaviour::Vector3_9F231F2D::call_000_Cross(void* a0, const VariantValue* a1) { return cross_of<kV3>(a0, a1); }
void behaviour::Vector3_9F231F2D::call_000_Set(void* h, double x, double y, double z)
{
    // Changes the value behind the handle instead of making a new one; if the handle is refused,
    // nothing has been written.
    run_void(kV3, "call_000_Set", [&] {
        MathValue& v = value_of(h, kV3);
        v.set(0, x);
        v.set(1, y);
        v.set(2, z);
    });
}
int32_t behaviour::Vector3_9F231F2D::call_000_CompareTo(void* a0, const VariantValue* a1)
{
    return compare_to<kV3>(a0, a1);
}
double behaviour::Vector3_9F231F2D::get_Length2(void* h)
{
    // The dot product with itself gives the squared length without taking a root, which is enough
    // for comparing distances.
    return run(kV3, "get_Length2", 0.0, [&] {
        Values a = values(value_of(h, kV3));
        return dot(a, a);
    });
}
double behaviour::Vector3_9F231F2D::get_Length(void* a0) { return length_of<kV3>(a0); }
double behaviour::Vector3_9F231F2D::get_X(void* a0) { return get_component<kV3, 0, double>(a0); }
void behaviour::Vector3_9F231F2D::set_X(void* a0, double a1) { set_component<kV3, 0, double>(a0, a1); }
double behaviour::Vector3_9F231F2D::get_Y(void* a0) { return get_component<kV3, 1, double>(a0); }
void behaviour::Vector3_9F231F2D::set_Y(void* a0, double a1) { set_component<kV3, 1, double>(a0, a1); }
double behaviour::Vector3_9F231F2D::get_Z(void* a0) { return get_component<kV3, 2, double>(a0); }
void behaviour::Vector3_9F231F2D::set_Z(void* a0, double a1) { set_component<kV3, 2, double>(a0, a1); }
void* behaviour::Vector3_9F231F2D::getsa_Zero() { return constant<kV3, 0, 0, 0>(); }
void* behaviour::Vector3_9F231F2D::getsa_One() { return constant<kV3, 1, 1, 1>(); }
void* behaviour::Vector3_9F231F2D::getsa_UnitX() { return constant<kV3, 1, 0, 0>(); }
void* behaviour::Vector3_9F231F2D::getsa_UnitY() { return constant<kV3, 0, 1, 0>(); }
void* behaviour::Vector3_9F231F2D::getsa_UnitZ() { return constant<kV3, 0, 0, 1>(); }
int32_t behaviour::Vector3_9F231F2D::btp_SqGetItem(void* a0, int32_t a1, double* a2)
{
    return get_item<kV3, double>(a0, a1, a2);
}
int32_t behaviour::Vector3_9F231F2D::btp_SqSetItem(void* a0, int32_t a1, double a2)
{
    return set_item<kV3, double>(a0, a1, a2);
}
void* behaviour::Vector4_C0CA0D23::ctor_000_Vector4(const VariantValue* v, double w)
{
    return run(kV4, "ctor_000_Vector4", static_cast<void*>(nullptr), [&] {
        // The vector is extended to four slots and the given w then replaces the fill value.
        Values c = resized(values(arg_of(v, kV3)), 4);
        c[3] = w;
        return make(kV4, c);
    });
}
void* behaviour::Vector4_C0CA0D23::ctor_Vector4__Vector3(const VariantValue* v)
{
    // The missing W is filled with 1, which makes the result a point that a matrix's translation
    // row acts on; with W = 0 it would not.
    return convert<kV4, kV3>("ctor_001_Vector4", v, 4, 1);
}
void* behaviour::Vector4_C0CA0D23::ctor_Vector4__FVector4(const VariantValue* v)
{
    return convert<kV4, kFV4>("ctor_002_Vector4", v, 4, 0);
}
void* behaviour::Vector4_C0CA0D23::ctor_003_Vector4(double x, double y, double z)
{
    return construct<kV4>("ctor_003_Vector4", {x, y, z, 1});
}
void* behaviour::Vector4_C0CA0D23::ctor_004_Vector4(double x, double y, double z, double w)
{
    return construct<kV4>("ctor_004_Vector4", {x, y, z, w});
}
// W is 0 here, while the constructor from three numbers sets it to 1.
void* behaviour::Vector4_C0CA0D23::ctor_005_Vector4() { return construct<kV4>("ctor_005_Vector4", {0, 0, 0, 0}); }
void behaviour::Vector4_C0CA0D23::call_000_Set(void* h, double x, double y, double z)
{
    // W keeps its old value; the overload with four numbers sets it as well.
    run_void(kV4, "call_000_Set", [&] {
        MathValue& v = value_of(h, kV4);
        v.set(0, x);
        v.set(1, y);
        v.set(2, z);
    });
}
void behaviour::Vector4_C0CA0D23::call_001_Set(void* h, double x, double y, double z, double w)
{
    run_void(kV4, "call_001_Set", [&] {
        MathValue& v = value_of(h, kV4);
        v.set(0, x);
        v.set(1, y);
        v.set(2, z);
        v.set(3, w);
    });
}
int32_t behaviour::Vector4_C0CA0D23::call_000_CompareTo(void* a0, const VariantValue* a1)
{
    return compare_to<kV4>(a0, a1);
}
double behaviour::Vector4_C0CA0D23::get_Length(void* a0) { return length_of<kV4>(a0); }
double behaviour::Vector4_C0CA0D23::get_X(void* a0) { return get_component<kV4, 0, double>(a0); }
void behaviour::Vector4_C0CA0D23::set_X(void* a0, double a1) { set_component<kV4, 0, double>(a0, a1); }
double behaviour::Vector4_C0CA0D23::get_Y(void* a0) { return get_component<kV4, 1, double>(a0); }
void behaviour::Vector4_C0CA0D23::set_Y(void* a0, double a1) { set_component<kV4, 1, double>(a0, a1); }
double behaviour::Vector4_C0CA0D23::get_Z(void* a0) { return get_component<kV4, 2, double>(a0); }
void behaviour::Vector4_C0CA0D23::set_Z(void* a0, double a1) { set_component<kV4, 2, double>(a0, a1); }
double behaviour::Vector4_C0CA0D23::get_W(void* a0) { return get_component<kV4, 3, double>(a0); }
void behaviour::Vector4_C0CA0D23::set_W(void* a0, double a1) { set_component<kV4, 3, double>(a0, a1); }
void* behaviour::FVector2_0829A688::ctor_000_FVector2(float x, float y)
{
    // Widening the float arguments to double is exact, so the rounding in set() leaves them as
    // they are.
    return construct<kFV2>("ctor_000_FVector2", {x, y});
}
void* behaviour::FVector2_0829A688::ctor_FVector2__FVector3(const VariantValue* v)
{
    return convert<kFV2, kFV3>("ctor_001_FVector2", v, 2, 0);
}
// Here the source is double, so each component is rounded to the nearest float: 0.1 is stored as
// 0.10000000149011612.
void* behaviour::FVector2_0829A688::ctor_FVector2__Vector2(const VariantValue* v)
{
    return convert<kFV2, kV2>("ctor_002_FVector2", v, 2, 0);
}
void* behaviour::FVector2_0829A688::ctor_003_FVector2() { return construct<kFV2>("ctor_003_FVector2", {0, 0}); }
int32_t behaviour::FVector2_0829A688::call_000_CompareTo(void* a0, const VariantValue* a1)
{
    return compare_to<kFV2>(a0, a1);
}
bool behaviour::FVector2_0829A688::call_000_Equals(void* a0, const VariantValue* a1) { return equals<kFV2>(a0, a1); }
float behaviour::FVector2_0829A688::get_X(void* a0) { return get_component<kFV2, 0, float>(a0); }
void behaviour::FVector2_0829A688::set_X(void* a0, float a1) { set_component<kFV2, 0, float>(a0, a1); }
float behaviour::FVector2_0829A688::get_Y(void* a0) { return get_component<kFV2, 1, float>(a0); }
void behaviour::FVector2_0829A688::set_Y(void* a0, float a1) { set_component<kFV2, 1, float>(a0, a1); }

void* behaviour::FVector3_71A3A8AE::ctor_000_FVector3(float x, float y, float z)
{
    return construct<kFV3>("ctor_000_FVector3", {x, y, z});
}
void* behaviour::FVector3_71A3A8AE::ctor_001_FVector3(const VariantValue* xy, float z)
{
    return run(kFV3, "ctor_001_FVector3", static_cast<void*>(nullptr), [&] {
        Values c = resized(values(arg_of(xy, kFV2)), 3);
        // The third slot, filled with 0 by the resize, takes the given z.
        c[2] = z;
        return make(kFV3, c);
    });
}
void* behaviour::FVector3_71A3A8AE::ctor_FVector3__Vector3(const VariantValue* v)
{
    return convert<kFV3, kV3>("ctor_002_FVector3", v, 3, 0);
}
void* behaviour::FVector3_71A3A8AE::ctor_FVector3__Vector4(const VariantValue* v)
{
    return convert<kFV3, kV4>("ctor_003_FVector3", v, 3, 0);
}
void* behaviour::FVector3_71A3A8AE::ctor_FVector3__FVector4(const VariantValue* v)
{
    return convert<kFV3, kFV4>("ctor_004_FVector3", v, 3, 0);
}
void* behaviour::FVector3_71A3A8AE::ctor_005_FVector3() { return construct<kFV3>("ctor_005_FVector3", {0, 0, 0}); }
int32_t behaviour::FVector3_71A3A8AE::call_000_CompareTo(void* a0, const VariantValue* a1)
{
    return compare_to<kFV3>(a0, a1);
}
void* behaviour::FVector3_71A3A8AE::call_000_Parse(const StringArg* a0) { return parse<kFV3>(a0); }
void* behaviour::FVector3_71A3A8AE::call_000_Normalize(void* a0) { return normalize<kFV3>(a0); }
void* behaviour::FVector3_71A3A8AE::call_000_Cross(void* a0, const VariantValue* a1) { return cross_of<kFV3>(a0, a1); }
float behaviour::FVector3_71A3A8AE::get_X(void* a0) { return get_component<kFV3, 0, float>(a0); }
void behaviour::FVector3_71A3A8AE::set_X(void* a0, float a1) { set_component<kFV3, 0, float>(a0, a1); }
float behaviour::FVector3_71A3A8AE::get_Y(void* a0) { return get_component<kFV3, 1, float>(a0); }
void behaviour::FVector3_71A3A8AE::set_Y(void* a0, float a1) { set_component<kFV3, 1, float>(a0, a1); }
float behaviour::FVector3_71A3A8AE::get_Z(void* a0) { return get_component<kFV3, 2, float>(a0); }
void behaviour::FVector3_71A3A8AE::set_Z(void* a0, float a1) { set_component<kFV3, 2, float>(a0, a1); }
void* behaviour::FVector3_71A3A8AE::getsa_Zero() { return constant<kFV3, 0, 0, 0>(); }
void* behaviour::FVector3_71A3A8AE::getsa_One() { return constant<kFV3, 1, 1, 1>(); }
void* behaviour::FVector3_71A3A8AE::getsa_UnitX() { return constant<kFV3, 1, 0, 0>(); }
void* behaviour::FVector3_71A3A8AE::getsa_UnitY() { return constant<kFV3, 0, 1, 0>(); }
void* behaviour::FVector3_71A3A8AE::getsa_UnitZ() { return constant<kFV3, 0, 0, 1>(); }
int32_t behaviour::FVector3_71A3A8AE::btp_SqGetItem(void* a0, int32_t a1, float* a2)
{
    return get_item<kFV3, float>(a0, a1, a2);
}
int32_t behaviour::FVector3_71A3A8AE::btp_SqSetItem(void* a0, int32_t a1, float a2)
{
    return set_item<kFV3, float>(a0, a1, a2);
}

void* behaviour::FVector4_7E07B56C::ctor_000_FVector4(float x, float y, float z, float w)
{
    return construct<kFV4>("ctor_000_FVector4", {x, y, z, w});
}
void* behaviour::FVector4_7E07B56C::ctor_FVector4__FVector3__float(const VariantValue* xyz, float w)
{
    return run(kFV4, "ctor_001_FVector4", static_cast<void*>(nullptr), [&] {
        Values c = resized(values(arg_of(xyz, kFV3)), 4);
        c[3] = w;
        return make(kFV4, c);
    });
}
void* behaviour::FVector4_7E07B56C::ctor_002_FVector4(float x, float y, float z)
{
    // Like Vector4, an FVector4 built from three numbers gets W = 1.
    return construct<kFV4>("ctor_002_FVector4", {x, y, z, 1});
}
void* behaviour::FVector4_7E07B56C::ctor_FVector4__Vector4(const VariantValue* v)
{
    return convert<kFV4, kV4>("ctor_003_FVector4", v, 4, 0);
}
void* behaviour::FVector4_7E07B56C::ctor_FVector4__Vector3(const VariantValue* v)
{
    // Fills W with 1 and rounds the three double components to float in the same step.
    return convert<kFV4, kV3>("ctor_004_FVector4", v, 4, 1);
}
void* behaviour::FVector4_7E07B56C::ctor_FVector4__Vector3__float(const VariantValue* v, float w)
{
    return run(kFV4, "ctor_005_FVector4", static_cast<void*>(nullptr), [&] {
        Values c = resized(values(arg_of(v, kV3)), 4);
        c[3] = w;
        return make(kFV4, c);
    });
}
void* behaviour::FVector4_7E07B56C::ctor_006_FVector4() { return construct<kFV4>("ctor_006_FVector4", {0, 0, 0, 0}); }
int32_t behaviour::FVector4_7E07B56C::call_000_CompareTo(void* a0, const VariantValue* a1)
{
    return compare_to<kFV4>(a0, a1);
}
float behaviour::FVector4_7E07B56C::get_X(void* a0) { return get_component<kFV4, 0, float>(a0); }
void behaviour::FVector4_7E07B56C::set_X(void* a0, float a1) { set_component<kFV4, 0, float>(a0, a1); }
float behaviour::FVector4_7E07B56C::get_Y(void* a0) { return get_component<kFV4, 1, float>(a0); }
void behaviour::FVector4_7E07B56C::set_Y(void* a0, float a1) { set_component<kFV4, 1, float>(a0, a1); }
float behaviour::FVector4_7E07B56C::get_Z(void* a0) { return get_component<kFV4, 2, float>(a0); }
void behaviour::FVector4_7E07B56C::set_Z(void* a0, float a1) { set_component<kFV4, 2, float>(a0, a1); }
float behaviour::FVector4_7E07B56C::get_W(void* a0) { return get_component<kFV4, 3, float>(a0); }
void behaviour::FVector4_7E07B56C::set_W(void* a0, float a1) { set_component<kFV4, 3, float>(a0, a1); }
void* behaviour::Matrix4_E2E12ED3::ctor_000_Matrix4(const VariantValue* a, const VariantValue* b, const VariantValue* c, const VariantValue* d)
{
    // Each argument is one row, so the fourth vector supplies the translation.
    return run(kM4, "ctor_000_Matrix4", static_cast<void*>(nullptr), [&] { return make(kM4, rows_of({a, b, c, d}, kV4)); });
}
void* behaviour::Matrix4_E2E12ED3::ctor_001_Matrix4(double a0, double a1, double a2, double a3, double b0, double b1, double b2, double b3, double c0, double c1, double c2, double c3, double d0, double d1, double d2, double d3)
{
    return construct<kM4>("ctor_001_Matrix4", {a0, a1, a2, a3, b0, b1, b2, b3, c0, c1, c2, c3, d0, d1, d2, d3});
}
void* behaviour::Matrix4_E2E12ED3::ctor_Matrix4__FMatrix4(const VariantValue* m)
{
    return convert<kM4, kFM4>("ctor_002_Matrix4", m, 16, 0);
}
void* behaviour::Matrix4_E2E12ED3::ctor_Matrix4__float_array(const VariantValue* m)
{
    return run(kM4, "ctor_003_Matrix4", static_cast<void*>(nullptr),
               [&] { return make(kM4, array_argument<float>(m, "A4A4219C")); });
}
void* behaviour::Matrix4_E2E12ED3::ctor_Matrix4__double_array(const VariantValue* m)
{
    return run(kM4, "ctor_004_Matrix4", static_cast<void*>(nullptr),
               [&] { return make(kM4, array_argument<double>(m, "23DE84C0")); });
}
// Starts as the identity, not as the all-zero default registered for the type.
void* behaviour::Matrix4_E2E12ED3::ctor_005_Matrix4() { return construct<kM4>("ctor_005_Matrix4", identity()); }
void* behaviour::Matrix4_E2E12ED3::call_000_Translate(const VariantValue* v)
{
    return run(kM4, "call_000_Translate", static_cast<void*>(nullptr), [&] {
        Values a = values(arg_of(v, kV3));
        return make(kM4, translation(a[0], a[1], a[2]));
    });
}
void* behaviour::Matrix4_E2E12ED3::call_001_Translate(double x, double y, double z)
{
    return construct<kM4>("call_001_Translate", translation(x, y, z));
}
void* behaviour::Matrix4_E2E12ED3::call_000_Scale(const VariantValue* v)
{
    return run(kM4, "call_000_Scale", static_cast<void*>(nullptr), [&] {
        Values a = values(arg_of(v, kV3));
        return make(kM4, scaling(a[0], a[1], a[2]));
    });
}
void* behaviour::Matrix4_E2E12ED3::call_001_Scale(double s)
{
    return construct<kM4>("call_001_Scale", scaling(s, s, s));
}
void* behaviour::Matrix4_E2E12ED3::call_002_Scale(double x, double y, double z)
{
    return construct<kM4>("call_002_Scale", scaling(x, y, z));
}
void* behaviour::Matrix4_E2E12ED3::call_000_RotateFromEuler(const VariantValue* v)
{
    return run(kM4, "call_000_RotateFromEuler", static_cast<void*>(nullptr), [&] {
        Values a = values(arg_of(v, kV3));
        // The components are the angles about X, Y and Z in radians, applied in that order.
        return make(kM4, euler_rotation(a[0], a[1], a[2]));
    });
}
void* behaviour::Matrix4_E2E12ED3::call_001_RotateFromEuler(double x, double y, double z)
{
    return construct<kM4>("call_001_RotateFromEuler", euler_rotation(x, y, z));
}
void* behaviour::Matrix4_E2E12ED3::call_000_Rotate(double angle, const VariantValue* axis)
{
    return run(kM4, "call_000_Rotate", static_cast<void*>(nullptr),
               [&] { return make(kM4, axis_rotation(angle, values(arg_of(axis, kV3)))); });
}
void* behaviour::Matrix4_E2E12ED3::call_001_Rotate(const VariantValue* q)
{
    return run(kM4, "call_001_Rotate", static_cast<void*>(nullptr),
               [&] { return make(kM4, q_matrix(values(arg_of(q, kQ)))); });
}
void* behaviour::Matrix4_E2E12ED3::call_000_Concatenate(void* a0, const VariantValue* a1)
{
    return concatenate<kM4, kM4>(a0, a1);
}
void* behaviour::Matrix4_E2E12ED3::call_000_Transpose(void* h)
{
    return matrix_result<kM4>("call_000_Transpose", h, transposed);
}
void* behaviour::Matrix4_E2E12ED3::call_000_Normalize(void* h)
{
    return matrix_result<kM4>("call_000_Normalize", h, normalized_matrix);
}
void* behaviour::Matrix4_E2E12ED3::call_000_Inverse(void* h)
{
    return matrix_result<kM4>("call_000_Inverse", h, inverse);
}
void behaviour::Matrix4_E2E12ED3::call_000_SetTRS(void* h, const VariantValue* tr, const VariantValue* rot, const VariantValue* sc)
{
    run_void(kM4, "call_000_SetTRS", [&] {
        MathValue& m = value_of(h, kM4);
        // The three arguments are read before anything is written, so a null or wrong one leaves
        // the matrix unchanged.
        Values a = values(arg_of(tr, kV3)), r = values(arg_of(rot, kV3)), s = values(arg_of(sc, kV3));
        // Scale, then rotation, then translation, as the left factor acts first. With scale 2, no
        // rotation and translation (1, 0, 0), the point (1, 0, 0) goes to (3, 0, 0); the offset
        // itself is not scaled.
        Values out = multiply(multiply(scaling(s[0], s[1], s[2]), euler_rotation(r[0], r[1], r[2])),
                              translation(a[0], a[1], a[2]));
        for (int i = 0; i < 16; ++i)
            m.set(i, out[i]);
    });
}
void* behaviour::Matrix4_E2E12ED3::call_000_ToArray(void* h)
{
    return run(kM4, "call_000_ToArray", static_cast<void*>(nullptr), [&]() -> void* {
        const gn::TagInfo* tag = gn::find_tag("23DE84C0");
        if (tag == nullptr)
            throw_managed("System.InvalidOperationException", "double arrays are not known.");
        Values m = values(value_of(h, kM4));
        // A new array of sixteen doubles in row-major order. It is independent of the matrix:
        // changing one does not change the other.
        void* array = gn::new_container<gn::NumberCat<double>>(*tag, true, 16);
        auto& items = gn::typed<gn::NumberCat<double>>(array, *tag).items();
        for (int i = 0; i < 16; ++i)
            items[i] = m[i];
        return array;
    });
}
bool behaviour::Matrix4_E2E12ED3::call_000_Decompose(void* h, void** tr, void** sc, void** rot)
{
    return run(kM4, "call_000_Decompose", false, [&] {
        Values a, s, q;
        // The three parts are written out even when the result is false. The scale then shows
        // which axis is zero and the rotation is the identity, so the caller must look at the
        // return value before rebuilding a matrix from them.
        bool done = decompose(values(value_of(h, kM4)), a, s, q);
        *tr = make(kV3, a);
        *sc = make(kV3, s);
        *rot = make(kQ, q);
        return done;
    });
}
double behaviour::Matrix4_E2E12ED3::get_Determinant(void* h)
{
    return run(kM4, "get_Determinant", 0.0, [&] { return determinant(values(value_of(h, kM4))); });
}
// The accessors map row r and column c to slot r * 4 + c: m12 is slot 6, and m30, slot 12, is the
// X translation.
double behaviour::Matrix4_E2E12ED3::get_m00(void* a0) { return get_component<kM4, 0, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m00(void* a0, double a1) { set_component<kM4, 0, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m01(void* a0) { return get_component<kM4, 1, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m01(void* a0, double a1) { set_component<kM4, 1, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m02(void* a0) { return get_component<kM4, 2, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m02(void* a0, double a1) { set_component<kM4, 2, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m03(void* a0) { return get_component<kM4, 3, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m03(void* a0, double a1) { set_component<kM4, 3, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m10(void* a0) { return get_component<kM4, 4, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m10(void* a0, double a1) { set_component<kM4, 4, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m11(void* a0) { return get_component<kM4, 5, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m11(void* a0, double a1) { set_component<kM4, 5, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m12(void* a0) { return get_component<kM4, 6, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m12(void* a0, double a1) { set_component<kM4, 6, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m13(void* a0) { return get_component<kM4, 7, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m13(void* a0, double a1) { set_component<kM4, 7, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m20(void* a0) { return get_component<kM4, 8, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m20(void* a0, double a1) { set_component<kM4, 8, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m21(void* a0) { return get_component<kM4, 9, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m21(void* a0, double a1) { set_component<kM4, 9, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m22(void* a0) { return get_component<kM4, 10, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m22(void* a0, double a1) { set_component<kM4, 10, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m23(void* a0) { return get_component<kM4, 11, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m23(void* a0, double a1) { set_component<kM4, 11, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m30(void* a0) { return get_component<kM4, 12, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m30(void* a0, double a1) { set_component<kM4, 12, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m31(void* a0) { return get_component<kM4, 13, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m31(void* a0, double a1) { set_component<kM4, 13, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m32(void* a0) { return get_component<kM4, 14, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m32(void* a0, double a1) { set_component<kM4, 14, double>(a0, a1); }
double behaviour::Matrix4_E2E12ED3::get_m33(void* a0) { return get_component<kM4, 15, double>(a0); }
void behaviour::Matrix4_E2E12ED3::set_m33(void* a0, double a1) { set_component<kM4, 15, double>(a0, a1); }
// Each read gives a new box, so writing to an element of the result does not disturb later reads.
void* behaviour::Matrix4_E2E12ED3::getsa_Identity() { return identity_constant<kM4>(); }

void* behaviour::FMatrix4_BCA5E873::ctor_000_FMatrix4(float a0, float a1, float a2, float a3, float b0, float b1, float b2, float b3, float c0, float c1, float c2, float c3, float d0, float d1, float d2, float d3)
{
    return construct<kFM4>("ctor_000_FMatrix4", {a0, a1, a2, a3, b0, b1, b2, b3, c0, c1, c2, c3, d0, d1, d2, d3});
}
void* behaviour::FMatrix4_BCA5E873::ctor_001_FMatrix4(const VariantValue* m)
{
    // Rounds each of the sixteen doubles to float; values beyond the float range become
    // infinities.
    return convert<kFM4, kM4>("ctor_001_FMatrix4", m, 16, 0);
}
void* behaviour::FMatrix4_BCA5E873::ctor_002_FMatrix4(const VariantValue* a, const VariantValue* b, const VariantValue* c, const VariantValue* d)
{
    return run(kFM4, "ctor_002_FMatrix4", static_cast<void*>(nullptr),
               [&] { return make(kFM4, rows_of({a, b, c, d}, kFV4)); });
}
void* behaviour::FMatrix4_BCA5E873::ctor_003_FMatrix4() { return construct<kFM4>("ctor_003_FMatrix4", identity()); }
void* behaviour::FMatrix4_BCA5E873::call_Concatenate__FMatrix4(void* a0, const VariantValue* a1)
{
    return concatenate<kFM4, kFM4>(a0, a1);
}
void* behaviour::FMatrix4_BCA5E873::call_Concatenate__Matrix4(void* a0, const VariantValue* a1)
{
    // Takes a double matrix on the right without converting it first, so its full precision enters
    // the product.
    return concatenate<kFM4, kM4>(a0, a1);
}
void* behaviour::FMatrix4_BCA5E873::call_000_Transpose(void* h)
{
    return matrix_result<kFM4>("call_000_Transpose", h, transposed);
}
void* behaviour::FMatrix4_BCA5E873::call_000_Inverse(void* h)
{
    // Determinant and cofactors are computed in double and only the finished elements are rounded;
    // a matrix that cannot be inverted raises as for Matrix4.
    return matrix_result<kFM4>("call_000_Inverse", h, inverse);
}
float behaviour::FMatrix4_BCA5E873::get_m00(void* a0) { return get_component<kFM4, 0, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m00(void* a0, float a1) { set_component<kFM4, 0, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m01(void* a0) { return get_component<kFM4, 1, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m01(void* a0, float a1) { set_component<kFM4, 1, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m02(void* a0) { return get_component<kFM4, 2, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m02(void* a0, float a1) { set_component<kFM4, 2, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m03(void* a0) { return get_component<kFM4, 3, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m03(void* a0, float a1) { set_component<kFM4, 3, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m10(void* a0) { return get_component<kFM4, 4, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m10(void* a0, float a1) { set_component<kFM4, 4, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m11(void* a0) { return get_component<kFM4, 5, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m11(void* a0, float a1) { set_component<kFM4, 5, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m12(void* a0) { return get_component<kFM4, 6, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m12(void* a0, float a1) { set_component<kFM4, 6, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m13(void* a0) { return get_component<kFM4, 7, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m13(void* a0, float a1) { set_component<kFM4, 7, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m20(void* a0) { return get_component<kFM4, 8, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m20(void* a0, float a1) { set_component<kFM4, 8, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m21(void* a0) { return get_component<kFM4, 9, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m21(void* a0, float a1) { set_component<kFM4, 9, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m22(void* a0) { return get_component<kFM4, 10, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m22(void* a0, float a1) { set_component<kFM4, 10, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m23(void* a0) { return get_component<kFM4, 11, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m23(void* a0, float a1) { set_component<kFM4, 11, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m30(void* a0) { return get_component<kFM4, 12, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m30(void* a0, float a1) { set_component<kFM4, 12, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m31(void* a0) { return get_component<kFM4, 13, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m31(void* a0, float a1) { set_component<kFM4, 13, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m32(void* a0) { return get_component<kFM4, 14, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m32(void* a0, float a1) { set_component<kFM4, 14, float>(a0, a1); }
float behaviour::FMatrix4_BCA5E873::get_m33(void* a0) { return get_component<kFM4, 15, float>(a0); }
void behaviour::FMatrix4_BCA5E873::set_m33(void* a0, float a1) { set_component<kFM4, 15, float>(a0, a1); }
void* behaviour::FMatrix4_BCA5E873::getsa_Identity() { return identity_constant<kFM4>(); }
void* behaviour::Quaternion_3566568D::ctor_000_Quaternion(double w, double x, double y, double z)
{
    // The numbers are stored as given, w first, without normalising; operations that need unit
    // length normalise for themselves or expect the caller to have done so.
    return construct<kQ>("ctor_000_Quaternion", {w, x, y, z});
}
void* behaviour::Quaternion_3566568D::ctor_001_Quaternion()
{
    return construct<kQ>("ctor_001_Quaternion", {1, 0, 0, 0});
}
void* behaviour::Quaternion_3566568D::call_000_FromEulerAngle(double pitch, double yaw, double roll)
{
    // Pitch turns about X, yaw about Y and roll about Z, in radians and in that order.
    return construct<kQ>("call_000_FromEulerAngle", q_euler(pitch, yaw, roll));
}
void* behaviour::Quaternion_3566568D::call_001_FromEulerAngle(const VariantValue* v)
{
    return run(kQ, "call_001_FromEulerAngle", static_cast<void*>(nullptr), [&] {
        Values a = values(arg_of(v, kV3));
        return make(kQ, q_euler(a[0], a[1], a[2]));
    });
}
void* behaviour::Quaternion_3566568D::call_000_ToMatrix(void* h)
{
    return q_result<kM4>("call_000_ToMatrix", h, q_matrix);
}
void* behaviour::Quaternion_3566568D::call_001_ToMatrix(void* h, const VariantValue* tr)
{
    return run(kQ, "call_001_ToMatrix", static_cast<void*>(nullptr), [&] {
        // The upper part of q_matrix is a pure rotation and the last row takes the offset, so a
        // point is rotated first and moved afterwards.
        Values m = q_matrix(values(value_of(h, kQ))), a = values(arg_of(tr, kV3));
        m[12] = a[0];
        m[13] = a[1];
        m[14] = a[2];
        return make(kM4, m);
    });
}
void* behaviour::Quaternion_3566568D::call_000_Conjugate(void* h)
{
    return q_result<kQ>("call_000_Conjugate", h, q_conjugate);
}
void* behaviour::Quaternion_3566568D::call_000_Inverse(void* h)
{
    return q_result<kQ>("call_000_Inverse", h, [](const Values& q) {
        // The inverse is the conjugate over the squared length, which also holds for quaternions
        // that are not of unit length: (2, 0, 0, 0) has n = 4 and gives (0.5, 0, 0, 0). Only a
        // zero quaternion has none.
        double n = dot(q, q);
        if (n == 0)
            throw_managed("System.InvalidOperationException", "The quaternion is not invertible.");
        Values c = q_conjugate(q);
        for (double& v : c)
            v /= n;
        return c;
    });
}
double behaviour::Quaternion_3566568D::call_000_Dot(void* h, const VariantValue* o)
{
    return run(kQ, "call_000_Dot", 0.0, [&] { return dot(values(value_of(h, kQ)), values(arg_of(o, kQ))); });
}
void* behaviour::Quaternion_3566568D::call_000_EulerAngles(void* h)
{
    // The way leads through the matrix, which normalises, so the length of the quaternion does not
    // affect the angles. They come back in radians, and Y lies between -pi/2 and pi/2.
    return q_result<kV3>("call_000_EulerAngles", h, [](const Values& q) { return euler_of_matrix(q_matrix(q)); });
}
void* behaviour::Quaternion_3566568D::call_000_Normalize(void* h)
{
    return q_result<kQ>("call_000_Normalize", h, normalized);
}
void behaviour::Quaternion_3566568D::call_000_ToAngleAxis(void* h, double* angle, void** axis)
{
    run_void(kQ, "call_000_ToAngleAxis", [&] {
        Values q = normalized(values(value_of(h, kQ)));
        // Rounding may leave w slightly past 1, which would turn both acos and the root below into
        // NaN.
        double w = std::max(-1.0, std::min(1.0, q[0]));
        // Undoes the half angle: w is its cosine and s its sine. For (0.7071, 0, 0, 0.7071) the
        // angle is 2 * 45 = 90 degrees, in radians, and dividing by s = 0.7071 gives the axis (0,
        // 0, 1).
        double a = 2 * std::acos(w), s = std::sqrt(1 - w * w);
        // Without a noticeable turn the axis is undefined and the division meaningless, so X
        // stands in for it.
        Values v = s < 1e-12 ? Values {1, 0, 0} : Values {q[1] / s, q[2] / s, q[3] / s};
        *angle = a;
        *axis = make(kV3, v);
    });
}
void* behaviour::Quaternion_3566568D::call_000_Concat(void* h, const VariantValue* o)
{
    return run(kQ, "call_000_Concat", static_cast<void*>(nullptr),
               [&] { return make(kQ, q_multiply(values(value_of(h, kQ)), values(arg_of(o, kQ)))); });
}
void* behaviour::Quaternion_3566568D::call_000_FromAngleAxis(double a, const VariantValue* axis)
{
    return run(kQ, "call_000_FromAngleAxis", static_cast<void*>(nullptr),
               [&] { return make(kQ, q_axis(a, values(arg_of(axis, kV3)))); });
}
// The shortest turn from one direction to the other.
void* behaviour::Quaternion_3566568D::call_000_FromRotation(const VariantValue* orig, const VariantValue* dest)
{
    return run(kQ, "call_000_FromRotation", static_cast<void*>(nullptr), [&] {
        Values a = normalized(values(arg_of(orig, kV3))), b = normalized(values(arg_of(dest, kV3)));
        Values c = cross(a, b);
        // For unit vectors this is (1 + cos, axis * sin), which points the same way as (cos, axis
        // * sin) of the half angle, so normalising is all that remains. From X to Y it is (1, 0,
        // 0, 1), a quarter turn about Z.
        Values q = {1 + dot(a, b), c[0], c[1], c[2]};
        if (q[0] < 1e-12) {  // opposite directions: half a turn about any perpendicular axis
            // The helper direction must not be parallel to `a`, or the cross product vanishes. X
            // serves unless `a` lies mostly along X itself, in which case Y is taken.
            Values axis = cross(a, std::fabs(a[0]) < 0.9 ? Values {1, 0, 0} : Values {0, 1, 0});
            return make(kQ, q_axis(M_PI, axis));
        }
        return make(kQ, normalized(q));
    });
}
void* behaviour::Quaternion_3566568D::call_000_Interpolate(float tt, const VariantValue* from, const VariantValue* to)
{
    return run(kQ, "call_000_Interpolate", static_cast<void*>(nullptr), [&] {
        Values a = values(arg_of(from, kQ)), b = values(arg_of(to, kQ)), out(4);
        for (int i = 0; i < 4; ++i)
            out[i] = a[i] + tt * (b[i] - a[i]);
        return make(kQ, normalized(out));
    });
}
void* behaviour::Quaternion_3566568D::call_000_Slerp(double tt, const VariantValue* v1, const VariantValue* v2)
{
    // q_slerp receives copies, so the sign change it may make to its second operand does not reach
    // the caller's quaternion.
    return run(kQ, "call_000_Slerp", static_cast<void*>(nullptr),
               [&] { return make(kQ, q_slerp(tt, values(arg_of(v1, kQ)), values(arg_of(v2, kQ)))); });
}
double behaviour::Quaternion_3566568D::get_Length(void* a0) { return length_of<kQ>(a0); }
// W is slot 0 here and X slot 1, whereas in the vectors X is slot 0; the indices below must follow
// that order.
double behaviour::Quaternion_3566568D::get_W(void* a0) { return get_component<kQ, 0, double>(a0); }
void behaviour::Quaternion_3566568D::set_W(void* a0, double a1) { set_component<kQ, 0, double>(a0, a1); }
double behaviour::Quaternion_3566568D::get_X(void* a0) { return get_component<kQ, 1, double>(a0); }
void behaviour::Quaternion_3566568D::set_X(void* a0, double a1) { set_component<kQ, 1, double>(a0, a1); }
double behaviour::Quaternion_3566568D::get_Y(void* a0) { return get_component<kQ, 2, double>(a0); }
void behaviour::Quaternion_3566568D::set_Y(void* a0, double a1) { set_component<kQ, 2, double>(a0, a1); }
double behaviour::Quaternion_3566568D::get_Z(void* a0) { return get_component<kQ, 3, double>(a0); }
void behaviour::Quaternion_3566568D::set_Z(void* a0, double a1) { set_component<kQ, 3, double>(a0, a1); }
void* behaviour::Quaternion_3566568D::getsa_Identity() { return identity_constant<kQ>(); }

void set_up_math_values()
{
    // Goes through all nine types, so a new entry in kInfo gets its all-zero default without
    // further code here.
    for (const ClassInfo* info : kInfo)
        set_value_default(*info, zero_value);
}

}  // namespace standin
