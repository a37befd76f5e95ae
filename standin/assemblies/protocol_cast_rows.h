// The cast entries of the runtime's protocol hosts, in their binding order, as the cast block's
// table gives them (runtime/protocol/cast_block.def): a list of the stand-in's entries expands
// VELMOR_PROTOCOL_CAST_OPS over a row macro that keeps a row through STANDIN_CAST_IF_<flag>,
// with the flag of the hosts that front managed interfaces or classes.
#pragma once

#include "cast_block.def"

#define STANDIN_CAST_IF_1(...) __VA_ARGS__
#define STANDIN_CAST_IF_0(...)
