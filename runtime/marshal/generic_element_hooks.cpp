#include "generic_element_hooks.h"

#include <cstring>

namespace {

const char* const kHashes[] = {
#define VELMOR_GENERIC_ELEMENT(hash, element, members, iterator, state, type, reader, writer) \
    VELMOR_HOOK_HASH_##state(hash)
#define VELMOR_HOOK_HASH_NATIVE(hash)
#define VELMOR_HOOK_HASH_HOOKED(hash) #hash,
#include "api_lists.def"
#undef VELMOR_HOOK_HASH_HOOKED
#undef VELMOR_HOOK_HASH_NATIVE
#undef VELMOR_GENERIC_ELEMENT
};

static_assert(sizeof(kHashes) / sizeof(kHashes[0]) == kGnHookCount, "hooked elements");

PyShGnElementHook g_hooks[kGnHookCount] = {};

}  // namespace

int PyShGn_SetElementHooks(const PyShGnElementHook* hooks, size_t count)
{
    int taken = 0;
    for (size_t i = 0; i < count; ++i)
        for (int slot = 0; slot < kGnHookCount; ++slot)
            if (hooks[i].hash != nullptr && std::strcmp(hooks[i].hash, kHashes[slot]) == 0) {
                g_hooks[slot] = hooks[i];
                g_hooks[slot].hash = kHashes[slot];
                ++taken;
            }
    return taken;
}

const PyShGnElementHook& PyShGn_ElementHook(int index)
{
    return g_hooks[index];
}

const char* PyShGn_ElementHash(int index)
{
    return kHashes[index];
}
