// The renderer's table of shader variables and its post-processing effects in the library's
// software render model (see render_model.h). The renderer owns one table; Python sets the view,
// projection and light-space matrices, the camera position, the shadow caster, the shadow map and
// the depth bias, and the renderer tells the table the rest while it renders (the world matrix of
// the entity drawn, the viewport's size, the time, the scene's ambient colour). The view-projection,
// world-view-projection and world-normal matrices are computed from the others on every read.
#pragma once

#include <vector>

#include "class_entries.h"
#include "transform_math.h"

namespace standin {

// A new table: every matrix the identity, the camera and the shadow caster at the origin, no
// shadow map, depth bias, time and viewport size zero, a black ambient colour.
ClassPtr new_renderer_variables();

// What the renderer tells the table.
void set_world_matrix(ClassState& variables, const Matrix4x4& world);
void set_viewport_size(ClassState& variables, double width, double height);
void set_world_time(ClassState& variables, double seconds);
void set_world_ambient(ClassState& variables, const double rgb[3]);

// A new post-processing effect of the name (null: none), without an input texture.
ClassPtr new_post_processing(const StringArg* name);

}  // namespace standin
