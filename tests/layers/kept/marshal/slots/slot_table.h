#pragma once
#include "convert.h"
#include "dynamic.h"
