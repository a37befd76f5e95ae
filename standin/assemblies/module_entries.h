// The entries of the 3D module's wrapper types: the image of that assembly links them in from
// the layer above (standin/library, with the adapters generated from the API description).
#pragma once

#include <vector>

#include "standin_abi.h"

namespace standin {

void add_module_entries(std::vector<StandinEntry>& table);

}  // namespace standin
