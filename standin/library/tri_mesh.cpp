// Triangle meshes of the library: vertices packed as bytes by a (then sealed) vertex declaration,
// little-endian, each field at its offset in the data type's form (BYTE_VECTOR4 holds [0, 1] as
// 0..255), and an index list of three a triangle. A mesh becomes one by fanning its polygons out:
// every corner gives a vertex whose fields read the control point (POSITION) or the element of the
// field's semantic, the field's index telling which such element; equal vertices are kept once.
// The declaration made from a geometry holds its position and one field for each of its vector
// elements (binormals, normals, tangents, UVs, colours, speculars), in their order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "geometry_model.h"
#include "interop_registrations.h"
#include "library_entries.h"
#include "managed_streams.h"
#include "vector_access.h"
#include "vertex_layout.h"

namespace standin {

namespace {

using namespace geo;

// The entries below take their wrapper name from this description, and new_tri_mesh takes from it
// the class name a new state is made with.
const ClassInfo& kTriMesh = standin_class_019FFDC4_TriMesh;
const ClassInfo& kDeclaration = standin_class_9DC16B45_VertexDeclaration;

// VertexFieldSemantic values and the element kinds behind them.
constexpr int32_t kPosition = 0;
// Looks the semantic up by position in the table, so the order of the entries is the mapping: 4
// gives kUV and 10 gives kSpecular. Position, the other slots holding -1 and numbers outside 0 to
// 13 give -1, which tri_mesh_of takes to mean that no element feeds the field.
int32_t element_of_semantic(int32_t semantic)
{
    static const int32_t kinds[] = {-1, kBinormal, kNormal, kTangent, kUV, kVertexColor, kVertexCrease, kEdgeCrease,
                                    -1, kVisibility, kSpecular, kWeight, -1, -1};
    return semantic >= 0 && semantic < 14 ? kinds[semantic] : -1;
}

// --- one field's components as bytes ---

constexpr int32_t kByteVector4 = 52;

// Rounds to a whole number in the current rounding mode (ties to even by default, so 2.5 becomes
// 2) and limits the result to T's range: for uint8_t, 300 becomes 255 and -5 becomes 0. NaN needs
// its own test because it compares false with both limits.
template <typename T>
T clamped(double v)
{
    const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
    const double hi = static_cast<double>(std::numeric_limits<T>::max());
    const double r = std::nearbyint(v);
    return static_cast<T>(std::isnan(r) ? 0.0 : r < lo ? lo : r > hi ? hi : r);
}

// Copies the bytes rather than writing through a T pointer, since a field's offset inside a packed
// vertex need not be aligned for T. The bytes land in the host's order.
template <typename T>
void put(char* at, T value)
{
    std::memcpy(at, &value, sizeof(T));
}

// The reading counterpart of put, with memcpy for the same alignment reason.
template <typename T>
T get(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// Packs as many components as the layout of data_type names, one after another from at. The caller
// must supply at least that many doubles in c and that much room behind at; nothing is checked
// here.
void encode(int32_t data_type, const double* c, char* at)
{
    const VertexLayout layout = vertex_layout_of(data_type);
    for (int32_t i = 0; i < layout.components; ++i, at += layout.component_size) {
        // The high bits of the data type choose the component type and the low four go with the
        // component count: 19 is 16 + 3, so 19 >> 4 is 1 and three floats are written, while 35 is
        // 32 + 3 and gives three doubles.
        switch (data_type >> 4) {
        case 1: put(at, static_cast<float>(c[i])); break;
        case 2: put(at, c[i]); break;
        // BYTE_VECTOR4 alone is scaled and unsigned: 0.5 becomes 127.5 and is stored as 128 under
        // the default rounding, and 1.2 becomes 306 and is held at 255. The other types of this
        // group store the rounded number itself as a signed byte.
        case 3: data_type == kByteVector4 ? put(at, clamped<uint8_t>(c[i] * 255.0)) : put(at, clamped<int8_t>(c[i])); break;
        case 4: put(at, clamped<int16_t>(c[i])); break;
        case 5: put(at, clamped<int32_t>(c[i])); break;
        default: put(at, clamped<int64_t>(c[i])); break;
        }
    }
}

// Undoes encode with the same choice of types, so the two switches must stay in step. What encode
// rounded or clamped does not come back: 0.5 stored as a BYTE_VECTOR4 component reads as 128 /
// 255, about 0.502.
void decode(int32_t data_type, const char* at, double* c)
{
    const VertexLayout layout = vertex_layout_of(data_type);
    for (int32_t i = 0; i < layout.components; ++i, at += layout.component_size) {
        switch (data_type >> 4) {
        case 1: c[i] = get<float>(at); break;
        case 2: c[i] = get<double>(at); break;
        case 3: c[i] = data_type == kByteVector4 ? get<uint8_t>(at) / 255.0 : get<int8_t>(at); break;
        case 4: c[i] = get<int16_t>(at); break;
        case 5: c[i] = get<int32_t>(at); break;
        // A double holds whole numbers exactly only up to 2^53, so larger 64-bit components may
        // come back rounded.
        default: c[i] = static_cast<double>(get<int64_t>(at)); break;
        }
    }
}

// --- the triangle mesh's state ---

ClassPtr declaration_of(ClassState& mesh)
{
    // An absent slot and a slot without an object are refused alike, so callers can dereference
    // the result at once. The pointer is returned by value and shares ownership of the
    // declaration.
    const Stored* declaration = mesh.find("vertex_declaration");
    if (declaration == nullptr || !declaration->object())
        throw_managed("System.InvalidOperationException", "The triangle mesh has no vertex declaration.");
    return declaration->object();
}

int32_t vertex_size(ClassState& mesh)
{
    return declaration_size(*declaration_of(mesh));
}

std::string bits_of(const ClassState& state, const char* key)
{
    // A slot that was never set reads as no bytes. That is how a new mesh, which has no indices
    // slot yet, comes to have zero indices.
    const Stored* value = state.find(key);
    return value ? value->bits() : std::string();
}

// Gives the caller its own copy of the list; a change to it reaches the mesh only through
// store_indices.
std::vector<int32_t> indices_of(const ClassState& mesh)
{
    const std::string bits = bits_of(mesh, "indices");
    std::vector<int32_t> out(bits.size() / sizeof(int32_t));
    // With an empty list data() may be null, and memcpy must not be handed a null pointer even for
    // zero bytes.
    if (!out.empty())
        std::memcpy(out.data(), bits.data(), out.size() * sizeof(int32_t));
    return out;
}

int32_t vertex_count(ClassState& mesh)
{
    const int32_t size = vertex_size(mesh);
    // The count is derived from the byte length and is not stored: 72 bytes with a declaration of
    // 24 bytes are 3 vertices. A declaration of size zero would divide by zero, so it counts as no
    // vertices.
    return size == 0 ? 0 : static_cast<int32_t>(bits_of(mesh, "vertices").size() / static_cast<size_t>(size));
}

void store_indices(ClassState& mesh, const std::vector<int32_t>& indices)
{
    mesh.slot("indices") = Stored::of_bits(indices.data(), indices.size() * sizeof(int32_t));
}

// Vertices (and indices, unless null) replace the mesh's; the capacity grows to hold them.
void store_vertices(ClassState& mesh, const std::string& vertices, const std::vector<int32_t>* indices,
                    int32_t unmerged)
{
    // The bytes must be in their slot before vertex_count runs below, because it reads the count
    // back from there. The declaration must be set already too, as the vertex size comes from it.
    mesh.slot("vertices") = Stored::of_bits(vertices.data(), vertices.size());
    if (indices != nullptr)
        store_indices(mesh, *indices);
    const int32_t count = vertex_count(mesh);
    // The number of vertices before equal ones were merged, as told by the caller; it can exceed
    // the number stored.
    mesh.slot("unmerged_vertices_count") = Stored::of(unmerged);
    // The capacity is only ever raised here, so storing fewer vertices leaves it as it was.
    if (stored_int(mesh, "capacity") < count)
        mesh.slot("capacity") = Stored::of(count);
}

// Checks the declaration before anything is built or marked, so a refused one is left untouched.
// The name may be null, as the callers that make unnamed meshes pass it.
ClassPtr new_tri_mesh(const StringArg* name, const ClassPtr& declaration)
{
    if (!declaration)
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'declaration')");
    if (!is_assignable_to(managed_type(declaration->type_name), class_type(kDeclaration)))
        throw_managed("System.InvalidCastException", "The declaration is no vertex declaration.");
    auto mesh = std::make_shared<ClassState>(class_type(kTriMesh).name);
    mesh->slot("name") = Stored::of(name);
    // The flag goes on the caller's own declaration, since the mesh shares that object instead of
    // copying it. The vertex bytes make sense only with the offsets they were packed by, so the
    // fields must not move afterwards.
    declaration->slot("sealed") = Stored::of(true);
    mesh->slot("vertex_declaration") = Stored::of_object(declaration);
    // Sets the count and capacity slots for an empty mesh. It has to follow the declaration slot,
    // without which vertex_count would throw.
    store_vertices(*mesh, std::string(), nullptr, 0);
    return mesh;
}

// The vertices of the fanned-out mesh by the declaration; equal vertices once.
ClassPtr tri_mesh_of(const ClassPtr& declaration, const ClassPtr& mesh)
{
    // Made first so that a null or wrong declaration is refused before its fields are read; this
    // also seals the declaration.
    ClassPtr out = new_tri_mesh(nullptr, declaration);
    const std::vector<ClassPtr> fields = declaration_fields(*declaration);
    // Where one declaration field gets its values: the control points when position is set,
    // otherwise the element with its items and indices fetched once for all corners. With neither,
    // the field has no source in the mesh.
    struct Source {
        ClassPtr element;
        std::vector<Point> items;
        std::vector<int32_t> indices;
        bool position = false;
    };
    std::vector<Source> sources(fields.size());
    std::vector<ClassPtr> elements;
    // Null entries are dropped once here, so the search below can dereference each element.
    for (const ClassPtr& e : vertex_elements(mesh))
        if (e)
            elements.push_back(e);
    for (size_t f = 0; f < fields.size(); ++f) {
        const int32_t semantic = stored_int(*fields[f], "semantic"), index = stored_int(*fields[f], "index");
        if (semantic == kPosition) {
            // A mesh has one set of control points, so only the position field of index 0 is fed
            // from them.
            sources[f].position = index == 0;
            continue;
        }
        const int32_t kind = element_of_semantic(semantic);
        int32_t seen = 0;
        // The counter moves only when the kind matches, because && stops before seen++ otherwise.
        // It therefore numbers the elements within their kind: a UV field of index 1 skips the
        // first UV element and takes the second, whatever other elements lie between.
        for (const ClassPtr& e : elements)
            if (kind >= 0 && element_type(*e) == kind && seen++ == index) {
                sources[f] = Source {e, element_items(e), element_indices(e), false};
                break;
            }
    }
    const std::vector<Point> points = control_points(mesh);
    const Fan fan = checked_fan(mesh);
    const int32_t size = declaration_size(*declaration);
    // One buffer serves every corner, each field overwriting its own bytes. Bytes that no field
    // covers stay zero, so gaps in the layout cannot make equal vertices differ in the comparison
    // below.
    std::string vertices, vertex(static_cast<size_t>(size), '\0');
    std::vector<int32_t> indices;
    std::map<std::string, int32_t> known;
    for (size_t t = 0; t < fan.triangles.size(); ++t)
        for (size_t k = 0; k < 3; ++k) {
            // The corner sources lie flat, three to a triangle: corner 1 of triangle 2 is entry 3
            // * 2 + 1 = 7. The point picks the position, while the corner and the polygon let an
            // element be read per corner or per face.
            const int32_t point = fan.triangles[t][k], corner = fan.corner_source[3 * t + k];
            for (size_t f = 0; f < fields.size(); ++f) {
                Point value;
                if (sources[f].position)
                    value = point_at(points, point);
                else if (sources[f].element)
                    value = element_value(sources[f].element, sources[f].items, sources[f].indices, point, corner,
                                          fan.polygon_source[t]);
                encode(stored_int(*fields[f], "data_type"), value.v, &vertex[static_cast<size_t>(stored_int(*fields[f], "offset"))]);
            }
            // The size is taken before the insertion, so a new vertex gets the next free index,
            // and a known one leaves the map alone and yields its old index. Corners A B C A C D
            // give the indices 0 1 2 0 2 3 and four stored vertices. Equality is that of the
            // packed bytes: values that round to the same float merge, while 0.0 and -0.0 stay
            // apart.
            auto found = known.emplace(vertex, static_cast<int32_t>(known.size()));
            if (found.second)
                vertices += vertex;
            indices.push_back(found.first->second);
        }
    // One index was pushed for each corner, so the length of the list is also the vertex count
    // before merging.
    store_vertices(*out, vertices, &indices, static_cast<int32_t>(indices.size()));
    return out;
}

// The declaration of a geometry's position and vector elements.
ClassPtr declaration_of_geometry(const ClassPtr& geometry, bool use_float)
{
    ClassPtr declaration = new_declaration();
    // Builds the data type from its two parts: three components are 19 as floats and 35 as
    // doubles, the codes encode splits again with its shift.
    const auto type = [&](int32_t components) { return (use_float ? 16 : 32) + components; };
    add_declaration_field(*declaration, type(3), kPosition, 0, nullptr);
    // The inverse of element_of_semantic for the kinds that get a field. The two tables must
    // agree, or tri_mesh_of would look for another kind of element than the one the field was made
    // for. Elements of kinds not listed add no field.
    static const struct {
        int32_t kind, semantic, components;
    } kVectors[] = {{kBinormal, 1, 3}, {kNormal, 2, 3}, {kTangent, 3, 3}, {kUV, 4, 2}, {kVertexColor, 5, 4},
                    {kSpecular, 10, 3}};
    // Numbers the fields within each semantic, indexed by the semantic itself: two UV elements
    // become UV fields 0 and 1. tri_mesh_of counts in the same element order, so each field finds
    // the element it came from.
    int32_t count[14] = {};
    for (const ClassPtr& e : vertex_elements(geometry))
        for (const auto& v : kVectors)
            if (e && element_type(*e) == v.kind)
                add_declaration_field(*declaration, type(v.components), v.semantic, count[v.semantic]++, nullptr);
    return declaration;
}

// Copies the indices into a new container of T. The out pointer is cleared before anything can
// throw, so after a failure the caller finds null there.
template <typename T>
void indices_to_array(void* handle, const char* member, const char* tag, void** out)
{
    *out = nullptr;
    managed_entry_void(kTriMesh.wrapper_type, member, "", [&]() {
        std::vector<T> values;
        for (int32_t index : indices_of(class_object(handle))) {
            // The limits are compared as int32_t. For uint16_t that admits 0 to 65535 and refuses
            // 65536; for int32_t the test cannot fail.
            if (index < static_cast<int32_t>(std::numeric_limits<T>::lowest()) || index > static_cast<int32_t>(std::numeric_limits<T>::max()))
                throw_managed("System.OverflowException", "An index does not fit the array's element type.");
            values.push_back(static_cast<T>(index));
        }
        // The container is made only after all values have passed the range test, so an overflow
        // leaves none behind.
        const gn::TagInfo& found = tag_named(tag);
        void* made = gn::new_container<gn::NumberCat<T>>(found, true, 0);
        gn::typed<gn::NumberCat<T>>(made, found).own = std::move(values);
        *out = made;
    });
}

// The components of every field of a vertex, in field order.
std::vector<double> vertex_numbers(ClassState& mesh, int32_t index)
{
    // The index is not checked here; the caller must keep it below vertex_count, or the read runs
    // past the bytes.
    ClassPtr declaration = declaration_of(mesh);
    const std::string bits = bits_of(mesh, "vertices");
    const char* at = bits.data() + static_cast<size_t>(index) * static_cast<size_t>(declaration_size(*declaration));
    std::vector<double> numbers;
    for (const ClassPtr& field : declaration_fields(*declaration)) {
        // Four doubles are room for the widest field, and only the components the type really has
        // are appended. A three-component field followed by a two-component one gives five
        // numbers, the order EndVertex reads them back in.
        double c[4] = {0, 0, 0, 0};
        const int32_t type = stored_int(*field, "data_type");
        decode(type, at + stored_int(*field, "offset"), c);
        numbers.insert(numbers.end(), c, c + vertex_layout_of(type).components);
    }
    return numbers;
}

// Shared by the vertex and index writers; bytes is a callable that turns the mesh into the data to
// write.
template <typename Bytes>
void write_to(void* handle, const char* member, const VariantValue* stream, Bytes bytes)
{
    managed_entry_void(kTriMesh.wrapper_type, member,
                       [&] { return kind_text(stream); },
                       [&]() {
        // A null stream arrives either as no variant at all or as a variant of kind 0 holding a
        // null value.
        if (stream == nullptr || (stream->kind == 0 && stream->value == nullptr))
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'stream')");
        // Held while the stream runs Python code, which may release the caller's handle.
        ClassPtr mesh = class_ptr(handle);
        // All the bytes are built before the stream is touched. An index that does not fit thus
        // throws with nothing written, and stream code that changes the mesh does not alter what
        // is being written.
        const std::string data = bytes(*mesh);
        write_stream_parameter(stream, std::vector<uint8_t>(data.begin(), data.end()));
    });
}

// Packs each index into sizeof(T) bytes with no gaps: as uint16_t, three indices take 6 bytes.
// With int32_t the limit is the type's own maximum and the test never fires.
template <typename T>
std::string packed_indices(ClassState& mesh)
{
    std::string out;
    for (int32_t index : indices_of(mesh)) {
        if (index > static_cast<int32_t>(std::numeric_limits<T>::max()))
            throw_managed("System.OverflowException", "An index does not fit 16 bits.");
        char bytes[sizeof(T)];
        put(bytes, static_cast<T>(index));
        out.append(bytes, sizeof(T));
    }
    return out;
}

// Returns a copy, so later work does not depend on the caller's buffer. A view whose data pointer
// is null is refused like a null argument, even if its length is zero.
std::string bytes_arg(const void* arg, const char* name)
{
    const auto* bytes = static_cast<const gn::BytesArgView*>(arg);
    if (bytes == nullptr || bytes->data == nullptr)
        throw_managed("System.ArgumentNullException", std::string("Value cannot be null. (Parameter '") + name + "')");
    return std::string(static_cast<const char*>(bytes->data), static_cast<size_t>(bytes->length));
}

void check_whole(const std::string& vertices, int32_t size)
{
    // The zero test has to come first, as it guards the modulo. No bytes at all pass as zero
    // vertices; 30 bytes with a size of 12 leave 6 over and are refused.
    if (size == 0 || vertices.size() % static_cast<size_t>(size) != 0)
        throw_managed("System.ArgumentException", "The vertex bytes are no whole number of vertices of "
                                                      + std::to_string(size) + " bytes.");
}

// Valid indices run from 0 to count - 1. An empty list passes even when there are no vertices.
void check_indices(const std::vector<int32_t>& indices, int32_t count)
{
    for (int32_t index : indices)
        if (index < 0 || index >= count)
            throw_managed("System.ArgumentOutOfRangeException", "The index " + std::to_string(index)
                                                                    + " names no vertex; there are "
                                                                    + std::to_string(count) + ".");
}

// With a vertex mapping asked for, equal vertices are kept once and the indices follow them.
void* FromRawData(void* declaration, const void* vertices, const VariantValue* indices, bool mapping)
{
    return managed_entry(kTriMesh.wrapper_type, "call_000_FromRawData",
                         [&] { return kind_text(indices) + (mapping ? " mapping" : ""); },
                         static_cast<void*>(nullptr), [&]() {
        ClassPtr out = new_tri_mesh(nullptr, object_arg(declaration, kDeclaration, "vertexDeclaration"));
        const int32_t size = vertex_size(*out);
        const std::string bytes = bytes_arg(vertices, "vertices");
        // Also refuses a vertex size of zero, which the division for the count below relies on.
        check_whole(bytes, size);
        std::vector<int32_t> list = gn::int32_items(indices);
        const int32_t count = static_cast<int32_t>(bytes.size() / static_cast<size_t>(size));
        // Must come before the renumbering, which uses these indices to subscript a vector without
        // a check of its own.
        check_indices(list, count);
        if (!mapping) {
            store_vertices(*out, bytes, &list, count);
            return class_handle(out);
        }
        std::map<std::string, int32_t> known;
        // Maps each given vertex number to its number after merging. Vertices A B A C give 0 1 0
        // 2, so the index list 2 3 1 becomes 0 2 1.
        std::vector<int32_t> renumbered;
        std::string merged;
        for (int32_t v = 0; v < count; ++v) {
            const std::string vertex = bytes.substr(static_cast<size_t>(v * size), static_cast<size_t>(size));
            auto found = known.emplace(vertex, static_cast<int32_t>(known.size()));
            if (found.second)
                merged += vertex;
            renumbered.push_back(found.first->second);
        }
        for (int32_t& index : list)
            index = renumbered[static_cast<size_t>(index)];
        // The count passed is that of the vertices as given, not as merged; in the example above 4
        // are recorded as unmerged and 3 are stored.
        store_vertices(*out, merged, &list, count);
        return class_handle(out);
    });
}

void LoadVerticesFromBytes(void* handle, const void* vertices)
{
    managed_entry_void(kTriMesh.wrapper_type, "call_000_LoadVerticesFromBytes", "", [&]() {
        ClassState& mesh = class_object(handle);
        const std::string bytes = bytes_arg(vertices, "verticesInBytes");
        // Runs before the store, so bytes that do not fit the declaration leave the mesh's
        // vertices as they were.
        check_whole(bytes, vertex_size(mesh));
        // Nothing is merged here, so the unmerged count equals the stored one. The null keeps the
        // mesh's index list.
        store_vertices(mesh, bytes, nullptr, static_cast<int32_t>(bytes.size() / static_cast<size_t>(vertex_size(mesh))));
    });
}

// The components of `field` of vertex `index`.
std::vector<double> field_of(void* handle, int32_t index, void* field_handle)
{
    ClassState& mesh = class_object(handle);
    // Checked before the bytes are addressed, since the offset computed below is only valid for an
    // existing vertex.
    if (index < 0 || index >= vertex_count(mesh))
        throw_managed("System.ArgumentOutOfRangeException", "The vertex " + std::to_string(index)
                                                                + " does not exist. (Parameter 'idx')");
    if (field_handle == nullptr)
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'field')");
    ClassPtr field = class_ptr(field_handle);
    ClassPtr declaration = declaration_of(mesh);
    // The field is recognised by identity, not by its contents: a field of another declaration is
    // refused even if its semantic, index and type are the same.
    for (const ClassPtr& f : declaration_fields(*declaration))
        if (f == field) {
            const int32_t type = stored_int(*f, "data_type");
            double c[4] = {0, 0, 0, 0};
            const std::string bits = bits_of(mesh, "vertices");
            // Skips the whole vertices before this one, then goes to the field inside it: vertex 2
            // with a size of 20 and a field offset of 12 starts at byte 52.
            decode(type, bits.data() + static_cast<size_t>(index) * declaration_size(*declaration) + stored_int(*f, "offset"), c);
            return std::vector<double>(c, c + vertex_layout_of(type).components);
        }
    throw_managed("System.ArgumentException", "The field is no field of the vertex's declaration. (Parameter 'field')");
}

