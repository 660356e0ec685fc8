#pragma once

#include <vector>

#include "Kestrel/src/scene/Node2D.h"

namespace kestrel {

// The nodes of one render layer queued during a scene tick, in the order they
// queued themselves. Held: an animator's listener later in the tick may take a
// queued node out of the tree. The manager lets them go when the tick has drawn.
class RenderGroup {
public:
    virtual ~RenderGroup() = default;

    void add(Node2D* node) { nodes_.emplace_back(node); }
    void clear() { nodes_.clear(); }
    void draw() {
        for (const ref_ptr<Node2D>& node : nodes_) node->renderAll();
    }
    const std::vector<ref_ptr<Node2D>>& nodes() const { return nodes_; }

private:
    std::vector<ref_ptr<Node2D>> nodes_;
};

}  // namespace kestrel
