#include "geometry_model.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "generated_classes.h"
#include "interop_registrations.h"
#include "library_entries.h"
#include "managed_types.h"
#include "node_walk.h"
#include "vector_access.h"

namespace standin {
namespace geo {

const ClassInfo& kGeometry = standin_class_97120DDE_Geometry;
const ClassInfo& kMesh = standin_class_CE3293EA_Mesh;
const ClassInfo& kPointCloud = standin_class_001A45E6_PointCloud;
const ClassInfo& kVertexElementUV = standin_class_B8C2466E_VertexElementUV;

namespace {

constexpr const char kPointsTag[] = "6FDAD6C7";     // IList<Vector4>
constexpr const char kPolygonsTag[] = "E2EB6BB6";   // IList<int32[]>
constexpr const char kIntsTag[] = "1C150A13";       // IList<int32>, int32[]
constexpr const char kElementsTag[] = "3FC6F691";   // IList<VertexElement>
constexpr const char kFVectorsTag[] = "F99DC78D";   // IList<FVector4>

// A ticket released on every way out.
struct Ticket {
    void* handle;
    explicit Ticket(void* h) : handle(h) { }
    ~Ticket()
    {
        if (handle != nullptr)
            services().handle_free(handle);
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
};

struct Kind {
    const ClassInfo* info;
    Store store;
};

const Kind& kind_of(int32_t type)
{
    static const Kind kinds[] = {
        {&standin_class_ABAB98C0_VertexElementBinormal, Store::Vectors},
        {&standin_class_B8F0E38F_VertexElementNormal, Store::Vectors},
        {&standin_class_C8979F69_VertexElementTangent, Store::Vectors},
        {&standin_class_682485BC_VertexElementMaterial, Store::None},
        {&standin_class_C0331B60_VertexElementPolygonGroup, Store::Ints},
        {&standin_class_B8C2466E_VertexElementUV, Store::Vectors},
        {&standin_class_563E5A37_VertexElementVertexColor, Store::Vectors},
        {&standin_class_66641923_VertexElementSmoothingGroup, Store::Ints},
        {&standin_class_D8173212_VertexElementVertexCrease, Store::Numbers},
        {&standin_class_834D2C8A_VertexElementEdgeCrease, Store::Numbers},
        {&standin_class_828DCF0F_VertexElementUserData, Store::Value},
        {&standin_class_95CF6731_VertexElementVisibility, Store::Numbers},
        {&standin_class_7CF5ACCE_VertexElementSpecular, Store::Vectors},
        {&standin_class_6B9D9D28_VertexElementWeight, Store::Numbers},
        {&standin_class_2509A773_VertexElementHole, Store::Numbers},
    };
    if (type < 0 || type >= static_cast<int32_t>(sizeof(kinds) / sizeof(kinds[0])))
        throw_managed("System.ArgumentOutOfRangeException",
                      "Unknown vertex element type " + std::to_string(type) + ". (Parameter 'type')");
    return kinds[type];
}

Point point_of(const gn::ValueCat::Item& item)
{
    Point p;
    std::copy(item.c, item.c + 4, p.v);
    p.present = true;
    return p;
}

}  // namespace

bool is_a(const ClassState& object, const ClassInfo& type)
{
    return is_assignable_to(managed_type(object.type_name), class_type(type));
}

ClassPtr object_arg(void* handle, const ClassInfo& type, const char* name)
{
    if (handle == nullptr)
        throw_managed("System.ArgumentNullException", std::string("Value cannot be null. (Parameter '") + name + "')");
    ClassPtr object = class_ptr(handle);
    if (!is_a(*object, type))
        throw_managed("System.InvalidCastException", std::string("The ") + name + " is no " + type.managed_name + ".");
    return object;
}

std::string kind_text(const VariantValue* value)
{
    return value == nullptr ? std::string("kind=null") : "kind=" + std::to_string(value->kind);
}

const gn::TagInfo& tag_named(const char* tag)
{
    const gn::TagInfo* found = gn::find_tag(tag);
    if (found == nullptr)
        throw_managed("System.InvalidOperationException", std::string("no generic tag ") + tag);
    return *found;
}

namespace {

template <class Cat>
gn::Container<Cat>& kept_of(const ClassPtr& owner, const char* key, const gn::TagInfo& tag)
{
    const Stored* slot = owner->find(key);
    if (slot != nullptr && slot->kind() == Stored::Ticket)  // made before: read through the slot's own ticket
        return gn::typed<Cat>(slot->ticket(), tag);
    Ticket self(class_handle(owner));
    Ticket list(gn::object_collection(self.handle, key, tag.tag, false));
    return gn::typed<Cat>(list.handle, tag);
}

// The tags of the lists a geometry keeps, found once: every point and polygon reads them.
const gn::TagInfo& points_tag()
{
    static const gn::TagInfo& tag = tag_named(kPointsTag);
    return tag;
}

const gn::TagInfo& polygons_tag()
{
    static const gn::TagInfo& tag = tag_named(kPolygonsTag);
    return tag;
}

// The items of a list the object keeps, as a read sees them: none (and no list made) when it has
// not made that list yet.
template <class Cat>
const typename gn::Container<Cat>::List& read_of(const ClassPtr& owner, const char* key, const gn::TagInfo& tag)
{
    static const typename gn::Container<Cat>::List none;
    const Stored* slot = owner->find(key);
    if (slot != nullptr && slot->kind() == Stored::Ticket)
        return gn::typed<Cat>(slot->ticket(), tag).items();
    return none;
}

gn::Container<gn::ValueCat>& points_list(const ClassPtr& geometry)
{
    return kept_of<gn::ValueCat>(geometry, "control_points", points_tag());
}

const std::vector<gn::ValueCat::Item>& points_read(const ClassPtr& geometry)
{
    return read_of<gn::ValueCat>(geometry, "control_points", points_tag());
}

gn::Container<gn::ArrayCat>& polygons_list(const ClassPtr& mesh)
{
    return kept_of<gn::ArrayCat>(mesh, "polygons", polygons_tag());
}

const std::vector<gn::ArrayCat::Item>& polygons_read(const ClassPtr& mesh)
{
    return read_of<gn::ArrayCat>(mesh, "polygons", polygons_tag());
}

}  // namespace

template <class Cat>
gn::Container<Cat>& kept(const ClassPtr& owner, const char* key, const char* tag)
{
    const gn::TagInfo wanted {tag, nullptr};  // container_of compares the tags' names
    return kept_of<Cat>(owner, key, wanted);
}

template gn::Container<gn::ArrayCat>& kept<gn::ArrayCat>(const ClassPtr&, const char*, const char*);
template gn::Container<gn::ValueCat>& kept<gn::ValueCat>(const ClassPtr&, const char*, const char*);
template gn::Container<gn::NumberCat<int32_t>>& kept<gn::NumberCat<int32_t>>(const ClassPtr&, const char*,
                                                                              const char*);
template gn::Container<gn::ClassCat>& kept<gn::ClassCat>(const ClassPtr&, const char*, const char*);

// --- control points and polygons ---

std::vector<Point> control_points(const ClassPtr& geometry)
{
    std::vector<Point> points;
    const auto& items = points_read(geometry);
    points.reserve(items.size());
    for (const gn::ValueCat::Item& item : items)
        points.push_back(point_of(item));
    return points;
}

void set_control_points(const ClassPtr& geometry, const std::vector<Point>& points)
{
    std::vector<gn::ValueCat::Item> items;
    items.reserve(points.size());
    for (const Point& p : points)
        items.push_back(value_item(kVector4Shape, p.v));
    auto& list = points_list(geometry);
    list.items().swap(items);
    list.changed();
}

const Point& point_at(const std::vector<Point>& points, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= points.size())
        throw_managed("System.ArgumentOutOfRangeException",
                      "The control point " + std::to_string(index) + " does not exist; the geometry has "
                          + std::to_string(points.size()) + ".");
    if (!points[static_cast<size_t>(index)].present)
        throw_managed("System.InvalidOperationException", "The control point " + std::to_string(index) + " is null.");
    return points[static_cast<size_t>(index)];
}

std::vector<const Polygon*> polygon_views(const ClassPtr& mesh)
{
    static const Polygon kNone;
    std::vector<const Polygon*> out;
    const auto& items = polygons_read(mesh);
    out.reserve(items.size());
    for (const gn::ArrayCat::Item& item : items) {
        const Polygon* polygon = item.ints();
        out.push_back(polygon ? polygon : &kNone);
    }
    return out;
}

std::vector<Polygon> polygons(const ClassPtr& mesh)
{
    const std::vector<const Polygon*> views = polygon_views(mesh);
    std::vector<Polygon> out;
    out.reserve(views.size());
    for (const Polygon* polygon : views)
        out.push_back(*polygon);
    return out;
}

void set_polygons(const ClassPtr& mesh, std::vector<Polygon> polygons)
{
    std::vector<gn::ArrayCat::Item> items;
    items.reserve(polygons.size());
    for (Polygon& p : polygons)
        items.emplace_back(std::move(p));
    auto& list = polygons_list(mesh);
    list.items().swap(items);
    list.changed();
}

namespace {

// A list of values holds no null point: the range is all there is to check.
void check_index_in(const std::vector<gn::ValueCat::Item>& items, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        throw_managed("System.ArgumentOutOfRangeException",
                      "The control point " + std::to_string(index) + " does not exist; the geometry has "
                          + std::to_string(items.size()) + ".");
}

}  // namespace

void check_point_index(const ClassPtr& geometry, int32_t index)
{
    // Read in place: a check of one index costs nothing of the other points.
    check_index_in(points_read(geometry), index);
}

void check_point_indices(const ClassPtr& geometry, const std::vector<const Polygon*>& polygons)
{
    const auto& points = points_read(geometry);
    for (const Polygon* polygon : polygons)
        for (int32_t index : *polygon)
            check_index_in(points, index);
}

size_t polygon_count(const ClassPtr& mesh)
{
    return polygons_read(mesh).size();
}

size_t polygon_size(const ClassPtr& mesh, size_t index)
{
    const Polygon* polygon = polygons_read(mesh).at(index).ints();
    return polygon ? polygon->size() : 0;
}

void add_polygon(const ClassPtr& mesh, Polygon polygon)
{
    const auto& points = points_read(mesh);
    for (int32_t index : polygon)
        check_index_in(points, index);
    gn::ArrayCat::Item item(std::move(polygon));
    auto& list = polygons_list(mesh);
    list.items().push_back(std::move(item));
    list.changed();
}

ClassPtr new_geometry(const ClassInfo& type, const StringArg* name)
{
    auto geometry = std::make_shared<ClassState>(class_type(type).name);
    geometry->slot("name") = Stored::of(name);
    for (const char* flag : {"visible", "cast_shadows", "receive_shadows"})
        geometry->slot(flag) = Stored::of(true);
    return geometry;
}

namespace {

const Polygon& polygon_of(const Polygon& polygon)
{
    return polygon;
}

const Polygon& polygon_of(const Polygon* polygon)
{
    return *polygon;
}

template <class Polygons>
Fan fan_of(const Polygons& polygons)
{
    Fan fan;
    size_t triangles = 0;
    for (const auto& item : polygons) {
        const Polygon& polygon = polygon_of(item);
        triangles += polygon.size() > 2 ? polygon.size() - 2 : 0;
    }
    fan.triangles.reserve(triangles);
    fan.corner_source.reserve(3 * triangles);
    fan.polygon_source.reserve(triangles);
    int32_t corner = 0;
    for (size_t p = 0; p < polygons.size(); ++p) {
        const Polygon& polygon = polygon_of(polygons[p]);
        for (size_t i = 1; i + 1 < polygon.size(); ++i) {
            fan.triangles.push_back({polygon[0], polygon[i], polygon[i + 1]});
            for (size_t k : {size_t(0), i, i + 1})
                fan.corner_source.push_back(corner + static_cast<int32_t>(k));
            fan.polygon_source.push_back(static_cast<int32_t>(p));
        }
        corner += static_cast<int32_t>(polygon.size());
    }
    return fan;
}

}  // namespace

Fan fan_triangulate(const std::vector<Polygon>& polygons)
{
    return fan_of(polygons);
}

Fan fan_triangulate(const std::vector<const Polygon*>& polygons)
{
    return fan_of(polygons);
}

Fan checked_fan(const ClassPtr& mesh)
{
    const std::vector<const Polygon*> views = polygon_views(mesh);
    check_point_indices(mesh, views);
    return fan_triangulate(views);
}

// --- vertex elements ---

const ClassInfo& element_class(int32_t type)
{
    return *kind_of(type).info;
}

Store element_store(int32_t type)
{
    return kind_of(type).store;
}

ClassPtr new_element(int32_t type, int32_t mapping, int32_t reference)
{
    auto element = std::make_shared<ClassState>(class_type(element_class(type)).name);
    element->slot("vertex_element_type") = Stored::of(type);
    element->slot("mapping_mode") = Stored::of(mapping);
    element->slot("reference_mode") = Stored::of(reference);
    if (type == kUV)
        element->slot("texture_mapping") = Stored::of(int32_t(2));  // DIFFUSE
    return element;
}

std::vector<ClassPtr>& vertex_elements(const ClassPtr& geometry)
{
    return kept<gn::ClassCat>(geometry, "vertex_elements", kElementsTag).items();
}

namespace {

int32_t int_slot(const ClassState& state, const char* key)
{
    const Stored* value = state.find(key);
    return value ? static_cast<int32_t>(value->as_int()) : 0;
}

}  // namespace

int32_t element_type(const ClassState& element)
{
    return int_slot(element, "vertex_element_type");
}
int32_t mapping_mode(const ClassState& element)
{
    return int_slot(element, "mapping_mode");
}
int32_t reference_mode(const ClassState& element)
{
    return int_slot(element, "reference_mode");
}

std::vector<Point> element_items(const ClassPtr& element)
{
    std::vector<Point> items;
    switch (element_store(element_type(*element))) {
    case Store::Vectors:
        for (const gn::ValueCat::Item& item : kept<gn::ValueCat>(element, "data", kFVectorsTag).items())
            items.push_back(point_of(item));
        break;
    case Store::Ints:
        for (int32_t v : kept<gn::NumberCat<int32_t>>(element, "data", kIntsTag).items()) {
            Point p;
            p.v[0] = v;
            p.present = true;
            items.push_back(p);
        }
        break;
    case Store::Numbers:
        for (double v : element->numbers) {
            Point p;
            p.v[0] = v;
            p.present = true;
            items.push_back(p);
        }
        break;
    default:
        break;
    }
    return items;
}

namespace {

// The FVector4 values of a vector element's items (narrowed as the type keeps them), every one
// made before any list changes, so that a failure leaves the element as it was.
std::vector<gn::ValueCat::Item> vector_items(const std::vector<Point>& items)
{
    std::vector<gn::ValueCat::Item> made;
    made.reserve(items.size());
    for (const Point& p : items)
        made.push_back(value_item(kFVector4Shape, p.v));
    return made;
}

}  // namespace

void set_element_items(const ClassPtr& element, const std::vector<Point>& items)
{
    switch (element_store(element_type(*element))) {
    case Store::Vectors: {
        std::vector<gn::ValueCat::Item> made = vector_items(items);
        auto& list = kept<gn::ValueCat>(element, "data", kFVectorsTag);
        list.items().swap(made);
        list.changed();
        break;
    }
    case Store::Ints: {
        std::vector<int32_t> values;
        for (const Point& p : items)
            values.push_back(static_cast<int32_t>(p.v[0]));
        auto& list = kept<gn::NumberCat<int32_t>>(element, "data", kIntsTag);
        list.items().swap(values);
        list.changed();
        break;
    }
    case Store::Numbers:
        element->numbers.clear();
        for (const Point& p : items)
            element->numbers.push_back(p.v[0]);
        break;
    default:
        break;
    }
}

void append_element_items(const ClassPtr& element, const std::vector<Point>& items)
{
    switch (element_store(element_type(*element))) {
    case Store::Vectors: {
        std::vector<gn::ValueCat::Item> made = vector_items(items);
        auto& list = kept<gn::ValueCat>(element, "data", kFVectorsTag);
        list.items().insert(list.items().end(), made.begin(), made.end());
        list.changed();
        break;
    }
    case Store::Ints: {
        auto& list = kept<gn::NumberCat<int32_t>>(element, "data", kIntsTag);
        for (const Point& p : items)
            list.items().push_back(static_cast<int32_t>(p.v[0]));
        list.changed();
        break;
    }
    case Store::Numbers:
        for (const Point& p : items)
            element->numbers.push_back(p.v[0]);
        break;
    default:
        break;
    }
}

std::vector<int32_t> element_indices(const ClassPtr& element)
{
    return kept<gn::NumberCat<int32_t>>(element, "indices", kIntsTag).items();
}

void set_element_indices(const ClassPtr& element, const std::vector<int32_t>& indices)
{
    auto& list = kept<gn::NumberCat<int32_t>>(element, "indices", kIntsTag);
    list.items() = indices;
    list.changed();
}

void clear_element(const ClassPtr& element)
{
    const Store store = element_store(element_type(*element));
    if (store == Store::Value)
        element->slot("data") = Stored();
    else if (store != Store::None)
        set_element_items(element, {});
    set_element_indices(element, {});
}

Point element_value(const ClassPtr& element, const std::vector<Point>& items, const std::vector<int32_t>& indices,
                    int32_t point, int32_t corner, int32_t polygon)
{
    int32_t at = 0;
    switch (mapping_mode(*element)) {
    case kControlPoint:
        at = point;
        break;
    case kPolygonVertex:
        at = corner;
        break;
    case kPolygon:
        at = polygon;
        break;
    case kAllSame:
        at = 0;
        break;
    default:
        throw_managed("System.NotSupportedException", "Vertex elements mapped onto edges give no vertex data.");
    }
    if (reference_mode(*element) != kDirect) {
        if (at < 0 || static_cast<size_t>(at) >= indices.size())
            throw_managed("System.InvalidOperationException",
                          "The vertex element has no index at " + std::to_string(at) + ".");
        at = indices[static_cast<size_t>(at)];
    }
    if (at < 0 || static_cast<size_t>(at) >= items.size() || !items[static_cast<size_t>(at)].present)
        throw_managed("System.InvalidOperationException",
                      "The vertex element has no data at " + std::to_string(at) + ".");
    return items[static_cast<size_t>(at)];
}

ClassPtr copy_element(const ClassPtr& element, const std::vector<int32_t>* pick)
{
    auto copy = std::make_shared<ClassState>(element->type_name);
    for (const char* key : {"vertex_element_type", "name", "mapping_mode", "reference_mode", "texture_mapping", "data"})
        if (const Stored* value = element->find(key); value != nullptr && value->kind() != Stored::Ticket)
            copy->slot(key) = value->copy();
    std::vector<Point> items = element_items(element);
    std::vector<int32_t> indices = element_indices(element);
    const auto choose = [&](auto& from) {
        std::remove_reference_t<decltype(from)> chosen;
        for (int32_t at : *pick) {
            if (at < 0 || static_cast<size_t>(at) >= from.size())
                throw_managed("System.InvalidOperationException",
                              "The vertex element has no data at " + std::to_string(at) + ".");
            chosen.push_back(from[static_cast<size_t>(at)]);
        }
        from.swap(chosen);
    };
    if (pick != nullptr && reference_mode(*element) == kDirect)
        choose(items);
    else if (pick != nullptr)
        choose(indices);
    set_element_items(copy, items);
    set_element_indices(copy, indices);
    return copy;
}

std::vector<ClassPtr> fanned_elements(const ClassPtr& mesh, const Fan& fan)
{
    std::vector<ClassPtr> out;
    for (const ClassPtr& element : std::vector<ClassPtr>(vertex_elements(mesh))) {
        if (!element)
            continue;
        const int32_t mapping = mapping_mode(*element);
        out.push_back(copy_element(element, mapping == kPolygonVertex ? &fan.corner_source
                                       : mapping == kPolygon           ? &fan.polygon_source
                                                                       : nullptr));
    }
    return out;
}

ClassPtr triangulated_copy(const ClassPtr& mesh)
{
    Fan fan = checked_fan(mesh);
    // The elements follow the fan's sources only, which go before the copy is filled: a mesh the
    // size of a scan holds its fan once.
    std::vector<ClassPtr> elements = fanned_elements(mesh, fan);
    std::vector<int32_t>().swap(fan.corner_source);
    std::vector<int32_t>().swap(fan.polygon_source);
    ClassPtr out = new_geometry(kMesh, nullptr);
    if (const Stored* name = mesh->find("name"))
        out->slot("name") = name->copy();
    points_list(out).items() = points_read(mesh);  // the values, copied once
    set_polygons(out, std::move(fan.triangles));
    vertex_elements(out) = std::move(elements);
    return out;
}

void triangulate_in_place(const ClassPtr& mesh)
{
    Fan fan = checked_fan(mesh);
    std::vector<ClassPtr> elements = fanned_elements(mesh, fan);
    set_polygons(mesh, std::move(fan.triangles));
    auto& list = kept<gn::ClassCat>(mesh, "vertex_elements", kElementsTag);
    list.items().swap(elements);
    list.changed();
}

void polygon_normal(const std::vector<Point>& points, const Polygon& polygon, double* normal)
{
    normal[0] = normal[1] = normal[2] = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const double* a = point_at(points, polygon[i]).v;
        const double* b = point_at(points, polygon[(i + 1) % polygon.size()]).v;
        normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
        normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
        normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length > 0.0)
        for (int c = 0; c < 3; ++c)
            normal[c] /= length;
}

// --- boxes ---

void Bounds::merge(const double* p)
{
    // Per component, a NaN passed over (fmin and fmax take the other operand): it costs its own
    // component only, and a first point's NaN gives way to the next number there.
    for (int i = 0; i < 3; ++i) {
        min[i] = empty ? p[i] : std::fmin(min[i], p[i]);
        max[i] = empty ? p[i] : std::fmax(max[i], p[i]);
    }
    empty = false;
}

namespace {

// A coordinate's share of an axis: nothing where the matrix gives it none, so that an infinite
// or NaN coordinate leaves the axes it has no part in as they are (not inf * 0 = NaN).
double share(double coordinate, double coefficient)
{
    return coefficient == 0.0 && !std::isfinite(coordinate) ? 0.0 : coordinate * coefficient;
}

}  // namespace

void transform_point(const Matrix4x4& m, const double* p, double* out)
{
    for (int c = 0; c < 3; ++c)
        out[c] = share(p[0], m.at(0, c)) + share(p[1], m.at(1, c)) + share(p[2], m.at(2, c)) + m.at(3, c);
}

void merge_points(Bounds& box, const ClassPtr& entity, const Matrix4x4& m)
{
    if (!entity || !is_a(*entity, kGeometry))
        return;
    for (const Point& p : control_points(entity))
        if (p.present) {
            double at[3];
            transform_point(m, p.v, at);
            box.merge(at);
        }
}

// The walks below read each node's lists in place: a node read keeps what it kept, no more.
void merge_node(Bounds& box, const ClassPtr& node)
{
    walk_nodes(node, [&](const ClassPtr& at, const Matrix4x4& global) {
        const Matrix4x4 m = node_geometric_matrix(*at, global);
        for (const ClassPtr& entity : kept_objects(*at, "entities"))
            merge_points(box, entity, m);
        return &kept_objects(*at, "child_nodes");
    });
}

void meshes_under(const ClassPtr& node, std::vector<PlacedMesh>& out)
{
    walk_nodes(node, [&](const ClassPtr& at, const Matrix4x4& global) {
        const Matrix4x4 m = node_geometric_matrix(*at, global);
        for (const ClassPtr& entity : kept_objects(*at, "entities"))
            if (entity && is_a(*entity, kMesh))
                out.push_back(PlacedMesh {entity, m});
        return &kept_objects(*at, "child_nodes");
    });
}

ClassPtr root_of(const ClassPtr& scene)
{
    const Stored* root = scene ? scene->find("root_node") : nullptr;
    return root ? root->object() : ClassPtr();
}

}  // namespace geo
}  // namespace standin
