#include "geometry_data.h"

#include "generated_classes.h"
#include "generic_containers.h"
#include "geometry_model.h"
#include "managed_types.h"
#include "vector_access.h"

namespace standin {

namespace {

const char kPoints[] = "control_points";
const char kPolygons[] = "polygons";
const char kPointTag[] = "6FDAD6C7";    // Vector4
const char kPolygonTag[] = "E2EB6BB6";  // int32[]

const gn::TagInfo& tag(const char* name)
{
    const gn::TagInfo* found = gn::find_tag(name);
    if (found == nullptr)
        throw_managed("System.InvalidOperationException", std::string("no generic tag ") + name);
    return *found;
}

// The items of the list the geometry keeps under `key`, made empty on first use (the geometry
// holds it while the caller uses it).
template <class Cat>
std::vector<typename Cat::Item>& kept(void* geometry, const char* key, const char* tag_name)
{
    void* list = gn::object_collection(geometry, key, tag_name, false);
    auto& items = gn::typed<Cat>(list, tag(tag_name)).items();
    services().handle_free(list);
    return items;
}

}  // namespace

bool is_geometry(void* handle)
{
    return handle != nullptr
        && is_assignable_to(runtime_type_of(object_of(handle)), class_type(standin_class_97120DDE_Geometry));
}

MeshView mesh_view(void* geometry)
{
    MeshView data;
    const auto& points = kept<gn::ValueCat>(geometry, kPoints, kPointTag);
    data.points.reserve(points.size());
    for (const gn::ValueCat::Item& point : points)
        data.points.push_back({point.c[0], point.c[1], point.c[2], point.c[3]});
    data.polygons = geo::polygon_views(class_ptr(geometry));
    return data;
}

void* new_mesh(MeshData data)
{
    auto mesh = std::make_shared<ClassState>(class_type(standin_class_CE3293EA_Mesh).name);
    void* handle = class_handle(mesh);
    try {
        auto& points = kept<gn::ValueCat>(handle, kPoints, kPointTag);
        points.reserve(points.size() + data.points.size());
        for (const auto& c : data.points)
            points.push_back(value_item(kVector4Shape, c.data()));
        auto& polygons = kept<gn::ArrayCat>(handle, kPolygons, kPolygonTag);
        polygons.reserve(polygons.size() + data.polygons.size());
        for (auto& indices : data.polygons)
            polygons.emplace_back(std::move(indices));
    } catch (...) {
        services().handle_free(handle);
        throw;
    }
    return handle;
}

}  // namespace standin
