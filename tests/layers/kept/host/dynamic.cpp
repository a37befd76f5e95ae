#include "dynamic.h"
