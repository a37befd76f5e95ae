// Vertex elements of the library: each concrete kind is made with its VertexElementType and the
// modes CONTROL_POINT and DIRECT (a UV element maps DIFFUSE), and keeps its data as
// geometry_model.h says. Data set from vectors of fewer components are kept as FVector4 values
// whose missing components are zero; an element copied to another gives it its data, indices and
// modes.
#include <algorithm>
#include <string>
#include <utility>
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

// Clear, CopyTo and set_data take these as template arguments and use them only for the wrapper
// type an error is reported under. What they do to an element does not depend on them.
const ClassInfo& kElement = standin_class_2BF64E40_VertexElement;
const ClassInfo& kBools = standin_class_768E867E_VertexElementBoolsTemplate;
const ClassInfo& kDoubles = standin_class_2D8A432C_VertexElementDoublesTemplate;
const ClassInfo& kInts = standin_class_2BCEBDF1_VertexElementIntsTemplate;
const ClassInfo& kFVector = standin_class_04BEE807_VertexElementFVector;
const ClassInfo& kMaterialInfo = standin_class_682485BC_VertexElementMaterial;
const ClassInfo& kUserDataInfo = standin_class_828DCF0F_VertexElementUserData;

// The constructors of the concrete kinds, by VertexElementType.
const char* const kConstructors[] = {
    "ctor_000_VertexElementBinormal", "ctor_000_VertexElementNormal", "ctor_000_VertexElementTangent",
    "ctor_000_VertexElementMaterial", "ctor_000_VertexElementPolygonGroup", "ctor_000_VertexElementUV",
    "ctor_000_VertexElementVertexColor", "ctor_000_VertexElementSmoothingGroup",
    "ctor_000_VertexElementVertexCrease", "ctor_000_VertexElementEdgeCrease", "ctor_000_VertexElementUserData",
    "ctor_000_VertexElementVisibility", "ctor_000_VertexElementSpecular", "ctor_000_VertexElementWeight",
    "ctor_000_VertexElementHole",
};
constexpr int32_t kKinds = sizeof(kConstructors) / sizeof(kConstructors[0]);

// Type is both the element type to make and the position of its constructor's name in
// kConstructors, so the names must stay in the order of the types. NewElement<5> makes a UV
// element and reports errors as ctor_000_VertexElementUV.
template <int32_t Type>
void* NewElement()
{
    return managed_entry(element_class(Type).wrapper_type, kConstructors[Type], "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(new_element(Type, kControlPoint, kDirect)); });
}

template <const ClassInfo& Info>
void Clear(void* handle)
{
    managed_entry_void(Info.wrapper_type, "call_000_Clear", "", [&]() { clear_element(class_ptr(handle)); });
}

template <const ClassInfo& Info>
void CopyTo(void* handle, void* target)
{
    managed_entry_void(Info.wrapper_type, "call_000_CopyTo", [&] { return std::string(presence(target)); }, [&]() {
        if (target == nullptr)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'target')");
        // Both elements are held by shared pointers for the whole copy.
        ClassPtr from = class_ptr(handle), to = class_ptr(target);
        // What must agree is the way the data are kept, not the element type: two different kinds
        // with the same store can be copied to each other. The test comes before the first write,
        // so a refused copy leaves the target unchanged.
        if (element_store(element_type(*from)) != element_store(element_type(*to)))
            throw_managed("System.ArgumentException", "The target keeps another kind of data. (Parameter 'target')");
        set_element_items(to, element_items(from));
        set_element_indices(to, element_indices(from));
        // The modes go along with the items and indices because they say how those are to be read.
        // Other slots, such as a UV element's texture_mapping, are not written here.
        to->slot("mapping_mode") = Stored::of(mapping_mode(*from));
        to->slot("reference_mode") = Stored::of(reference_mode(*from));
    });
}

