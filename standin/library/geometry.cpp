// Geometries, meshes and point clouds of the library: control points, polygons and vertex elements
// kept as the live lists of their properties (geometry_model.h), element factories that make the
// concrete element kind of a type, polygons made and counted, fan triangulation, the manifold
// test, the merge of equal control points, height-map meshes and point clouds sampled from a
// geometry. Boolean operations between meshes are beyond the library.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "geometry_model.h"
#include "library_entries.h"
#include "texture_pixels.h"
#include "transform_math.h"
#include "vector_access.h"

namespace standin {

namespace {

using namespace geo;

const ClassInfo& kTextureData = standin_class_22B12904_TextureData;

// --- geometries and their element factories ---

void* new_geometry_handle(const ClassInfo& type, const char* member, const StringArg* name)
{
    return managed_entry(type.wrapper_type, member, "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(new_geometry(type, name)); });
}

void* create_element(void* handle, const char* member, int32_t type, int32_t mapping, int32_t reference,
                     int32_t texture_mapping)
{
    return managed_entry(kGeometry.wrapper_type, member, [&] { return "type=" + std::to_string(type); },
                         static_cast<void*>(nullptr), [&]() {
        ClassPtr geometry = class_ptr(handle);
        ClassPtr element = new_element(type, mapping, reference);
        if (texture_mapping >= 0)
            element->slot("texture_mapping") = Stored::of(texture_mapping);
        vertex_elements(geometry).push_back(element);
        kept<gn::ClassCat>(geometry, "vertex_elements", "3FC6F691").changed();
        return class_handle(element);
    });
}

// The first element the geometry keeps that `match` accepts, or null.
template <typename Match>
void* find_element(void* handle, const char* member, Match match)
{
    return managed_entry(kGeometry.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() -> void* {
        for (const ClassPtr& element : vertex_elements(class_ptr(handle)))
            if (element && match(*element))
                return class_handle(element);
        return nullptr;
    });
}

// A grid of one control point a pixel: x the column, z the row, y the pixel's luminance in [0, 1],
// each point through `transform`; quadrilaterals (or two triangles each) facing up.
void* height_map_mesh(const char* member, void* texture, bool triangles, const VariantValue* transform)
{
    return managed_entry(kMesh.wrapper_type, member, [&] { return std::string("height_map=") + presence(texture); },
                         static_cast<void*>(nullptr), [&]() {
        if (texture == nullptr)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'heightMap')");
        Matrix4x4 m = identity();
        if (transform != nullptr)
            read_value_arg(kMatrix4Shape, transform, "transform", m.m);
        ClassState& data = class_object(texture);
        if (!is_a(data, kTextureData))
            throw_managed("System.InvalidCastException", "The height map is no texture data.");
        int32_t width = 0, height = 0;
        std::vector<double> heights;
        if (!texture_luminance(data, &width, &height, &heights))
            throw_managed("System.NotSupportedException", "The height map's pixel format is not read by the library.");
        // A point per pixel, each named by an int32 index.
        if (static_cast<int64_t>(width) * height > INT32_MAX)
            throw_managed("System.ArgumentOutOfRangeException",
                          "The height map has more pixels than a mesh has points. (Parameter 'heightMap')");
        ClassPtr mesh = new_geometry(kMesh, nullptr);
        std::vector<Point> points;
        for (int32_t row = 0; row < height; ++row)
            for (int32_t col = 0; col < width; ++col) {
                const double at[3] = {static_cast<double>(col), heights[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)],
                                      static_cast<double>(row)};
                Point p;
                transform_point(m, at, p.v);
                p.v[3] = 1.0;
                p.present = true;
                points.push_back(p);
            }
        std::vector<Polygon> polygons;
        for (int32_t row = 0; row + 1 < height; ++row)
            for (int32_t col = 0; col + 1 < width; ++col) {
                const int32_t a = row * width + col, b = a + width, c = b + 1, d = a + 1;
                if (triangles) {
                    polygons.push_back({a, b, c});
                    polygons.push_back({a, c, d});
                } else {
                    polygons.push_back({a, b, c, d});
                }
            }
        set_control_points(mesh, points);
        set_polygons(mesh, std::move(polygons));
        return class_handle(mesh);
    });
}

// `parameter` names the argument that gave the polygon too few corners.
template <typename Make>
void create_polygon(void* handle, const char* member, const VariantValue* indices, const char* parameter, Make make)
{
    managed_entry_void(kMesh.wrapper_type, member, [&] { return kind_text(indices); }, [&]() {
        // Held while a Python list's items are read: its code may release the caller's handle.
        ClassPtr mesh = class_ptr(handle);
        Polygon polygon = make();
        // As the polygon builder: a face of fewer corners is nothing a mesh file can hold.
        if (polygon.size() < 3)
            throw_managed("System.ArgumentException",
                          std::string("A polygon needs three vertices or more. (Parameter '") + parameter + "')");
        add_polygon(mesh, std::move(polygon));
    });
}

// Whether two points are within `tolerance` of each other in every component (never for a NaN or
// infinite difference).
bool near_point(const Point& a, const Point& b, double tolerance)
{
    for (int c = 0; c < 4; ++c)
        if (!(std::fabs(a.v[c] - b.v[c]) <= tolerance))
            return false;
    return a.present == b.present;
}

// The cell of a point in a grid over its four components (points of one presence apart): a
// point within `tolerance` of another lies in its cell or in a neighbour along each component.
struct Cell {
    int64_t k[4];
    bool present;
    bool operator==(const Cell& o) const
    {
        return present == o.present && k[0] == o.k[0] && k[1] == o.k[1] && k[2] == o.k[2] && k[3] == o.k[3];
    }
};

struct CellHash {
    size_t operator()(const Cell& c) const
    {
        uint64_t h = c.present ? 0x9e3779b97f4a7c15ull : 0;
        for (int64_t k : c.k)
            h = (h ^ static_cast<uint64_t>(k)) * 0x100000001b3ull + (h >> 29);
        // The bits of a double's pattern that vary most are its high ones, and the table takes the
        // low ones: mixed through, so that cells of whole numbers do not crowd into few slots.
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return static_cast<size_t>(h);
    }
};

// The cells met so far, each with the first and last point of its chain: open addressing over one
// array sized once for every point (at most half full), so that a lookup costs no allocation.
class CellTable {
public:
    struct Slot {
        Cell cell;
        int32_t first = -1, last = -1;  // first < 0: an empty slot
    };

