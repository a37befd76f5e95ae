#include "nullable_records.h"

#include "datetime_convert.h"
#include "scalar_convert.h"

#define VELMOR_NULLABLE_PAIR_PENDING(hash, argument, converter, builder)
#define VELMOR_NULLABLE_PAIR_NATIVE(hash, argument, converter, builder)                                                \
    int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_##hash(PyObject* value, PyNullableGenArg* arg)                       \
    {                                                                                                                  \
        return fn_conv_py_to_clr_nullable<argument, converter>(value, arg);                                            \
    }                                                                                                                  \
    PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_##hash(const NullBlittCsToPyArg_##hash& value)                 \
    {                                                                                                                  \
        if (!value.has_value) {                                                                                        \
            Py_RETURN_NONE;                                                                                            \
        }                                                                                                              \
        return builder(value.value);                                                                                   \
    }
#define VELMOR_NULLABLE(hash, element, argument, result, state, converter, builder)                                    \
    VELMOR_NULLABLE_PAIR_##state(hash, argument, converter, builder)
#include "api_lists.def"
#undef VELMOR_NULLABLE
#undef VELMOR_NULLABLE_PAIR_NATIVE
#undef VELMOR_NULLABLE_PAIR_PENDING
