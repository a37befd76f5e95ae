#include "convert.h"
#include "dynamic.h"
#include "frame.h"
#include "bridge.h"
