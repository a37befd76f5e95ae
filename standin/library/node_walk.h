// Walks down a tree of nodes by a loop with its own stack, so that a tree of any depth memory
// holds is walked on a native stack of fixed depth.
#pragma once

#include <cstddef>
#include <vector>

#include "class_entries.h"
#include "library_entries.h"
#include "transform_math.h"

namespace standin {

// Visits `top` and the nodes under it depth first, each node before its children and the children
// in their order, as visit(node, depth) (`top` at depth 0). `visit` gives the children to go on
// with, or null to pass over the node's subtree; they are read as it returns, and a null child is
// passed over.
template <typename Visit>
void walk_tree(const ClassPtr& top, Visit visit)
{
    if (!top)
        return;
    struct Pending {
        ClassPtr node;
        size_t depth;
    };
    std::vector<Pending> pending{{top, 0}};
    while (!pending.empty()) {
        Pending at = std::move(pending.back());
        pending.pop_back();
        const std::vector<ClassPtr>* children = visit(at.node, at.depth);
        if (children == nullptr)
            continue;
        for (auto it = children->rbegin(); it != children->rend(); ++it)
            if (*it)
                pending.push_back({*it, at.depth + 1});
    }
}

// The same walk as visit(node, global), where `global` is the node's matrix in the scene (its
// geometric transform left out), each from its parent's.
template <typename Visit>
void walk_nodes(const ClassPtr& top, Visit visit)
{
    std::vector<Matrix4x4> path;  // the matrices of the node being visited and its ancestors, by depth
    walk_tree(top, [&](const ClassPtr& node, size_t depth) {
        path.resize(depth);
        path.push_back(depth == 0 ? node_global_matrix(*node, false) : node_matrix_below(*node, path.back()));
        return visit(node, path.back());
    });
}

}  // namespace standin
