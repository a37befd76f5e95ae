// Animation as the scenes of the library keep it: a scene owns its clips by name, a clip owns the
// animation nodes made in it. A key-frame sequence keeps its key frames ordered by time, at most
// one a time (adding at a time that has a key sets that key; a KeyFrame made for a curve at such a
// time is that key); its two extrapolation settings are objects of its own, made on first use. A
// bind point keeps its channels by name; a channel is a sequence of its own, to which another
// sequence can be bound.
#include <algorithm>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "library_entries.h"

namespace standin {

namespace {

const ClassInfo& kScene = standin_class_2B399D41_Scene;
const ClassInfo& kClip = standin_class_9D1C8FFF_AnimationClip;
const ClassInfo& kAnimationNode = standin_class_CBE90873_AnimationNode;
const ClassInfo& kSequence = standin_class_20470625_KeyframeSequence;
const ClassInfo& kKeyFrame = standin_class_47C02433_KeyFrame;
const ClassInfo& kBindPoint = standin_class_C8215442_BindPoint;
const ClassInfo& kChannel = standin_class_20B0DA5B_AnimationChannel;
const ClassInfo& kExtrapolation = standin_class_B119A21E_Extrapolation;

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

// Key frames.

std::vector<ClassPtr>& keys(ClassState& sequence)
{
    return sequence.slot("key_frames").many();
}

double key_time(const ClassPtr& key)
{
    const Stored* time = key->find("time");
    return time ? time->as_double() : 0.0;
}

// The key of `sequence` at `time`, made and put in time order when there is none. Null keys (a
// key-frame list takes them) have no time: they are passed over and stay where they are.
ClassPtr key_at(ClassState& sequence, double time, bool* made = nullptr)
{
    auto& list = keys(sequence);
    auto at = std::find_if(list.begin(), list.end(), [time](const ClassPtr& key) { return key && key_time(key) >= time; });
    if (made)
        *made = false;
    if (at != list.end() && key_time(*at) == time)
        return *at;
    auto key = std::make_shared<ClassState>(class_type(kKeyFrame).name);
    key->slot("time") = Stored::of(time);
    key->slot("value") = Stored::of(0.0f);
    key->slot("interpolation") = Stored::of(int32_t(0));
    key->parent = sequence.shared_from_this();
    list.insert(at, key);
    gn::list_changed(sequence, "key_frames");
    if (made)
        *made = true;
    return key;
}

void add_key(const char* member, void* handle, double time, float value, const int32_t* interpolation)
{
    managed_entry_void(kSequence.wrapper_type, member, "", [&]() {
        ClassPtr key = key_at(class_object(handle), time);
        key->slot("value") = Stored::of(value);
        if (interpolation)
            key->slot("interpolation") = Stored::of(*interpolation);
    });
}

void* behavior(void* handle, const char* member, const char* key)
{
    return managed_entry(kSequence.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        Stored& slot = class_object(handle).slot(key);
        if (!slot.object())
            slot = Stored::of_object(std::make_shared<ClassState>(class_type(kExtrapolation).name));
        return slot.new_handle();
    });
}

// Bind points and their channels.

std::vector<ClassPtr>& channels(ClassState& bind_point)
{
    return bind_point.slot("channels").many();
}

ClassPtr channel_named(ClassState& bind_point, const Stored& name)
{
    for (const ClassPtr& channel : channels(bind_point))
        if (channel && same_name(*channel, name))
            return channel;
    return nullptr;
}

ClassPtr new_channel(ClassState& bind_point, const StringArg* name)
{
    ClassPtr channel = named(kChannel, name);
    channel->parent = bind_point.shared_from_this();  // not owned: the bind point owns its channels
    channels(bind_point).push_back(channel);
    gn::list_changed(bind_point, "channels");
    return channel;
}

bool add_channel(const char* member, void* handle, const StringArg* name, void* type, const VariantValue* value)
{
    return managed_entry(kBindPoint.wrapper_type, member, "", false, [&]() {
        ClassState& point = class_object(handle);
        // The arguments are converted before the bind point changes: a value that fails adds
        // no channel.
        Stored default_value = Stored::of(value);
        Stored component_type = Stored::of_handle(type);
        if (channel_named(point, Stored::of(name)))
            return false;  // a channel of that name is there already
        ClassPtr channel = new_channel(point, name);
        channel->slot("default_value") = std::move(default_value);
        if (type)
            channel->slot("component_type") = std::move(component_type);
        return true;
    });
}

// Sequences and channels are enumerables of their key frames; so are the generic containers of
// key frames, whose enumerators stay the containers' own.
constexpr const char kKeyFrameEnumerable[] = "Velmor.Loomix.Generic.SiApiEnumerable_001D1151";

}  // namespace

