// Behaviours of a node's entries spelt as behaviours.h declares them.
#include "behaviours.h"

namespace standin {

void* behaviour::Node_5537FA29::ctor_000_Node() { return nullptr; }
void* behaviour::Node_5537FA29::ctor_001_Node(const StringArg* name, void* entity) { return nullptr; }
bool behaviour::Node_5537FA29::get_Visible(void* node) { return true; }

}  // namespace standin
