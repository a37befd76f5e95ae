// The object-API table: the same four functions, in the same order, in every module.
#include "callback_tables.h"

#include "object_api.h"

void* m_py_obj_api_callbacks[kObjApiCallbackCount] = {
    reinterpret_cast<void*>(&fn_get_py_none),  // 0
    reinterpret_cast<void*>(&fn_xinc_ref),  // 1
    reinterpret_cast<void*>(&fn_xdec_ref),  // 2
    reinterpret_cast<void*>(&fn_intern_from_string),  // 3
};