    explicit CellTable(size_t items)
    {
        size_t size = 16;
        while (size < 2 * items)
            size *= 2;
        slots_.resize(size);
        mask_ = size - 1;
    }

    // The slot of `cell`: its own, or the empty one where it would go.
    Slot& at(const Cell& cell)
    {
        for (size_t i = CellHash()(cell) & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.first < 0 || s.cell == cell)
                return s;
        }
    }

private:
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

// For every point, the first earlier point it merges into, or itself: the first point that merges
// into no other and lies within `tolerance` in every component, as a comparison with every earlier
// point finds it. Only the points of the neighbouring grid cells are compared. A cell is twice the
// tolerance wide, so that a point needs the neighbour on one side only when it lies in the outer
// quarter of its cell on that side (far beyond rounding); with no tolerance a cell holds one
// value. Points with a component that is not finite merge with none (their differences are NaN or
// infinite) and a NaN or negative tolerance merges nothing.
std::vector<int32_t> merge_targets(const std::vector<Point>& points, double tolerance)
{
    std::vector<int32_t> first(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        first[i] = static_cast<int32_t>(i);
    if (!(tolerance >= 0.0))
        return first;
    const bool exact = tolerance == 0.0, unbounded = std::isinf(tolerance);
    const double width = 2.0 * tolerance;
    // Beyond this a cell index is clamped (cells at the edge grow, which costs only comparisons)
    // and both neighbours are searched.
    const double kFar = 1099511627776.0;  // 2^40
    // Each cell's points in order: the first and last of a chain through `next`.
    CellTable cells(points.size());
    std::vector<int32_t> next(points.size(), -1);
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        Cell cell {{0, 0, 0, 0}, p.present};
        int low[4] = {0, 0, 0, 0}, high[4] = {0, 0, 0, 0};
        bool finite = true;
        for (int c = 0; c < 4; ++c) {
            const double v = p.v[c];
            if (!std::isfinite(v)) {
                finite = false;
                break;
            }
            if (exact) {
                const double zeroed = v == 0.0 ? 0.0 : v;  // -0 and 0 are equal
                std::memcpy(&cell.k[c], &zeroed, sizeof(zeroed));
            } else if (!unbounded) {
                const double q = v / width, at = std::floor(q);
                if (!(std::fabs(at) < kFar)) {
                    cell.k[c] = at < 0 ? -static_cast<int64_t>(kFar) : static_cast<int64_t>(kFar);
                    low[c] = -1;
                    high[c] = 1;
                } else {
                    cell.k[c] = static_cast<int64_t>(at);
                    const double within = q - at;
                    low[c] = within < 0.75 ? -1 : 0;
                    high[c] = within > 0.25 ? 1 : 0;
                }
            }
        }
        if (!finite)
            continue;
        int32_t found = -1;
        Cell probe = cell;
        for (int a = low[0]; a <= high[0]; ++a)
            for (int b = low[1]; b <= high[1]; ++b)
                for (int c = low[2]; c <= high[2]; ++c)
                    for (int d = low[3]; d <= high[3]; ++d) {
                        probe.k[0] = cell.k[0] + a;
                        probe.k[1] = cell.k[1] + b;
                        probe.k[2] = cell.k[2] + c;
                        probe.k[3] = cell.k[3] + d;
                        // A cell's points are in order: its first near one is its earliest.
                        for (int32_t j = cells.at(probe).first; j >= 0 && (found < 0 || j < found);
                             j = next[static_cast<size_t>(j)])
                            if (near_point(points[static_cast<size_t>(j)], p, tolerance)) {
                                found = j;
                                break;
                            }
                    }
        if (found >= 0) {
            first[i] = found;
            continue;
        }
        const int32_t self = static_cast<int32_t>(i);
        CellTable::Slot& slot = cells.at(cell);
        if (slot.first < 0) {
            slot.cell = cell;
            slot.first = self;
        } else {
            next[static_cast<size_t>(slot.last)] = self;
        }
        slot.last = self;
    }
    return first;
}

// Control points closer than `tolerance` in every component become the first of them; polygons
// name the points kept, and points that no polygon names go (unless the mesh has no polygons).
// Per-point element data follow the points kept when `elements` is set; otherwise the optimised
// mesh keeps no elements.
void* optimize(void* handle, const char* member, bool elements, double tolerance)
{
    return managed_entry(kMesh.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr mesh = class_ptr(handle);
        const std::vector<Point> points = control_points(mesh);
        std::vector<Polygon> faces = polygons(mesh);
        const std::vector<int32_t> first = merge_targets(points, tolerance);
        std::vector<bool> used(points.size(), faces.empty());
        for (const Polygon& p : faces)
            for (int32_t at : p)
                if (at >= 0 && static_cast<size_t>(at) < points.size())
                    used[static_cast<size_t>(first[static_cast<size_t>(at)])] = true;
        std::vector<int32_t> renumbered(points.size(), -1), kept_points;
        std::vector<Point> out_points;
        for (size_t i = 0; i < points.size(); ++i)
            if (first[i] == static_cast<int32_t>(i) && used[i]) {
                renumbered[i] = static_cast<int32_t>(out_points.size());
                kept_points.push_back(static_cast<int32_t>(i));
                out_points.push_back(points[i]);
            }
        for (Polygon& p : faces)
            for (int32_t& at : p) {
                point_at(points, at);
                at = renumbered[static_cast<size_t>(first[static_cast<size_t>(at)])];
            }
        ClassPtr out = new_geometry(kMesh, nullptr);
        if (const Stored* name = mesh->find("name"))
            out->slot("name") = name->copy();
        set_control_points(out, out_points);
        set_polygons(out, std::move(faces));
        if (elements)
            for (const ClassPtr& element : std::vector<ClassPtr>(vertex_elements(mesh)))
                if (element)
                    vertex_elements(out).push_back(
                        copy_element(element, mapping_mode(*element) == kControlPoint ? &kept_points : nullptr));
        return class_handle(out);
    });
}