// The items of an array argument of the element tag `tag`: a managed array or list of it (kind
// 0, read from its container when it is one of the library's) or a Python list or sequence,
// each item read as `shape` (scalars: `read` gives the number).
std::vector<Point> vectors_of(const VariantValue* data, const char* tag, const ValueShape* shape, bool iterate)
{
    // For kinds 0 and 1 a missing value means a null argument. Data of another kind go to the
    // Python reader below.
    if (data == nullptr || ((data->kind == 0 || data->kind == 1) && data->value == nullptr))
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'data')");
    std::vector<Point> items;
    const auto add = [&](void* value) {
        Point p;
        // A null item is still added, only not marked present, so the items after it keep their
        // positions and indices into the data still fit.
        if (value != nullptr) {
            // Fills only as many numbers as the shape has and throws InvalidCastException for a
            // value of another type. Both paths of this function dereference shape, so it must not
            // be null.
            read_value(*shape, value, p.v);
            p.present = true;
        }
        items.push_back(p);
    };
    if (data->kind == 0 || data->kind == 1) {
        for (const gn::ValueCat::Item& item : gn::typed<gn::ValueCat>(data->value, tag_named(tag)).items()) {
            Point p;
            // The container already holds plain components, so they are copied without making a
            // handle for each item.
            std::copy(item.c, item.c + shape->components, p.v);
            p.present = true;
            items.push_back(p);
        }
        return items;
    }
    // iterate is true only for the UV element's AddData; the SetData entries pass false. Each item
    // arrives as a pointer to a VariantValue, whose value is the vector's handle.
    gn::read_python_items(data, tag_named(tag), iterate,
                          [&](const void* native) { add(static_cast<const VariantValue*>(native)->value); });
    return items;
}

template <typename T>
std::vector<Point> numbers_of(const VariantValue* data, const char* tag)
{
    if (data == nullptr || ((data->kind == 0 || data->kind == 1) && data->value == nullptr))
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'data')");
    std::vector<Point> items;
    const auto add = [&](double v) {
        Point p;
        // A scalar takes the first component of a Point, so numbers and vectors share one item
        // type and both can go to set_element_items.
        p.v[0] = v;
        p.present = true;
        items.push_back(p);
    };
    if (data->kind == 0 || data->kind == 1) {
        // T has to be the container's own number type: uint8_t for the bools, double for the
        // doubles. A byte 1 is kept as 1.0.
        for (T v : gn::typed<gn::NumberCat<T>>(data->value, tag_named(tag)).items())
            add(static_cast<double>(v));
        return items;
    }
    // Here the reader hands over a pointer to a T, not to a VariantValue as in vectors_of, so the
    // cast must name the same type as the tag.
    gn::read_python_items(
        data, tag_named(tag), false, [&](const void* native) { add(static_cast<double>(*static_cast<const T*>(native))); },
        true);
    return items;
}

// The caller passes the reading as a function so that it runs inside the managed_entry body, where
// a throw is reported under member.
template <const ClassInfo& Info, typename Read>
void set_data(void* handle, const char* member, const VariantValue* data, Read read)
{
    managed_entry_void(Info.wrapper_type, member, [&] { return kind_text(data); }, [&]() {
        // Held while a Python list's items are read: its code may release the caller's handle.
        ClassPtr element = class_ptr(handle);
        // read finishes before set_element_items starts, so if an item in the middle is refused
        // the element keeps its old data.
        set_element_items(element, read());
    });
}

