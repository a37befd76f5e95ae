/*
 * Walks a constant table in order and adds each type to the module, stopping at the first failure.
 * The table holds addresses only, so the type objects need their contents by the time of the call,
 * not when the table is built.
 */
#include "interop_registration.h"

#include "array_types.h"
#include "arraylist_types.h"
#include "buffer_view.h"
#include "colbase_types.h"
#include "interface_types.h"
#include "module_support.h"
#include "stream_wrapper.h"
#include "type_registration.h"

namespace {

struct InteropType {
    PyTypeObject* type;
    bool wrapper;  // carries the reference-type marks (every type but the buffer view)
};

// Registration order.
const InteropType kInteropTypes[] = {
    {&wrpPye_tyds_IDisposableWrapper, true}, {&wrpPye_tyds_IterWrapper, true},   {&wrpPye_tyds_IterableWrapper, true},
    {&wrpPye_tyds_IColWrapper, true},        {&wrpPye_tyds_IListWrapper, true},  {&wrpPye_tyds_RoColBaseWrapper, true},
    {&wrpPye_tyds_ColBaseWrapper, true},     {&wrpPye_tyds_ArrayWrapper, true},  {&wrpPye_tyds_ArrListWrapper, true},
    {&wrpPye_tyds_ShlBufferView, false},     {&wrpPye_tyds_StreamWrapper, true},
};

}  // namespace

int wrpPyj_mlof_FFFFFFFF_interop_wrappers(PyObject* module)
{
    for (const InteropType& entry : kInteropTypes) {
        // The wrapper path takes the type alone, while the plain path must be given the attribute
        // name, derived here from tp_name.
        int rc = entry.wrapper ? PyShRegister_StaticType(module, entry.type, false, nullptr)
                               : PyShModule_AddType(module, entry.type, PyShRegister_ShortName(entry.type->tp_name));
        if (rc < 0)
            return -1;
    }
    return 0;
}
