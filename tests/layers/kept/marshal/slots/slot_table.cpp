#include "slot_table.h"
