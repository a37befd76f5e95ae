// The tables of native functions that a module hands its managed exchange type at start-up.
// The managed side addresses every entry by position: order and counts never change, and an
// entry whose function is still to come holds a null pointer at its final position.
#pragma once

#include <cstddef>

#include "module_callback_lists.h"
#include "module_internal.h"

extern "C" {

// Registration 6: the object API, shared by both modules (common runtime).
extern void* m_py_obj_api_callbacks[4];

// Registrations 7 to 9 of the 3D module: the static tables are defined in the 3D runtime
// library, the generic and reverse-call tables by the module itself (polyra/lists), which
// expands its API's lists over the runtime's callbacks.
extern void** m_all_statconceptp_pytocsfx[];
extern void** m_all_genconcptp_pytocsfx[];
extern void* m_all_regltp_pytocsfx[];

}  // extern "C"

constexpr std::size_t kObjApiCallbackCount = 4;
constexpr std::size_t kStaticTableCount = 9;
constexpr std::size_t kGenericTableCount = 46;
constexpr std::size_t kReverseCallCount = 23;

// The static tables, for tests that check the layout. Entries, then the terminator where the
// table has one.
namespace callback_tables {
extern void* m_py_read_callbacks[12];
extern void* m_py_write_callbacks[16];
extern void* m_py_buffer_callbacks[4];
extern void* m_py_iter_callbacks[2];
extern void* m_py_ucol_callbacks[8];
extern void* m_py_olist_callbacks[8];
extern void* m_py_oseq_callbacks[4];
extern void* m_py_rawio_callbacks[14];
extern void* m_py_tpfuncs_callbacks[4];

// The generic tables whose position tests pin down.
extern void* m_pygn_pyiter_1C150A13_pytocsfx[1];
extern void* m_pygn_pyiter_E2EB6BB6_pytocsfx[1];
extern void* m_pygn_pyseq_289FE3BD_pytocsfx[1];
extern void* m_pygn_pyseq_A987E49E_pytocsfx[1];
}  // namespace callback_tables

VELMOR_INTERNAL_BEGIN
// The 3D module's lists, as its start-up passes them.
inline ModuleCallbackLists PyShCallbackLists_Scene()
{
    return {m_all_statconceptp_pytocsfx, m_all_genconcptp_pytocsfx, m_all_regltp_pytocsfx};
}
VELMOR_INTERNAL_END
