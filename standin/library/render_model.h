// The library's software render model, shared by its render targets, its render factory and its
// renderer: render textures and windows are targets that keep their viewports; a render texture's
// colour targets are 2D texture units that keep their pixels (R8G8B8A8, rows top down); a
// viewport's area of its target is cleared to its background colour. Buffers keep the bytes
// loaded into them, descriptor sets the resources bound into them. No GPU is involved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "class_entries.h"

namespace standin {

// TextureType values of the library.
enum : int32_t { kTexture1D = 0, kTexture2D = 1, kTexture3D = 2, kCubeMap = 3, kArray2D = 4 };

// A new object of the library's class `name` ("Velmor.Polyra.Render.Software.<name>") behind the
// interface, with nothing kept.
ClassPtr software_object(const char* name, const ClassInfo& iface);
// A new render texture of `width` x `height` pixels with `targets` colour targets (2D texture
// units, or cube maps with `cube`) and a depth texture.
ClassPtr new_render_texture(int32_t width, int32_t height, int32_t targets, bool cube = false);
// A new render window: a target of that size with no textures of its own.
ClassPtr new_render_window(int32_t width, int32_t height);
// A new texture unit of the type (1D, 2D and cube maps keep pixels; the others only their
// properties), every pixel zero.
ClassPtr new_texture_unit(int32_t type, int32_t width, int32_t height, int32_t depth);

// The pixels of a 1D or 2D texture unit or of one face of a cube map as new texture data
// (R8G8B8A8, rows top down); InvalidOperationException for a texture that keeps no colours.
ClassPtr texture_unit_bitmap(const ClassState& unit, int32_t face);

// The viewports a target keeps, in creation order (the live list its viewports property shows).
std::vector<ClassPtr>& target_viewports(ClassState& target);
// The area of the target's pixels a viewport covers, clipped to the target; false when it covers
// none.
bool viewport_pixels(const ClassState& viewport, int32_t width, int32_t height, int32_t* x, int32_t* y, int32_t* w,
                     int32_t* h);
// The pixels a render draws into: a copy of every colour target's, taken before the first pixel
// changes, so that a render that fails half-way leaves its target as it was. A window keeps none.
struct DrawnPixels {
    struct Unit {
        ClassPtr unit;
        int32_t width, height;
        std::string pixels;
    };
    std::vector<Unit> units;
};
DrawnPixels target_pixels(ClassState& target);
// Fills the viewport's area of every colour target with its background colour (red, green and
// blue from its components in [0, 1], alpha 255).
void clear_viewport(DrawnPixels& drawn, const ClassState& viewport);
// Hands the drawn pixels to their colour targets; nothing here allocates, so it cannot fail half
// way. A target whose pixels changed size since they were taken keeps its own.
void commit_pixels(DrawnPixels& drawn) noexcept;

// A new buffer of the kind (IBuffer, IIndexBuffer or IVertexBuffer), empty; a new descriptor set
// with nothing bound; a new pipeline, which keeps nothing.
ClassPtr new_buffer(const ClassInfo& kind);
ClassPtr new_descriptor_set();
ClassPtr new_pipeline();
// The renderer's own command list, which counts the draws recorded into it, and its own render
// queue, which keeps the items added to it.
ClassPtr new_command_list();
ClassPtr new_render_queue();

}  // namespace standin