int32_t enumerate_class_list(const char* tag_name, const char* enumerable, void* handle, VariantValue* out,
                             std::vector<ClassPtr>* (*list_of)(const ClassPtr& object))
{
    *out = VariantValue {0, nullptr};
    const gn::TagInfo* tag = gn::find_tag(tag_name);
    if (is_generic_container(handle) && tag != nullptr)
        return gn::get_enumerator(*tag, enumerable, handle, out);
    return managed_entry(enumerable, "GetEnumerator", "", int32_t(-1), [&]() {
        if (tag == nullptr)
            throw_managed("System.InvalidOperationException", std::string("no generic tag ") + tag_name);
        ClassPtr object = class_ptr(handle);
        declare_managed_type("System.IDisposable", TypeKind::Interface, "");
        void* view = gn::view_container<gn::ClassCat>(*tag, [object, list_of](bool) { return list_of(object); });
        *out = VariantValue {0, new_handle(new gn::EnumeratorBase(*tag, view))};
        return int32_t(0);
    });
}

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::Scene_2B399D41::call_000_CreateAnimationClip(void* scene, const StringArg* name)
{
    return managed_entry(kScene.wrapper_type, "call_000_CreateAnimationClip", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr clip = named(kClip, name);
        ClassState& owner = class_object(scene);
        owner.slot("animation_clips").many().push_back(clip);
        gn::list_changed(owner, "animation_clips");
        return class_handle(clip);
    });
}

void* behaviour::Scene_2B399D41::call_000_GetAnimationClip(void* scene, const StringArg* name)
{
    if (floor_mode())  // the benchmarks' floor
        return nullptr;
    return managed_entry(kScene.wrapper_type, "call_000_GetAnimationClip", "", static_cast<void*>(nullptr), [&]() {
        Stored wanted = Stored::of(name);
        for (const ClassPtr& clip : class_object(scene).slot("animation_clips").many())
            if (clip && same_name(*clip, wanted))
                return class_handle(clip);
        return static_cast<void*>(nullptr);
    });
}

void behaviour::Scene_2B399D41::call_000_Clear(void* scene)
{
    managed_entry_void(kScene.wrapper_type, "call_000_Clear", "", [&]() {
        ClassState& state = class_object(scene);
        state.slot("animation_clips") = Stored();
        state.slot("current_animation_clip") = Stored();
        gn::list_changed(state, "animation_clips");
        const Stored* root = state.find("root_node");
        if (root && root->object()) {
            ClassState& node = *root->object();
            std::vector<ClassPtr> gone;
            gone.swap(node.slot("child_nodes").many());
            for (const ClassPtr& child : gone)
                if (child && child->parent.lock().get() == &node)
                    child->parent.reset();
            node.slot("entities") = Stored();
            gn::list_changed(node, "child_nodes");
            gn::list_changed(node, "entities");
        }
    });
}

void* behaviour::AnimationClip_9D1C8FFF::call_000_CreateAnimationNode(void* clip, const StringArg* name)
{
    return managed_entry(kClip.wrapper_type, "call_000_CreateAnimationNode", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr node = named(kAnimationNode, name);
        ClassState& owner = class_object(clip);
        owner.slot("animations").many().push_back(node);
        gn::list_changed(owner, "animations");
        return class_handle(node);
    });
}

void behaviour::KeyframeSequence_20470625::call_000_Add(void* handle, double time, float value)
{
    add_key("call_000_Add", handle, time, value, nullptr);
}

void behaviour::KeyframeSequence_20470625::call_001_Add(void* handle, double time, float value, int32_t interpolation)
{
    add_key("call_001_Add", handle, time, value, &interpolation);
}

void behaviour::KeyframeSequence_20470625::call_000_Reset(void* handle)
{
    managed_entry_void(kSequence.wrapper_type, "call_000_Reset", "", [&]() {
        ClassState& sequence = class_object(handle);
        keys(sequence).clear();
        gn::list_changed(sequence, "key_frames");
    });
}

// The bind point of a sequence made by one, or of a channel; sequences do not own it.
void* behaviour::KeyframeSequence_20470625::get_BindPoint(void* handle)
{
    return managed_entry(kSequence.wrapper_type, "get_BindPoint", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr point = class_object(handle).parent.lock();
        return point && point->type_name == class_type(kBindPoint).name ? class_handle(point) : nullptr;
    });
}

void* behaviour::KeyframeSequence_20470625::get_PostBehavior(void* handle)
{
    return behavior(handle, "get_PostBehavior", "post_behavior");
}

void* behaviour::KeyframeSequence_20470625::get_PreBehavior(void* handle)
{
    return behavior(handle, "get_PreBehavior", "pre_behavior");
}

