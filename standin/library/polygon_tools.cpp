// The library's polygon tools: the polygon builder, which adds a polygon to its mesh one index at a
// time; the polygon modifier's triangulation (fans, see geometry_model.h), merging of the meshes of
// a scene or of nodes into one (each through its node's matrix in the scene), scaling and normal
// generation; and the boolean operands and operators as the objects they are. Boolean evaluation,
// UV and tangent generation, mesh splitting and applying transforms are beyond the library.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "geometry_model.h"
#include "library_entries.h"
#include "vector_access.h"

namespace standin {

namespace {

using namespace geo;

// These bind by reference to the generated class descriptions. They serve twice below: to check
// the type of a handle passed in, and to name the wrapper type in the entry calls and the class of
// the objects made here.
const ClassInfo& kBuilder = standin_class_1875AF17_PolygonBuilder;
const ClassInfo& kModifier = standin_class_76FB6B2D_PolygonModifier;
const ClassInfo& kOperand = standin_class_9AC2C653_BooleanOperand;
const ClassInfo& kOperator = standin_class_B97E2427_BooleanOperator;
const ClassInfo& kNode = standin_class_5537FA29_Node;
const ClassInfo& kEntity = standin_class_5EED8E41_Entity;
const ClassInfo& kScene = standin_class_2B399D41_Scene;

bool is_open(const ClassState& builder)
{
    // A builder on which Begin was never called has no such slot, so a missing slot counts as
    // closed, the same as the false that End stores. The constructor relies on this and sets
    // nothing.
    const Stored* open = builder.find("open");
    return open && open->as_int() != 0;
}

// --- the polygon modifier ---

// The meshes of a scene, each once.
std::vector<ClassPtr> meshes_of_scene(void* scene)
{
    std::vector<PlacedMesh> placed;
    meshes_under(root_of(object_arg(scene, kScene, "scene")), placed);
    std::vector<ClassPtr> out;
    // The set only answers whether a mesh was met before; the result keeps the order of the walk,
    // not that of addresses. The raw pointers stay valid because `placed` holds the meshes
    // meanwhile.
    std::set<ClassState*> seen;
    for (const PlacedMesh& p : placed)
        if (seen.insert(p.mesh.get()).second)
            out.push_back(p.mesh);
    return out;
}

// The Vector4 items of an IList<Vector4> argument: a managed list of them or a Python list or
// sequence (each item converted as it is read).
std::vector<Point> points_arg(const VariantValue* value)
{
    // For kinds 0 and 1 the value is a managed list, so a null value there is a null argument. The
    // other kinds are read as Python objects further down.
    if (value == nullptr || ((value->kind == 0 || value->kind == 1) && value->value == nullptr))
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'controlPoints')");
    const gn::TagInfo& tag = tag_named("6FDAD6C7");
    std::vector<gn::ValueCat::Item> items = value->kind == 0 || value->kind == 1
        ? gn::typed<gn::ValueCat>(value->value, tag).items()
        : gn::python_items<gn::ValueCat>(tag, value);
    std::vector<Point> points;
    for (const gn::ValueCat::Item& item : items) {
        Point p;
        std::copy(item.c, item.c + 4, p.v);
        // The flag tells a point with coordinates from a mere placeholder; merged, for one,
        // transforms only points that are present.
        p.present = true;
        points.push_back(p);
    }
    return points;
}

// Reads an IList of int32 arrays the way points_arg reads points. The polygons returned are
// copies, so later work on them leaves the caller's arrays alone.
std::vector<Polygon> polygons_arg(const VariantValue* value)
{
    if (value == nullptr || ((value->kind == 0 || value->kind == 1) && value->value == nullptr))
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'polygons')");
    const gn::TagInfo& tag = tag_named("E2EB6BB6");
    // A managed list is read in place: a copy of its items would share every array.
    std::vector<gn::ArrayCat::Item> given;
    // Assigning to `given` makes the second branch name a lasting object too, so the reference
    // binds to either list without a temporary copy. `given` has to be declared outside the
    // expression, since `items` refers to it until the end of the function.
    const std::vector<gn::ArrayCat::Item>& items = value->kind == 0 || value->kind == 1
        ? gn::typed<gn::ArrayCat>(value->value, tag).items()
        : (given = gn::python_items<gn::ArrayCat>(tag, value));
    std::vector<Polygon> out;
    out.reserve(items.size());
    for (const gn::ArrayCat::Item& item : items) {
        // An item without an index array becomes an empty polygon and is not dropped, so the
        // polygons after it keep their positions.
        const Polygon* polygon = item.ints();
        out.push_back(polygon ? *polygon : Polygon());
    }
    return out;
}

