#include "hook.h"
#include "bridge.h"
