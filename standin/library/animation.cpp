// Animation as the scenes of the library keep it: a scene owns its clips by name, a clip owns the
// animation nodes made in it.
#include <vector>

#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"

namespace standin {

namespace {

const ClassInfo& kScene = standin_class_2B399D41_Scene;
const ClassInfo& kClip = standin_class_9D1C8FFF_AnimationClip;
const ClassInfo& kAnimationNode = standin_class_CBE90873_AnimationNode;

bool same_name(const ClassState& object, const Stored& name)
{
    const Stored* own = object.find("name");
    return own && own->kind() == Stored::Text && name.kind() == Stored::Text && own->text() == name.text();
}

ClassPtr named(const ClassInfo& info, const StringArg* name)
{
    auto object = std::make_shared<ClassState>(class_type(info).name);
    object->slot("name") = Stored::of(name);
    return object;
}

void* CreateAnimationClip(void* scene, const StringArg* name)
{
    return managed_entry(kScene.wrapper_type, "call_000_CreateAnimationClip", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr clip = named(kClip, name);
        class_object(scene).slot("animation_clips").many().push_back(clip);
        return class_handle(clip);
    });
}

void* GetAnimationClip(void* scene, const StringArg* name)
{
    if (floor_mode())  // the benchmarks' floor
        return nullptr;
    return managed_entry(kScene.wrapper_type, "call_000_GetAnimationClip", "", static_cast<void*>(nullptr), [&]() {
        Stored wanted = Stored::of(name);
        for (const ClassPtr& clip : class_object(scene).slot("animation_clips").many())
            if (same_name(*clip, wanted))
                return class_handle(clip);
        return static_cast<void*>(nullptr);
    });
}

void Clear(void* scene)
{
    managed_entry_void(kScene.wrapper_type, "call_000_Clear", "", [&]() {
        ClassState& state = class_object(scene);
        state.slot("animation_clips") = Stored();
        state.slot("current_animation_clip") = Stored();
        const Stored* root = state.find("root_node");
        if (root && root->object()) {
            root->object()->slot("child_nodes") = Stored();
            root->object()->slot("entities") = Stored();
        }
    });
}

void* CreateAnimationNode(void* clip, const StringArg* name)
{
    return managed_entry(kClip.wrapper_type, "call_000_CreateAnimationNode", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr node = named(kAnimationNode, name);
        class_object(clip).slot("animations").many().push_back(node);
        return class_handle(node);
    });
}

}  // namespace

void add_animation_entries(std::vector<StandinEntry>& table)
{
    const StandinEntry entries[] = {
        {kScene.wrapper_type, "call_000_CreateAnimationClip", reinterpret_cast<void*>(CreateAnimationClip)},
        {kScene.wrapper_type, "call_000_GetAnimationClip", reinterpret_cast<void*>(GetAnimationClip)},
        {kScene.wrapper_type, "call_000_Clear", reinterpret_cast<void*>(Clear)},
        {kClip.wrapper_type, "call_000_CreateAnimationNode", reinterpret_cast<void*>(CreateAnimationNode)},
    };
    table.insert(table.end(), std::begin(entries), std::end(entries));
}

}  // namespace standin
