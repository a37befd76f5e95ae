// A node constructor's behaviour that leaves out the entity argument of its entry.
#include "behaviours.h"

namespace standin {

void* behaviour::Node_5537FA29::ctor_001_Node(const StringArg* name) { return nullptr; }

}  // namespace standin
