#pragma once

#include "wren/nodes/Node.h"
#include "wren/renderer/CustomCommand.h"

// Draws the engine layer's scene at this node's place in the engine's render queue,
// over the nodes drawn before it, instead of under everything through the director's
// render hook (which it takes over while it lives). A scene that draws its own ground
// as engine nodes puts one above them, so that the layer's pictures (markers, ships)
// show on that ground.
class LayerOverlay : public wren::Node {
public:
    static LayerOverlay* create();
    ~LayerOverlay() override;

    void draw(wren::Renderer* renderer, const wren::Mat4& transform, uint32_t flags) override;

private:
    LayerOverlay() = default;

    wren::CustomCommand command_;
};
