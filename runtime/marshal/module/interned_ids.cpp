#include "interned_ids.h"

extern "C" {

#define VELMOR_INTERNED_ID(global, text) PyObject* global = nullptr;
#include "interned_ids.def"
#undef VELMOR_INTERNED_ID

}  // extern "C"

const PyWrpIdEntry PyWrpId_StaticTable[PyWrpId_StaticCount] = {
#define VELMOR_INTERNED_ID(global, text) {&global, text},
#include "interned_ids.def"
#undef VELMOR_INTERNED_ID
};

int fn_intern_static_ucso()
{
    for (const PyWrpIdEntry& entry : PyWrpId_StaticTable) {
        PyObject* name = PyUnicode_InternFromString(entry.text);
        if (name == nullptr)
            return -1;
        // A second init in the process replaces the earlier name; interned strings are shared anyway.
        Py_XSETREF(*entry.slot, name);
    }
    return 0;
}