// Backs the vector readers, which differ only in their member name and the shape they ask for. The
// field's own number of components is passed along with the values.
void* read_vector(const char* member, void* h, int32_t index, void* field, const ValueShape& shape)
{
    return managed_entry(kTriMesh.wrapper_type, member, [&] { return std::to_string(index); }, static_cast<void*>(nullptr),
                         [&]() {
        const std::vector<double> c = field_of(h, index, field);
        return make_read_value(shape, c.data(), static_cast<int32_t>(c.size()));
    });
}

// Has no managed entry of its own, so it must be called from within one, as ReadDouble and
// ReadFloat do.
double read_scalar(void* h, int32_t index, void* field)
{
    const std::vector<double> c = field_of(h, index, field);
    if (c.size() != 1)
        throw_managed("System.InvalidOperationException",
                      "The field has " + std::to_string(c.size()) + " components; a scalar read needs one.");
    return c[0];
}

// The count function is a template argument, so one body serves each of the count properties.
template <int32_t (*Count)(ClassState&)>
int32_t count_of(void* handle, const char* member)
{
    return managed_entry(kTriMesh.wrapper_type, member, "", int32_t(0), [&]() { return Count(class_object(handle)); });
}

// Counts single indices, not triangles: two triangles give 6.
int32_t indices_count(ClassState& mesh)
{
    return static_cast<int32_t>(indices_of(mesh).size());
}
int32_t size_in_bytes(ClassState& mesh)
{
    return static_cast<int32_t>(bits_of(mesh, "vertices").size());
}

