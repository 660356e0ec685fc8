#pragma once

#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/WrenRender.h"
#include "wren/nodes/Node.h"
#include "wren/renderer/CustomCommand.h"

namespace kestrel {

class SceneManager;

// Shows one subtree of the layer's scene inside a rectangle of the user interface,
// with a perspective camera of its own, as a custom command of the engine's render
// queue at this node's global z order. The scene manager lends these out.
class WrenUIRender : public WrenRender, public wren::Node {
public:
    static constexpr float kFieldOfView = 90.0f;
    static constexpr float kNear = 0.01f;
    static constexpr float kFar = 5000.0f;

    WrenUIRender() = default;
    ~WrenUIRender() override = default;

    using WrenRender::init;
    using wren::Node::init;
    using wren::Node::draw;

    // Shows `node` inside `uiNode`'s rectangle, the camera looking at the centre of
    // the node's world box from `distance`.
    void attach(wren::Node* uiNode, Node2D* node, float distance);
    // Forgets the subtree and the user-interface node: nothing is queued any more.
    void detach();
    void setCuller(ISceneRenderCull* culler) { culler_ = culler; }
    void setOwner(SceneManager* owner) { owner_ = owner; }

    wren::Node* uiNode() const { return uiNode_; }
    Node2D* node() const { return node_.get(); }
    const float* lookAt() const { return lookAt_; }
    const wren::Mat4& mvp() const { return mvp_; }

    void draw(wren::Renderer* renderer, const wren::Mat4& transform, uint32_t flags) override;
    // Rebuilds the batches from the subtree; the scene manager calls it each tick.
    void update(float delta) override;
    // Draws the batches into the user-interface node's rectangle.
    void renderUI();

private:
    ref_ptr<Node2D> node_;
    wren::Node* uiNode_ = nullptr;  // not retained
    float viewRect_[4] = {0, 0, 0, 0};
    wren::Mat4 mvp_;
    float lookAt_[3] = {0, 0, 0};
    wren::CustomCommand command_;
    ISceneRenderCull* culler_ = nullptr;
    SceneManager* owner_ = nullptr;
};

}  // namespace kestrel
