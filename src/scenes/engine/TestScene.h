#pragma once

#include "wren/math/Color.h"
#include "wren/nodes/Scene.h"
#include "wren/renderer/QuadCommand.h"
#include "wren/renderer/VertexTypes.h"

// A built-in scene for bring-up and screenshots: one coloured quad over the middle
// of the window, drawn through the renderer like any sprite.
class TestScene : public wren::Scene {
public:
    static constexpr wren::Color4B kQuadColor{255, 127, 0, 255};

    static TestScene* create();

    bool init() override;
    void draw(wren::Renderer* renderer, const wren::Mat4& transform, uint32_t flags) override;

    // The quad in points: the middle half of the window.
    const wren::V3F_C4B_T2F_Quad& getQuad() const { return quad_; }

protected:
    TestScene() = default;

private:
    wren::QuadCommand quadCommand_;
    wren::V3F_C4B_T2F_Quad quad_{};
};
