// The managed side's use of Python implementations of its interfaces: test drivers that call a
// Python INamedObject, IOrientable, ICommandList or ITextureEncoder through the reverse calls the
// host registered, as the managed proxy of the implementation would, and the push-constant
// builder, which commits its values to a command list. The proxy owns the slots and releases
// every filled one after the call; a failed call becomes a managed exception carrying the Python
// error.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "behaviours.h"
#include "boxed_values.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "interop_registrations.h"
#include "library_entries.h"
#include "managed_entry.h"
#include "render_model.h"
#include "reverse_calls.h"
#include "vector_access.h"

namespace standin {

void* reverse_call(int position)
{
    void** table = registrations().reverse_calls;
    if (table == nullptr || table[position] == nullptr)
        throw_managed("System.NotSupportedException", "The reverse call " + std::to_string(position) + " is not registered.");
    return table[position];
}

void check_reverse_call(int done, const char* what)
{
    if (!done)
        throw_python_error(what);
}

PyObjectOpaque* python_none()
{
    return Boxed().to_python();
}

namespace {

typedef int (*NameReverseCall)(PyObjectOpaque* obj, StringArg* destination, PyObjectOpaque** slots);

// --- the push-constant builder: the values written, as the bytes a shader reads (float32 and
// int32, little-endian, in writing order), kept until the builder dies ---

const ClassInfo& kPushConstant = standin_class_F519C73B_PushConstant;

template <typename T>
void append(std::string& data, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    data.append(bytes, sizeof(T));
}

// Adds the values to the builder's bytes; the builder comes back, as a new handle.
template <typename Fill>
void* write_values(void* handle, const char* member, Fill fill)
{
    return managed_entry(kPushConstant.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr builder = class_ptr(handle);
        std::string data = builder->slot("data").bits();
        fill(data);
        builder->slot("data") = Stored::of_bits(data.data(), data.size());
        return class_handle(builder);
    });
}

void append_floats(std::string& data, const ValueShape& shape, const VariantValue* value, const char* name)
{
    double c[16];
    read_value_arg(shape, value, name, c);
    for (int i = 0; i < shape.components; ++i)
        append(data, static_cast<float>(c[i]));
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::PushConstant_F519C73B::call_Write__utilities_FMatrix4(void* h, const VariantValue* m)
{
    return write_values(h, "call_000_Write", [&](std::string& d) { append_floats(d, kFMatrix4Shape, m, "mat"); });
}

void* behaviour::PushConstant_F519C73B::call_001_Write(void* h, int32_t n)
{
    return write_values(h, "call_001_Write", [&](std::string& d) { append(d, n); });
}

void* behaviour::PushConstant_F519C73B::call_002_Write(void* h, float f)
{
    return write_values(h, "call_002_Write", [&](std::string& d) { append(d, f); });
}

void* behaviour::PushConstant_F519C73B::call_Write__utilities_FVector4(void* h, const VariantValue* v)
{
    return write_values(h, "call_003_Write", [&](std::string& d) { append_floats(d, kFVector4Shape, v, "vec"); });
}

void* behaviour::PushConstant_F519C73B::call_Write__utilities_FVector3(void* h, const VariantValue* v)
{
    return write_values(h, "call_004_Write", [&](std::string& d) { append_floats(d, kFVector3Shape, v, "vec"); });
}

void* behaviour::PushConstant_F519C73B::call_005_Write(void* h, float x, float y, float z, float w)
{
    return write_values(h, "call_005_Write", [&](std::string& d) {
        for (float f : {x, y, z, w})
            append(d, f);
    });
}

// The bytes go to the command list's push_constants for the stages; a Python implementation
// (kind 2) is called back through its reverse call. The library makes no command lists of its
// own, so any other command list is beyond it.
void* behaviour::PushConstant_F519C73B::call_000_Commit(void* handle, int32_t stage, const VariantValue* command_list)
{
    return managed_entry(kPushConstant.wrapper_type, "call_000_Commit",
                         [&] { return "stage=" + std::to_string(stage); }, static_cast<void*>(nullptr), [&]() {
        // Held while the command list runs Python code, which may release the caller's handle.
        ClassPtr builder = class_ptr(handle);
        if (command_list == nullptr || command_list->value == nullptr)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'commandList')");
        if (command_list->kind != 2)
            throw_managed("System.NotSupportedException",
                          "Velmor.Polyra.Render.PushConstant.Commit: only command lists implemented in Python are supported.");
        const Stored* slot = builder->find("data");
        const std::string data = slot != nullptr ? slot->bits() : std::string();
        // A new bytes object that the reverse call takes over.
        PyObjectOpaque* bytes = registrations().bytes_builder(data.data(), static_cast<int32_t>(data.size()));
        if (bytes == nullptr)
            throw_python_error("building the push-constant data");
        ReverseSlots slots;
        typedef int (*PushConstants)(PyObjectOpaque*, int32_t, PyObjectOpaque*, PyObjectOpaque**);
        check_reverse_call(reinterpret_cast<PushConstants>(reverse_call(kPushConstants))(
                  static_cast<PyObjectOpaque*>(command_list->value), stage, bytes, slots.items),
              "ICommandList.push_constants");
        return class_handle(builder);
    });
}

}  // namespace standin

