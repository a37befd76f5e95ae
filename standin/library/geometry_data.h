// What a geometry holds, as the library's codecs read and write it: its control points and the
// polygons over them. This is the one place that knows how a geometry keeps them: in the lists
// its ControlPoints (IList<Vector4>) and Polygons (IList<int32[]>) properties hand out.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "class_entries.h"

namespace standin {

struct MeshData {
    std::vector<std::array<double, 4>> points;
    std::vector<std::vector<int32_t>> polygons;
};

// True when the object behind `handle` is a geometry (of the declared Geometry class or below).
bool is_geometry(void* handle);

// What a geometry holds as an encoder reads it: its points copied, its
// polygons in place (a null one as empty), valid while nothing changes the geometry.
struct MeshView {
    std::vector<std::array<double, 4>> points;
    std::vector<const std::vector<int32_t>*> polygons;
};

MeshView mesh_view(void* geometry);

// A new mesh holding `data`, owned by the caller's ticket.
void* new_mesh(MeshData data);

}  // namespace standin
