// The assembly's registration function: the runtime calls it once, on first binding.
#include <vector>

#include "interop_entries.h"
#include "interop_registrations.h"

extern "C" __attribute__((visibility("default"))) const StandinEntry* velmor_standin_register_assembly(
    const StandinServices* services, size_t* count)
{
    static std::vector<StandinEntry> table;
    if (table.empty()) {
        standin::set_services(services);
        standin::add_exchange_host_entries(table);
        standin::add_object_host_entries(table);
    }
    *count = table.size();
    return table.data();
}
