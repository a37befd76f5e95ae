// Test drivers for the mesh interfaces that Python classes implement, IIndexedVertexElement and
// IMeshConvertible: no member of the library takes one, so the drivers call a Python
// implementation through the reverse call the host registered, as the managed proxy of the
// implementation would, and report what the managed side received. The proxy owns the slot the
// reverse call fills and releases it after reading the result.
#include <string>

#include "boxed_values.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "geometry_model.h"
#include "interop_registrations.h"
#include "library_entries.h"
#include "reverse_calls.h"

namespace standin {

namespace {

void* reverse_call_at(int position)
{
    void** table = registrations().reverse_calls;
    return table != nullptr ? table[position] : nullptr;
}

const char* kind_word(int32_t kind)
{
    switch (kind) {
    case 0: return "managed";
    case 2: return "list";
    case 3: return "sequence";
    default: return "other";
    }
}

}  // namespace

}  // namespace standin

// Exported for the tests (the library is otherwise reached through its entries only).
//
// What the managed side reads of `obj`'s `indices`: "null", or the kind of list it was handed
// ("list", "sequence" or "managed") and its items, as a new str ("list:1,2,3"). Null with the
// Python error when the reverse call failed; a failure while the items are read arrives as the
// managed exception it becomes.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_indices_of(
    standin::PyObjectOpaque* obj)
{
    using namespace standin;
    typedef int (*GetIndices)(PyObjectOpaque*, VariantValue*, PyObjectOpaque**);
    void* fn = reverse_call_at(kGetIndices);
    if (fn == nullptr)
        return nullptr;
    VariantValue list {0, nullptr};
    PyObjectOpaque* slots[1] = {nullptr};
    PyObjectOpaque* result = nullptr;
    if (reinterpret_cast<GetIndices>(fn)(obj, &list, slots))
        result = managed_entry("Velmor.Polyra.Entities.IIndexedVertexElement", "get_Indices", "",
                               static_cast<PyObjectOpaque*>(nullptr), [&]() {
            if (list.value == nullptr)
                return build_py_string("null");
            std::string text = std::string(kind_word(list.kind)) + ":";
            const char* comma = "";
            for (int32_t index : gn::int32_items(&list)) {
                text += comma + std::to_string(index);
                comma = ",";
            }
            return build_py_string(text);
        });
    // The managed caller owns the slot: the lent list stayed valid until here.
    if (slots[0] != nullptr)
        py_release(slots[0]);
    return result;
}

// The mesh the managed side receives from `obj`'s `to_mesh`: "null", or its control-point and
// polygon counts ("mesh points=4 polygons=1"), as a new str; null with the Python error when the
// reverse call failed.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_mesh_of(
    standin::PyObjectOpaque* obj)
{
    using namespace standin;
    typedef int (*ToMesh)(PyObjectOpaque*, void**, PyObjectOpaque**);
    void* fn = reverse_call_at(kToMesh);
    if (fn == nullptr)
        return nullptr;
    void* mesh = nullptr;  // borrowed from the object in the slot
    PyObjectOpaque* slots[1] = {nullptr};
    PyObjectOpaque* result = nullptr;
    if (reinterpret_cast<ToMesh>(fn)(obj, &mesh, slots))
        result = managed_entry("Velmor.Polyra.Entities.IMeshConvertible", "call_000_ToMesh", "",
                               static_cast<PyObjectOpaque*>(nullptr), [&]() {
            if (mesh == nullptr)
                return build_py_string("null");
            ClassPtr got = class_ptr(mesh);
            return build_py_string("mesh points=" + std::to_string(geo::control_points(got).size())
                                   + " polygons=" + std::to_string(geo::polygons(got).size()));
        });
    if (slots[0] != nullptr)
        py_release(slots[0]);
    return result;
}
