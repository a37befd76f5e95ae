// The shading side of the library. A material keeps its textures in named slots, in the order in
// which each slot was first set; iterating the material yields those slots, live (a slot set
// again shows its new texture). A slot set to no texture stays, holding none. The texture
// properties of the physically based materials are slots of the material too, so a texture set
// through a property is found by its slot name and the other way round. A PBR material made from
// another material takes over its name, its slots and the colours that have a PBR counterpart.
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"
#include "vector_access.h"

namespace standin {

namespace {

// Each reference serves in up to two ways below: its wrapper_type labels the entry handed to
// managed_entry, and class_type(...).name gives the type name that new objects are made with and
// that FromMaterial compares.
const ClassInfo& kMaterial = standin_class_D6715F6C_Material;
const ClassInfo& kSlot = standin_class_065798F7_TextureSlot;
const ClassInfo& kPbr = standin_class_6E103CD8_PbrMaterial;
const ClassInfo& kPbrSpecular = standin_class_29622ADC_PbrSpecularMaterial;
const ClassInfo& kTextureBase = standin_class_A721223D_TextureBase;
const ClassInfo& kTechnique = standin_class_58F872DC_ShaderTechnique;

// The library's slot names.
const char kSpecular[] = "Specular";
// A slot name is the only link between a texture property and its slot, and two classes can share
// one: kDiffuse backs AlbedoTexture on kPbr and DiffuseTexture on kPbrSpecular. Changing a string
// here changes the constant a caller reads and the slot the property uses together.
const char kDiffuse[] = "Diffuse";
const char kEmissive[] = "Emissive";
const char kAmbient[] = "Ambient";
const char kNormal[] = "Normal";
const char kSpecularGlossiness[] = "SpecularGlossiness";
const char kOcclusion[] = "Occlusion";
const char kMetallicRoughness[] = "MetallicRoughness";

// Returns the material's own list by reference, so a push_back through it changes the material. It
// goes through the non-const slot(), which also works on a new object that has no list yet; that
// is why even the read paths take a non-const material.
std::vector<ClassPtr>& slots(ClassState& material)
{
    return material.slot("texture_slots").many();
}

Stored text_value(const std::u16string& text)
{
    // The length counts UTF-16 code units, not bytes or characters: "Normal" gives 6, and a
    // character outside the basic plane counts as 2. The argument only points into `text`, which
    // must outlive it.
    StringArg arg {static_cast<int32_t>(text.size()), 2, text.data()};
    return Stored::of(&arg);
}

// For names that come from a caller. The second argument is the parameter name that required_text
// is given for its error; names from the tables take slot_named instead.
std::u16string slot_key(const StringArg* name)
{
    return required_text(name, "slotName");
}

// Gives null when no slot has the name, and adds nothing to the list. Both texture_in and
// put_texture rest on this lookup, which is what keeps the by-name calls and the texture
// properties in agreement.
ClassPtr find_slot(ClassState& material, const std::u16string& name)
{
    return find_by_text(slots(material), "slot_name", name);
}

// Reading never adds a slot: an unknown name gives null and leaves the order of the list
// untouched. For a known slot the stored value itself makes the handle, so the caller gets the
// texture object that is in the slot.
void* texture_in(ClassState& material, const std::u16string& name)
{
    ClassPtr slot = find_slot(material, name);
    const Stored* texture = slot ? slot->find("texture") : nullptr;
    return texture != nullptr ? texture->new_handle() : nullptr;
}

// Keeps one slot per name, since a new one is appended only when the lookup finds none. Setting
// Normal, then Diffuse, then Normal again leaves two slots in the order Normal, Diffuse, with the
// first holding the later texture. The existing slot object is changed in place, so a holder of
// that slot sees the change.
void put_texture(ClassState& material, const std::u16string& name, const ClassPtr& texture)
{
    ClassPtr slot = find_slot(material, name);
    if (!slot) {
        slot = std::make_shared<ClassState>(class_type(kSlot).name);
        slot->slot("slot_name") = text_value(name);
        slots(material).push_back(slot);
    }
    // This runs for a null texture too, overwriting the old value with an empty one instead of
    // removing the slot. A null texture for an unknown name therefore still adds a slot.
    slot->slot("texture") = texture ? Stored::of_object(texture) : Stored();
}

// Null is a valid argument here, meaning no texture, so it is passed on as a null pointer and only
// a real handle is resolved.
ClassPtr texture_arg(void* texture)
{
    return texture != nullptr ? class_ptr(texture) : nullptr;
}

constexpr const char kSlotEnumerable[] = "Velmor.Loomix.Generic.SiApiEnumerable_E9A6BE90";

// The slot-name constants, asked for on every read.
struct SlotConstant {
    const ClassInfo& owner;
    const char* member;
    const char* value;
};

// The row number is the template argument of Constant in the getsa_ entries near the end of the
// file, so rows can be appended freely, but inserting or reordering them means renumbering those
// entries.
const SlotConstant kConstants[] = {
    {kMaterial, "getsa_MapSpecular", kSpecular},       {kMaterial, "getsa_MapDiffuse", kDiffuse},
    {kMaterial, "getsa_MapEmissive", kEmissive},       {kMaterial, "getsa_MapAmbient", kAmbient},
    {kMaterial, "getsa_MapNormal", kNormal},           {kPbrSpecular, "getsa_MapSpecularGlossiness", kSpecularGlossiness},
};

// The getsa_ entries take no argument that could carry a row, so the row is fixed at compile time.
// Constant<5>, for example, builds "SpecularGlossiness" under the kPbrSpecular wrapper type.
template <size_t I>
PyObjectOpaque* Constant()
{
    const SlotConstant& c = kConstants[I];
    return managed_entry(c.owner.wrapper_type, c.member, "", static_cast<PyObjectOpaque*>(nullptr),
                         [&]() { return build_py_string(c.value); });
}

// The texture properties of the PBR materials and the slots behind them.
struct SlotProperty {
    const ClassInfo& owner;
    const char* getter;
    const char* setter;
    const char* slot;
};

// Rows are addressed by position: 0 to 5 belong to kPbr and 6 to 9 to kPbrSpecular, and the getter
// and setter entries below must use the same number for the same property. Both classes have a
// NormalTexture row, because each row also carries the class its calls are reported under.
const SlotProperty kSlotProperties[] = {
    {kPbr, "get_NormalTexture", "set_NormalTexture", kNormal},
    {kPbr, "get_SpecularTexture", "set_SpecularTexture", kSpecular},
    {kPbr, "get_AlbedoTexture", "set_AlbedoTexture", kDiffuse},
    {kPbr, "get_OcclusionTexture", "set_OcclusionTexture", kOcclusion},
    {kPbr, "get_MetallicRoughness", "set_MetallicRoughness", kMetallicRoughness},
    {kPbr, "get_EmissiveTexture", "set_EmissiveTexture", kEmissive},
    {kPbrSpecular, "get_NormalTexture", "set_NormalTexture", kNormal},
    {kPbrSpecular, "get_SpecularGlossinessTexture", "set_SpecularGlossinessTexture", kSpecularGlossiness},
    {kPbrSpecular, "get_DiffuseTexture", "set_DiffuseTexture", kDiffuse},
    {kPbrSpecular, "get_EmissiveTexture", "set_EmissiveTexture", kEmissive},
};

// Slot names are compared and stored as UTF-16, while the tables hold narrow strings, so the name
// is converted on each property call.
std::u16string slot_named(const char* name)
{
    return utf8_to_utf16(name);
}

template <size_t I>
void* GetSlotProperty(void* handle)
{
    const SlotProperty& p = kSlotProperties[I];
    return managed_entry(p.owner.wrapper_type, p.getter, "", static_cast<void*>(nullptr),
                         [&]() { return texture_in(class_object(handle), slot_named(p.slot)); });
}

template <size_t I>
void SetSlotProperty(void* handle, void* texture)
{
    const SlotProperty& p = kSlotProperties[I];
    managed_entry_void(p.owner.wrapper_type, p.setter, [&] { return std::string("texture=") + presence(texture); },
                       [&]() { put_texture(class_object(handle), slot_named(p.slot), texture_arg(texture)); });
}

// An absent or empty source value leaves the target as it is. FromMaterial depends on this when it
// tries two sources for one target: the one that is missing does not wipe out the one that was
// found.
void copy_value(const ClassState& from, const char* from_key, ClassState& to, const char* to_key)
{
    const Stored* value = from.find(from_key);
    if (value != nullptr && value->kind() != Stored::Empty)
        to.slot(to_key) = value->copy();
}

// The texture transform's three methods set the UV properties.
template <int Shape>
void set_uv(const char* member, const char* key, void* handle, double u, double v)
{
    // The shape decides how the numbers are stored under `key`: 2 selects kVector2Shape, and any
    // other value kVector3Shape. The third number is for the latter, so a rotation of (0.5, 0.25)
    // is stored from 0.5, 0.25, 0.0.
    managed_entry_void(kTextureBase.wrapper_type, member, "", [&]() {
        const double c[] = {u, v, 0.0};
        class_object(handle).slot(key) = stored_value(Shape == 2 ? kVector2Shape : kVector3Shape, c);
    });
}

// Used for descriptions only. It accepts null, which it shows as "null", because the check that
// refuses a null property sits in the body of AddBinding and not in its description.
std::string text_or_null(const StringArg* text)
{
    Stored value = Stored::of(text);
    return value.kind() == Stored::Text ? utf16_to_utf8(value.text()) : "null";
}

// The entries of the constants and the slot properties, one per row of their tables.
}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::Material_D6715F6C::call_000_GetTexture(void* handle, const StringArg* slot_name)
{
    return managed_entry(kMaterial.wrapper_type, "call_000_GetTexture", "", static_cast<void*>(nullptr),
                         [&]() { return texture_in(class_object(handle), slot_key(slot_name)); });
}

void behaviour::Material_D6715F6C::call_000_SetTexture(void* handle, const StringArg* slot_name, void* texture)
{
    managed_entry_void(kMaterial.wrapper_type, "call_000_SetTexture", [&] { return std::string("texture=") + presence(texture); },
                       [&]() { put_texture(class_object(handle), slot_key(slot_name), texture_arg(texture)); });
}

// A PBR material is its own PBR form; any other material gives a new one.
void* behaviour::PbrMaterial_6E103CD8::call_000_FromMaterial(void* material)
{
    // The source is only read, except that its slot list may come into being when it is walked.
    // The new material gets slot objects of its own, but they hold the same texture objects as the
    // source's, so a change to a texture shows in both materials.
    return managed_entry(kPbr.wrapper_type, "call_000_FromMaterial", [&] { return std::string("material=") + presence(material); },
                         static_cast<void*>(nullptr), [&]() -> void* {
                             if (material == nullptr)
                                 return nullptr;
                             ClassPtr source = class_ptr(material);
                             // The type name must match exactly. A kPbr source comes back as a
                             // handle to the same object, so changes through the result reach the
                             // original, whereas a kPbrSpecular source goes through the conversion
                             // below.
                             if (source->type_name == class_type(kPbr).name)
                                 return class_handle(source);
                             auto pbr = std::make_shared<ClassState>(class_type(kPbr).name);
                             copy_value(*source, "name", *pbr, "name");
                             // Slots are copied by name and in order, which carries a kPbrSpecular
                             // source's DiffuseTexture over to AlbedoTexture, as both use
                             // "Diffuse". A "SpecularGlossiness" slot is carried too; no kPbr
                             // property reads it, but GetTexture finds it by name.
                             for (const ClassPtr& slot : slots(*source)) {
                                 const Stored* name = slot ? slot->find("slot_name") : nullptr;
                                 const Stored* texture = slot->find("texture");
                                 // A slot without a text name has no key to be stored under and is
                                 // left out. A named slot that holds no texture is still made in
                                 // the new material.
                                 if (name != nullptr && name->kind() == Stored::Text)
                                     put_texture(*pbr, name->text(), texture ? texture->object() : nullptr);
                             }
                             copy_value(*source, "diffuse_color", *pbr, "albedo");    // Lambert, Phong
                             // The order matters when a source holds both values: this second copy
                             // replaces the albedo taken from "diffuse_color". With only one of
                             // them present, that one is used.
                             copy_value(*source, "diffuse", *pbr, "albedo");          // specular-glossiness
                             copy_value(*source, "emissive_color", *pbr, "emissive_color");
                             copy_value(*source, "transparency", *pbr, "transparency");
                             return class_handle(pbr);
                         });
}

void behaviour::TextureBase_A721223D::call_000_SetTranslation(void* handle, double u, double v)
{
    set_uv<2>("call_000_SetTranslation", "uv_translation", handle, u, v);
}

void behaviour::TextureBase_A721223D::call_000_SetScale(void* handle, double u, double v)
{
    set_uv<2>("call_000_SetScale", "uv_scale", handle, u, v);
}

void behaviour::TextureBase_A721223D::call_000_SetRotation(void* handle, double u, double v)
{
    set_uv<3>("call_000_SetRotation", "uv_rotation", handle, u, v);
}

// A technique keeps each property's shader parameter (a later binding of the property wins).
void behaviour::ShaderTechnique_58F872DC::call_000_AddBinding(void* handle, const StringArg* property,
                                                              const StringArg* shader_parameter)
{
    managed_entry_void(
        kTechnique.wrapper_type, "call_000_AddBinding",
        [&] { return "property=" + text_or_null(property) + " shader_parameter=" + text_or_null(shader_parameter); },
        [&]() {
            // The "binding " prefix keeps a property's key apart from the technique's other
            // values: a property called "name" is stored under "binding name". Only the property
            // is required; the shader parameter is stored as given.
            const std::string name = utf16_to_utf8(required_text(property, "property"));
            class_object(handle).slot("binding " + name) = Stored::of(shader_parameter);
        });
}

// The numbers from here on are row positions in kConstants for Constant, and in kSlotProperties
// for GetSlotProperty and SetSlotProperty. A wrong number still compiles, but reads another row's
// constant or slot.
PyObjectOpaque* behaviour::Material_D6715F6C::getsa_MapSpecular() { return Constant<0>(); }
PyObjectOpaque* behaviour::Material_D6715F6C::getsa_MapDiffuse() { return Constant<1>(); }
PyObjectOpaque* behaviour::Material_D6715F6C::getsa_MapEmissive() { return Constant<2>(); }
PyObjectOpaque* behaviour::Material_D6715F6C::getsa_MapAmbient() { return Constant<3>(); }
PyObjectOpaque* behaviour::Material_D6715F6C::getsa_MapNormal() { return Constant<4>(); }
PyObjectOpaque* behaviour::PbrSpecularMaterial_29622ADC::getsa_MapSpecularGlossiness() { return Constant<5>(); }
void* behaviour::PbrMaterial_6E103CD8::get_NormalTexture(void* a0) { return GetSlotProperty<0>(a0); }
void* behaviour::PbrMaterial_6E103CD8::get_SpecularTexture(void* a0) { return GetSlotProperty<1>(a0); }
void* behaviour::PbrMaterial_6E103CD8::get_AlbedoTexture(void* a0) { return GetSlotProperty<2>(a0); }
void* behaviour::PbrMaterial_6E103CD8::get_OcclusionTexture(void* a0) { return GetSlotProperty<3>(a0); }
void* behaviour::PbrMaterial_6E103CD8::get_MetallicRoughness(void* a0) { return GetSlotProperty<4>(a0); }
void* behaviour::PbrMaterial_6E103CD8::get_EmissiveTexture(void* a0) { return GetSlotProperty<5>(a0); }
void* behaviour::PbrSpecularMaterial_29622ADC::get_NormalTexture(void* a0) { return GetSlotProperty<6>(a0); }
void* behaviour::PbrSpecularMaterial_29622ADC::get_SpecularGlossinessTexture(void* a0)
{
    return GetSlotProperty<7>(a0);
}
void* behaviour::PbrSpecularMaterial_29622ADC::get_DiffuseTexture(void* a0) { return GetSlotProperty<8>(a0); }
void* behaviour::PbrSpecularMaterial_29622ADC::get_EmissiveTexture(void* a0) { return GetSlotProperty<9>(a0); }
void behaviour::PbrMaterial_6E103CD8::set_NormalTexture(void* a0, void* a1) { SetSlotProperty<0>(a0, a1); }
void behaviour::PbrMaterial_6E103CD8::set_SpecularTexture(void* a0, void* a1) { SetSlotProperty<1>(a0, a1); }
void behaviour::PbrMaterial_6E103CD8::set_AlbedoTexture(void* a0, void* a1) { SetSlotProperty<2>(a0, a1); }
void behaviour::PbrMaterial_6E103CD8::set_OcclusionTexture(void* a0, void* a1) { SetSlotProperty<3>(a0, a1); }
void behaviour::PbrMaterial_6E103CD8::set_MetallicRoughness(void* a0, void* a1) { SetSlotProperty<4>(a0, a1); }
void behaviour::PbrMaterial_6E103CD8::set_EmissiveTexture(void* a0, void* a1) { SetSlotProperty<5>(a0, a1); }
void behaviour::PbrSpecularMaterial_29622ADC::set_NormalTexture(void* a0, void* a1) { SetSlotProperty<6>(a0, a1); }
void behaviour::PbrSpecularMaterial_29622ADC::set_SpecularGlossinessTexture(void* a0, void* a1)
{
    SetSlotProperty<7>(a0, a1);
}
void behaviour::PbrSpecularMaterial_29622ADC::set_DiffuseTexture(void* a0, void* a1) { SetSlotProperty<8>(a0, a1); }
void behaviour::PbrSpecularMaterial_29622ADC::set_EmissiveTexture(void* a0, void* a1) { SetSlotProperty<9>(a0, a1); }

// The callback returns the address of the material's own list, not of a copy, so the pointer is
// good only while that material lives.
int32_t behaviour::gn_Iterable_E9A6BE90::GetEnumerator(void* handle, VariantValue* out)
{
    return enumerate_class_list("E9A6BE90", kSlotEnumerable, handle, out,
                                [](const ClassPtr& material) { return &slots(*material); });
}

}  // namespace standin