void* behaviour::KeyFrame_47C02433::ctor_000_KeyFrame(void* curve, double time)
{
    return managed_entry(kKeyFrame.wrapper_type, "ctor_000_KeyFrame", "", static_cast<void*>(nullptr), [&]() {
        if (curve == nullptr) {
            auto key = std::make_shared<ClassState>(class_type(kKeyFrame).name);
            key->slot("time") = Stored::of(time);
            return class_handle(key);
        }
        return class_handle(key_at(class_object(curve), time));
    });
}

void* behaviour::BindPoint_C8215442::ctor_000_BindPoint(void* scene, void* prop)
{
    return managed_entry(kBindPoint.wrapper_type, "ctor_000_BindPoint", "", static_cast<void*>(nullptr), [&]() {
        auto point = std::make_shared<ClassState>(class_type(kBindPoint).name);
        point->slot("scene") = Stored::of_handle(scene);
        point->slot("property") = Stored::of_handle(prop);
        return class_handle(point);
    });
}

bool behaviour::BindPoint_C8215442::call_000_AddChannel(void* handle, const StringArg* name, const VariantValue* value)
{
    return add_channel("call_000_AddChannel", handle, name, nullptr, value);
}

bool behaviour::BindPoint_C8215442::call_001_AddChannel(void* handle, const StringArg* name, void* type,
                                                        const VariantValue* value)
{
    return add_channel("call_001_AddChannel", handle, name, type, value);
}

void* behaviour::BindPoint_C8215442::call_000_GetChannel(void* handle, const StringArg* name)
{
    return managed_entry(kBindPoint.wrapper_type, "call_000_GetChannel", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(channel_named(class_object(handle), Stored::of(name))); });
}

// A channel's sequence: the one bound to it, else the channel itself.
void* behaviour::BindPoint_C8215442::call_000_GetKeyframeSequence(void* handle, const StringArg* name)
{
    return managed_entry(kBindPoint.wrapper_type, "call_000_GetKeyframeSequence", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr channel = channel_named(class_object(handle), Stored::of(name));
        if (!channel)
            return static_cast<void*>(nullptr);
        const Stored* bound = channel->find("keyframe_sequence");
        return class_handle(bound && bound->object() ? bound->object() : channel);
    });
}

void* behaviour::BindPoint_C8215442::call_000_CreateKeyframeSequence(void* handle, const StringArg* name)
{
    return managed_entry(kBindPoint.wrapper_type, "call_000_CreateKeyframeSequence", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr sequence = named(kSequence, name);
        sequence->parent = class_ptr(handle);
        return class_handle(sequence);
    });
}

void behaviour::BindPoint_C8215442::call_000_BindKeyframeSequence(void* handle, const StringArg* name, void* sequence)
{
    managed_entry_void(kBindPoint.wrapper_type, "call_000_BindKeyframeSequence", "", [&]() {
        ClassState& point = class_object(handle);
        ClassPtr channel = channel_named(point, Stored::of(name));
        if (!channel)
            channel = new_channel(point, name);
        channel->slot("keyframe_sequence") = Stored::of_handle(sequence);
    });
}

void behaviour::BindPoint_C8215442::call_000_ResetChannels(void* handle)
{
    managed_entry_void(kBindPoint.wrapper_type, "call_000_ResetChannels", "", [&]() {
        for (const ClassPtr& channel : channels(class_object(handle)))
            if (channel) {
                keys(*channel).clear();
                gn::list_changed(*channel, "key_frames");
            }
    });
}

int32_t behaviour::BindPoint_C8215442::get_ChannelsCount(void* handle)
{
    return managed_entry(kBindPoint.wrapper_type, "get_ChannelsCount", "", int32_t(0),
                         [&]() { return static_cast<int32_t>(channels(class_object(handle)).size()); });
}

// The collections the library keeps itself, as live views.
VariantValue behaviour::Scene_2B399D41::get_AnimationClips(void* handle)
{
    return kept_objects_view(kScene, "get_AnimationClips", handle, "animation_clips", "620C2E03");
}

VariantValue behaviour::AnimationClip_9D1C8FFF::get_Animations(void* handle)
{
    return kept_objects_view(kClip, "get_Animations", handle, "animations", "84455D40");
}

VariantValue behaviour::KeyframeSequence_20470625::get_KeyFrames(void* handle)
{
    return kept_objects_view(kSequence, "get_KeyFrames", handle, "key_frames", "001D1151");
}

VariantValue behaviour::BindPoint_C8215442::get_Channels(void* handle)
{
    return kept_objects_view(kBindPoint, "get_Channels", handle, "channels", "4F7AD9B1");
}

int32_t behaviour::gn_Iterable_001D1151::GetEnumerator(void* handle, VariantValue* out)
{
    return enumerate_class_list("001D1151", kKeyFrameEnumerable, handle, out,
                                [](const ClassPtr& sequence) { return &keys(*sequence); });
}

}  // namespace standin