// A triangle mesh is an enumerable of its vertices, read as they are when the enumeration starts;
// the generic containers of vertices keep their own enumerators.
constexpr const char kVertexEnumerable[] = "Velmor.Loomix.Generic.SiApiEnumerable_BA0E49D5";

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

// --- entries ---

void* behaviour::TriMesh_019FFDC4::ctor_000_TriMesh(const StringArg* name, void* declaration)
{
    return managed_entry(kTriMesh.wrapper_type, "ctor_000_TriMesh", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(new_tri_mesh(name, object_arg(declaration, kDeclaration, "declaration"))); });
}

void* behaviour::TriMesh_019FFDC4::call_000_FromMesh(void* declaration, void* mesh)
{
    return managed_entry(kTriMesh.wrapper_type, "call_000_FromMesh", "", static_cast<void*>(nullptr), [&]() {
        // Taken in a statement of its own so that the declaration is checked before the mesh.
        ClassPtr layout = object_arg(declaration, kDeclaration, "declaration");
        return class_handle(tri_mesh_of(layout, object_arg(mesh, kMesh, "mesh")));
    });
}

void* behaviour::TriMesh_019FFDC4::call_001_FromMesh(void* mesh, bool use_float)
{
    return managed_entry(kTriMesh.wrapper_type, "call_001_FromMesh", [&] { return std::string(use_float ? "float" : "double"); },
                         static_cast<void*>(nullptr), [&]() {
        // Held in a variable because it is needed twice, first to derive the declaration and then
        // to supply the values. Fields and elements therefore match by construction.
        ClassPtr source = object_arg(mesh, kMesh, "mesh");
        return class_handle(tri_mesh_of(declaration_of_geometry(source, use_float), source));
    });
}