// A mesh is an enumerable of its polygons: the enumerator walks the list its `polygons` property
// hands out; the generic containers of polygons keep their own enumerators.
constexpr const char kPolygonEnumerable[] = "Velmor.Loomix.Generic.SiApiEnumerable_E2EB6BB6";

// The control points of the geometry; with a density, also the points that divide every edge of
// its polygons into that many equal parts.
void* point_cloud_of(const char* member, void* geometry, int32_t density)
{
    return managed_entry(kPointCloud.wrapper_type, member, [&] { return "density=" + std::to_string(density); },
                         static_cast<void*>(nullptr), [&]() {
        if (geometry == nullptr)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'g')");
        if (density < 1)
            throw_managed("System.ArgumentOutOfRangeException",
                          "The density must be one or more. (Parameter 'density')");
        ClassPtr source = class_ptr(geometry);
        if (!is_a(*source, kGeometry))
            throw_managed("System.InvalidCastException", "The object is no geometry.");
        std::vector<Point> points = control_points(source);
        if (density > 1 && is_a(*source, kMesh)) {
            const std::vector<Point> corners = points;
            std::set<std::pair<int32_t, int32_t>> done;
            for (const Polygon& p : polygons(source))
                for (size_t i = 0; i < p.size(); ++i) {
                    int32_t a = p[i], b = p[(i + 1) % p.size()];
                    if (p.size() < 2 || !done.insert({std::min(a, b), std::max(a, b)}).second)
                        continue;
                    const Point& from = point_at(corners, a);
                    const Point& to = point_at(corners, b);
                    for (int32_t k = 1; k < density; ++k) {
                        Point q;
                        const double t = static_cast<double>(k) / density;
                        for (int c = 0; c < 4; ++c)
                            q.v[c] = from.v[c] + (to.v[c] - from.v[c]) * t;
                        q.present = true;
                        points.push_back(q);
                    }
                }
        }
        ClassPtr cloud = new_geometry(kPointCloud, nullptr);
        set_control_points(cloud, points);
        return class_handle(cloud);
    });
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::Geometry_97120DDE::ctor_000_Geometry(const StringArg* name)
{
    return new_geometry_handle(kGeometry, "ctor_000_Geometry", name);
}

