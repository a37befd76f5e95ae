// Buffers, descriptor sets and pipelines of the library's software render model (see
// render_model.h). A buffer keeps the bytes loaded into it and reports their size; an index buffer
// keeps the indices loaded into it as their bytes (int32 and uint32 indices four bytes each, int16
// ones two), counts them and reports their width; a vertex buffer loaded with an array of numbers
// keeps each as a 32-bit float (floats) or int32 (integers). A descriptor set's updater
// binds buffers and texture units into the set by binding number (the next free one when none is
// given) and hands itself back, so that binds chain.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "behaviours.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "library_entries.h"
#include "managed_arrays.h"
#include "render_model.h"

namespace standin {

namespace {

const ClassInfo& kBuffer = standin_class_E4AD2D12_IBuffer;
const ClassInfo& kIndexBuffer = standin_class_82935345_IIndexBuffer;
const ClassInfo& kVertexBuffer = standin_class_2418E672_IVertexBuffer;
const ClassInfo& kDescriptorSet = standin_class_35D4CD23_IDescriptorSet;
const ClassInfo& kPipeline = standin_class_BE34624C_IPipeline;
const ClassInfo& kUpdater = standin_class_CFDC9923_DescriptorSetUpdater;

constexpr int32_t kIndexInt32 = 0, kIndexInt16 = 1;  // IndexDataType
constexpr int32_t kMaxBindings = 1 << 16;  // far past what a shader declares

void keep_bytes(ClassState& buffer, const std::string& bytes)
{
    buffer.slot("data") = Stored::of_bits(bytes.data(), bytes.size());
    buffer.slot("size") = Stored::of(static_cast<int32_t>(bytes.size()));
}

template <typename T>
std::string bytes_of(const std::vector<T>& values)
{
    std::string bytes(values.size() * sizeof(T), '\0');
    if (!values.empty())
        std::memcpy(&bytes[0], values.data(), bytes.size());
    return bytes;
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

bool null_array(const VariantValue* value)
{
    return value == nullptr || (value->kind != 2 && value->kind != 3 && value->value == nullptr);
}

// The items of an index array of the element `tag` (a managed array of it, or a Python list or
// sequence read item by item), copied as a managed method copies its argument.
template <typename T>
std::vector<T> index_items(const VariantValue* indices, const char* tag)
{
    const gn::TagInfo* info = gn::find_tag(tag);
    if (info == nullptr)
        throw_managed("System.InvalidOperationException", std::string("no generic tag ") + tag);
    if (indices->kind == 0 || indices->kind == 1)
        return gn::typed<gn::NumberCat<T>>(indices->value, *info).items();
    return gn::python_items<gn::NumberCat<T>>(*info, indices);
}

void load_indices(const char* member, void* handle, const VariantValue* indices,
                  const std::function<std::pair<std::string, size_t>()>& read, int32_t type)
{
    managed_entry_void(kIndexBuffer.wrapper_type, member, "", [&]() {
        if (null_array(indices))
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'indices')");
        const std::pair<std::string, size_t> loaded = read();
        ClassState& buffer = class_object(handle);
        keep_bytes(buffer, loaded.first);
        buffer.slot("count") = Stored::of(static_cast<int32_t>(loaded.second));
        buffer.slot("index_data_type") = Stored::of(type);
    });
}

template <typename T>
std::pair<std::string, size_t> loaded(const std::vector<T>& values)
{
    return {bytes_of(values), values.size()};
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
        checked_position(binding, kMaxBindings, "binding");
        if (static_cast<size_t>(binding) >= bound.size())
            bound.resize(static_cast<size_t>(binding) + 1);
        bound[static_cast<size_t>(binding)] = resource != nullptr && resource->value != nullptr
                                                  ? class_ptr(resource->value) : ClassPtr();
        return class_handle(updater);
    });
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

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).
void behaviour::IBuffer_E4AD2D12::call_000_LoadData(void* a0, const BytesArg* a1) { LoadBytes(a0, a1); }

void behaviour::IIndexBuffer_82935345::call_LoadData__int32_array(void* handle, const VariantValue* indices)
{
    load_indices("call_001_LoadData", handle, indices, [&] { return loaded(gn::int32_items(indices)); }, kIndexInt32);
}

void behaviour::IIndexBuffer_82935345::call_LoadData__uint32_array(void* handle, const VariantValue* indices)
{
    load_indices("call_002_LoadData", handle, indices,
                 [&] { return loaded(index_items<uint32_t>(indices, "A987E49E")); }, kIndexInt32);
}

