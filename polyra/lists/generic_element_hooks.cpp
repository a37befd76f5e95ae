#include "generic_element_hooks.h"

#include <array>
#include <cstring>

namespace {

struct HookSlot {
    const char* hash;
    bool builds;  // the element's tables make elements (FULL members)
};

const HookSlot kSlots[] = {
#define VELMOR_GENERIC_ELEMENT(hash, element, members, iterator, state, type, reader, writer) \
    VELMOR_HOOK_SLOT_##state(hash, members)
#define VELMOR_HOOK_SLOT_NATIVE(hash, members)
#define VELMOR_HOOK_SLOT_HOOKED(hash, members) {#hash, VELMOR_HOOK_BUILDS_##members},
#define VELMOR_HOOK_BUILDS_FULL true
#define VELMOR_HOOK_BUILDS_ITEM false
#include "api_lists.def"
#undef VELMOR_HOOK_BUILDS_ITEM
#undef VELMOR_HOOK_BUILDS_FULL
#undef VELMOR_HOOK_SLOT_HOOKED
#undef VELMOR_HOOK_SLOT_NATIVE
#undef VELMOR_GENERIC_ELEMENT
};

static_assert(sizeof(kSlots) / sizeof(kSlots[0]) == kGnHookCount, "hooked elements");

std::array<PyShGnElementHook, kGnHookCount> g_hooks = {};

int slot_of(const char* hash)
{
    for (int slot = 0; slot < kGnHookCount; ++slot)
        if (hash != nullptr && std::strcmp(hash, kSlots[slot].hash) == 0)
            return slot;
    return -1;
}

int refuse(const char* what, const char* hash)
{
    PyErr_Format(PyExc_SystemError, "the generic element hooks do not match the runtime's element list: %s %s", what,
                 hash != nullptr ? hash : "(null)");
    return -1;
}

}  // namespace

int PyShGn_SetElementHooks(const PyShGnElementHook* hooks, size_t count)
{
    std::array<PyShGnElementHook, kGnHookCount> taken = {};
    for (size_t i = 0; i < count; ++i) {
        int slot = slot_of(hooks[i].hash);
        if (slot < 0)
            return refuse("no hooked element", hooks[i].hash);
        if (taken[slot].hash != nullptr)
            return refuse("two hooks for", kSlots[slot].hash);
        if (hooks[i].read == nullptr || (kSlots[slot].builds && hooks[i].build == nullptr))
            return refuse("an incomplete hook for", kSlots[slot].hash);
        taken[slot] = hooks[i];
        taken[slot].hash = kSlots[slot].hash;
    }
    for (int slot = 0; slot < kGnHookCount; ++slot)
        if (taken[slot].hash == nullptr)
            return refuse("no hook for", kSlots[slot].hash);
    g_hooks = taken;
    return 0;
}

const PyShGnElementHook& PyShGn_ElementHook(int index)
{
    return g_hooks[index];
}

const char* PyShGn_ElementHash(int index)
{
    return kSlots[index].hash;
}
