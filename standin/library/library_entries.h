// The hand-written managed library behind the generated adapters: each file registers the entries
// it gives behaviour to; they are found before the generated ones and so replace them.
#pragma once

#include <vector>

#include "standin_abi.h"

namespace standin {

void add_scene_graph_entries(std::vector<StandinEntry>& table);
void add_scene_io_entries(std::vector<StandinEntry>& table);
void add_animation_entries(std::vector<StandinEntry>& table);
void add_deformer_entries(std::vector<StandinEntry>& table);
void add_transform_entries(std::vector<StandinEntry>& table);
void add_math_entries(std::vector<StandinEntry>& table);
void add_bounds_entries(std::vector<StandinEntry>& table);
void add_vertex_entries(std::vector<StandinEntry>& table);
void add_file_system_entries(std::vector<StandinEntry>& table);
void add_math_value_entries(std::vector<StandinEntry>& table);
void add_interface_entries(std::vector<StandinEntry>& table);

void add_collection_entries(std::vector<StandinEntry>& table);

struct ClassInfo;
struct VariantValue;
// The IList<T> or ICollection<T> result (generic tag `tag`) that is a live view of the list of
// objects kept under `key` by the object behind `handle`, as the library's own members keep it.
VariantValue kept_objects_view(const ClassInfo& info, const char* member, void* handle, const char* key,
                               const char* tag);

// Every entry of the library, in one table.
void add_library_entries(std::vector<StandinEntry>& table);

}  // namespace standin
