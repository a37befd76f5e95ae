// Vertex layouts as the library keeps them (vertex.cpp), for its other users: a declaration is an
// ordered list of fields, each with its data type, semantic, index, alias, offset and size, packed
// one after the other; a vertex keeps one number per component of its declaration's fields.
#pragma once

#include <cstdint>
#include <vector>

#include "class_entries.h"

namespace standin {

struct VertexLayout {
    int32_t components;
    int32_t component_size;
};

// By the data type's value (low digit: components; high digit: float, double, byte, int16, int32,
// int64); zero components for a value that names no data type.
VertexLayout vertex_layout_of(int32_t data_type);

// An integer a library object keeps under `key` (0 when none).
int32_t stored_int(const ClassState& state, const char* key);

std::vector<ClassPtr>& declaration_fields(ClassState& declaration);
int32_t declaration_size(ClassState& declaration);
int32_t declaration_components(ClassState& declaration);

ClassPtr new_declaration();
// A new field at the end of an unsealed declaration, refused as AddField refuses it (an unknown
// data type or semantic, a negative index, a field of the same semantic, index and alias).
ClassPtr add_declaration_field(ClassState& declaration, int32_t data_type, int32_t semantic, int32_t index,
                               const StringArg* alias);

// A new vertex of the declaration holding one number per component, in field order.
ClassPtr new_vertex(const ClassPtr& declaration, std::vector<double> numbers);

}  // namespace standin