void* behaviour::Geometry_97120DDE::call_000_CreateElement(void* h, int32_t type)
{
    return create_element(h, "call_000_CreateElement", type, kControlPoint, kDirect, -1);
}

void* behaviour::Geometry_97120DDE::call_001_CreateElement(void* h, int32_t type, int32_t mapping, int32_t reference)
{
    return create_element(h, "call_001_CreateElement", type, mapping, reference, -1);
}

void* behaviour::Geometry_97120DDE::call_000_CreateElementUV(void* h, int32_t texture_mapping)
{
    return create_element(h, "call_000_CreateElementUV", kUV, kControlPoint, kDirect, texture_mapping);
}

void* behaviour::Geometry_97120DDE::call_001_CreateElementUV(void* h, int32_t texture_mapping, int32_t mapping,
                                                             int32_t reference)
{
    return create_element(h, "call_001_CreateElementUV", kUV, mapping, reference, texture_mapping);
}

void* behaviour::Geometry_97120DDE::call_000_GetElement(void* h, int32_t type)
{
    return find_element(h, "call_000_GetElement", [&](const ClassState& e) { return element_type(e) == type; });
}

void* behaviour::Geometry_97120DDE::call_000_GetVertexElementOfUV(void* h, int32_t texture_mapping)
{
    return find_element(h, "call_000_GetVertexElementOfUV", [&](const ClassState& e) {
        const Stored* mapping = e.find("texture_mapping");
        return is_a(e, kVertexElementUV) && mapping && mapping->as_int() == texture_mapping;
    });
}