// UV data are added after what the element holds; any iterable of vectors serves. The items are
// all read first: the iterable's code may change the element's data meanwhile, and what it added
// stays before them.
void add_data(void* handle, const char* member, const VariantValue* data, const char* tag, const ValueShape& shape)
{
    managed_entry_void(kVertexElementUV.wrapper_type, member, [&] { return kind_text(data); }, [&]() {
        // Held while the items are read: their code may release the caller's handle.
        ClassPtr element = class_ptr(handle);
        const std::vector<Point> added = vectors_of(data, tag, &shape, true);
        // Nothing is added unless every item could be read. Two vectors added to an element with
        // four land at positions 4 and 5, so indices already pointing at 0 to 3 keep their
        // meaning.
        append_element_items(element, added);
    });
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void behaviour::VertexElement_2BF64E40::call_000_SetIndices(void* handle, const VariantValue* data)
{
    managed_entry_void(kElement.wrapper_type, "call_000_SetIndices", [&] { return kind_text(data); }, [&]() {
        // Taken before the data are read, since running a Python sequence's code may release the
        // caller's handle.
        ClassPtr element = class_ptr(handle);
        set_element_indices(element, gn::int32_items(data));
    });
}

void behaviour::VertexElement_2BF64E40::call_000_Clear(void* a0) { Clear<kElement>(a0); }
void behaviour::VertexElementBoolsTemplate_768E867E::call_000_CopyTo(void* a0, void* a1) { CopyTo<kBools>(a0, a1); }

void behaviour::VertexElementBoolsTemplate_768E867E::call_000_SetData(void* h, const VariantValue* data)
{
    // The number type and the tag belong together: the tag names the collection type the argument
    // must be, and uint8_t is how its items are laid out.
    set_data<kBools>(h, "call_000_SetData", data, [&]() { return numbers_of<uint8_t>(data, "422E2CC8"); });
}

void behaviour::VertexElementBoolsTemplate_768E867E::call_000_Clear(void* a0) { Clear<kBools>(a0); }
void behaviour::VertexElementDoublesTemplate_2D8A432C::call_000_CopyTo(void* a0, void* a1) { CopyTo<kDoubles>(a0, a1); }

void behaviour::VertexElementDoublesTemplate_2D8A432C::call_000_SetData(void* h, const VariantValue* data)
{
    set_data<kDoubles>(h, "call_000_SetData", data, [&]() { return numbers_of<double>(data, "23DE84C0"); });
}

void behaviour::VertexElementDoublesTemplate_2D8A432C::call_000_Clear(void* a0) { Clear<kDoubles>(a0); }
void behaviour::VertexElementIntsTemplate_2BCEBDF1::call_000_CopyTo(void* a0, void* a1) { CopyTo<kInts>(a0, a1); }

void behaviour::VertexElementIntsTemplate_2BCEBDF1::call_000_SetData(void* h, const VariantValue* data)
{
    set_data<kInts>(h, "call_000_SetData", data, [&]() {
        std::vector<Point> items;
        // Every 32-bit integer fits a double exactly, so keeping the numbers as Point components
        // loses nothing.
        for (int32_t v : gn::int32_items(data)) {
            Point p;
            p.v[0] = v;
            p.present = true;
            items.push_back(p);
        }
        return items;
    });
}

void behaviour::VertexElementIntsTemplate_2BCEBDF1::call_000_Clear(void* a0) { Clear<kInts>(a0); }

void behaviour::VertexElementFVector_04BEE807::call_SetData__FVector4_array(void* h, const VariantValue* data)
{
    // The three overloads differ only in tag and shape. The member string is the name errors are
    // reported under and is numbered by overload, unlike the method's own name.
    set_data<kFVector>(h, "call_000_SetData", data, [&]() { return vectors_of(data, "F99DC78D", &kFVector4Shape, false); });
}

void behaviour::VertexElementFVector_04BEE807::call_SetData__FVector3_array(void* h, const VariantValue* data)
{
    set_data<kFVector>(h, "call_001_SetData", data, [&]() { return vectors_of(data, "BEE56651", &kFVector3Shape, false); });
}

void behaviour::VertexElementFVector_04BEE807::call_SetData__FVector2_array(void* h, const VariantValue* data)
{
    // The vector (0.5, 0.25) is kept as 0.5, 0.25, 0, 0.
    set_data<kFVector>(h, "call_002_SetData", data, [&]() { return vectors_of(data, "FFF3AE3D", &kFVector2Shape, false); });
}

void behaviour::VertexElementFVector_04BEE807::call_000_CopyTo(void* a0, void* a1) { CopyTo<kFVector>(a0, a1); }
void behaviour::VertexElementFVector_04BEE807::call_000_Clear(void* a0) { Clear<kFVector>(a0); }
void behaviour::VertexElementMaterial_682485BC::call_000_Clear(void* a0) { Clear<kMaterialInfo>(a0); }
void behaviour::VertexElementUserData_828DCF0F::call_000_Clear(void* a0) { Clear<kUserDataInfo>(a0); }

void* behaviour::VertexElementUV_B8C2466E::ctor_001_VertexElementUV(int32_t texture_mapping)
{
    return managed_entry(kVertexElementUV.wrapper_type, "ctor_001_VertexElementUV",
                         [&] { return "texture_mapping=" + std::to_string(texture_mapping); },
                         static_cast<void*>(nullptr), [&]() {
        // The same element that ctor_000 makes; only the texture mapping is set in addition,
        // before a handle to the element is given out.
        ClassPtr element = new_element(kUV, kControlPoint, kDirect);
        element->slot("texture_mapping") = Stored::of(texture_mapping);
        return class_handle(element);
    });
}

void behaviour::VertexElementUV_B8C2466E::call_AddData__IEnumerable_Vector2(void* h, const VariantValue* data)
{
    // The UV entries take the double-precision shapes, where the FVector entries above take the
    // 32-bit ones.
    add_data(h, "call_000_AddData", data, "690D13E3", kVector2Shape);
}

void behaviour::VertexElementUV_B8C2466E::call_AddData__IEnumerable_Vector3(void* h, const VariantValue* data)
{
    // Both overloads append the same kind of item, so one element can receive two- and
    // three-component vectors in turn.
    add_data(h, "call_001_AddData", data, "A8761733", kVector3Shape);
}

// Every concrete kind's constructor: the element of its type.
void* behaviour::VertexElementBinormal_ABAB98C0::ctor_000_VertexElementBinormal() { return NewElement<0>(); }
// In each of these the number must match the class it stands under, as it alone decides which
// element is made.
void* behaviour::VertexElementNormal_B8F0E38F::ctor_000_VertexElementNormal() { return NewElement<1>(); }
void* behaviour::VertexElementTangent_C8979F69::ctor_000_VertexElementTangent() { return NewElement<2>(); }
void* behaviour::VertexElementMaterial_682485BC::ctor_000_VertexElementMaterial() { return NewElement<3>(); }
void* behaviour::VertexElementPolygonGroup_C0331B60::ctor_000_VertexElementPolygonGroup() { return NewElement<4>(); }
void* behaviour::VertexElementUV_B8C2466E::ctor_000_VertexElementUV() { return NewElement<5>(); }
void* behaviour::VertexElementVertexColor_563E5A37::ctor_000_VertexElementVertexColor() { return NewElement<6>(); }
void* behaviour::VertexElementSmoothingGroup_66641923::ctor_000_VertexElementSmoothingGroup()
{
    return NewElement<7>();
}
void* behaviour::VertexElementVertexCrease_D8173212::ctor_000_VertexElementVertexCrease() { return NewElement<8>(); }
void* behaviour::VertexElementEdgeCrease_834D2C8A::ctor_000_VertexElementEdgeCrease() { return NewElement<9>(); }
void* behaviour::VertexElementUserData_828DCF0F::ctor_000_VertexElementUserData() { return NewElement<10>(); }
void* behaviour::VertexElementVisibility_95CF6731::ctor_000_VertexElementVisibility() { return NewElement<11>(); }
void* behaviour::VertexElementSpecular_7CF5ACCE::ctor_000_VertexElementSpecular() { return NewElement<12>(); }
void* behaviour::VertexElementWeight_6B9D9D28::ctor_000_VertexElementWeight() { return NewElement<13>(); }
// 14 is the last position in kConstructors. A further kind needs its name added there before it
// can be instantiated here.
void* behaviour::VertexElementHole_2509A773::ctor_000_VertexElementHole() { return NewElement<14>(); }

}  // namespace standin
