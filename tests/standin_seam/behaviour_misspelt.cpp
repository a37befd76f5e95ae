// A node constructor's behaviour under a name the node has no entry of.
#include "behaviours.h"

namespace standin {

void* behaviour::Node_5537FA29::ctor_000_Nodes() { return nullptr; }

}  // namespace standin
