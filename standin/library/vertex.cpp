// Vertex layouts. A declaration keeps its fields in the order they were added, packed: each
// field starts where the one before it ends, and its size is its component count times the
// size of one component, both read from the data type's value (low digit: components; high
// digit: float, double, byte, int16, int32, int64). A vertex keeps one number per component of
// its declaration's fields and reads a field's components back.
#include <string>
#include <vector>

#include "behaviours.h"
#include "boxed_values.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "interop_registrations.h"
#include "library_entries.h"
#include "vector_access.h"
#include "vertex_layout.h"

namespace standin {

namespace {

const ClassInfo& kDeclaration = standin_class_9DC16B45_VertexDeclaration;
const ClassInfo& kField = standin_class_C7714828_VertexField;
const ClassInfo& kVertex = standin_class_A5D09DA7_Vertex;
constexpr const char kFixtures[] = "Velmor.Standin.Fixtures.Utilities";
// The highest semantic a field may have; add_declaration_field accepts 0 to 13, both included.
constexpr int32_t kLastSemantic = 13;  // MORPH_NORMAL

// A field without an alias and a field with an empty one both give empty text here, so a caller
// that must tell them apart asks has_alias as well.
std::u16string alias_of(const ClassState& field)
{
    const Stored* alias = field.find("alias");
    return alias && alias->kind() == Stored::Text ? alias->text() : std::u16string();
}

bool has_alias(const ClassState& field)
{
    const Stored* alias = field.find("alias");
    return alias && alias->kind() == Stored::Text;
}

template <typename T>
int32_t order(const T& a, const T& b)
{
    // Uses nothing but the less-than operator, so one template serves integers, flags, strings,
    // sizes and doubles. Equal values give 0, which lets callers test the result directly and go
    // on to their next key.
    return a < b ? -1 : b < a ? 1 : 0;
}

// Fields order by semantic, index, data type, alias (none first), then offset.
int32_t compare_fields(const ClassState& a, const ClassState& b)
{
    // The first key that differs decides. Fields with semantic 1 and indices 0 and 2 give -1 at
    // the index, and their data types are not looked at.
    for (const char* key : {"semantic", "index", "data_type"})
        if (int32_t c = order(stored_int(a, key), stored_int(b, key)))
            return c;
    // False orders before true, which puts the field without an alias first. Comparing the texts
    // alone would make a missing alias equal to an empty one.
    if (int32_t c = order(has_alias(a), has_alias(b)))
        return c;
    if (int32_t c = order(alias_of(a), alias_of(b)))
        return c;
    return order(stored_int(a, "offset"), stored_int(b, "offset"));
}

// A declaration is an enumerable of its fields: the enumerator walks a live view of them.
constexpr const char kFieldEnumerable[] = "Velmor.Loomix.Generic.SiApiEnumerable_6011DAA4";

// A run of positions in a vertex's numbers, counted in components and not in bytes.
struct Span {
    int32_t first;
    int32_t count;
};

// The components of `field` in `vertex`: their first position and their count.
Span components_of(ClassState& vertex, void* field_handle)
{
    if (field_handle == nullptr)
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'field')");
    // The field is looked for by identity, not by its content: a field of another declaration with
    // the same semantic, index and type is not found and ends in the ArgumentException below.
    ClassPtr field = class_ptr(field_handle);
    const Stored* declaration = vertex.find("declaration");
    // The position is the sum of the component counts of the fields before this one. With data
    // types 19 (three components) and 18 (two), the second field gives first 3 and count 2. The
    // stored offset is of no use here, since it counts bytes.
    int32_t first = 0;
    if (declaration && declaration->object())
        for (const ClassPtr& f : declaration_fields(*declaration->object())) {
            const int32_t count = vertex_layout_of(stored_int(*f, "data_type")).components;
            if (f == field)
                return {first, count};
            first += count;
        }
    throw_managed("System.ArgumentException", "The field is no field of the vertex's declaration. (Parameter 'field')");
}

// Shared by ReadDouble and ReadFloat. It throws on failure, so it has to be called inside a
// managed_entry body, as both of them do.
double read_scalar(void* handle, void* field)
{
    ClassState& vertex = class_object(handle);
    const Span at = components_of(vertex, field);
    if (at.count != 1)
        throw_managed("System.InvalidOperationException",
                      "The field has " + std::to_string(at.count) + " components; a scalar read needs one.");
    // new_vertex does not compare the numbers with the declaration, and the declaration's list can
    // change while the vertex keeps its numbers, so the end of the span is checked before
    // indexing. A field with first 3 and count 1 needs at least 4 numbers.
    if (static_cast<size_t>(at.first + at.count) > vertex.numbers.size())
        throw_managed("System.InvalidOperationException", "The vertex holds no value for the field.");
    return vertex.numbers[static_cast<size_t>(at.first)];
}

// A new vector value of the field's components, in the shape the read asks for; null (with the
// constructor's error reported) when the value type could not make it.
void* read_vector(const char* member, void* handle, void* field, const ValueShape& shape)
{
    // The null given here is the result when the body throws. The member name is passed in so that
    // an error is reported under the entry that was called and not under this helper.
    return managed_entry(kVertex.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() -> void* {
        ClassState& vertex = class_object(handle);
        const Span at = components_of(vertex, field);
        // Once this passes, the shape's count equals at.count, so the range check below covers
        // exactly the doubles make_value will read.
        check_components(shape, at.count);
        if (static_cast<size_t>(at.first + at.count) > vertex.numbers.size())
            throw_managed("System.InvalidOperationException", "The vertex holds no value for the field.");
        // Points straight at the field's first component inside the vertex's numbers; a field
        // starting at 3 hands over numbers 3, 4 and so on.
        return make_value(shape, vertex.numbers.data() + at.first);
    });
}

// Fixture: NewVertex(declaration, values, count) -> a vertex of that declaration holding one
// number per component, in field order (what a mesh's vertex gives).
void* NewVertex(void* declaration, const double* values, int32_t count)
{
    return managed_entry(kFixtures, "NewVertex", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr layout = class_ptr(declaration);
        const int32_t components = declaration_components(*layout);
        // A null array is accepted only for a declaration without components, where the vector
        // below is built from an empty range. A negative count never equals the sum and is refused
        // here, before it is used in pointer arithmetic.
        if (count != components || (count > 0 && values == nullptr))
            throw_managed("System.ArgumentException", "The declaration has " + std::to_string(components)
                                                          + " components, not " + std::to_string(count) + ".");
        // The vector copies the numbers, so the caller's array need not outlive the call.
        return class_handle(new_vertex(layout, std::vector<double>(values, values + count)));
    });
}

