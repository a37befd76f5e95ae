// What tells the two assembly images apart: the name each was built as and its registration
// function, which the runtime calls once, on first binding. Every other source of the stand-in
// assemblies is compiled once and linked into both.
#include <vector>

#include "interop_entries.h"
#include "interop_registrations.h"
#include "managed_arrays.h"
#include "managed_streams.h"
#include "managed_types.h"
#include "protocol_lists.h"
#include "thread_unwind.h"

#ifdef VELMOR_STANDIN_MODULE_ENTRIES
#include "module_entries.h"
#endif

const char* standin::assembly_name()
{
    return VELMOR_STANDIN_ASSEMBLY_NAME;
}

using standin::thread_exit_caught;

extern "C" __attribute__((visibility("default"))) const StandinEntry*
velmor_standin_register_assembly(const StandinServices* services, size_t* count)
{
    static std::vector<StandinEntry> table;
    // Made whole before it is handed out; a failure (no memory) hands out none, no exception
    // leaves this C entry point, and the next call makes it again.
    if (table.empty()) {
        try {
            std::vector<StandinEntry> made;
            standin::set_services(services);
            standin::add_exchange_host_entries(made);
            standin::add_object_host_entries(made);
            standin::add_protocol_enumeration_entries(made);
            standin::add_protocol_list_entries(made);
            standin::add_protocol_stub_b_entries(made);
            standin::add_protocol_array_entries(made);
            standin::add_protocol_stream_entries(made);
            standin::add_protocol_fixture_a_entries(made);
            standin::add_type_test_entries(made);
            standin::add_object_fixture_entries(made);
#ifdef VELMOR_STANDIN_MODULE_ENTRIES
            standin::add_module_entries(made);
#endif
            table.swap(made);
        } catch (...) {
            if (thread_exit_caught())
                throw;
            *count = 0;
            return nullptr;
        }
    }
    *count = table.size();
    return table.data();
}