void behaviour::TriMesh_019FFDC4::call_IndicesToArray__out_uint16_array(void* h, void** out)
{
    indices_to_array<uint16_t>(h, "call_000_IndicesToArray", "4FC011C9", out);
}

void behaviour::TriMesh_019FFDC4::call_IndicesToArray__out_int32_array(void* h, void** out)
{
    indices_to_array<int32_t>(h, "call_001_IndicesToArray", "1C150A13", out);
}

// The vertices read anew by another declaration: each field takes the components of the source's
// field of the same semantic and index (missing ones zero).
void* behaviour::TriMesh_019FFDC4::call_000_CopyFrom(void* input, void* declaration)
{
    return managed_entry(kTriMesh.wrapper_type, "call_000_CopyFrom", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr source = object_arg(input, kTriMesh, "input");
        ClassPtr out = new_tri_mesh(nullptr, object_arg(declaration, kDeclaration, "vertexDeclaration"));
        // The pointer returned is a temporary, but the reference stays valid because the source
        // mesh still owns the declaration.
        ClassState& from = *declaration_of(*source);
        const std::vector<ClassPtr> targets = declaration_fields(*declaration_of(*out));
        const int32_t count = vertex_count(*source), from_size = declaration_size(from);
        const int32_t to_size = declaration_size(*declaration_of(*out));
        const std::string bits = bits_of(*source, "vertices");
        // Offsets in 64 bits; the vertices of the copy are one managed array, which has an int32 length.
        const size_t length = static_cast<size_t>(count) * static_cast<size_t>(to_size);
        if (length > static_cast<size_t>(INT32_MAX))
            throw_managed("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
        // Starts out zeroed, so a target field without a counterpart in the source needs no step
        // of its own.
        std::string vertices(length, '\0');
        for (const ClassPtr& target : targets)
            for (const ClassPtr& field : declaration_fields(from)) {
                // Semantic and index together name a field; its data type and offset may differ
                // between the two declarations, which is the point of the copy.
                if (stored_int(*field, "semantic") != stored_int(*target, "semantic")
                    || stored_int(*field, "index") != stored_int(*target, "index"))
                    continue;
                for (int32_t v = 0; v < count; ++v) {
                    // Cleared for each vertex because the target may have more components than the
                    // source: going from two to three, the third is written as 0. Going from three
                    // to two, encode stops after the second.
                    double c[4] = {0, 0, 0, 0};
                    decode(stored_int(*field, "data_type"),
                           bits.data() + static_cast<size_t>(v) * static_cast<size_t>(from_size)
                               + static_cast<size_t>(stored_int(*field, "offset")),
                           c);
                    encode(stored_int(*target, "data_type"), c,
                           &vertices[static_cast<size_t>(v) * static_cast<size_t>(to_size)
                                     + static_cast<size_t>(stored_int(*target, "offset"))]);
                }
                // Only the first matching source field counts.
                break;
            }
        const std::vector<int32_t> indices = indices_of(*source);
        // The vertices keep their number and order, even if some have become equal in the new
        // layout, so the source's indices can be taken over unchanged.
        store_vertices(*out, vertices, &indices, stored_int(*source, "unmerged_vertices_count"));
        return class_handle(out);
    });
}

