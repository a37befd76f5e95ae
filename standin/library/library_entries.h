// The hand-written managed library behind the generated adapters: each file defines the behaviours
// it gives entries (the functions behaviours.h declares), which the adapters bind in place of their
// defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "standin_abi.h"

namespace standin {

// What the library keeps per type before any entry runs: the default values of the value types
// and the completions of the primitives.
void set_up_math_values();
void set_up_curves();
void set_up_primitives();
// The test fixtures of the vertex types (not entries of the 3D module's types).
void add_vertex_fixtures(std::vector<StandinEntry>& table);

struct ClassInfo;
struct ClassState;
struct VariantValue;
typedef std::shared_ptr<ClassState> ClassPtr;
namespace gn {
struct ListRules;
}
// Whether a handle given to a GetEnumerator entry stands for one of the generic containers (which
// keep their own enumerators) rather than for an object of the library; a handle that is not live
// counts as a container, so that the containers' entry reports it.
bool is_generic_container(void* handle);
// GetEnumerator of the enumerable over class elements of `tag`: a generic container keeps its
// own enumerator; a described object enumerates the live list `list_of` finds for it.
int32_t enumerate_class_list(const char* tag, const char* enumerable, void* handle, VariantValue* out,
                             std::vector<ClassPtr>* (*list_of)(const ClassPtr& object));
// The IList<T> or ICollection<T> result (generic tag `tag`) that is a live view of the list of
// objects kept under `key` by the object behind `handle`, as the library's own members keep it:
// every view of it is the same list, kept under the owner's `rules` (none by default).
VariantValue kept_objects_view(const ClassInfo& info, const char* member, void* handle, const char* key,
                               const char* tag,
                               std::shared_ptr<gn::ListRules> (*rules)(const ClassPtr& owner) = nullptr);
// The same for a list of interface elements (tag `tag`), such as a render texture's textures.
VariantValue kept_interfaces_view(const ClassInfo& info, const char* member, void* handle, const char* key,
                                  const char* tag);
// The IList<double> result that is a live view of the numbers the object keeps (a bone's weights).
VariantValue kept_numbers_view(const ClassInfo& info, const char* member, void* handle);
// The rules of a node's children: the tree's (see scene_graph.cpp).
std::shared_ptr<gn::ListRules> child_node_rules(const ClassPtr& node);
// Where the node's transforms and its ancestors' put its origin in the scene (x, y, z).
void node_global_translation(const ClassState& node, double* out);

// An argument that must be given (ArgumentNullException naming `parameter` for null).
void required_argument(const void* argument, const char* parameter);
struct VariantValue;
// A tagged argument that must be given: one whose value is null is none.
void required_argument(const VariantValue* argument, const char* parameter);
// An index that sizes a list kept by position: refused (ArgumentOutOfRangeException naming
// `parameter`) when negative or at `limit` or past it, so that a stray number cannot reserve
// gigabytes.
void checked_position(int32_t index, int32_t limit, const char* parameter);
struct StringArg;
// The text of a string argument that must be given (ArgumentNullException naming `parameter`).
std::u16string required_text(const StringArg* text, const char* parameter);
// The objects `owner` keeps under `key`, read in place; none (and nothing made) when it keeps no
// such list.
const std::vector<ClassPtr>& kept_objects(const ClassState& owner, const char* key);
// The first object of `list` whose value under `key` is the text `text`, or null.
ClassPtr find_by_text(const std::vector<ClassPtr>& list, const char* key, const std::u16string& text);
struct Matrix4x4;
// A node's matrix in the scene: its geometric transform first when asked, then its local matrix
// and each ancestor's in turn (transforms.cpp).
Matrix4x4 node_global_matrix(const ClassState& node, bool with_geometric);
// The same for a node below one whose matrix in the scene is `above` (geometric parts left out of
// both), without reading the ancestors again: what a walk down the tree keeps of each level.
Matrix4x4 node_matrix_below(const ClassState& node, const Matrix4x4& above);
// A node's matrix in the scene `global` with its geometric transform first.
Matrix4x4 node_geometric_matrix(const ClassState& node, const Matrix4x4& global);

}  // namespace standin