// The triangles of the polygons over the points, as a new int32[][] array; with `normals`, also
// a new Vector3[] array of the normal of every triangle.
void* triangles_of(const std::vector<Point>& points, const std::vector<Polygon>& polygons, void** normals)
{
    // The points found are discarded: the calls are there to check the indices. Doing so for all
    // polygons before anything is made means that a refusal here leaves `normals` unwritten.
    for (const Polygon& p : polygons)
        for (int32_t at : p)
            point_at(points, at);
    const Fan fan = fan_triangulate(polygons);
    // Normals are made in the order of the fan's triangles, the same order as the array returned,
    // so normal i belongs to triangle i. One quad gives two triangles and therefore two normals.
    if (normals != nullptr) {
        const gn::TagInfo& vectors = tag_named("A8761733");
        void* made = gn::new_container<gn::ValueCat>(vectors, true, 0);
        *normals = made;  // the caller's from here, whatever follows
        // The array is created with length 0 and filled through its own storage, so it ends up
        // exactly as long as the number of triangles.
        auto& list = gn::typed<gn::ValueCat>(made, vectors).own;
        for (const Polygon& t : fan.triangles) {
            double n[3];
            polygon_normal(points, t, n);
            list.push_back(value_item(kVector3Shape, n));
        }
    }
    const gn::TagInfo& arrays = tag_named("E2EB6BB6");
    void* made = gn::new_container<gn::ArrayCat>(arrays, true, 0);
    auto& list = gn::typed<gn::ArrayCat>(made, arrays).own;
    list.reserve(fan.triangles.size());
    for (const Polygon& t : fan.triangles)
        list.emplace_back(t);
    return made;
}

// One mesh of the meshes given, their points through their matrices.
void* merged(const std::vector<PlacedMesh>& meshes)
{
    ClassPtr out = new_geometry(kMesh, nullptr);
    std::vector<Point> points;
    std::vector<Polygon> faces;
    // Placements are not reduced to distinct meshes here: a mesh under two nodes goes in twice,
    // each time through the matrix of that node. Only points and polygons are passed on to the
    // result.
    for (const PlacedMesh& placed : meshes) {
        // The number of points already merged is what this mesh's indices must move by. If the
        // first mesh has 4 points, polygon {0, 1, 2} of the second becomes {4, 5, 6}.
        const int32_t offset = static_cast<int32_t>(points.size());
        for (const Point& p : control_points(placed.mesh)) {
            // A point that is not present is still appended, untransformed. Leaving it out would
            // shift every later point and make the offset indices name the wrong ones.
            Point q = p;
            if (p.present)
                transform_point(placed.matrix, p.v, q.v);
            points.push_back(q);
        }
        // Taken by value on purpose: the offset is added to the copy, and the source mesh keeps
        // its own indices.
        for (Polygon p : polygons(placed.mesh)) {
            for (int32_t& at : p)
                at += offset;
            faces.push_back(p);
        }
    }
    set_control_points(out, points);
    set_polygons(out, std::move(faces));
    return class_handle(out);
}

// Every mesh under the node, each once, scaled about its own origin.
void scale_meshes(const ClassPtr& node, const VariantValue* scale)
{
    // The scale is read before the walk, so an argument that cannot be read is refused before any
    // mesh has changed.
    double s[3];
    read_value_arg(kVector3Shape, scale, "scale", s);
    std::vector<PlacedMesh> placed;
    meshes_under(node, placed);
    std::set<ClassState*> seen;
    for (const PlacedMesh& p : placed) {
        // Without this, a mesh under two nodes scaled by 2 would come out scaled by 4, since both
        // placements share one object.
        if (!seen.insert(p.mesh.get()).second)
            continue;
        std::vector<Point> points = control_points(p.mesh);
        if (points.empty())
            continue;  // nothing to scale, and no list of points made for a mesh that has none
        // Only x, y and z are multiplied; the fourth component stays. With scale (2, 3, 4) the
        // point (1, 1, 1, 1) becomes (2, 3, 4, 1).
        for (Point& q : points)
            for (int c = 0; c < 3; ++c)
                q.v[c] *= s[c];
        set_control_points(p.mesh, points);
    }
}

// --- boolean operands and operators ---

ClassPtr new_operand(const ClassPtr& operand, const VariantValue* transform)
{
    auto made = std::make_shared<ClassState>(class_type(kOperand).name);
    made->slot("operand") = Stored::of_object(operand);
    // The slot is made only when there is a transform, so its absence is how an operand without
    // one is told apart.
    if (transform != nullptr)
        made->slot("transform") = Stored::of_value(transform);
    return made;
}