// Fixture: NewIOConfig() -> an I/O configuration with nothing set (the format options that
// derive from it are not described yet).
void* NewIOConfig()
{
    return managed_entry(kFixtures, "NewIOConfig", "", static_cast<void*>(nullptr), [&]() {
        return class_handle(std::make_shared<ClassState>(class_type(standin_class_61C6A936_IOConfig).name));
    });
}

}  // namespace

// Splits a data type into its component count and the bytes of one component. Type 19 is 16 + 3:
// the high digit 1 gives 4 bytes and the low digit 3 the count, so the field takes 12 bytes. An
// unknown type gives {0, 0}, which add_declaration_field takes as the sign to refuse it.
VertexLayout vertex_layout_of(int32_t data_type)
{
    // No known type has the high digit 0, so the first entry only keeps the digits usable as
    // indices.
    static const int32_t sizes[] = {0, 4, 8, 1, 2, 4, 8};  // by the high digit
    const int32_t kind = data_type >> 4, count = data_type & 0xF;
    // Not every pair of digits is a type: floats and doubles come with 1 to 4 components, bytes
    // with 1 or 4, the integers with 1. So 50, two bytes, is unknown. The list also guards the
    // table above, because sizes is indexed only after a match, when kind lies between 1 and 6.
    static const int32_t known[] = {17, 18, 19, 20, 33, 34, 35, 36, 52, 49, 65, 81, 97};
    for (int32_t k : known)
        if (k == data_type)
            return {count, sizes[kind]};
    return {0, 0};
}

