/*
 * Gives the two shared function pointers their definitions, both starting out null.
 */
#include "safe_target_handle.h"

extern "C" {

PyShSafeTargetHandle_NewFn PyShSafeTargetHandle_New = nullptr;
PyShSafeTargetHandle_IsTypeFn PyShSafeTargetHandle_IsType = nullptr;

}  // extern "C"
