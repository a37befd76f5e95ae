// A behaviour of a type name with no host.
#include "behaviours.h"

namespace standin {

void* behaviour::Nodes_5537FA29::ctor_000_Node() { return nullptr; }

}  // namespace standin