// A key that was never set reads as 0. This is why a declaration without a "sealed" entry counts
// as open and needs no setup for it.
int32_t stored_int(const ClassState& state, const char* key)
{
    const Stored* value = state.find(key);
    return value ? static_cast<int32_t>(value->as_int()) : 0;
}

// Gives the declaration's own list, not a copy: fields are added and cleared through this
// reference. As with any vector, adding a field can move the elements, so no iterator or element
// reference may be kept across an addition.
std::vector<ClassPtr>& declaration_fields(ClassState& declaration)
{
    return declaration.slot("fields").many();
}

// Bytes of all fields together. Because the fields are packed, this is also the offset the next
// field will get.
int32_t declaration_size(ClassState& declaration)
{
    int32_t size = 0;
    for (const ClassPtr& field : declaration_fields(declaration))
        size += stored_int(*field, "size");
    return size;
}

// Counts numbers, not bytes. A declaration with types 19 (three floats) and 52 (four bytes) has 7
// components while its size is 12 + 4 = 16. NewVertex checks its count against this sum.
int32_t declaration_components(ClassState& declaration)
{
    int32_t components = 0;
    for (const ClassPtr& f : declaration_fields(declaration))
        components += vertex_layout_of(stored_int(*f, "data_type")).components;
    return components;
}

ClassPtr new_declaration()
{
    return std::make_shared<ClassState>(class_type(kDeclaration).name);
}

// Every check runs before the field is appended, so a refused field leaves the declaration's list
// as it was.
ClassPtr add_declaration_field(ClassState& declaration, int32_t data_type, int32_t semantic, int32_t index,
                               const StringArg* alias)
{
    if (stored_int(declaration, "sealed"))
        throw_managed("System.InvalidOperationException", "The vertex declaration is sealed.");
    const VertexLayout layout = vertex_layout_of(data_type);
    if (layout.components == 0)
        throw_managed("System.ArgumentOutOfRangeException",
                      "Unknown vertex field data type " + std::to_string(data_type) + ". (Parameter 'dataType')");
    if (semantic < 0 || semantic > kLastSemantic)
        throw_managed("System.ArgumentOutOfRangeException",
                      "Unknown vertex field semantic " + std::to_string(semantic) + ". (Parameter 'semantic')");
    if (index < 0)
        throw_managed("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'index')");
    // The field's state is filled in before the search for duplicates because has_alias and
    // alias_of read the alias from a state, not from the argument.
    auto field = std::make_shared<ClassState>(class_type(kField).name);
    field->slot("data_type") = Stored::of(data_type);
    field->slot("semantic") = Stored::of(semantic);
    field->slot("index") = Stored::of(index);
    field->slot("alias") = Stored::of(alias);
    // Semantic, index and alias together identify a field; the data type does not count. Two
    // fields of semantic 5 and index 0 can stand side by side with the aliases "a" and "b", but a
    // second one without an alias is refused even if its type differs.
    for (const ClassPtr& other : declaration_fields(declaration))
        if (stored_int(*other, "semantic") == semantic && stored_int(*other, "index") == index
            && has_alias(*other) == has_alias(*field) && alias_of(*other) == alias_of(*field))
            throw_managed("System.ArgumentException", "The vertex declaration already has a field of semantic "
                                                          + std::to_string(semantic) + " and index "
                                                          + std::to_string(index) + ".");
    // Must be taken before the field joins the list, or the sum would include the field itself.
    // After a field of 12 bytes, one of type 18 gets offset 12 and size 8, and the declaration's
    // size becomes 20.
    field->slot("offset") = Stored::of(declaration_size(declaration));
    field->slot("size") = Stored::of(layout.components * layout.component_size);
    declaration_fields(declaration).push_back(field);
    return field;
}

