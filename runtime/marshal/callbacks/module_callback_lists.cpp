#include "module_callback_lists.h"

namespace {

// The managed side only reads them; they are not const because it takes them as void***.
void** no_static_tables[1] = {nullptr};
void** no_generic_tables[1] = {nullptr};
void* no_reverse_calls[1] = {nullptr};

}  // namespace

ModuleCallbackLists PyShCallbackLists_None()
{
    return {no_static_tables, no_generic_tables, no_reverse_calls};
}
