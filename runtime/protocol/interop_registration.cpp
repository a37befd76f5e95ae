#include "interop_registration.h"

#include "array_types.h"
#include "arraylist_types.h"
#include "buffer_view.h"
#include "colbase_types.h"
#include "protocol_frame.h"
#include "stream_wrapper.h"
#include "error_raisers.h"
#include "type_registration.h"

namespace {

const char kInteropModuleName[] = "velmor.polyra._loomix._interop";

struct InteropType {
    PyTypeObject* type;
    bool wrapper;  // carries the reference-type marks (every type but the buffer view)
};

// Registration order.
const InteropType kInteropTypes[] = {
    {&wrpPye_tyds_IDisposableWrapper, true},
    {&wrpPye_tyds_IterWrapper, true},
    {&wrpPye_tyds_IterableWrapper, true},
    {&wrpPye_tyds_IColWrapper, true},
    {&wrpPye_tyds_IListWrapper, true},
    {&wrpPye_tyds_RoColBaseWrapper, true},
    {&wrpPye_tyds_ColBaseWrapper, true},
    {&wrpPye_tyds_ArrayWrapper, true},
    {&wrpPye_tyds_ArrListWrapper, true},
    {&wrpPye_tyds_ShlBufferView, false},
    {&wrpPye_tyds_StreamWrapper, true},
};

}  // namespace

int wrpPyj_mlof_FFFFFFFF_interop_wrappers(PyObject* module)
{
    for (const InteropType& entry : kInteropTypes) {
        if (entry.wrapper) {
            if (PyShRegister_StaticType(module, kInteropModuleName, entry.type, false, nullptr) < 0)
                return -1;
            continue;
        }
        if (PyType_Ready(entry.type) < 0) {
            PyShlErr_TypeInitializationInternalError(-1015, entry.type->tp_name);
            return -1;
        }
        Py_INCREF(entry.type);
        if (PyModule_AddObject(module, PyShRegister_ShortName(entry.type->tp_name),
                               reinterpret_cast<PyObject*>(entry.type)) < 0) {
            PyShlErr_TypeInitializationInternalError(-1014, kInteropModuleName, entry.type->tp_name);
            Py_DECREF(entry.type);
            return -1;
        }
    }
    return 0;
}
