// Collections of the library that are live views of what an object keeps: a node's children,
// entities and materials, a bone's weights. Changing the collection changes the object, and the
// other way round; every view of one list is that one list.
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "library_entries.h"
#include "thread_unwind.h"

namespace standin {

namespace {

const gn::TagInfo& tag_named(const char* tag)
{
    const gn::TagInfo* found = gn::find_tag(tag);
    if (found == nullptr)
        throw_managed("System.InvalidOperationException", std::string("no generic tag ") + tag);
    return *found;
}

}  // namespace

bool is_generic_container(void* handle)
{
    try {
        return handle != nullptr && dynamic_cast<ClassRef*>(&object_of(handle)) == nullptr;
    } catch (...) {
        if (thread_exit_caught())
            throw;
        return true;
    }
}

namespace {

// A live view of the objects (class or interface elements, by `Cat`) the object keeps under `key`.
template <class Cat>
VariantValue kept_view(const ClassInfo& info, const char* member, void* handle, const char* key, const char* tag,
                       std::shared_ptr<gn::ListRules> (*rules)(const ClassPtr& owner))
{
    return managed_entry(info.wrapper_type, member, "", VariantValue {0, nullptr}, [&]() {
        ClassPtr state = class_ptr(handle);
        const gn::TagInfo& found = tag_named(tag);
        std::string name = key;
        // Found anew on every use: the view holds the object, the object holds the list, made
        // only when something is put in it (a read of a list the object has not made makes none).
        auto find = [state, name](bool make) -> std::vector<ClassPtr>* {
            if (make)
                return &state->slot(name).many();
            Stored* kept = state->find(name);
            return kept && kept->kind() == Stored::Many ? &kept->many() : nullptr;
        };
        return VariantValue {0, gn::view_container<Cat>(found, find, gn::list_core(*state, name, rules))};
    });
}

}  // namespace

VariantValue kept_objects_view(const ClassInfo& info, const char* member, void* handle, const char* key,
                               const char* tag, std::shared_ptr<gn::ListRules> (*rules)(const ClassPtr& owner))
{
    return kept_view<gn::ClassCat>(info, member, handle, key, tag, rules);
}

VariantValue kept_interfaces_view(const ClassInfo& info, const char* member, void* handle, const char* key,
                                  const char* tag)
{
    return kept_view<gn::InterfaceCat>(info, member, handle, key, tag, nullptr);
}

VariantValue kept_numbers_view(const ClassInfo& info, const char* member, void* handle)
{
    return managed_entry(info.wrapper_type, member, "", VariantValue {0, nullptr}, [&]() {
        ClassPtr state = class_ptr(handle);
        return VariantValue {0, gn::view_container<gn::NumberCat<double>>(
                                    tag_named("23DE84C0"), [state](bool) { return &state->numbers; },
                                    gn::list_core(*state, "numbers"))};
    });
}

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

VariantValue behaviour::Node_5537FA29::get_ChildNodes(void* handle)
{
    return kept_objects_view(standin_class_5537FA29_Node, "get_ChildNodes", handle, "child_nodes", "BA8236A1",
                             child_node_rules);
}

VariantValue behaviour::Node_5537FA29::get_Entities(void* handle)
{
    return kept_objects_view(standin_class_5537FA29_Node, "get_Entities", handle, "entities", "9919FD9C");
}

VariantValue behaviour::Node_5537FA29::get_Materials(void* handle)
{
    return kept_objects_view(standin_class_5537FA29_Node, "get_Materials", handle, "materials", "C1EA6C92");
}

}  // namespace standin
