#include "convert.h"
#include "dynamic.h"
// #include "frame.h" would be refused here
