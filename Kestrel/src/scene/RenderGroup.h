#pragma once

#include <vector>

#include "Kestrel/src/scene/Node2D.h"

namespace kestrel {

// The nodes of one render layer queued during a scene tick, in the order they
// queued themselves. Plain pointers: the tree holds the nodes for the tick.
class RenderGroup {
public:
    virtual ~RenderGroup() = default;

    void add(Node2D* node) { nodes_.push_back(node); }
    void clear() { nodes_.clear(); }
    void draw() {
        for (Node2D* node : nodes_) node->renderAll();
    }
    const std::vector<Node2D*>& nodes() const { return nodes_; }

private:
    std::vector<Node2D*> nodes_;
};

}  // namespace kestrel
