// The entry tables of the interop types of this assembly.
#pragma once

#include <vector>

#include "standin_abi.h"

namespace standin {

void add_exchange_host_entries(std::vector<StandinEntry>& table);
void add_object_host_entries(std::vector<StandinEntry>& table);

}  // namespace standin
