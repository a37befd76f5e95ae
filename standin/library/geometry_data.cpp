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
const char kIntTag[] = "1C150A13";      // int32

const gn::TagInfo& tag(const char* name)
{
    const gn::TagInfo* found = gn::find_tag(name);
    if (found == nullptr)
        throw_managed("System.InvalidOperationException", std::string("no generic tag ") + name);
    return *found;
}

// The list of value tickets the geometry keeps under `key`, made empty on first use (the geometry
// holds it while the caller uses it).
std::vector<gn::TicketCat::Item>& kept(void* geometry, const char* key, const char* tag_name)
{
    void* list = gn::object_collection(geometry, key, tag_name, false);
    auto& items = gn::typed<gn::TicketCat>(list, tag(tag_name)).items();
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
    const auto& points = kept(geometry, kPoints, kPointTag);
    data.points.reserve(points.size());
    for (const gn::TicketCat::Item& point : points) {
        std::array<double, 4> c {0.0, 0.0, 0.0, 1.0};
        if (point.ticket != nullptr)
            read_value(kVector4Shape, point.ticket, c.data());
        data.points.push_back(c);
    }
    data.polygons = geo::polygon_views(class_ptr(geometry));
    return data;
}

void* new_mesh(MeshData data)
{
    auto mesh = std::make_shared<ClassState>(class_type(standin_class_CE3293EA_Mesh).name);
    void* handle = class_handle(mesh);
    try {
        auto& points = kept(handle, kPoints, kPointTag);
        points.reserve(points.size() + data.points.size());
        for (const auto& c : data.points)
            points.emplace_back(gn::TicketCat::Item::Kept {make_value(kVector4Shape, c.data(), true)});
        auto& polygons = kept(handle, kPolygons, kPolygonTag);
        const gn::TagInfo& ints = tag(kIntTag);
        polygons.reserve(polygons.size() + data.polygons.size());
        for (auto& indices : data.polygons) {
            void* array = gn::new_container<gn::NumberCat<int32_t>>(ints, true, 0, true);
            polygons.emplace_back(gn::TicketCat::Item::Kept {array});
            gn::typed<gn::NumberCat<int32_t>>(array, ints).own = std::move(indices);
        }
    } catch (...) {
        services().handle_free(handle);
        throw;
    }
    return handle;
}

}  // namespace standin
