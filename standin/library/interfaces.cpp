// The managed side's use of Python implementations of its interfaces: a test driver that reads
// the name of a Python INamedObject through the reverse call the host registered, as the managed
// proxy of the implementation would.
#include "boxed_values.h"
#include "class_entries.h"
#include "interop_registrations.h"
#include "library_entries.h"

namespace standin {

namespace {

constexpr int kNamedObjectName = 0;  // the reverse call of INamedObject.name

typedef int (*NameReverseCall)(PyObjectOpaque* obj, StringArg* destination, PyObjectOpaque** slots);

}  // namespace

}  // namespace standin

// Exported for the tests (the library is otherwise reached through its entries only): the name of
// `obj` as the managed side receives it, as a new Python object (None for a null string), or null
// with the Python error that the reverse call raised.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_name_of(
    standin::PyObjectOpaque* obj)
{
    using namespace standin;
    void** table = registrations().reverse_calls;
    if (table == nullptr || table[kNamedObjectName] == nullptr)
        return nullptr;
    StringArg destination{-1, 0, nullptr};
    PyObjectOpaque* slots[1] = {nullptr};
    PyObjectOpaque* result = nullptr;
    try {
        if (reinterpret_cast<NameReverseCall>(table[kNamedObjectName])(obj, &destination, slots)) {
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
