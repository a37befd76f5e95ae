#include "library_entries.h"
#include "module_entries.h"

// Every managed entry of the 3D module's wrapper types, each bound to its behaviour or its
// default (generated_entries.cpp).
void add_generated_entries(std::vector<StandinEntry>& table);

namespace standin {

void add_module_entries(std::vector<StandinEntry>& table)
{
    set_up_math_values();
    set_up_curves();
    set_up_primitives();
    add_vertex_fixtures(table);
    ::add_generated_entries(table);
}

}  // namespace standin
