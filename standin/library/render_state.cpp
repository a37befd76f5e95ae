// The library's shader sources and fixed-function render state. A render state starts as the
// usual pipeline defaults (depth test on, culling off with back faces as its mode, polygons
// filled, every stencil bit compared) and owns one stencil state per face, which its readers
// change in place. Render states compare by their settings in property order; every state is
// greater than none. A GLSL source keeps the text of the include files it is given, by file name.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "interop_registrations.h"
#include "library_entries.h"
#include "vector_access.h"

namespace standin {

namespace {

const ClassInfo& kRenderState = standin_class_605190F5_RenderState;
const ClassInfo& kStencilState = standin_class_A8D62AD0_StencilState;
const ClassInfo& kGLSLSource = standin_class_5CF4AFB5_GLSLSource;

// The managed enumeration values the defaults take.
constexpr int32_t kCompareLess = 1, kCompareAlways = 7, kCullBack = 1, kCounterClockwise = 1, kFill = 2,
                  kBlendOne = 1;

// The settings a comparison reads, in property order (the stencil faces follow them).
constexpr char kBlendColor[] = "blend_color";  // a vector, compared component by component
const char* const kStateKeys[] = {"blend", kBlendColor, "source_blend_factor", "destination_blend_factor", "cull_face",
                                  "cull_face_mode", "front_face", "depth_test", "depth_mask", "depth_function",
                                  "stencil_test", "stencil_reference", "stencil_mask", "scissor_test",
                                  "polygon_mode"};
const char* const kStencilKeys[] = {"compare", "fail_action", "depth_fail_action", "pass_action"};

ClassPtr new_stencil_state()
{
    auto face = std::make_shared<ClassState>(class_type(kStencilState).name);
    face->slot("compare") = Stored::of(kCompareAlways);
    return face;
}

int64_t setting(const ClassState& object, const char* key)
{
    const Stored* value = object.find(key);
    return value ? value->as_int() : 0;
}

// Two single-precision numbers as the managed float orders them: NaN below every number and
// equal to itself.
int32_t compare_float(double x, double y)
{
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) == std::isnan(y) ? 0 : std::isnan(x) ? -1 : 1;
    return x < y ? -1 : x > y ? 1 : 0;
}

int32_t compare_vector(const ClassState& a, const ClassState& b, const char* key)
{
    const double none[4] = {0, 0, 0, 0};  // what the getter gives while none is set
    double x[4], y[4];
    stored_components(a, key, kFVector4Shape, none, x);
    stored_components(b, key, kFVector4Shape, none, y);
    for (int c = 0; c < 4; ++c)
        if (const int32_t order = compare_float(x[c], y[c]))
            return order;
    return 0;
}

template <size_t N>
int32_t compare_settings(const ClassState& a, const ClassState& b, const char* const (&keys)[N])
{
    for (const char* key : keys) {
        if (key == kBlendColor) {
            if (const int32_t order = compare_vector(a, b, key))
                return order;
            continue;
        }
        const int64_t x = setting(a, key), y = setting(b, key);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

int32_t compare_faces(const ClassState& a, const ClassState& b, const char* key)
{
    const Stored* x = a.find(key);
    const Stored* y = b.find(key);
    if (x == nullptr || y == nullptr || !x->object() || !y->object())
        return 0;
    return compare_settings(*x->object(), *y->object(), kStencilKeys);
}

const char* text_presence(const StringArg* text)
{
    return text != nullptr && text->length >= 0 ? "set" : "null";
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::RenderState_605190F5::ctor_000_RenderState()
{
    return managed_entry(kRenderState.wrapper_type, "ctor_000_RenderState", "", static_cast<void*>(nullptr), [&]() {
        auto state = std::make_shared<ClassState>(class_type(kRenderState).name);
        state->slot("source_blend_factor") = Stored::of(kBlendOne);
        state->slot("cull_face_mode") = Stored::of(kCullBack);
        state->slot("front_face") = Stored::of(kCounterClockwise);
        state->slot("depth_test") = Stored::of(true);
        state->slot("depth_mask") = Stored::of(true);
        state->slot("depth_function") = Stored::of(kCompareLess);
        state->slot("stencil_mask") = Stored::of(UINT32_MAX);
        state->slot("polygon_mode") = Stored::of(kFill);
        state->slot("stencil_front_face") = Stored::of_object(new_stencil_state());
        state->slot("stencil_back_face") = Stored::of_object(new_stencil_state());
        return class_handle(state);
    });
}

int32_t behaviour::RenderState_605190F5::call_000_CompareTo(void* handle, void* other)
{
    auto summary = [&] { return std::string(presence(other)); };
    return managed_entry(kRenderState.wrapper_type, "call_000_CompareTo", summary, int32_t(0), [&]() -> int32_t {
        const ClassState& self = class_object(handle);
        if (other == nullptr)
            return 1;
        const ClassState& that = class_object(other);
        int32_t order = compare_settings(self, that, kStateKeys);
        if (order == 0)
            order = compare_faces(self, that, "stencil_front_face");
        if (order == 0)
            order = compare_faces(self, that, "stencil_back_face");
        return order;
    });
}

void behaviour::GLSLSource_5CF4AFB5::call_000_DefineInclude(void* handle, const StringArg* file_name,
                                                            const StringArg* content)
{
    auto summary = [&] { return std::string(text_presence(file_name)) + " " + text_presence(content); };
    managed_entry_void(kGLSLSource.wrapper_type, "call_000_DefineInclude", summary, [&]() {
        Stored name = Stored::of(file_name);
        if (name.kind() != Stored::Text)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'fileName')");
        class_object(handle).slot("include:" + utf16_to_utf8(name.text())) = Stored::of(content);
    });
}

}  // namespace standin
