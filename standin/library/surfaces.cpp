// The library's parametric surfaces, as far as a first program meets them: a NURBS surface and a
// patch each keep one direction object each way, made on first read, so that setting a member of
// a direction read from `u` or `v` changes the surface's own direction.
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"

namespace standin {

namespace {

template <const ClassInfo& Surface, const ClassInfo& Direction>
void* direction(void* handle, const char* member, const char* key)
{
    return managed_entry(Surface.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassState& surface = class_object(handle);
        Stored& kept = surface.slot(key);
        if (kept.kind() != Stored::Object)
            kept = Stored::of_object(std::make_shared<ClassState>(class_type(Direction).name));
        return class_handle(kept.object());
    });
}

template <const ClassInfo& Surface, const ClassInfo& Direction>
void* get_u(void* handle)
{
    return direction<Surface, Direction>(handle, "get_U", "u");
}
template <const ClassInfo& Surface, const ClassInfo& Direction>
void* get_v(void* handle)
{
    return direction<Surface, Direction>(handle, "get_V", "v");
}

#define NURBS standin_class_8825628D_NurbsSurface, standin_class_B0396941_NurbsDirection
#define PATCH standin_class_E3AA725D_Patch, standin_class_8E1366D4_PatchDirection

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).
void* behaviour::NurbsSurface_8825628D::get_U(void* a0) { return get_u<NURBS>(a0); }
void* behaviour::NurbsSurface_8825628D::get_V(void* a0) { return get_v<NURBS>(a0); }
void* behaviour::Patch_E3AA725D::get_U(void* a0) { return get_u<PATCH>(a0); }
void* behaviour::Patch_E3AA725D::get_V(void* a0) { return get_v<PATCH>(a0); }

#undef NURBS
#undef PATCH

}  // namespace standin
