#include "bridge.h"
#include "dynamic.h"
#include "slot_table.h"
