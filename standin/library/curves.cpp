// The library's parametric curves, as far as a first program meets them: a line keeps the points it
// was made from and makes its default segment from them, a composite curve makes the segments it
// is given into its own list, end points keep a point or a parameter, a transformed curve starts
// from the identity, and a NURBS curve evaluates the library's fixture curve (see below).
#include <cmath>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "library_entries.h"
#include "vector_access.h"

namespace standin {

namespace {

const ClassInfo& kLine = standin_class_3BBE71E7_Line;
const ClassInfo& kComposite = standin_class_97A4BEE5_CompositeCurve;
const ClassInfo& kSegment = standin_class_E6743FD5_Segment;
const ClassInfo& kNurbsCurve = standin_class_42215DA2_NurbsCurve;
const ClassInfo& kTransformed = standin_class_179DEB36_TransformedCurve;
const ClassInfo& kEndPoint = standin_class_BE8297D1_EndPoint;

// Generic tags: Vector3[], int32[], IList<int32[]>, Vector4[], List<Segment>.
constexpr const char* kPointsTag = "A8761733";
constexpr const char* kSegmentsTag = "E2EB6BB6";
constexpr const char* kVector4Tag = "6FDAD6C7";
constexpr const char* kCompositeTag = "433D4525";

const gn::TagInfo& tag(const char* name)
{
    const gn::TagInfo* found = gn::find_tag(name);
    if (found == nullptr)
        throw_managed("System.InvalidOperationException", std::string("no generic tag ") + name);
    return *found;
}

// --- NURBS curves: the fixture curve ---
//
// NurbsCurve exposes no control points, knots or weights, so every NURBS curve of the stand-in is
// one fixture: the rational quadratic full unit circle in the XY plane, nine control points on the
// square around it, weights 1 at the square's mid-edges and sqrt(1/2) at its corners, knots
// 0 0 0 1/4 1/4 1/2 1/2 3/4 3/4 1 1 1. A new curve's properties describe it; evaluation always
// uses the fixture. A point is given as (x, y, z, 1).

constexpr int kDegree = 2;
constexpr int kControlPoints = 9;
constexpr int32_t kMaxSteps = 1 << 16;

const double kControl[kControlPoints][3] = {{1, 0, 0},  {1, 1, 0},   {0, 1, 0},  {-1, 1, 0}, {-1, 0, 0},
                                            {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}};
const double kKnots[kControlPoints + kDegree + 1] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};

double weight(int i)
{
    return i % 2 == 0 ? 1.0 : std::sqrt(0.5);
}

// The B-spline basis function N(i, p) at u (Cox-de Boor); the last span is closed at u = 1.
double basis(int i, int p, double u)
{
    if (p == 0) {
        if (u == kKnots[kControlPoints + kDegree])
            return (kKnots[i] < u && u <= kKnots[i + 1]) ? 1.0 : 0.0;
        return (kKnots[i] <= u && u < kKnots[i + 1]) ? 1.0 : 0.0;
    }
    double value = 0.0;
    const double left = kKnots[i + p] - kKnots[i], right = kKnots[i + p + 1] - kKnots[i + 1];
    if (left > 0)
        value += (u - kKnots[i]) / left * basis(i, p - 1, u);
    if (right > 0)
        value += (kKnots[i + p + 1] - u) / right * basis(i + 1, p - 1, u);
    return value;
}

void fixture_point(double u, double* out)
{
    double sum[3] = {0, 0, 0}, total = 0.0;
    for (int i = 0; i < kControlPoints; ++i) {
        const double b = basis(i, kDegree, u) * weight(i);
        for (int k = 0; k < 3; ++k)
            sum[k] += b * kControl[i][k];
        total += b;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = sum[k] / total;
    out[3] = 1.0;
}

void* new_nurbs_curve(const char* member, const StringArg* name)
{
    // The fixture's order, degree, dimension (two-dimensional), form (closed) and rational flag.
    NamedValue values[] = {{"order", Stored::of(int32_t(kDegree + 1))}, {"degree", Stored::of(int32_t(kDegree))},
                           {"dimension", Stored::of(int32_t(0))},      {"curve_type", Stored::of(int32_t(1))},
                           {"rational", Stored::of(true)},             {"name", Stored::of(name)}};
    return class_construct(kNurbsCurve, member, values, name ? 6 : 5);
}

// --- end points: a Cartesian point or a parameter value, every field kept ---

void end_point_values(std::vector<NamedValue>& v, bool cartesian, Stored point, double value)
{
    v.push_back(NamedValue{"is_cartesian_point", Stored::of(cartesian)});
    v.push_back(NamedValue{"as_point", std::move(point)});
    v.push_back(NamedValue{"as_value", Stored::of(value)});
}

Stored origin()
{
    const double zero[3] = {0, 0, 0};
    return stored_value(kVector3Shape, zero);
}

void* parameter_end_point(const char* member, double value)
{
    return class_construct(kEndPoint, member,
                           [&](std::vector<NamedValue>& v) { end_point_values(v, false, origin(), value); });
}

// The value a struct property holds before one is set: the parameter 0, as EndPoint() gives.
void* default_end_point(const ClassInfo&)
{
    auto value = std::make_shared<ClassState>(class_type(kEndPoint).name);
    value->value_type = true;
    std::vector<NamedValue> values;
    end_point_values(values, false, origin(), 0.0);
    for (NamedValue& v : values)
        value->slot(v.key) = std::move(v.value);
    return class_handle(value);
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

// --- lines: the points they were made from, and their segments as index arrays ---

void* behaviour::Line_3BBE71E7::call_000_FromPoints(const VariantValue* points)
{
    return managed_entry(kLine.wrapper_type, "call_000_FromPoints",
                         [&] { return points ? "kind=" + std::to_string(points->kind) : std::string("null"); },
                         static_cast<void*>(nullptr), [&]() {
        auto line = std::make_shared<ClassState>(class_type(kLine).name);
        // A Python list or sequence is read item by item now; an array is the caller's, shared.
        line->slot("points") = gn::collection_stored(kPointsTag, points);
        return class_handle(line);
    });
}

// The default indices: one segment through every point in order (none without points).
void behaviour::Line_3BBE71E7::call_000_MakeDefaultIndices(void* handle)
{
    managed_entry_void(kLine.wrapper_type, "call_000_MakeDefaultIndices", "", [&]() {
        ClassState& line = class_object(handle);
        int32_t count = 0;
        const Stored* points = line.find("points");
        if (points != nullptr && points->kind() == Stored::Ticket) {
            OwnedHandle array(points->new_handle());
            count = static_cast<int32_t>(gn::container_of(array.handle, tag(kPointsTag)).count());
        }
        OwnedHandle kept(gn::object_collection(handle, "segments", kSegmentsTag, false));
        auto& segments = gn::typed<gn::ArrayCat>(kept.handle, tag(kSegmentsTag));
        segments.items().clear();
        if (count > 0) {
            std::vector<int32_t> indices;
            for (int32_t i = 0; i < count; ++i)
                indices.push_back(i);
            segments.items().emplace_back(std::move(indices));
        }
        segments.changed();
    });
}

// --- composite curves: a segment made of each curve given ---

void behaviour::CompositeCurve_97A4BEE5::call_000_AddSegment(void* handle, void* curve, bool same_direction)
{
    managed_entry_void(kComposite.wrapper_type, "call_000_AddSegment",
                       [&] { return std::string(curve ? "curve=set" : "curve=null") + " same_direction="
                                    + (same_direction ? "true" : "false"); },
                       [&]() {
        auto segment = std::make_shared<ClassState>(class_type(kSegment).name);
        segment->slot("curve") = Stored::of_handle(curve);
        segment->slot("same_direction") = Stored::of(same_direction);
        gn::object_collection_append(handle, "segments", kCompositeTag, segment);
    });
}

void* behaviour::NurbsCurve_42215DA2::ctor_000_NurbsCurve()
{
    return new_nurbs_curve("ctor_000_NurbsCurve", nullptr);
}

void* behaviour::NurbsCurve_42215DA2::ctor_001_NurbsCurve(const StringArg* name)
{
    return new_nurbs_curve("ctor_001_NurbsCurve", name);
}

// `steps` spans: steps + 1 points from u = 0 to u = 1.
void* behaviour::NurbsCurve_42215DA2::call_000_Evaluate(void* handle, int32_t steps)
{
    return managed_entry(kNurbsCurve.wrapper_type, "call_000_Evaluate", [&] { return "steps=" + std::to_string(steps); },
                         static_cast<void*>(nullptr), [&]() {
        class_object(handle);
        if (steps < 1 || steps > kMaxSteps)
            throw_managed("System.ArgumentOutOfRangeException",
                          "Specified argument was out of the range of valid values. (Parameter 'steps')");
        void* made = gn::new_container<gn::ValueCat>(tag(kVector4Tag), true, 0);
        auto& points = gn::typed<gn::ValueCat>(made, tag(kVector4Tag));
        for (int32_t i = 0; i <= steps; ++i) {
            double p[4];
            fixture_point(static_cast<double>(i) / steps, p);
            points.own.push_back(value_item(kVector4Shape, p));
        }
        return made;
    });
}

void* behaviour::NurbsCurve_42215DA2::call_000_EvaluateAt(void* handle, double u)
{
    return managed_entry(kNurbsCurve.wrapper_type, "call_000_EvaluateAt", "", static_cast<void*>(nullptr), [&]() {
        class_object(handle);
        if (!(u >= 0.0 && u <= 1.0))
            throw_managed("System.ArgumentOutOfRangeException",
                          "Specified argument was out of the range of valid values. (Parameter 'u')");
        double p[4];
        fixture_point(u, p);
        return make_value(kVector4Shape, p);
    });
}

// --- transformed curves: the identity until a matrix is given ---

void* behaviour::TransformedCurve_179DEB36::ctor_000_TransformedCurve()
{
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return class_construct(kTransformed, "ctor_000_TransformedCurve", [&](std::vector<NamedValue>& v) {
        v.push_back(NamedValue{"transform_matrix", stored_value(kMatrix4Shape, identity)});
    });
}

// The constructor names the matrix `transformation`; the property is `transform_matrix`.
void* behaviour::TransformedCurve_179DEB36::ctor_001_TransformedCurve(void* curve, const VariantValue* transformation)
{
    return class_construct(kTransformed, "ctor_001_TransformedCurve", [&](std::vector<NamedValue>& v) {
        v.push_back(NamedValue{"basis_curve", Stored::of_handle(curve)});
        v.push_back(NamedValue{"transform_matrix", Stored::of_value(transformation)});
    });
}

void* behaviour::EndPoint_BE8297D1::ctor_000_EndPoint(const VariantValue* point)
{
    return class_construct(kEndPoint, "ctor_000_EndPoint", [&](std::vector<NamedValue>& v) {
        double c[3];
        read_value_arg(kVector3Shape, point, "point", c);
        end_point_values(v, true, stored_value(kVector3Shape, c), 0.0);
    });
}

void* behaviour::EndPoint_BE8297D1::ctor_001_EndPoint(double v)
{
    return parameter_end_point("ctor_001_EndPoint", v);
}

void* behaviour::EndPoint_BE8297D1::ctor_002_EndPoint()
{
    return parameter_end_point("ctor_002_EndPoint", 0.0);
}

// Both factories give a parameter in radians.
void* behaviour::EndPoint_BE8297D1::call_000_FromDegree(double degree)
{
    return parameter_end_point("call_000_FromDegree", degree * (M_PI / 180.0));
}

void* behaviour::EndPoint_BE8297D1::call_000_FromRadian(double radian)
{
    return parameter_end_point("call_000_FromRadian", radian);
}

void set_up_curves()
{
    set_value_default(kEndPoint, default_end_point);
}

#undef ENTRY

}  // namespace standin