// Exported for the tests (the library is otherwise reached through its entries only): the string
// that the string getter at reverse-call `position` reads from `obj` (INamedObject.name at 0,
// ITextureEncoder.file_extension at 22), as the managed side receives it, as a new Python object
// (None for a null string), or null with the Python error that the reverse call raised.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_string_of(
    standin::PyObjectOpaque* obj, int32_t position)
{
    using namespace standin;
    void** table = registrations().reverse_calls;
    if (table == nullptr || (position != kNamedObjectName && position != kFileExtension) || table[position] == nullptr)
        return nullptr;
    StringArg destination{-1, 0, nullptr};
    PyObjectOpaque* slots[1] = {nullptr};
    PyObjectOpaque* result = nullptr;
    try {
        if (reinterpret_cast<NameReverseCall>(table[position])(obj, &destination, slots)) {
            Stored name = Stored::of(&destination);
            result = name.kind() == Stored::Text ? name.to_python() : Boxed().to_python();
        }
    } catch (...) {
        if (thread_exit_caught()) {
            abandon_managed_call(false);
            throw;
        }
        result = nullptr;
    }
    // The managed caller owns the slots: the lent string stayed valid until here.
    if (slots[0] != nullptr)
        py_release(slots[0]);
    return result;
}

extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_name_of(
    standin::PyObjectOpaque* obj)
{
    return velmor_standin_string_of(obj, standin::kNamedObjectName);
}

// IOrientable.target of `obj` set to a new managed node named `name` (no node for null), then read
// back: the name of the node that came back (None for none), which must be the node that was set.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_retarget(
    standin::PyObjectOpaque* obj, const char* name)
{
    using namespace standin;
    typedef int (*SetTarget)(PyObjectOpaque*, void*, PyObjectOpaque**);
    typedef int (*GetTarget)(PyObjectOpaque*, void**, PyObjectOpaque**);
    const ClassInfo& node_info = standin_class_5537FA29_Node;
    return managed_entry("Velmor.Polyra.Entities.IOrientable", "set_Target", "", static_cast<PyObjectOpaque*>(nullptr),
                         [&]() -> PyObjectOpaque* {
        ClassPtr node;
        if (name != nullptr) {
            node = std::make_shared<ClassState>(class_type(node_info).name);
            std::u16string text = utf8_to_utf16(name);
            StringArg arg{static_cast<int32_t>(text.size()), 2, text.data()};
            node->slot("name") = Stored::of(&arg);
        }
        {
            ReverseSlots slots;
            SetTarget set = reinterpret_cast<SetTarget>(reverse_call(kSetTarget));
            // The new wrapper takes the handle over.
            check_reverse_call(set(obj, class_handle(node), slots.items), "IOrientable.target (set)");
        }
        ReverseSlots slots;
        void* back = nullptr;  // borrowed from the wrapper in the slot
        check_reverse_call(reinterpret_cast<GetTarget>(reverse_call(kGetTarget))(obj, &back, slots.items),
                           "IOrientable.target");
        if (back == nullptr)
            return python_none();
        ClassPtr got = class_ptr(back);
        if (got != node)
            throw_managed("System.InvalidOperationException", "Another node came back.");
        const Stored* stored = got->find("name");
        return stored ? stored->to_python() : python_none();
    });
}

// IOrientable.direction of `obj` as the managed side reads it: its components as the text
// "x y z" (each as repr gives a float), or null with the Python error the reverse call raised.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_direction_of(
    standin::PyObjectOpaque* obj)
{
    using namespace standin;
    typedef int (*GetDirection)(PyObjectOpaque*, VariantValue*, PyObjectOpaque**);
    return managed_entry("Velmor.Polyra.Entities.IOrientable", "get_Direction", "",
                         static_cast<PyObjectOpaque*>(nullptr), [&]() -> PyObjectOpaque* {
        ReverseSlots slots;
        VariantValue value{0, nullptr};  // the vector is borrowed from the object in the slot
        check_reverse_call(reinterpret_cast<GetDirection>(reverse_call(kGetDirection))(obj, &value, slots.items),
              "IOrientable.direction");
        double c[3];
        read_value(kVector3Shape, value.value, c);
        char text[96];
        std::snprintf(text, sizeof(text), "%.17g %.17g %.17g", c[0], c[1], c[2]);
        const std::u16string wide = utf8_to_utf16(text);
        return registrations().string_builder(wide.data(), static_cast<int32_t>(wide.size()));
    });
}

