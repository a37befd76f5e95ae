#include "convert.h"
#include "convert_list.def"  // generated for this layer
#include "dynamic.h"
// #include "frame.h" would be refused here