// An operand is taken as it is; a node or an entity becomes the operand of it.
Stored operand_of(void* handle)
{
    // A null handle is accepted and gives an empty value, so an operator can be made with an
    // operand left unset.
    if (handle == nullptr)
        return Stored();
    ClassPtr object = class_ptr(handle);
    // This test comes first so that an existing operand is shared with the operator, along with
    // any transform it carries, and is not wrapped again.
    if (is_a(*object, kOperand))
        return Stored::of_object(object);
    if (!is_a(*object, kNode) && !is_a(*object, kEntity))
        throw_managed("System.ArgumentException", "A boolean operand is a node or an entity.");
    return Stored::of_object(new_operand(object, nullptr));
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

// --- the polygon builder: the indices of the open polygon are kept in its numbers ---

void* behaviour::PolygonBuilder_1875AF17::ctor_000_PolygonBuilder(void* mesh)
{
    // The builder holds the caller's mesh itself, not a copy, so the polygons it adds show up
    // there. The mesh slot is set here for good, which lets the other methods use it without
    // testing for null.
    return managed_entry(kBuilder.wrapper_type, "ctor_000_PolygonBuilder", "", static_cast<void*>(nullptr), [&]() {
        auto builder = std::make_shared<ClassState>(class_type(kBuilder).name);
        builder->slot("mesh") = Stored::of_object(object_arg(mesh, kMesh, "mesh"));
        return class_handle(builder);
    });
}

// Each polygon goes through Begin, AddVertex for each index, then End. A second Begin before End
// is refused and leaves the indices gathered so far untouched.
void behaviour::PolygonBuilder_1875AF17::call_000_Begin(void* handle)
{
    managed_entry_void(kBuilder.wrapper_type, "call_000_Begin", "", [&]() {
        ClassState& builder = class_object(handle);
        if (is_open(builder))
            throw_managed("System.InvalidOperationException", "A polygon is already begun; end it first.");
        builder.numbers.clear();
        builder.slot("open") = Stored::of(true);
    });
}

void behaviour::PolygonBuilder_1875AF17::call_000_AddVertex(void* handle, int32_t index)
{
    managed_entry_void(kBuilder.wrapper_type, "call_000_AddVertex", [&] { return std::to_string(index); }, [&]() {
        ClassState& builder = class_object(handle);
        if (!is_open(builder))
            throw_managed("System.InvalidOperationException", "No polygon is begun.");
        // The index is checked against the points the mesh has at this moment, so points must be
        // set before they are used. The check precedes the append, so a refused index never joins
        // the open polygon, which can go on with another.
        check_point_index(builder.find("mesh")->object(), index);
        builder.numbers.push_back(index);
    });
}

void behaviour::PolygonBuilder_1875AF17::call_000_End(void* handle)
{
    managed_entry_void(kBuilder.wrapper_type, "call_000_End", "", [&]() {
        ClassState& builder = class_object(handle);
        if (!is_open(builder))
            throw_managed("System.InvalidOperationException", "No polygon is begun.");
        // On this refusal the polygon stays open with its indices. After 0 and 1, End throws, but
        // adding 2 and calling End again succeeds.
        if (builder.numbers.size() < 3)
            throw_managed("System.InvalidOperationException", "A polygon needs three vertices or more.");
        Polygon polygon(builder.numbers.begin(), builder.numbers.end());
        // The polygon is added before the builder is reset: should adding it fail, the indices are
        // still there and the polygon is still open.
        add_polygon(builder.find("mesh")->object(), polygon);
        builder.numbers.clear();
        builder.slot("open") = Stored::of(false);
    });
}

void behaviour::PolygonModifier_76FB6B2D::call_000_Triangulate(void* scene)
{
    managed_entry_void(kModifier.wrapper_type, "call_000_Triangulate", "", [&]() {
        // Each mesh appears once in this list, so one shared by several nodes is checked and
        // triangulated a single time.
        const std::vector<ClassPtr> meshes = meshes_of_scene(scene);
        // Every mesh checked before the first changes: a refusal leaves the scene as it was.
        for (const ClassPtr& mesh : meshes)
            check_point_indices(mesh, polygon_views(mesh));
        for (const ClassPtr& mesh : meshes)
            triangulate_in_place(mesh);
    });
}

void* behaviour::PolygonModifier_76FB6B2D::call_001_Triangulate(void* mesh)
{
    // Works on a copy and returns that, unlike the scene overload, which changes the meshes in
    // place.
    return managed_entry(kModifier.wrapper_type, "call_001_Triangulate", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(triangulated_copy(object_arg(mesh, kMesh, "mesh"))); });
}

