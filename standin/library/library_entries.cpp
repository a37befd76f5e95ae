#include "library_entries.h"
#include "module_entries.h"
#include "render_model.h"
#include "render_variables.h"

// Every generated managed entry of the 3D module's wrapper types (generated_entries.cpp).
void add_generated_entries(std::vector<StandinEntry>& table);

namespace standin {

void add_library_entries(std::vector<StandinEntry>& table)
{
    add_scene_graph_entries(table);
    add_collection_entries(table);
    add_scene_io_entries(table);
    add_animation_entries(table);
    add_deformer_entries(table);
    add_transform_entries(table);
    add_math_entries(table);
    add_vertex_entries(table);
    add_file_system_entries(table);
    add_math_value_entries(table);
    add_interface_entries(table);
    add_render_target_entries(table);
    add_render_buffer_entries(table);
    add_profile_entries(table);
    add_curve_entries(table);
    add_surface_entries(table);
    add_shading_entries(table);
    add_format_entries(table);
    add_mesh_codec_entries(table);
    add_gltf_metadata_entries(table);
    add_primitive_entries(table);
    add_geometry_entries(table);
    add_vertex_element_entries(table);
    add_polygon_tool_entries(table);
    add_tri_mesh_entries(table);
    add_texture_data_entries(table);
    add_texture_codec_entries(table);
    add_render_state_entries(table);
    add_renderer_entries(table);
    add_render_variable_entries(table);
}

void add_module_entries(std::vector<StandinEntry>& table)
{
    // The library's own entries first: the first entry of a name is the one bound.
    add_library_entries(table);
    ::add_generated_entries(table);
}

}  // namespace standin
