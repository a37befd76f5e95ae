// Bones of the library: a bone's weights are a list of doubles that grows when a weight is set past
// its end; the indexer reads and writes the same list, reporting positions outside it. A morph
// target channel keeps one weight a target shape; a target it has no weight for weighs the default.
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "library_entries.h"

namespace standin {

namespace {

const ClassInfo& kBone = standin_class_E3AD5DE1_Bone;
constexpr int32_t kMaxWeights = 1 << 24;  // a weight per vertex of a very large mesh
const ClassInfo& kMorphChannel = standin_class_DFA621BC_MorphTargetChannel;

constexpr double kDefaultWeight = 100.0;  // a target's full weight, in percent

std::vector<double>& weights(ClassState& bone)
{
    return bone.numbers;
}

// The weights of a channel, by target: the targets in the "targets" slot, their weights at the
// same positions in the numbers.
double* weight_of(ClassState& channel, void* target, bool make)
{
    if (target == nullptr)
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'target')");
    ClassPtr shape = class_ptr(target);
    auto& targets = channel.slot("targets").many();
    // The targets list is a live view Python may grow: a target added there weighs the default.
    if (channel.numbers.size() < targets.size())
        channel.numbers.resize(targets.size(), kDefaultWeight);
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i] == shape)
            return &channel.numbers[i];
    if (!make)
        return nullptr;
    targets.push_back(shape);
    channel.numbers.push_back(kDefaultWeight);
    return &channel.numbers.back();
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

double behaviour::Bone_E3AD5DE1::call_000_GetWeight(void* handle, int32_t index)
{
    return managed_entry(kBone.wrapper_type, "call_000_GetWeight", "", 0.0, [&]() {
        auto& list = weights(class_object(handle));
        return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : 0.0;
    });
}

void behaviour::Bone_E3AD5DE1::call_000_SetWeight(void* handle, int32_t index, double weight)
{
    managed_entry_void(kBone.wrapper_type, "call_000_SetWeight", "", [&]() {
        if (index < 0)
            throw_managed("System.ArgumentOutOfRangeException", "Index was out of range. (Parameter 'index')");
        checked_position(index, kMaxWeights, "index");
        auto& list = weights(class_object(handle));
        if (static_cast<size_t>(index) >= list.size())
            list.resize(static_cast<size_t>(index) + 1, 0.0);
        list[static_cast<size_t>(index)] = weight;
    });
}

int32_t behaviour::Bone_E3AD5DE1::get_WeightCount(void* handle)
{
    return managed_entry(kBone.wrapper_type, "get_WeightCount", "", int32_t(0),
                         [&]() { return static_cast<int32_t>(weights(class_object(handle)).size()); });
}

int32_t behaviour::Bone_E3AD5DE1::btp_SqGetItem(void* handle, int32_t index, double* out)
{
    return managed_entry(kBone.wrapper_type, "btp_SqGetItem", [&] { return "index=" + std::to_string(index); },
                         int32_t(-1), [&]() {
                             auto& list = weights(class_object(handle));
                             if (index < 0 || static_cast<size_t>(index) >= list.size())
                                 return int32_t(2);
                             *out = list[static_cast<size_t>(index)];
                             return int32_t(0);
                         });
}

int32_t behaviour::Bone_E3AD5DE1::btp_SqSetItem(void* handle, int32_t index, double value)
{
    return managed_entry(kBone.wrapper_type, "btp_SqSetItem", [&] { return "index=" + std::to_string(index); },
                         int32_t(-1), [&]() {
                             auto& list = weights(class_object(handle));
                             if (index < 0 || static_cast<size_t>(index) >= list.size())
                                 return int32_t(2);
                             list[static_cast<size_t>(index)] = value;
                             return int32_t(0);
                         });
}

double behaviour::MorphTargetChannel_DFA621BC::getsa_DefaultWeight()
{
    return kDefaultWeight;
}

double behaviour::MorphTargetChannel_DFA621BC::call_000_GetWeight(void* handle, void* target)
{
    return managed_entry(kMorphChannel.wrapper_type, "call_000_GetWeight", "", 0.0, [&]() {
        double* weight = weight_of(class_object(handle), target, false);
        return weight ? *weight : kDefaultWeight;
    });
}

void behaviour::MorphTargetChannel_DFA621BC::call_000_SetWeight(void* handle, void* target, double weight)
{
    managed_entry_void(kMorphChannel.wrapper_type, "call_000_SetWeight", "",
                       [&]() { *weight_of(class_object(handle), target, true) = weight; });
}

VariantValue behaviour::MorphTargetChannel_DFA621BC::get_Targets(void* handle)
{
    return kept_objects_view(kMorphChannel, "get_Targets", handle, "targets", "D6FFB311");
}

// The weights of the targets, in the targets' order.
VariantValue behaviour::MorphTargetChannel_DFA621BC::get_Weights(void* handle)
{
    return kept_numbers_view(kMorphChannel, "get_Weights", handle);
}

}  // namespace standin
