#include "bridge.h"
#include "dynamic.h"