void behaviour::IIndexBuffer_82935345::call_LoadData__int16_array(void* handle, const VariantValue* indices)
{
    load_indices("call_003_LoadData", handle, indices,
                 [&] { return loaded(index_items<int16_t>(indices, "FAEE3A42")); }, kIndexInt16);
}

// An array of numbers: each float as a 32-bit float, each integer as an int32, in order.
void behaviour::IVertexBuffer_2418E672::call_001_LoadData(void* handle, const VariantValue* array)
{
    managed_entry_void(kVertexBuffer.wrapper_type, "call_001_LoadData", "", [&]() {
        if (null_array(array))
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'array')");
        std::string bytes;
        for (const Boxed& item : items_of_parameter(array)) {
            char word[4];
            if (item.kind() == Boxed::Float) {
                const float v = static_cast<float>(item.as_double());
                std::memcpy(word, &v, sizeof(word));
            } else if (item.kind() == Boxed::Int) {
                if (item.as_int() < INT32_MIN || item.as_int() > INT32_MAX)
                    throw_managed("System.OverflowException", "Value was either too large or too small for an Int32.");
                const int32_t v = static_cast<int32_t>(item.as_int());
                std::memcpy(word, &v, sizeof(word));
            } else {
                throw_managed("System.ArgumentException", "Only numbers are loaded into a vertex buffer, not "
                                                          + item.describe() + ".");
            }
            bytes.append(word, sizeof(word));
        }
        keep_bytes(class_object(handle), bytes);
    });
}

void* behaviour::IDescriptorSet_35D4CD23::call_000_BeginUpdate(void* handle)
{
    return managed_entry(kDescriptorSet.wrapper_type, "call_000_BeginUpdate", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr set = class_ptr(handle);
        auto updater = std::make_shared<ClassState>(class_type(kUpdater).name);
        updater->slot("set") = Stored::of_object(set);
        return class_handle(updater);
    });
}

void* behaviour::DescriptorSetUpdater_CFDC9923::call_000_Bind(void* h, const VariantValue* buffer, int32_t, int32_t)
{
    return bind("call_000_Bind", h, -1, buffer);
}

void* behaviour::DescriptorSetUpdater_CFDC9923::call_Bind__IBuffer(void* h, const VariantValue* buffer)
{
    return bind("call_001_Bind", h, -1, buffer);
}

void* behaviour::DescriptorSetUpdater_CFDC9923::call_Bind__int32__IBuffer(void* h, int32_t binding,
                                                                          const VariantValue* buffer)
{
    return bind("call_002_Bind", h, binding, buffer);
}

void* behaviour::DescriptorSetUpdater_CFDC9923::call_003_Bind(void* h, int32_t binding, const VariantValue* buffer,
                                                              int32_t, int32_t)
{
    return bind("call_003_Bind", h, binding, buffer);
}

void* behaviour::DescriptorSetUpdater_CFDC9923::call_Bind__ITextureUnit(void* h, const VariantValue* texture)
{
    return bind("call_004_Bind", h, -1, texture);
}

void* behaviour::DescriptorSetUpdater_CFDC9923::call_Bind__int32__ITextureUnit(void* h, int32_t binding,
                                                                               const VariantValue* texture)
{
    return bind("call_005_Bind", h, binding, texture);
}

}  // namespace standin

// Exported for the tests, which have no managed member that makes one: a new ticket for a managed
// array of the index element ("uint32" or "int16") holding the values (ArgumentException for
// another element).
extern "C" __attribute__((visibility("default"))) void* velmor_standin_index_array(const char* element,
                                                                                 const int64_t* values, int32_t count)
{
    using namespace standin;
    return managed_entry("Velmor.Standin.Fixtures.Render", "IndexArray",
                         [&] { return std::string(element ? element : "null"); }, static_cast<void*>(nullptr), [&]() {
        const std::string e = element ? element : "";
        auto make = [&](auto zero, const char* tag) {
            typedef decltype(zero) T;
            const gn::TagInfo* info = gn::find_tag(tag);
            if (info == nullptr)
                throw_managed("System.InvalidOperationException", std::string("no generic tag ") + tag);
            void* made = gn::new_container<gn::NumberCat<T>>(*info, true, 0);
            for (int32_t i = 0; i < count; ++i)
                gn::typed<gn::NumberCat<T>>(made, *info).own.push_back(static_cast<T>(values[i]));
            return made;
        };
        if (e == "uint32")
            return make(uint32_t(0), "A987E49E");
        if (e == "int16")
            return make(int16_t(0), "FAEE3A42");
        throw_managed("System.ArgumentException", "No index array of the element " + e + ".");
    });
}
