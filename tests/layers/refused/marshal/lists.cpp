// Reads a module's generated list: no runtime layer holds it.
#include "api_lists.def"