// Takes the numbers over as they are. The caller answers for there being one per component, in
// field order; the read methods find their values by that order.
ClassPtr new_vertex(const ClassPtr& declaration, std::vector<double> numbers)
{
    auto vertex = std::make_shared<ClassState>(class_type(kVertex).name);
    vertex->slot("declaration") = Stored::of_object(declaration);
    vertex->numbers = std::move(numbers);
    return vertex;
}

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void behaviour::VertexDeclaration_9DC16B45::call_000_Clear(void* handle)
{
    managed_entry_void(kDeclaration.wrapper_type, "call_000_Clear", "", [&]() {
        ClassState& declaration = class_object(handle);
        if (stored_int(declaration, "sealed"))
            throw_managed("System.InvalidOperationException", "The vertex declaration is sealed.");
        // Drops only the list's references. A field object still held elsewhere lives on, but a
        // vertex of this declaration no longer finds it, and reading it throws ArgumentException.
        declaration_fields(declaration).clear();
    });
}

void* behaviour::VertexDeclaration_9DC16B45::call_000_AddField(void* handle, int32_t data_type, int32_t semantic,
                                                               int32_t index, const StringArg* alias)
{
    return managed_entry(kDeclaration.wrapper_type, "call_000_AddField", "", static_cast<void*>(nullptr), [&]() {
        // The handle stands for the same field object that is in the list, which is what lets a
        // later read find it by identity.
        return class_handle(add_declaration_field(class_object(handle), data_type, semantic, index, alias));
    });
}

int32_t behaviour::VertexDeclaration_9DC16B45::call_000_CompareTo(void* handle, void* other)
{
    return managed_entry(kDeclaration.wrapper_type, "call_000_CompareTo", "", int32_t(0), [&]() {
        // Null sorts before every declaration.
        if (other == nullptr)
            return int32_t(1);
        std::vector<ClassPtr>& a = declaration_fields(class_object(handle));
        std::vector<ClassPtr>& b = declaration_fields(class_object(other));
        // Goes field by field, like words in a dictionary. If all the shared positions are equal,
        // the shorter declaration comes first: two fields against the same two and a third give
        // -1.
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (int32_t c = compare_fields(*a[i], *b[i]))
                return c;
        return order(a.size(), b.size());
    });
}

int32_t behaviour::VertexDeclaration_9DC16B45::get_Count(void* handle)
{
    return managed_entry(kDeclaration.wrapper_type, "get_Count", "", int32_t(0),
                         [&]() { return static_cast<int32_t>(declaration_fields(class_object(handle)).size()); });
}

int32_t behaviour::VertexDeclaration_9DC16B45::get_Size(void* handle)
{
    return managed_entry(kDeclaration.wrapper_type, "get_Size", "", int32_t(0),
                         [&]() { return declaration_size(class_object(handle)); });
}

// Status 0 with the field, 2 for an index out of range (negative ones too: no index counts
// from the end), -1 with the error set.
int32_t behaviour::VertexDeclaration_9DC16B45::btp_SqGetItem(void* handle, int32_t index, void** out)
{
    *out = nullptr;
    // An index out of range is an answer, not an error, so it returns 2 without throwing; a throw
    // in the body gives -1. The out pointer was cleared beforehand and holds a handle only with
    // status 0.
    return managed_entry(kDeclaration.wrapper_type, "btp_SqGetItem", "", int32_t(-1), [&]() {
        std::vector<ClassPtr>& fields = declaration_fields(class_object(handle));
        if (index < 0 || static_cast<size_t>(index) >= fields.size())
            return int32_t(2);
        *out = class_handle(fields[static_cast<size_t>(index)]);
        return int32_t(0);
    });
}

int32_t behaviour::VertexField_C7714828::call_000_CompareTo(void* handle, void* other)
{
    return managed_entry(kField.wrapper_type, "call_000_CompareTo", "", int32_t(0), [&]() {
        return other == nullptr ? int32_t(1) : compare_fields(class_object(handle), class_object(other));
    });
}

int32_t behaviour::Vertex_A5D09DA7::call_000_CompareTo(void* handle, void* other)
{
    return managed_entry(kVertex.wrapper_type, "call_000_CompareTo", "", int32_t(0), [&]() {
        if (other == nullptr)
            return int32_t(1);
        // Only the numbers are compared, in field order; the declarations play no part. {1, 2}
        // against {1, 3} gives -1 at the second number, and {1, 2} against {1, 2, 0} gives -1 by
        // length.
        const std::vector<double>& a = class_object(handle).numbers;
        const std::vector<double>& b = class_object(other).numbers;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (int32_t c = order(a[i], b[i]))
                return c;
        return order(a.size(), b.size());
    });
}