void behaviour::Geometry_97120DDE::call_000_AddElement(void* handle, void* element)
{
    managed_entry_void(kGeometry.wrapper_type, "call_000_AddElement", [&] { return pointer_text(element); }, [&]() {
        if (element == nullptr)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'element')");
        ClassPtr geometry = class_ptr(handle);
        vertex_elements(geometry).push_back(class_ptr(element));
        kept<gn::ClassCat>(geometry, "vertex_elements", "3FC6F691").changed();
    });
}

// --- meshes ---

void* behaviour::Mesh_CE3293EA::ctor_000_Mesh()
{
    return new_geometry_handle(kMesh, "ctor_000_Mesh", nullptr);
}

void* behaviour::Mesh_CE3293EA::ctor_001_Mesh(void* texture)
{
    return height_map_mesh("ctor_001_Mesh", texture, false, nullptr);
}

void* behaviour::Mesh_CE3293EA::ctor_002_Mesh(void* texture, const VariantValue* transform)
{
    return height_map_mesh("ctor_002_Mesh", texture, false, transform);
}

void* behaviour::Mesh_CE3293EA::ctor_003_Mesh(void* texture, bool triangles, const VariantValue* transform)
{
    return height_map_mesh("ctor_003_Mesh", texture, triangles, transform);
}

void* behaviour::Mesh_CE3293EA::ctor_004_Mesh(const StringArg* name)
{
    return new_geometry_handle(kMesh, "ctor_004_Mesh", name);
}

void behaviour::Mesh_CE3293EA::call_000_CreatePolygon(void* h, const VariantValue* indices, int32_t offset,
                                                      int32_t length)
{
    create_polygon(h, "call_000_CreatePolygon", indices, "length", [&]() {
        const Polygon all = gn::int32_items(indices);
        if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > static_cast<int64_t>(all.size()))
            throw_managed("System.ArgumentOutOfRangeException",
                          "Offset and length were out of bounds for the array. (Parameter 'length')");
        return Polygon(all.begin() + offset, all.begin() + offset + length);
    });
}

void behaviour::Mesh_CE3293EA::call_001_CreatePolygon(void* h, const VariantValue* indices)
{
    create_polygon(h, "call_001_CreatePolygon", indices, "indices", [&]() { return gn::int32_items(indices); });
}

void behaviour::Mesh_CE3293EA::call_002_CreatePolygon(void* h, int32_t v1, int32_t v2, int32_t v3, int32_t v4)
{
    create_polygon(h, "call_002_CreatePolygon", nullptr, "v4", [&]() { return Polygon {v1, v2, v3, v4}; });
}

void behaviour::Mesh_CE3293EA::call_003_CreatePolygon(void* h, int32_t v1, int32_t v2, int32_t v3)
{
    create_polygon(h, "call_003_CreatePolygon", nullptr, "v3", [&]() { return Polygon {v1, v2, v3}; });
}

void* behaviour::Mesh_CE3293EA::call_000_Optimize(void* h, bool elements)
{
    return optimize(h, "call_000_Optimize", elements, 0.0);
}

void* behaviour::Mesh_CE3293EA::call_001_Optimize(void* h, bool elements, float tolerance, float, float)
{
    return optimize(h, "call_001_Optimize", elements, static_cast<double>(tolerance));
}

int32_t behaviour::Mesh_CE3293EA::call_000_GetPolygonSize(void* handle, int32_t index)
{
    return managed_entry(kMesh.wrapper_type, "call_000_GetPolygonSize", [&] { return std::to_string(index); },
                         int32_t(0), [&]() {
        ClassPtr mesh = class_ptr(handle);
        if (index < 0 || static_cast<size_t>(index) >= polygon_count(mesh))
            throw_managed("System.ArgumentOutOfRangeException",
                          "Index was out of range. Must be non-negative and less than the size of the collection. "
                          "(Parameter 'index')");
        return static_cast<int32_t>(polygon_size(mesh, static_cast<size_t>(index)));
    });
}

