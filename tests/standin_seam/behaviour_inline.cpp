// A behaviour written inline in the library's source: it is bound all the same.
#include "behaviours.h"

namespace standin {

inline bool behaviour::Node_5537FA29::get_Visible(void* node) { return true; }

}  // namespace standin
