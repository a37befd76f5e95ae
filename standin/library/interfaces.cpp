// The managed side's use of Python implementations of its interfaces: test drivers that call a
// Python INamedObject, IOrientable, ICommandList or ITextureEncoder through the reverse calls the host registered,
// as the managed proxy of the implementation would. The proxy owns the slots and releases every
// filled one after the call; a failed call becomes a managed exception carrying the Python error.
#include <string>

#include "boxed_values.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "interop_registrations.h"
#include "library_entries.h"

namespace standin {

namespace {

constexpr int kNamedObjectName = 0;  // the reverse call of INamedObject.name
constexpr int kFileExtension = 22;   // and of ITextureEncoder.file_extension, of the same shape

typedef int (*NameReverseCall)(PyObjectOpaque* obj, StringArg* destination, PyObjectOpaque** slots);

// Positions of the other reverse calls the drivers use.
constexpr int kGetTarget = 5;
constexpr int kSetTarget = 6;
constexpr int kFirstCommand = 11;  // draw(a, b), draw(), draw_index(), draw_index(a, b), push_constants x2
constexpr int kLastCommand = 16;

constexpr int kMaxSlots = 5;

// The slots of one reverse call, released as the managed caller releases them.
struct Slots {
    PyObjectOpaque* items[kMaxSlots] = {};
    ~Slots()
    {
        for (PyObjectOpaque* item : items)
            if (item != nullptr)
                py_release(item);
    }
};

void* reverse_call(int position)
{
    void** table = registrations().reverse_calls;
    if (table == nullptr || table[position] == nullptr)
        throw_managed("System.NotSupportedException", "The reverse call " + std::to_string(position) + " is not registered.");
    return table[position];
}

void check(int done, const char* what)
{
    if (!done)
        throw_python_error(what);
}

PyObjectOpaque* none()
{
    return Boxed().to_python();
}

}  // namespace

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
            Slots slots;
            SetTarget set = reinterpret_cast<SetTarget>(reverse_call(kSetTarget));
            // The new wrapper takes the handle over.
            check(set(obj, class_handle(node), slots.items), "IOrientable.target (set)");
        }
        Slots slots;
        void* back = nullptr;  // borrowed from the wrapper in the slot
        check(reinterpret_cast<GetTarget>(reverse_call(kGetTarget))(obj, &back, slots.items), "IOrientable.target");
        if (back == nullptr)
            return none();
        ClassPtr got = class_ptr(back);
        if (got != node)
            throw_managed("System.InvalidOperationException", "Another node came back.");
        const Stored* stored = got->find("name");
        return stored ? stored->to_python() : none();
    });
}

// One ICommandList call of `obj` through the reverse call at `position` (11 to 16): the int32
// arguments a and b, or for push_constants the stage a, a byte array of b bytes (0, 1, 2, ...)
// and the size c. None when the call went through.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_command(
    standin::PyObjectOpaque* obj, int32_t position, int32_t a, int32_t b, int32_t c)
{
    using namespace standin;
    return managed_entry("Velmor.Polyra.Render.ICommandList", "reverse_call", "", static_cast<PyObjectOpaque*>(nullptr),
                         [&]() -> PyObjectOpaque* {
        if (position < kFirstCommand || position > kLastCommand)
            throw_managed("System.ArgumentOutOfRangeException", "No command at this position.");
        void* fn = reverse_call(position);
        Slots slots;
        int done = 0;
        if (position == 11 || position == 14) {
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
        check(done, "ICommandList");
        return none();
    });
}