void* behaviour::TriMesh_019FFDC4::call_000_BeginVertex(void* handle)
{
    return managed_entry(kTriMesh.wrapper_type, "call_000_BeginVertex", "", static_cast<void*>(nullptr), [&]() {
        ClassState& mesh = class_object(handle);
        ClassPtr declaration = declaration_of(mesh);
        // Starts with one zero for each component of the declaration, the flat order
        // vertex_numbers also uses.
        ClassPtr vertex = new_vertex(declaration, std::vector<double>(static_cast<size_t>(declaration_components(*declaration))));
        // The slot and the returned handle share one vertex object, so values the caller sets on
        // it are there when EndVertex packs it. Beginning again before that replaces the pending
        // vertex, and the earlier one is not added.
        mesh.slot("pending") = Stored::of_object(vertex);
        return class_handle(vertex);
    });
}

// The vertex begun is added (its values packed by the declaration); its index comes back.
int32_t behaviour::TriMesh_019FFDC4::call_000_EndVertex(void* handle)
{
    return managed_entry(kTriMesh.wrapper_type, "call_000_EndVertex", "", int32_t(-1), [&]() {
        ClassState& mesh = class_object(handle);
        const Stored* pending = mesh.find("pending");
        if (pending == nullptr || !pending->object())
            throw_managed("System.InvalidOperationException", "No vertex is begun.");
        // Takes shared ownership, so the vertex does not depend on the slot that is emptied at the
        // end.
        ClassPtr vertex = pending->object();
        ClassPtr declaration = declaration_of(mesh);
        std::string packed(static_cast<size_t>(declaration_size(*declaration)), '\0');
        // Runs on across the fields, since the vertex holds its numbers as one flat list in field
        // order. If the list is too short, the remaining components stay zero.
        size_t next = 0;
        for (const ClassPtr& field : declaration_fields(*declaration)) {
            const int32_t type = stored_int(*field, "data_type");
            double c[4] = {0, 0, 0, 0};
            for (int32_t i = 0; i < vertex_layout_of(type).components && next < vertex->numbers.size(); ++i)
                c[i] = vertex->numbers[next++];
            encode(type, c, &packed[static_cast<size_t>(stored_int(*field, "offset"))]);
        }
        // Read before the store, when the count is still the old one and thus equals the index the
        // new vertex will get.
        const int32_t index = vertex_count(mesh);
        store_vertices(mesh, bits_of(mesh, "vertices") + packed, nullptr, stored_int(mesh, "unmerged_vertices_count") + 1);
        // store_vertices raises the capacity just far enough, and this step adds room ahead once
        // it is used up. The first vertex lifts it from 1 to 16; the sixteenth, with index 15,
        // fills those and lifts it to 32.
        if (stored_int(mesh, "capacity") <= index + 1)
            mesh.slot("capacity") = Stored::of(std::max(16, 2 * (index + 1)));
        // Cleared last, so if packing or storing throws, the vertex is still pending. A second
        // EndVertex without a new BeginVertex then finds nothing and throws.
        mesh.slot("pending") = Stored();
        return index;
    });
}

