// The renderer's shader variables and post-processing effects (see render_variables.h). The
// table keeps every variable by its property's name, as every object of the library does, so the
// settable ones round trip; the three products are read from the matrices they are made of, in the
// library's row-vector convention (a point p is drawn at p World View Projection).
#include "render_variables.h"

#include <cmath>
#include <string>

#include "behaviours.h"
#include "generated_classes.h"
#include "vector_access.h"

namespace standin {

namespace {

const ClassInfo& kVariables = standin_class_3DD6DA12_RendererVariableManager;
const ClassInfo& kPostProcessing = standin_class_7E6E7D59_PostProcessing;

const char* const kMatrices[] = {"matrix_world", "matrix_view", "matrix_projection", "matrix_light_space"};

Matrix4x4 stored_matrix(const ClassState& variables, const char* key)
{
    const Matrix4x4 neutral = identity();
    Matrix4x4 out;
    stored_components(variables, key, kFMatrix4Shape, neutral.m, out.m);
    return out;
}

// The inverse transpose of the world matrix's linear part, which carries normals as the world
// carries points; the translation does not act on a normal.
Matrix4x4 world_normal(const Matrix4x4& world)
{
    auto m = [&](int r, int c) { return world.at(r % 3, c % 3); };
    Matrix4x4 out = identity();
    double det = 0.0;
    for (int c = 0; c < 3; ++c)
        det += world.at(0, c) * (m(1, c + 1) * m(2, c + 2) - m(1, c + 2) * m(2, c + 1));
    if (det == 0.0 || !std::isfinite(det))
        throw_managed("System.InvalidOperationException", "The world matrix is not invertible.");
    // The cofactor of (r, c) divided by the determinant is the inverse's (c, r): the transpose
    // of the inverse holds it at (r, c).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.at(r, c) = (m(r + 1, c + 1) * m(r + 2, c + 2) - m(r + 1, c + 2) * m(r + 2, c + 1)) / det;
    return out;
}

void* product(const char* member, void* handle, Matrix4x4 (*make)(const ClassState& variables))
{
    return managed_entry(kVariables.wrapper_type, member, "", static_cast<void*>(nullptr),
                         [&]() { return make_value(kFMatrix4Shape, make(class_object(handle)).m); });
}

}  // namespace

ClassPtr new_renderer_variables()
{
    auto variables = std::make_shared<ClassState>(class_type(kVariables).name);
    const Matrix4x4 neutral = identity();
    for (const char* key : kMatrices)
        variables->slot(key) = stored_value(kFMatrix4Shape, neutral.m);
    const double origin[3] = {0, 0, 0}, none[2] = {0, 0};
    variables->slot("camera_position") = stored_value(kFVector3Shape, origin);
    variables->slot("shadow_caster") = stored_value(kFVector3Shape, origin);
    variables->slot("world_ambient") = stored_value(kFVector3Shape, origin);
    variables->slot("viewport_size") = stored_value(kFVector2Shape, none);
    variables->slot("world_time") = Stored::of(0.0f);
    variables->slot("depth_bias") = Stored::of(0.0f);
    return variables;
}

void set_world_matrix(ClassState& variables, const Matrix4x4& world)
{
    variables.slot("matrix_world") = stored_value(kFMatrix4Shape, world.m);
}

void set_viewport_size(ClassState& variables, double width, double height)
{
    const double size[2] = {width, height};
    variables.slot("viewport_size") = stored_value(kFVector2Shape, size);
}

void set_world_time(ClassState& variables, double seconds)
{
    variables.slot("world_time") = Stored::of(static_cast<float>(seconds));
}

void set_world_ambient(ClassState& variables, const double rgb[3])
{
    variables.slot("world_ambient") = stored_value(kFVector3Shape, rgb);
}

ClassPtr new_post_processing(const StringArg* name)
{
    auto effect = std::make_shared<ClassState>(class_type(kPostProcessing).name);
    effect->slot("name") = Stored::of(name);
    return effect;
}

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::RendererVariableManager_3DD6DA12::get_MatrixViewProjection(void* handle)
{
    return product("get_MatrixViewProjection", handle, [](const ClassState& v) {
        return multiply(stored_matrix(v, "matrix_view"), stored_matrix(v, "matrix_projection"));
    });
}

void* behaviour::RendererVariableManager_3DD6DA12::get_MatrixWorldViewProjection(void* handle)
{
    return product("get_MatrixWorldViewProjection", handle, [](const ClassState& v) {
        return multiply(multiply(stored_matrix(v, "matrix_world"), stored_matrix(v, "matrix_view")),
                        stored_matrix(v, "matrix_projection"));
    });
}

void* behaviour::RendererVariableManager_3DD6DA12::get_MatrixWorldNormal(void* handle)
{
    return product("get_MatrixWorldNormal", handle,
                   [](const ClassState& v) { return world_normal(stored_matrix(v, "matrix_world")); });
}

}  // namespace standin

// Exported for the tests, which have no renderer of their own: a new ticket for a variable table
// the renderer told a world matrix (16 values, row by row), a viewport size, a time and an ambient
// colour, as it does while it renders.
extern "C" __attribute__((visibility("default"))) void* velmor_standin_render_variables(const double* world,
                                                                                      double width, double height,
                                                                                      double seconds,
                                                                                      const double* ambient)
{
    using namespace standin;
    return managed_entry("Velmor.Standin.Fixtures.Render", "Variables", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr variables = new_renderer_variables();
        set_world_matrix(*variables, Matrix4x4::of(world));
        set_viewport_size(*variables, width, height);
        set_world_time(*variables, seconds);
        set_world_ambient(*variables, ambient);
        return class_handle(variables);
    });
}