// `nor_out` is written unconditionally, so it must point to a slot. It stays null when `normals`
// is false or the arguments are refused. A failure after the normals array was made leaves that
// array in the slot although the result is null.
void* behaviour::PolygonModifier_76FB6B2D::call_002_Triangulate(const VariantValue* cp, const VariantValue* polygons,
                                                                bool normals, void** nor_out)
{
    *nor_out = nullptr;
    return managed_entry(kModifier.wrapper_type, "call_002_Triangulate",
                         [&] { return kind_text(cp) + " " + kind_text(polygons) + (normals ? " normals" : ""); },
                         static_cast<void*>(nullptr), [&]() {
        // Read in a statement of its own because C++ does not fix the order in which call
        // arguments are evaluated. This way a null `cp` is always reported before a null
        // `polygons`.
        const std::vector<Point> points = points_arg(cp);
        return triangles_of(points, polygons_arg(polygons), normals ? nor_out : nullptr);
    });
}

void* behaviour::PolygonModifier_76FB6B2D::call_Triangulate__IList_Vector4__IList_int32_array(const VariantValue* cp, const VariantValue* polygons)
{
    return managed_entry(kModifier.wrapper_type, "call_003_Triangulate",
                         [&] { return kind_text(cp) + " " + kind_text(polygons); }, static_cast<void*>(nullptr),
                         [&]() {
        const std::vector<Point> points = points_arg(cp);
        return triangles_of(points, polygons_arg(polygons), nullptr);
    });
}

void* behaviour::PolygonModifier_76FB6B2D::call_Triangulate__IList_Vector4__int32_array(const VariantValue* cp,
                                                                                        const VariantValue* polygon)
{
    return managed_entry(kModifier.wrapper_type, "call_004_Triangulate",
                         [&] { return kind_text(cp) + " " + kind_text(polygon); }, static_cast<void*>(nullptr), [&]() {
        const std::vector<Point> points = points_arg(cp);
        // The braces wrap the single index list as a list of one polygon, so it takes the same
        // path as the overload for many.
        return triangles_of(points, {gn::int32_items(polygon)}, nullptr);
    });
}

// The control points taken as one polygon, in their order.
void* behaviour::PolygonModifier_76FB6B2D::call_005_Triangulate(const VariantValue* cp)
{
    return managed_entry(kModifier.wrapper_type, "call_005_Triangulate", [&] { return kind_text(cp); },
                         static_cast<void*>(nullptr), [&]() {
        const std::vector<Point> points = points_arg(cp);
        Polygon all;
        // Four points give the polygon {0, 1, 2, 3}, and so two triangles.
        for (size_t i = 0; i < points.size(); ++i)
            all.push_back(static_cast<int32_t>(i));
        return triangles_of(points, {all}, nullptr);
    });
}

void* behaviour::PolygonModifier_76FB6B2D::call_MergeMesh__Scene(void* scene)
{
    return managed_entry(kModifier.wrapper_type, "call_000_MergeMesh", "", static_cast<void*>(nullptr), [&]() {
        std::vector<PlacedMesh> placed;
        meshes_under(root_of(object_arg(scene, kScene, "scene")), placed);
        return merged(placed);
    });
}

void* behaviour::PolygonModifier_76FB6B2D::call_001_MergeMesh(const VariantValue* nodes)
{
    return managed_entry(kModifier.wrapper_type, "call_001_MergeMesh", [&] { return kind_text(nodes); },
                         static_cast<void*>(nullptr), [&]() {
        if (nodes == nullptr || ((nodes->kind == 0 || nodes->kind == 1) && nodes->value == nullptr))
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'nodes')");
        const gn::TagInfo& tag = tag_named("BA8236A1");
        // The list is copied, which keeps the nodes alive while their trees are walked, whatever
        // becomes of the caller's list.
        const std::vector<ClassPtr> list = nodes->kind == 0 || nodes->kind == 1
            ? gn::typed<gn::ClassCat>(nodes->value, tag).items()
            : gn::python_items<gn::ClassCat>(tag, nodes);
        std::vector<PlacedMesh> placed;
        // The meshes of every node gather in one list, in the order of the nodes. A node listed
        // together with one of its ancestors contributes its meshes twice.
        for (const ClassPtr& node : list)
            meshes_under(node, placed);
        return merged(placed);
    });
}

