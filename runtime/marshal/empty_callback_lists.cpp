// The registration lists of a module that offers the managed side no static, generic or
// reverse-call functions: a single null pointer each. Weak, so that the 3D runtime library's
// full lists take their place in the 3D module.
#include "callback_tables.h"

extern "C" {

__attribute__((weak)) void** m_all_statconceptp_pytocsfx[1] = {nullptr};
__attribute__((weak)) void** m_all_genconcptp_pytocsfx[1] = {nullptr};
__attribute__((weak)) void* m_all_regltp_pytocsfx[1] = {nullptr};

}  // extern "C"
