// The library's geometries as its tools compute with them. A geometry keeps its control points
// (Vector4 values) and a mesh its polygons (int32 arrays of control-point indices) in the very
// collections their properties hand out, so a change through a property's live list is a change
// of the geometry and the other way round. A vertex element keeps its data in the collection of
// its own `data` property (single-precision vectors, integers) or, for the data templates of
// doubles and booleans, in the numbers of its state; its indices in the collection of `indices`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "class_entries.h"
#include "generic_containers.h"
#include "transform_math.h"

namespace standin {
namespace geo {

extern const ClassInfo& kGeometry;
extern const ClassInfo& kMesh;
extern const ClassInfo& kPointCloud;
extern const ClassInfo& kVertexElementUV;

struct Point {
    double v[4] = {0.0, 0.0, 0.0, 0.0};  // x, y, z, w
    bool present = false;                // false for a null item of the list
};
typedef std::vector<int32_t> Polygon;

// Whether an object's run-time type is `type` or derives from it.
bool is_a(const ClassState& object, const ClassInfo& type);
// The object of an argument of class `type` named `name`: ArgumentNullException for null,
// InvalidCastException for an object of another class.
ClassPtr object_arg(void* handle, const ClassInfo& type, const char* name);
// "kind=K" of a collection or stream argument ("kind=null" without one), for the call log.
std::string kind_text(const VariantValue* value);

// The generic tag of a hash (InvalidOperationException when there is none).
const gn::TagInfo& tag_named(const char* tag);

// The collection an object keeps under `key` (tag `tag`), made empty on first use; the object's
// slot keeps it, so the reference lives as long as the object does.
template <class Cat>
gn::Container<Cat>& kept(const ClassPtr& owner, const char* key, const char* tag);

// Control points: values, every one present (set_control_points stores an absent one as its
// components).
std::vector<Point> control_points(const ClassPtr& geometry);
void set_control_points(const ClassPtr& geometry, const std::vector<Point>& points);
// The point at `index`, which a polygon names: ArgumentOutOfRangeException beyond the points,
// InvalidOperationException for a null one.
const Point& point_at(const std::vector<Point>& points, int32_t index);

// Polygons. A null polygon reads as one without vertices.
std::vector<Polygon> polygons(const ClassPtr& mesh);
// The same read in place, valid while nothing changes the mesh's polygons.
std::vector<const Polygon*> polygon_views(const ClassPtr& mesh);
void set_polygons(const ClassPtr& mesh, std::vector<Polygon> polygons);
// That `index` names a control point of the geometry (point_at's range check), checked without
// copying the points.
void check_point_index(const ClassPtr& geometry, int32_t index);
// check_point_index of every index of the polygons, the points found once.
void check_point_indices(const ClassPtr& geometry, const std::vector<const Polygon*>& polygons);
// The number of polygons and the vertex count of one (index in range), read in place.
size_t polygon_count(const ClassPtr& mesh);
size_t polygon_size(const ClassPtr& mesh, size_t index);
// Adds a polygon after checking every index against the mesh's control points.
void add_polygon(const ClassPtr& mesh, Polygon polygon);

// A new geometry of `type` with the library's defaults: visible, casting and receiving shadows.
ClassPtr new_geometry(const ClassInfo& type, const StringArg* name);

// The triangles of the polygons, fanned out from each polygon's first vertex (polygons of fewer
// than three vertices give none), with where every corner and triangle came from: the polygon
// and the polygon-vertex (corner) numbers of the source, counted over all polygons in order.
struct Fan {
    std::vector<Polygon> triangles;
    std::vector<int32_t> corner_source;   // per corner of the triangles, in order
    std::vector<int32_t> polygon_source;  // per triangle
};
Fan fan_triangulate(const std::vector<Polygon>& polygons);
Fan fan_triangulate(const std::vector<const Polygon*>& polygons);
// The fan of a mesh's polygons read in place, their indices checked first (check_point_indices):
// a triangulation refuses polygons naming points no longer there, as optimize and encoding do.
Fan checked_fan(const ClassPtr& mesh);

// --- vertex elements ---

enum class Store { Vectors, Ints, Numbers, Value, None };

// VertexElementType values.
enum ElementType : int32_t {
    kBinormal = 0, kNormal = 1, kTangent = 2, kMaterial = 3, kPolygonGroup = 4, kUV = 5, kVertexColor = 6,
    kSmoothingGroup = 7, kVertexCrease = 8, kEdgeCrease = 9, kUserData = 10, kVisibility = 11, kSpecular = 12,
    kWeight = 13, kHole = 14,
};
// MappingMode and ReferenceMode values.
enum Mapping : int32_t { kControlPoint = 0, kPolygonVertex = 1, kPolygon = 2, kEdge = 3, kAllSame = 4 };
enum Reference : int32_t { kDirect = 0, kIndex = 1, kIndexToDirect = 2 };

// The class of the concrete element kind of a VertexElementType value, and how it keeps its
// data (ArgumentOutOfRangeException for a value that names no kind).
const ClassInfo& element_class(int32_t type);
Store element_store(int32_t type);
// A new element of the kind, with its modes.
ClassPtr new_element(int32_t type, int32_t mapping, int32_t reference);
std::vector<ClassPtr>& vertex_elements(const ClassPtr& geometry);

int32_t element_type(const ClassState& element);
int32_t mapping_mode(const ClassState& element);
int32_t reference_mode(const ClassState& element);

// The element's data items as four numbers each (a vector's components, a scalar in the first).
std::vector<Point> element_items(const ClassPtr& element);
std::vector<int32_t> element_indices(const ClassPtr& element);
void set_element_indices(const ClassPtr& element, const std::vector<int32_t>& indices);
// Replaces the data: vectors as FVector4 values (missing components zero), numbers as they are
// (the first of each item).
void set_element_items(const ClassPtr& element, const std::vector<Point>& items);
// Adds items after the data the element holds now (as set_element_items keeps them).
void append_element_items(const ClassPtr& element, const std::vector<Point>& items);
// Empties the data and the indices.
void clear_element(const ClassPtr& element);

// The value of an element at one corner of a polygon (control point `point`, corner number
// `corner`, polygon number `polygon`), through its mapping and reference modes; InvalidOperation
// when the element has no item there, NotSupported for edge mapping.
Point element_value(const ClassPtr& element, const std::vector<Point>& items, const std::vector<int32_t>& indices,
                    int32_t point, int32_t corner, int32_t polygon);

// A copy of the element (its kind, name, modes, data and indices); with `pick`, the items (or,
// when the element indexes them, the indices) of the copy are those of the original at the
// positions `pick` lists, as the corners or polygons of a changed mesh ask for them.
ClassPtr copy_element(const ClassPtr& element, const std::vector<int32_t>* pick);

// The elements a mesh keeps after its polygons were fanned out: per-point and common data as
// they are, per-corner and per-polygon data following the corners and triangles of the fan.
std::vector<ClassPtr> fanned_elements(const ClassPtr& mesh, const Fan& fan);

// A new mesh of the same name and points whose polygons are the fan of the mesh's, with the
// elements fanned_elements gives; and the same change made to the mesh itself.
ClassPtr triangulated_copy(const ClassPtr& mesh);
void triangulate_in_place(const ClassPtr& mesh);

// The normal of a polygon (Newell's method over its points), of unit length; zero for a polygon
// whose points lie on a line.
void polygon_normal(const std::vector<Point>& points, const Polygon& polygon, double* normal);

// --- boxes ---

struct Bounds {
    bool empty = true;
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
    void merge(const double* p);
};
// The points of a geometry (and nothing for any other entity), each through `m`.
void merge_points(Bounds& box, const ClassPtr& entity, const Matrix4x4& m);
// The entities of a node and of its descendants, each through its node's matrix in the scene.
void merge_node(Bounds& box, const ClassPtr& node);

// The meshes of a node and its descendants, each with its node's matrix in the scene.
struct PlacedMesh {
    ClassPtr mesh;
    Matrix4x4 matrix;
};
void meshes_under(const ClassPtr& node, std::vector<PlacedMesh>& out);
// The root node of a scene (null when it has none).
ClassPtr root_of(const ClassPtr& scene);

// p M for the row vector (x, y, z, 1).
void transform_point(const Matrix4x4& m, const double* p, double* out);

}  // namespace geo
}  // namespace standin
