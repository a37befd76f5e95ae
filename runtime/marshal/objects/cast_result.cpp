#include "cast_result.h"

extern "C" {
PyShCastOpResult_NewFn PyShCastOpResult_New = nullptr;
}
