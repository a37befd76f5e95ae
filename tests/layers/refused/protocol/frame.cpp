#include "frame.h"
#include "bridge.h"