void behaviour::TriMesh_019FFDC4::call_000_WriteVerticesTo(void* h, const VariantValue* stream)
{
    write_to(h, "call_000_WriteVerticesTo", stream, [](ClassState& mesh) { return bits_of(mesh, "vertices"); });
}

void behaviour::TriMesh_019FFDC4::call_000_Write16bIndicesTo(void* h, const VariantValue* stream)
{
    // An index above 65535 makes the whole call throw; Write32bIndicesTo has no such limit.
    write_to(h, "call_000_Write16bIndicesTo", stream, packed_indices<uint16_t>);
}

void behaviour::TriMesh_019FFDC4::call_000_Write32bIndicesTo(void* h, const VariantValue* stream)
{
    write_to(h, "call_000_Write32bIndicesTo", stream, packed_indices<int32_t>);
}

PyObjectOpaque* behaviour::TriMesh_019FFDC4::call_000_VerticesToArray(void* handle)
{
    return managed_entry(kTriMesh.wrapper_type, "call_000_VerticesToArray", "", static_cast<PyObjectOpaque*>(nullptr),
                         [&]() {
        // A local copy that has to live until the builder below has returned, as the builder is
        // given a bare pointer into it.
        const std::string bits = bits_of(class_object(handle), "vertices");
        PyObjectOpaque* made = registrations().bytes_builder(bits.data(), static_cast<int32_t>(bits.size()));
        if (made == nullptr)
            throw_python_error("the vertex bytes");
        return made;
    });
}