void* behaviour::Vertex_A5D09DA7::call_000_ReadVector4(void* h, void* f)
{
    // Only the number of components has to fit, not their type: a field of four floats, doubles or
    // bytes can be read this way, and the numbers are handed on without scaling.
    return read_vector("call_000_ReadVector4", h, f, kVector4Shape);
}

void* behaviour::Vertex_A5D09DA7::call_000_ReadFVector4(void* h, void* f)
{
    // As above, but the value keeps its components in 32 bits, so a stored 0.1 comes back as about
    // 0.1000000015.
    return read_vector("call_000_ReadFVector4", h, f, kFVector4Shape);
}

void* behaviour::Vertex_A5D09DA7::call_000_ReadVector3(void* h, void* f)
{
    return read_vector("call_000_ReadVector3", h, f, kVector3Shape);
}

void* behaviour::Vertex_A5D09DA7::call_000_ReadFVector3(void* h, void* f)
{
    return read_vector("call_000_ReadFVector3", h, f, kFVector3Shape);
}

void* behaviour::Vertex_A5D09DA7::call_000_ReadVector2(void* h, void* f)
{
    // A field of three components is refused, not cut down to its first two.
    return read_vector("call_000_ReadVector2", h, f, kVector2Shape);
}

void* behaviour::Vertex_A5D09DA7::call_000_ReadFVector2(void* h, void* f)
{
    return read_vector("call_000_ReadFVector2", h, f, kFVector2Shape);
}

double behaviour::Vertex_A5D09DA7::call_000_ReadDouble(void* handle, void* field)
{
    // The 0.0 given on failure is also a valid number, so a caller has to look at the reported
    // error to tell the two apart.
    return managed_entry(kVertex.wrapper_type, "call_000_ReadDouble", "", 0.0,
                         [&]() { return read_scalar(handle, field); });
}

float behaviour::Vertex_A5D09DA7::call_000_ReadFloat(void* handle, void* field)
{
    // The range and count checks work on the stored doubles; narrowing to float is the last step.
    return managed_entry(kVertex.wrapper_type, "call_000_ReadFloat", "", 0.0f,
                         [&]() { return static_cast<float>(read_scalar(handle, field)); });
}

int32_t behaviour::gn_Iterable_6011DAA4::GetEnumerator(void* handle, VariantValue* out)
{
    *out = VariantValue {0, nullptr};
    return managed_entry(kFieldEnumerable, "GetEnumerator", "", int32_t(-1), [&]() {
        const gn::TagInfo* tag = gn::find_tag("6011DAA4");
        if (tag == nullptr)
            throw_managed("System.InvalidOperationException", "no generic tag 6011DAA4");
        // A shared reference, which the lambda below captures by value. It keeps the declaration
        // alive as long as the view holds the lambda, even after the caller's handle is released.
        ClassPtr declaration = class_ptr(handle);
        // The enumerator's type implements IDisposable, which must be known as an interface
        // before that type is declared.
        declare_managed_type("System.IDisposable", TypeKind::Interface, "");
        // The lambda looks the list up again at each call, so the view sees fields added or
        // cleared after the enumerator was made.
        void* view = gn::view_container<gn::ClassCat>(*tag, [declaration](bool) { return &declaration_fields(*declaration); });
        *out = VariantValue {0, new_handle(new gn::EnumeratorBase(*tag, view))};
        return int32_t(0);
    });
}

// NewVertex and NewIOConfig have internal linkage, so other source files cannot name them; the
// table entries give out their addresses.
void add_vertex_fixtures(std::vector<StandinEntry>& table)
{
    table.push_back({kFixtures, "NewVertex", entry_address(NewVertex)});
    table.push_back({kFixtures, "NewIOConfig", entry_address(NewIOConfig)});
}

}  // namespace standin
