// Linked with one of the library's sources, as the adapters are: a behaviour the source defines is
// bound, one it leaves out binds its default.
#include "behaviours.h"

namespace b = standin::behaviour::Node_5537FA29;

namespace {

bool default_get(void*) { return false; }
void* default_ctor() { return nullptr; }

}  // namespace

int main()
{
    bool defined = standin::bind<&b::get_Visible, &default_get>() == standin::entry_address(&b::get_Visible);
    bool left_out = standin::bind<&b::ctor_000_Node, &default_ctor>() == standin::entry_address(&default_ctor);
    return defined && left_out ? 0 : 1;
}
