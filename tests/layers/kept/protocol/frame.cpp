#include "frame.h"
#include "dynamic.h"
