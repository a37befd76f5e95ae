// Bones of the library: a bone's weights are a list of doubles that grows when a weight is set past
// its end; the indexer reads and writes the same list, reporting positions outside it.
#include <vector>

#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"

namespace standin {

namespace {

const ClassInfo& kBone = standin_class_E3AD5DE1_Bone;

std::vector<double>& weights(ClassState& bone)
{
    return bone.numbers;
}

double GetWeight(void* handle, int32_t index)
{
    return managed_entry(kBone.wrapper_type, "call_000_GetWeight", "", 0.0, [&]() {
        auto& list = weights(class_object(handle));
        return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : 0.0;
    });
}

void SetWeight(void* handle, int32_t index, double weight)
{
    managed_entry_void(kBone.wrapper_type, "call_000_SetWeight", "", [&]() {
        if (index < 0)
            throw_managed("System.ArgumentOutOfRangeException", "Index was out of range. (Parameter 'index')");
        auto& list = weights(class_object(handle));
        if (static_cast<size_t>(index) >= list.size())
            list.resize(static_cast<size_t>(index) + 1, 0.0);
        list[static_cast<size_t>(index)] = weight;
    });
}

int32_t WeightCount(void* handle)
{
    return managed_entry(kBone.wrapper_type, "get_WeightCount", "", int32_t(0),
                         [&]() { return static_cast<int32_t>(weights(class_object(handle)).size()); });
}

int32_t SqGetItem(void* handle, int32_t index, double* out)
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

int32_t SqSetItem(void* handle, int32_t index, double value)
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

}  // namespace

void add_deformer_entries(std::vector<StandinEntry>& table)
{
    const char* bone = kBone.wrapper_type;
    const StandinEntry entries[] = {
        {bone, "call_000_GetWeight", reinterpret_cast<void*>(GetWeight)},
        {bone, "call_000_SetWeight", reinterpret_cast<void*>(SetWeight)},
        {bone, "get_WeightCount", reinterpret_cast<void*>(WeightCount)},
        {bone, "btp_SqGetItem", reinterpret_cast<void*>(SqGetItem)},
        {bone, "btp_SqSetItem", reinterpret_cast<void*>(SqSetItem)},
    };
    table.insert(table.end(), std::begin(entries), std::end(entries));
}

}  // namespace standin