void* behaviour::TriMesh_019FFDC4::call_000_FromRawData(void* a0, const BytesArg* a1, const VariantValue* a2, bool a3)
{
    return FromRawData(a0, a1, a2, a3);
}
void behaviour::TriMesh_019FFDC4::call_000_LoadVerticesFromBytes(void* a0, const BytesArg* a1)
{
    LoadVerticesFromBytes(a0, a1);
}

void behaviour::TriMesh_019FFDC4::call_000_AddTriangle(void* handle, int32_t a, int32_t b, int32_t c)
{
    managed_entry_void(kTriMesh.wrapper_type, "call_000_AddTriangle",
                       [&] { return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c); }, [&]() {
        ClassState& mesh = class_object(handle);
        std::vector<int32_t> indices = indices_of(mesh);
        const std::vector<int32_t> triangle = {a, b, c};
        // The vertices must be in the mesh before a triangle names them: with three vertices 0 1 2
        // passes and 1 2 3 throws. The check precedes the store, so a refused triangle leaves the
        // index list unchanged.
        check_indices(triangle, vertex_count(mesh));
        indices.insert(indices.end(), triangle.begin(), triangle.end());
        store_indices(mesh, indices);
    });
}

void* behaviour::TriMesh_019FFDC4::call_000_ReadVector4(void* h, int32_t i, void* f)
{
    return read_vector("call_000_ReadVector4", h, i, f, kVector4Shape);
}

