#pragma once

#include "Kestrel/src/scene/PointListNode.h"

namespace kestrel {

// A polyline drawn as separate line segments (the first point with the second, the
// third with the fourth, ...) in a plain colour, in scene coordinates.
class SplineNode : public PointListNode {
public:
    SplineNode() = default;
    ~SplineNode() override = default;

    void submitRender(ISceneRender* render) override;
    // The position list gets exactly n entries.
    void resizeVertex(int n);
};

}  // namespace kestrel
