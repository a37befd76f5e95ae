#include "convert.h"
#include "bridge.h"
#include "dynamic.h"
#include "frame.h"