void* behaviour::TriMesh_019FFDC4::call_000_ReadFVector4(void* h, int32_t i, void* f)
{
    return read_vector("call_000_ReadFVector4", h, i, f, kFVector4Shape);
}

void* behaviour::TriMesh_019FFDC4::call_000_ReadVector3(void* h, int32_t i, void* f)
{
    return read_vector("call_000_ReadVector3", h, i, f, kVector3Shape);
}

void* behaviour::TriMesh_019FFDC4::call_000_ReadFVector3(void* h, int32_t i, void* f)
{
    return read_vector("call_000_ReadFVector3", h, i, f, kFVector3Shape);
}

void* behaviour::TriMesh_019FFDC4::call_000_ReadVector2(void* h, int32_t i, void* f)
{
    return read_vector("call_000_ReadVector2", h, i, f, kVector2Shape);
}

void* behaviour::TriMesh_019FFDC4::call_000_ReadFVector2(void* h, int32_t i, void* f)
{
    return read_vector("call_000_ReadFVector2", h, i, f, kFVector2Shape);
}

double behaviour::TriMesh_019FFDC4::call_000_ReadDouble(void* h, int32_t i, void* f)
{
    return managed_entry(kTriMesh.wrapper_type, "call_000_ReadDouble", "", 0.0, [&]() { return read_scalar(h, i, f); });
}

// Goes through double, which holds any float exactly, so a float field comes back unchanged;
// double and wide integer fields may lose digits.
float behaviour::TriMesh_019FFDC4::call_000_ReadFloat(void* h, int32_t i, void* f)
{
    return managed_entry(kTriMesh.wrapper_type, "call_000_ReadFloat", "", 0.0f,
                         [&]() { return static_cast<float>(read_scalar(h, i, f)); });
}

int32_t behaviour::TriMesh_019FFDC4::get_VerticesCount(void* h)
{
    return count_of<vertex_count>(h, "get_VerticesCount");
}

int32_t behaviour::TriMesh_019FFDC4::get_IndicesCount(void* h)
{
    return count_of<indices_count>(h, "get_IndicesCount");
}

int32_t behaviour::TriMesh_019FFDC4::get_VerticesSizeInBytes(void* h)
{
    return count_of<size_in_bytes>(h, "get_VerticesSizeInBytes");
}

// The declaration is handed out without being sealed here; that happens when new_tri_mesh takes it
// for a mesh.
void* behaviour::VertexDeclaration_9DC16B45::call_000_FromGeometry(void* geometry, bool use_float)
{
    return managed_entry(kDeclaration.wrapper_type, "call_000_FromGeometry", "", static_cast<void*>(nullptr), [&]() {
        return class_handle(declaration_of_geometry(object_arg(geometry, kGeometry, "geometry"), use_float));
    });
}

int32_t behaviour::gn_Iterable_BA0E49D5::GetEnumerator(void* handle, VariantValue* out)
{
    *out = VariantValue {0, nullptr};
    const gn::TagInfo* tag = gn::find_tag("BA0E49D5");
    // The same entry is reached with two sorts of handle, so the handle decides: a generic
    // container goes to its own enumerator, anything else is treated as a triangle mesh below.
    if (is_generic_container(handle) && tag != nullptr)
        return gn::get_enumerator(*tag, kVertexEnumerable, handle, out);
    return managed_entry(kVertexEnumerable, "GetEnumerator", "", int32_t(-1), [&]() {
        ClassState& mesh = class_object(handle);
        ClassPtr declaration = declaration_of(mesh);
        // Shared with the view's callable, which holds a reference of its own; the vertices thus
        // outlive this call, and the raw pointer it returns stays valid as long as the callable
        // does.
        auto vertices = std::make_shared<std::vector<ClassPtr>>();
        // Unpacks all vertices up front, so vertices added to the mesh later do not show up in an
        // enumeration already begun.
        for (int32_t v = 0; v < vertex_count(mesh); ++v)
            vertices->push_back(new_vertex(declaration, vertex_numbers(mesh, v)));
        declare_managed_type("System.IDisposable", TypeKind::Interface, "");
        void* view = gn::view_container<gn::ClassCat>(tag_named("BA0E49D5"), [vertices](bool) { return vertices.get(); });
        *out = VariantValue {0, new_handle(new gn::EnumeratorBase(tag_named("BA0E49D5"), view))};
        return int32_t(0);
    });
}

}  // namespace standin