// IOrientable.direction of `obj` set by the managed side to (x, y, z), or to null when `has_value`
// is 0. None when the assignment went through.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_redirect(
    standin::PyObjectOpaque* obj, int32_t has_value, double x, double y, double z)
{
    using namespace standin;
    typedef int (*SetDirection)(PyObjectOpaque*, void*, PyObjectOpaque**);
    return managed_entry("Velmor.Polyra.Entities.IOrientable", "set_Direction", "",
                         static_cast<PyObjectOpaque*>(nullptr), [&]() -> PyObjectOpaque* {
        SetDirection set = reinterpret_cast<SetDirection>(reverse_call(kSetDirection));
        const double c[3] = {x, y, z};
        void* value = has_value ? make_value(kVector3Shape, c) : nullptr;  // the reverse call takes it over
        ReverseSlots slots;
        check_reverse_call(set(obj, value, slots.items), "IOrientable.direction (set)");
        return python_none();
    });
}

// One ICommandList or IRenderQueue call of `obj` through the reverse call at `position`: for 7 to
// 10 (the binds) a new pipeline, vertex buffer, index buffer or descriptor set of the library, or
// none when a is 0; for 11 to 16 the int32 arguments a and b, or for push_constants the stage a, a
// byte array of b bytes (0, 1, 2, ...) and the size c; for 17 (add) the group a, a new pipeline (none
// when c is 0), the text "resource" and the sub-entity b. None when the call went through.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_command(
    standin::PyObjectOpaque* obj, int32_t position, int32_t a, int32_t b, int32_t c)
{
    using namespace standin;
    return managed_entry("Velmor.Polyra.Render.ICommandList", "reverse_call", "", static_cast<PyObjectOpaque*>(nullptr),
                         [&]() -> PyObjectOpaque* {
        if (position < kFirstBind || position > kQueueAdd)
            throw_managed("System.ArgumentOutOfRangeException", "No command at this position.");
        void* fn = reverse_call(position);
        ReverseSlots slots;
        int done = 0;
        typedef int (*Bind)(PyObjectOpaque*, void*, PyObjectOpaque**);
        if (position < kFirstCommand) {
            const ClassInfo* buffers[] = {nullptr, &standin_class_2418E672_IVertexBuffer,
                                          &standin_class_82935345_IIndexBuffer};
            ClassPtr made;
            if (a != 0)
                made = position == kFirstBind ? new_pipeline() : position == kFirstBind + 3
                     ? new_descriptor_set() : new_buffer(*buffers[position - kFirstBind]);
            // The new wrapper takes the handle over.
            done = reinterpret_cast<Bind>(fn)(obj, class_handle(made), slots.items);
        } else if (position == kQueueAdd) {
            const std::u16string text = u"resource";
            PyObjectOpaque* resource = registrations().string_builder(text.data(), static_cast<int32_t>(text.size()));
            if (resource == nullptr)
                throw_python_error("building the renderable resource");
            done = reinterpret_cast<int (*)(PyObjectOpaque*, int32_t, void*, PyObjectOpaque*, int32_t, PyObjectOpaque**)>(
                fn)(obj, a, c != 0 ? class_handle(new_pipeline()) : nullptr, resource, b, slots.items);
        } else if (position == 11 || position == 14) {
            done = reinterpret_cast<int (*)(PyObjectOpaque*, int32_t, int32_t, PyObjectOpaque**)>(fn)(obj, a, b, slots.items);
        } else if (position == 12 || position == 13) {
            done = reinterpret_cast<int (*)(PyObjectOpaque*, PyObjectOpaque**)>(fn)(obj, slots.items);
        } else {
            std::string bytes;
            for (int32_t i = 0; i < b; ++i)
                bytes.push_back(static_cast<char>(i));
            // The byte array goes to Python as a new object that the reverse call takes over.
            PyObjectOpaque* data = registrations().bytes_builder(bytes.data(), b);
            if (data == nullptr)
                throw_python_error("building the push-constant data");
            if (position == 15)
                done = reinterpret_cast<int (*)(PyObjectOpaque*, int32_t, PyObjectOpaque*, PyObjectOpaque**)>(fn)(
                    obj, a, data, slots.items);
            else
                done = reinterpret_cast<int (*)(PyObjectOpaque*, int32_t, PyObjectOpaque*, int32_t, PyObjectOpaque**)>(
                    fn)(obj, a, data, c, slots.items);
        }
        check_reverse_call(done, position == kQueueAdd ? "IRenderQueue" : "ICommandList");
        return python_none();
    });
}
