#include "dynamic.h"
#include "convert.h"
#  include "../protocol/frame.h"
#include <string>
