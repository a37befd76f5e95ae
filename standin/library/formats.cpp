// The library's file formats: the load and save options each format makes, and the per-node
// build settings that 3MF keeps (whether a node is built, the transform of its build, the type of
// its object). A node is buildable until told otherwise, with no build transform, and its object
// type is "model".
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "io_options.h"
#include "library_entries.h"

namespace standin {

namespace {

// Two independent jobs meet here. For options, both create calls go through one lookup: the format
// object is traced back to the static member it came from, that name is matched against a constant
// table, and the row's load or save class is instantiated with a link to the format. For 3MF,
// setters and getters share nothing but named slots on the node's own state, so a value outlives
// the call and no format object holds it. A slot that was never written reads as its default, so
// no setup call has to come first.
const ClassInfo& kFileFormat = standin_class_D008C472_FileFormat;
const ClassInfo& k3mf = standin_class_72DFEBD4_Microsoft3MFFormat;

// A null `load` or `save` means the format has no options in that direction, and asking for them
// ends in not_supported.
struct FormatOptions {
    const char* constant;  // the static member of FileFormat the format object comes from
    const ClassInfo* load;
    const ClassInfo* save;
};

// In this and the next four pairs, index 0 is the load class and index 1 the save class. The table
// rows rely on that order.
const ClassInfo* const kFbx[] = {&standin_class_DF8126CB_FbxLoadOptions, &standin_class_B80A04CC_FbxSaveOptions};
const ClassInfo* const kStl[] = {&standin_class_584EBCFE_StlLoadOptions, &standin_class_6F551229_StlSaveOptions};
const ClassInfo* const kGltf[] = {&standin_class_1AE84DC0_GltfLoadOptions, &standin_class_6D1F6A02_GltfSaveOptions};
const ClassInfo* const kRvm[] = {&standin_class_BA545FF9_RvmLoadOptions, &standin_class_0D210093_RvmSaveOptions};
const ClassInfo* const kJt[] = {&standin_class_1558F253_JtLoadOptions, &standin_class_7239482D_JtSaveOptions};
const ClassInfo* const kUsd = &standin_class_DE32ADB3_UsdSaveOptions;
const ClassInfo* const kX = &standin_class_BBF2305B_XLoadOptions;

// The formats that have options of their own; every other format makes none.
const FormatOptions kFormats[] = {
    {"FBX6100ASCII", kFbx[0], kFbx[1]}, {"FBX6100Binary", kFbx[0], kFbx[1]},
    {"FBX7200ASCII", kFbx[0], kFbx[1]}, {"FBX7200Binary", kFbx[0], kFbx[1]},
    {"FBX7300ASCII", kFbx[0], kFbx[1]}, {"FBX7300Binary", kFbx[0], kFbx[1]},
    {"FBX7400ASCII", kFbx[0], kFbx[1]}, {"FBX7400Binary", kFbx[0], kFbx[1]},
    {"FBX7500ASCII", kFbx[0], kFbx[1]}, {"FBX7500Binary", kFbx[0], kFbx[1]},
    {"FBX7600ASCII", kFbx[0], kFbx[1]}, {"FBX7600Binary", kFbx[0], kFbx[1]},
    {"FBX7700ASCII", kFbx[0], kFbx[1]}, {"FBX7700Binary", kFbx[0], kFbx[1]},
    {"STLBinary", kStl[0], kStl[1]}, {"STLASCII", kStl[0], kStl[1]},
    {"WavefrontOBJ", &standin_class_C4D10CDB_ObjLoadOptions, &standin_class_338F9E88_ObjSaveOptions},
    {"Discreet3DS", &standin_class_74539515_Discreet3dsLoadOptions, &standin_class_E32B135C_Discreet3dsSaveOptions},
    {"Collada", nullptr, &standin_class_E49E3176_ColladaSaveOptions},
    {"Universal3D", &standin_class_39B0EFF1_U3dLoadOptions, &standin_class_9EB19992_U3dSaveOptions},
    {"GLTF", kGltf[0], kGltf[1]}, {"GLTF2", kGltf[0], kGltf[1]},
    {"GLTF_Binary", kGltf[0], kGltf[1]}, {"GLTF2_Binary", kGltf[0], kGltf[1]},
    {"PDF", &standin_class_A10707BB_PdfLoadOptions, &standin_class_06C05D7F_PdfSaveOptions},
    {"PLY", &standin_class_5614CB68_PlyLoadOptions, &standin_class_81074F98_PlySaveOptions},
    {"XBinary", kX, nullptr}, {"XText", kX, nullptr},
    {"Draco", nullptr, &standin_class_6786333A_DracoSaveOptions},
    {"Microsoft3MF", nullptr, &standin_class_C82F02E0_Microsoft3MFSaveOptions},
    {"RvmText", kRvm[0], kRvm[1]}, {"RvmBinary", kRvm[0], kRvm[1]},
    {"SiemensJT8", kJt[0], kJt[1]}, {"SiemensJT9", kJt[0], kJt[1]}, {"SiemensJT10", kJt[0], kJt[1]},
    {"AMF", nullptr, &standin_class_B6EB949F_AmfSaveOptions},
    {"URDF", &standin_class_560326A9_UrdfLoadOptions, &standin_class_81F6A9D8_UrdfSaveOptions},
    {"XT", &standin_class_F7B58B5A_XtLoadOptions, nullptr},
    {"Velmor3DWeb", nullptr, &standin_class_75B6281D_QorwSaveOptions},
    {"HTML5", nullptr, &standin_class_1CFA6B4E_Html5SaveOptions},
    {"USD", nullptr, kUsd}, {"USDA", nullptr, kUsd}, {"USDZ", nullptr, kUsd},
};

// A new options object of the format's own class, which names the format it belongs to.
void* create_options(void* format, const char* member, bool load)
{
    return managed_entry(kFileFormat.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr self = class_ptr(format);
        // The name comes back with the accessor prefix, which is why the comparison below puts
        // "getsa_" before the row's constant: the row "PLY" matches "getsa_PLY".
        const std::string constant = class_static_member(kFileFormat, *self);
        for (const FormatOptions& row : kFormats) {
            const ClassInfo* type = load ? row.load : row.save;
            // A row with the right name but a null class is skipped like a mismatch. Load options
            // for "Collada" therefore run through the rest of the table, match nothing and reach
            // not_supported.
            if (constant != std::string("getsa_") + row.constant || type == nullptr)
                continue;
            auto options = std::make_shared<ClassState>(class_type(*type).name);
            options->slot("file_format") = Stored::of_object(self);
            return class_handle(options);
        }
        // The lambda returns nothing after this call, so it depends on not_supported leaving by an
        // exception.
        not_supported(kFileFormat, member);
    });
}

// ---- 3MF build settings, kept by the node ----

constexpr const char kBuildable[] = "microsoft_3mf.buildable";
constexpr const char kTransform[] = "microsoft_3mf.transform";
constexpr const char kObjectType[] = "microsoft_3mf.object_type";
// Names are compared exactly, so "Model" is refused. The error text in SetObjectType spells out
// the same five names and has to change along with this list.
const char* const kObjectTypes[] = {"model", "support", "solidsupport", "surface", "other"};

// The result is a reference to the node's live state, so a slot assigned through it changes the
// node itself. Each 3MF method calls this inside its entry's lambda, which keeps the null-node
// exception within managed_entry.
ClassState& node_of(void* node)
{
    if (node == nullptr)
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'node')");
    return class_object(node);
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::FileFormat_D008C472::call_000_CreateLoadOptions(void* format)
{
    return create_options(format, "call_000_CreateLoadOptions", true);
}

void* behaviour::FileFormat_D008C472::call_000_CreateSaveOptions(void* format)
{
    return create_options(format, "call_000_CreateSaveOptions", false);
}

// The unnamed first parameter is the format, which plays no part: the answer is the same whichever
// format object is asked.
bool behaviour::Microsoft3MFFormat_72DFEBD4::call_000_IsBuildable(void*, void* node)
{
    return managed_entry(k3mf.wrapper_type, "call_000_IsBuildable", "", false, [&]() {
        const Stored* buildable = node_of(node).find(kBuildable);
        // A missing slot counts as true; only a stored 0, left by SetBuildable with false, gives
        // false.
        return buildable == nullptr || buildable->as_int() != 0;
    });
}

NullBlittCsToPyArg_2D01B8A1 behaviour::Microsoft3MFFormat_72DFEBD4::call_000_GetTransformForBuild(void*, void* node)
{
    return managed_entry(k3mf.wrapper_type, "call_000_GetTransformForBuild", "", NullBlittCsToPyArg_2D01B8A1 {},
                         [&]() {
                             NullBlittCsToPyArg_2D01B8A1 r {};
                             const Stored* transform = node_of(node).find(kTransform);
                             r.value = transform ? transform->new_handle() : nullptr;
                             // The flag follows the handle and not the presence of the slot,
                             // because SetBuildable without a transform still leaves a slot,
                             // holding an empty Stored.
                             r.has_value = r.value != nullptr ? 1 : 0;
                             return r;
                         });
}

// Both settings are replaced on each call. Setting true with a transform and then false without
// one leaves the node unbuildable and the earlier transform gone.
void behaviour::Microsoft3MFFormat_72DFEBD4::call_000_SetBuildable(void*, void* node, bool value,
                                                                   NullBlittPyToCsArg_2D01B8A1 transform)
{
    managed_entry_void(
        k3mf.wrapper_type, "call_000_SetBuildable",
        [&] { return std::string(value ? "True" : "False") + (transform.has_value ? " transform" : " no transform"); },
        [&]() {
            ClassState& state = node_of(node);
            // The transform is converted before either slot is written, so if the conversion
            // throws, the node keeps its previous pair of settings.
            Stored kept = transform.has_value ? Stored::of_value(transform.value) : Stored();
            state.slot(kBuildable) = Stored::of(value);
            state.slot(kTransform) = std::move(kept);
        });
}

void behaviour::Microsoft3MFFormat_72DFEBD4::call_000_SetObjectType(void*, void* node, const StringArg* model_type)
{
    managed_entry_void(k3mf.wrapper_type, "call_000_SetObjectType", "", [&]() {
        // The node is checked before the type, so a call with both wrong reports the node.
        ClassState& state = node_of(node);
        const std::string type = required_utf8(model_type, "modelType");
        for (const char* known : kObjectTypes)
            if (type == known) {
                // The UTF-8 copy serves only for the comparison; the slot is filled from the
                // caller's argument. Returning here means the throw below is reached only when no
                // name matched, with the node's old type untouched.
                state.slot(kObjectType) = Stored::of(model_type);
                return;
            }
        throw_managed("System.ArgumentException", "'" + type
                                                      + "' is no 3MF object type: model, support, solidsupport, "
                                                        "surface or other. (Parameter 'modelType')");
    });
}

PyObjectOpaque* behaviour::Microsoft3MFFormat_72DFEBD4::call_000_GetObjectType(void*, void* node)
{
    return managed_entry(k3mf.wrapper_type, "call_000_GetObjectType", "", static_cast<PyObjectOpaque*>(nullptr),
                         [&]() {
                             const Stored* type = node_of(node).find(kObjectType);
                             // A stored type needs no second check, since SetObjectType writes the
                             // slot only after a match.
                             if (type != nullptr)
                                 return type->to_python();
                             const std::u16string model = u"model";
                             // `arg` points into the buffer of `model`, with a length of 5, so
                             // `model` has to live until the conversion is done. The default is
                             // built for the reply only and is not written to the node.
                             StringArg arg {static_cast<int32_t>(model.size()), 2, model.data()};
                             return Stored::of(&arg).to_python();
                         });
}

}  // namespace standin