void* behaviour::PolygonModifier_76FB6B2D::call_MergeMesh__Node(void* node)
{
    return managed_entry(kModifier.wrapper_type, "call_002_MergeMesh", "", static_cast<void*>(nullptr), [&]() {
        std::vector<PlacedMesh> placed;
        meshes_under(object_arg(node, kNode, "node"), placed);
        return merged(placed);
    });
}

void* behaviour::PolygonModifier_76FB6B2D::call_000_Scale(void* scene, const VariantValue* scale)
{
    return managed_entry(kModifier.wrapper_type, "call_000_Scale", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr self = object_arg(scene, kScene, "scene");
        scale_meshes(root_of(self), scale);
        // The handle is for the scene passed in, whose meshes were changed in place; no copy is
        // made.
        return class_handle(self);
    });
}

void behaviour::PolygonModifier_76FB6B2D::call_001_Scale(void* node, const VariantValue* scale)
{
    managed_entry_void(kModifier.wrapper_type, "call_001_Scale", "",
                       [&]() { scale_meshes(object_arg(node, kNode, "node"), scale); });
}

// Per control point: the mean of the normals of the polygons around it, of unit length (zero for
// a point no polygon uses).
void* behaviour::PolygonModifier_76FB6B2D::call_000_GenerateNormal(void* handle)
{
    return managed_entry(kModifier.wrapper_type, "call_000_GenerateNormal", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr mesh = object_arg(handle, kMesh, "mesh");
        const std::vector<Point> points = control_points(mesh);
        // One entry per control point, matched by position, so the polygon indices can address it
        // directly.
        std::vector<Point> normals(points.size());
        for (const Polygon& p : polygons(mesh)) {
            double n[3];
            polygon_normal(points, p, n);
            for (int32_t at : p)
                for (int c = 0; c < 3; ++c)
                    normals[static_cast<size_t>(at)].v[c] += n[c];
        }
        for (Point& n : normals) {
            // The sum is scaled straight to unit length without dividing by the number of
            // polygons, as that would not alter its direction. Normals (0, 0, 1) and (1, 0, 0) add
            // up to (1, 0, 1) and give about (0.707, 0, 0.707).
            const double length = std::sqrt(n.v[0] * n.v[0] + n.v[1] * n.v[1] + n.v[2] * n.v[2]);
            // The sum is also zero where opposite normals cancel out; such a point keeps the zero
            // vector, and the division by zero is avoided.
            if (length > 0.0)
                for (int c = 0; c < 3; ++c)
                    n.v[c] /= length;
            n.present = true;
        }
        // Mapped by control point with direct reference, the element needs one normal for each
        // point in point order, hence the entries for unused points too. It is returned to the
        // caller and not attached to the mesh here.
        ClassPtr element = new_element(kNormal, kControlPoint, kDirect);
        set_element_items(element, normals);
        return class_handle(element);
    });
}

void* behaviour::BooleanOperand_9AC2C653::call_Of__Node(void* node)
{
    return managed_entry(kOperand.wrapper_type, "call_000_Of", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(new_operand(object_arg(node, kNode, "node"), nullptr)); });
}

void* behaviour::BooleanOperand_9AC2C653::call_Of__Entity(void* entity)
{
    return managed_entry(kOperand.wrapper_type, "call_001_Of", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(new_operand(object_arg(entity, kEntity, "mesh"), nullptr)); });
}

void* behaviour::BooleanOperand_9AC2C653::call_002_Of(void* entity, NullBlittPyToCsArg_2D01B8A1 transform)
{
    return managed_entry(kOperand.wrapper_type, "call_002_Of",
                         [&] { return "has_value=" + std::to_string(transform.has_value); },
                         static_cast<void*>(nullptr), [&]() {
        ClassPtr operand = object_arg(entity, kEntity, "mesh");
        // The value is looked at only when the flag says there is one; otherwise the operand is
        // made without a transform slot.
        return class_handle(new_operand(operand, transform.has_value ? transform.value : nullptr));
    });
}

void* behaviour::BooleanOperator_B97E2427::ctor_001_BooleanOperator(int32_t operation, void* first, void* second)
{
    return managed_entry(kOperator.wrapper_type, "ctor_001_BooleanOperator",
                         [&] { return "operation=" + std::to_string(operation); }, static_cast<void*>(nullptr), [&]() {
        auto made = std::make_shared<ClassState>(class_type(kOperator).name);
        made->slot("operator") = Stored::of(operation);
        // A node or entity is wrapped anew for each side, so passing the same one twice gives two
        // separate operands around one object.
        made->slot("first") = operand_of(first);
        made->slot("second") = operand_of(second);
        return class_handle(made);
    });
}

}  // namespace standin
