#include "../protocol/frame.h"
#include "convert.h"
#include "dynamic.h"
#include "hook.h"
#include <string>
