// Buffers, descriptor sets and pipelines of the library's software render model (see
// render_model.h). A buffer keeps the bytes loaded into it and reports their size; an index buffer
// loaded with int32 indices keeps them as their bytes and counts them. A descriptor set's updater
// binds buffers and texture units into the set by binding number (the next free one when none is
// given) and hands itself back, so that binds chain.
#include <cstring>
#include <string>

#include "generated_classes.h"
#include "generic_containers.h"
#include "render_model.h"

namespace standin {

namespace {

const ClassInfo& kBuffer = standin_class_E4AD2D12_IBuffer;
const ClassInfo& kIndexBuffer = standin_class_82935345_IIndexBuffer;
const ClassInfo& kVertexBuffer = standin_class_2418E672_IVertexBuffer;
const ClassInfo& kDescriptorSet = standin_class_35D4CD23_IDescriptorSet;
const ClassInfo& kPipeline = standin_class_BE34624C_IPipeline;
const ClassInfo& kUpdater = standin_class_CFDC9923_DescriptorSetUpdater;

constexpr int32_t kIndexInt32 = 0;  // IndexDataType.INT32

void keep_bytes(ClassState& buffer, const std::string& bytes)
{
    buffer.slot("data") = Stored::of_bits(bytes.data(), bytes.size());
    buffer.slot("size") = Stored::of(static_cast<int32_t>(bytes.size()));
}

void LoadBytes(void* handle, const void* data)
{
    managed_entry_void(kBuffer.wrapper_type, "call_000_LoadData", "", [&]() {
        gn::BytesCat::Item bytes = gn::BytesCat::take(data);
        if (bytes.null)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'data')");
        keep_bytes(class_object(handle), bytes.bytes);
    });
}

void LoadIndices(void* handle, const VariantValue* indices)
{
    managed_entry_void(kIndexBuffer.wrapper_type, "call_001_LoadData", "", [&]() {
        if (indices == nullptr || (indices->kind != 2 && indices->kind != 3 && indices->value == nullptr))
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'indices')");
        const std::vector<int32_t> values = gn::int32_items(indices);
        std::string bytes(values.size() * sizeof(int32_t), '\0');
        if (!values.empty())
            std::memcpy(&bytes[0], values.data(), bytes.size());
        ClassState& buffer = class_object(handle);
        keep_bytes(buffer, bytes);
        buffer.slot("count") = Stored::of(static_cast<int32_t>(values.size()));
        buffer.slot("index_data_type") = Stored::of(kIndexInt32);
    });
}

void* BeginUpdate(void* handle)
{
    return managed_entry(kDescriptorSet.wrapper_type, "call_000_BeginUpdate", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr set = class_ptr(handle);
        auto updater = std::make_shared<ClassState>(class_type(kUpdater).name);
        updater->slot("set") = Stored::of_object(set);
        return class_handle(updater);
    });
}

// Binds the resource (a managed buffer or texture unit; null unbinds) at `binding`, or at the next
// free binding number for -1; the updater comes back, as a new handle.
void* bind(const char* member, void* handle, int32_t binding, const VariantValue* resource)
{
    return managed_entry(kUpdater.wrapper_type, member, [&] { return "binding=" + std::to_string(binding); },
                         static_cast<void*>(nullptr), [&]() {
        ClassPtr updater = class_ptr(handle);
        const Stored* kept = updater->find("set");
        if (kept == nullptr || !kept->object())
            throw_managed("System.ObjectDisposedException", "The updater has ended.");
        if (resource != nullptr && resource->kind != 0 && resource->kind != 1)
            throw_managed("System.NotSupportedException", "Only the library's own resources are bound.");
        std::vector<ClassPtr>& bound = kept->object()->slot("bindings").many();
        if (binding < 0)
            binding = static_cast<int32_t>(bound.size());
        if (static_cast<size_t>(binding) >= bound.size())
            bound.resize(static_cast<size_t>(binding) + 1);
        bound[static_cast<size_t>(binding)] = resource != nullptr && resource->value != nullptr
                                                  ? class_ptr(resource->value) : ClassPtr();
        return class_handle(updater);
    });
}

void* Bind0(void* h, const VariantValue* buffer, int32_t, int32_t)
{
    return bind("call_000_Bind", h, -1, buffer);
}
void* Bind1(void* h, const VariantValue* buffer)
{
    return bind("call_001_Bind", h, -1, buffer);
}
void* Bind2(void* h, int32_t binding, const VariantValue* buffer)
{
    return bind("call_002_Bind", h, binding, buffer);
}
void* Bind3(void* h, int32_t binding, const VariantValue* buffer, int32_t, int32_t)
{
    return bind("call_003_Bind", h, binding, buffer);
}
void* Bind4(void* h, const VariantValue* texture)
{
    return bind("call_004_Bind", h, -1, texture);
}
void* Bind5(void* h, int32_t binding, const VariantValue* texture)
{
    return bind("call_005_Bind", h, binding, texture);
}

}  // namespace

ClassPtr new_buffer(const ClassInfo& kind)
{
    const char* name = &kind == &kIndexBuffer ? "IndexBuffer" : &kind == &kVertexBuffer ? "VertexBuffer" : "UniformBuffer";
    ClassPtr buffer = software_object(name, kind);
    keep_bytes(*buffer, std::string());
    if (&kind == &kIndexBuffer) {
        buffer->slot("count") = Stored::of(int32_t(0));
        buffer->slot("index_data_type") = Stored::of(kIndexInt32);
    }
    return buffer;
}

ClassPtr new_descriptor_set()
{
    ClassPtr set = software_object("DescriptorSet", kDescriptorSet);
    set->slot("bindings").many();
    return set;
}

ClassPtr new_pipeline()
{
    return software_object("Pipeline", kPipeline);
}

void add_render_buffer_entries(std::vector<StandinEntry>& table)
{
    const char* u = kUpdater.wrapper_type;
    const StandinEntry entries[] = {
        {kBuffer.wrapper_type, "call_000_LoadData", reinterpret_cast<void*>(LoadBytes)},
        {kIndexBuffer.wrapper_type, "call_001_LoadData", reinterpret_cast<void*>(LoadIndices)},
        {kDescriptorSet.wrapper_type, "call_000_BeginUpdate", reinterpret_cast<void*>(BeginUpdate)},
        {u, "call_000_Bind", reinterpret_cast<void*>(Bind0)},
        {u, "call_001_Bind", reinterpret_cast<void*>(Bind1)},
        {u, "call_002_Bind", reinterpret_cast<void*>(Bind2)},
        {u, "call_003_Bind", reinterpret_cast<void*>(Bind3)},
        {u, "call_004_Bind", reinterpret_cast<void*>(Bind4)},
        {u, "call_005_Bind", reinterpret_cast<void*>(Bind5)},
    };
    table.insert(table.end(), std::begin(entries), std::end(entries));
}

}  // namespace standin