void* behaviour::Mesh_CE3293EA::call_000_ToMesh(void* handle)
{
    return managed_entry(kMesh.wrapper_type, "call_000_ToMesh", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(class_ptr(handle)); });
}

// Closed and consistently oriented: every edge of the polygons is run by exactly two polygons,
// once in each direction.
bool behaviour::Mesh_CE3293EA::call_000_IsManifold(void* handle)
{
    return managed_entry(kMesh.wrapper_type, "call_000_IsManifold", "", false, [&]() {
        const std::vector<Polygon> all = polygons(class_ptr(handle));
        std::map<std::pair<int32_t, int32_t>, int> runs;
        for (const Polygon& p : all) {
            if (p.size() < 3)
                return false;
            for (size_t i = 0; i < p.size(); ++i)
                ++runs[{p[i], p[(i + 1) % p.size()]}];
        }
        if (runs.empty())
            return false;
        for (const auto& run : runs) {
            const auto back = runs.find({run.first.second, run.first.first});
            if (run.second != 1 || back == runs.end() || back->second != 1)
                return false;
        }
        return true;
    });
}

void* behaviour::Mesh_CE3293EA::call_000_Triangulate(void* handle)
{
    return managed_entry(kMesh.wrapper_type, "call_000_Triangulate", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr mesh = class_ptr(handle);
        return class_handle(triangulated_copy(mesh));
    });
}

int32_t behaviour::Mesh_CE3293EA::get_PolygonCount(void* handle)
{
    return managed_entry(kMesh.wrapper_type, "get_PolygonCount", "", int32_t(0),
                         [&]() { return static_cast<int32_t>(polygon_count(class_ptr(handle))); });
}

// A mesh is the IMeshConvertible that converts to itself; the library has no other.
void* behaviour::IMeshConvertible_22AF51A0::call_000_ToMesh(void* handle)
{
    const ClassInfo& convertible = standin_class_22AF51A0_IMeshConvertible;
    return managed_entry(convertible.wrapper_type, "call_000_ToMesh", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr self = class_ptr(handle);
        if (!is_a(*self, kMesh))
            not_supported(convertible, "call_000_ToMesh");
        return class_handle(self);
    });
}

// --- point clouds ---

void* behaviour::PointCloud_001A45E6::ctor_000_PointCloud(const StringArg* name)
{
    return new_geometry_handle(kPointCloud, "ctor_000_PointCloud", name);
}

void* behaviour::PointCloud_001A45E6::ctor_001_PointCloud()
{
    return new_geometry_handle(kPointCloud, "ctor_001_PointCloud", nullptr);
}

void* behaviour::PointCloud_001A45E6::call_000_FromGeometry(void* g)
{
    return point_cloud_of("call_000_FromGeometry", g, 1);
}

void* behaviour::PointCloud_001A45E6::call_001_FromGeometry(void* g, int32_t density)
{
    return point_cloud_of("call_001_FromGeometry", g, density);
}

int32_t behaviour::gn_Iterable_E2EB6BB6::GetEnumerator(void* handle, VariantValue* out)
{
    *out = VariantValue {0, nullptr};
    const gn::TagInfo* tag = gn::find_tag("E2EB6BB6");
    if (is_generic_container(handle) && tag != nullptr)
        return gn::get_enumerator(*tag, kPolygonEnumerable, handle, out);
    return managed_entry(kPolygonEnumerable, "GetEnumerator", "", int32_t(-1), [&]() {
        const gn::TagInfo& polygons_tag = tag_named("E2EB6BB6");
        declare_managed_type("System.IDisposable", TypeKind::Interface, "");
        void* list = gn::object_collection(handle, "polygons", "E2EB6BB6", false);
        *out = VariantValue {0, new_handle(new gn::EnumeratorBase(polygons_tag, list))};
        return int32_t(0);
    });
}

}  // namespace standin
