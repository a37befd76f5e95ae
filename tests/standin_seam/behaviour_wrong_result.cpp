// A getter's behaviour that returns a number where its entry returns a flag.
#include "behaviours.h"

namespace standin {

int32_t behaviour::Node_5537FA29::get_Visible(void* node) { return 1; }

}  // namespace standin
