// Collections of the library that are live views of what an object keeps: a node's children and
// entities, a bone's weights. Changing the collection changes the object, and the other way round.
#include <vector>

#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "library_entries.h"

namespace standin {

namespace {

// A view of the shared-object list `key` of the object behind `handle`.
VariantValue object_list(const ClassInfo& info, const char* member, void* handle, const char* key, const char* tag)
{
    return managed_entry(info.wrapper_type, member, "", VariantValue {0, nullptr}, [&]() {
        ClassPtr state = class_ptr(handle);
        const gn::TagInfo* found = gn::find_tag(tag);
        if (found == nullptr)
            throw_managed("System.InvalidOperationException", std::string("no generic tag ") + tag);
        std::string name = key;
        return VariantValue {0, gn::view_container<gn::ClassCat>(*found, [state, name]() {
                                 return &state->slot(name).many();
                             })};
    });
}

VariantValue ChildNodes(void* handle)
{
    return object_list(standin_class_5537FA29_Node, "get_ChildNodes", handle, "child_nodes", "BA8236A1");
}

VariantValue Entities(void* handle)
{
    return object_list(standin_class_5537FA29_Node, "get_Entities", handle, "entities", "9919FD9C");
}

VariantValue Weights(void* handle)
{
    const ClassInfo& bone = standin_class_E3AD5DE1_Bone;
    return managed_entry(bone.wrapper_type, "get_Weights", "", VariantValue {0, nullptr}, [&]() {
        ClassPtr state = class_ptr(handle);
        const gn::TagInfo* found = gn::find_tag("23DE84C0");
        if (found == nullptr)
            throw_managed("System.InvalidOperationException", "no generic tag 23DE84C0");
        return VariantValue {0, gn::view_container<gn::NumberCat<double>>(*found, [state]() { return &state->numbers; })};
    });
}

}  // namespace

void add_collection_entries(std::vector<StandinEntry>& table)
{
    static const StandinEntry entries[] = {
        {standin_class_5537FA29_Node.wrapper_type, "get_ChildNodes", reinterpret_cast<void*>(ChildNodes)},
        {standin_class_5537FA29_Node.wrapper_type, "get_Entities", reinterpret_cast<void*>(Entities)},
        {standin_class_E3AD5DE1_Bone.wrapper_type, "get_Weights", reinterpret_cast<void*>(Weights)},
    };
    table.insert(table.end(), std::begin(entries), std::end(entries));
}

}  // namespace standin
