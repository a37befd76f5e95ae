// The nullable records of the 3D module's API, one pair per nullable element type of its lists:
// the argument record is passed by value to managed entry points, the result record is filled by
// the managed side and read by reference. The elements whose converters the runtime has get
// their converter pair here, over the runtime's shared rules (nullable_convert.h).
#pragma once

#include "nullable_convert.h"
#include "records.h"

#define VELMOR_NULLABLE(hash, element, argument, result, state, converter, builder)                                    \
    struct NullBlittPyToCsArg_##hash {                                                                                 \
        uint32_t has_value;                                                                                            \
        argument value;                                                                                                \
    };                                                                                                                 \
    struct NullBlittCsToPyArg_##hash {                                                                                 \
        uint32_t has_value;                                                                                            \
        result value;                                                                                                  \
    };
#include "api_lists.def"
#undef VELMOR_NULLABLE

static_assert(sizeof(NullBlittPyToCsArg_1C150A13) == 8 && offsetof(NullBlittPyToCsArg_1C150A13, value) == 4,
              "nullable int32 argument layout");
static_assert(sizeof(NullBlittPyToCsArg_422E2CC8) == 8 && offsetof(NullBlittPyToCsArg_422E2CC8, value) == 4,
              "nullable bool argument layout");
static_assert(sizeof(NullBlittPyToCsArg_67DCD58E) == 16 && offsetof(NullBlittPyToCsArg_67DCD58E, value) == 8,
              "nullable DateTime argument layout");
static_assert(sizeof(NullBlittPyToCsArg_99E25633) == 8 && sizeof(NullBlittPyToCsArg_458639EC) == 8,
              "nullable enumeration argument layout");
static_assert(sizeof(NullBlittPyToCsArg_690D13E3) == 16 && offsetof(NullBlittPyToCsArg_690D13E3, value) == 8,
              "nullable value-type argument layout");
static_assert(sizeof(NullBlittCsToPyArg_1C150A13) == 8 && offsetof(NullBlittCsToPyArg_1C150A13, value) == 4,
              "nullable int32 result layout");
static_assert(sizeof(NullBlittCsToPyArg_422E2CC8) == 8 && offsetof(NullBlittCsToPyArg_422E2CC8, value) == 4,
              "nullable bool result layout");
static_assert(sizeof(NullBlittCsToPyArg_67DCD58E) == 16 && offsetof(NullBlittCsToPyArg_67DCD58E, value) == 8,
              "nullable DateTime result layout");
static_assert(sizeof(NullBlittCsToPyArg_99E25633) == 8 && sizeof(NullBlittCsToPyArg_458639EC) == 8,
              "nullable enumeration result layout");
static_assert(sizeof(NullBlittCsToPyArg_690D13E3) == 16 && offsetof(NullBlittCsToPyArg_690D13E3, value) == 8,
              "nullable value-type result layout");

// The converter pair of every nullable element type that api_lists.def marks NATIVE:
// wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_<hash> (argument, "O&" contract) and
// wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_<hash> (result: None when has_value is 0, else a
// new reference).
#define VELMOR_NULLABLE_PAIR_PENDING(hash)
#define VELMOR_NULLABLE_PAIR_NATIVE(hash)                                                                              \
    int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_##hash(PyObject* value, PyNullableGenArg* arg);                      \
    PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_##hash(const NullBlittCsToPyArg_##hash& value);
#define VELMOR_NULLABLE(hash, element, argument, result, state, converter, builder) VELMOR_NULLABLE_PAIR_##state(hash)
#include "api_lists.def"
#undef VELMOR_NULLABLE
#undef VELMOR_NULLABLE_PAIR_NATIVE
#undef VELMOR_NULLABLE_PAIR_PENDING
