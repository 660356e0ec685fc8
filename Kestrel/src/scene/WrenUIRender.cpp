#include "Kestrel/src/scene/WrenUIRender.h"

#include "Kestrel/src/scene/SceneManager.h"
#include "wren/renderer/Renderer.h"

namespace kestrel {

void WrenUIRender::attach(wren::Node* uiNode, Node2D* node, float distance) {
    uiNode_ = uiNode;
    node_ = node;
    if (node) {
        node->setVisible(true);
        const RectF& box = node->worldBox(true);
        const Vector2F centre = box.getCenter();
        lookAt_[0] = centre.x;
        lookAt_[1] = centre.y;
    }
    lookAt_[2] = distance;
    const wren::Size size = uiNode ? uiNode->getContentSize() : wren::Size();
    viewRect_[0] = 0;
    viewRect_[1] = 0;
    viewRect_[2] = size.width;
    viewRect_[3] = size.height;
}

void WrenUIRender::detach() {
    uiNode_ = nullptr;
    node_ = nullptr;
    culler_ = nullptr;
    reset();
}

void WrenUIRender::draw(wren::Renderer* renderer, const wren::Mat4&, uint32_t) {
    if (!uiNode_ || !renderer) return;
    command_.init(getGlobalZOrder());
    command_.func = [this] { renderUI(); };
    renderer->addCommand(&command_);
}

void WrenUIRender::update(float) {
    if (!node_) return;
    reset();
    ISceneRender* previous = owner_ ? owner_->setCurrentRender(this) : nullptr;
    if (owner_) owner_->setLayerQueueing(false);
    if (culler_) {
        node_->visit(culler_);
    } else {
        node_->renderAll();
    }
    if (owner_) {
        owner_->setLayerQueueing(true);
        owner_->setCurrentRender(previous);
    }
}

void WrenUIRender::renderUI() {
    if (!uiNode_) return;
    wren::Director* director = wren::Director::getInstance();
    const wren::Director::Projection projection = director->getProjection();
    if (uploadVertices()) {
        director->setDepthTest(true);

        // The user-interface node's rectangle in world space is the viewport, through the
        // node's own transform as well as its parents': an image widget draws its picture
        // with a sprite scaled from the picture's size to the widget's, and a scene node
        // shown in it fills the widget, not the picture's unscaled size (which drew a
        // building as a dot). For an unscaled node it is its position less its anchor's
        // share of its size, through its parents.
        const wren::Size size = uiNode_->getContentSize();
        const wren::Vec2 lowerLeft = uiNode_->convertToWorldSpace(wren::Vec2::ZERO);
        const wren::Vec2 upperRight = uiNode_->convertToWorldSpace(wren::Vec2(size.width, size.height));
        director->setViewportInPoints(lowerLeft.x, lowerLeft.y, upperRight.x - lowerLeft.x,
                                      upperRight.y - lowerLeft.y);

        const float width = viewRect_[2] - viewRect_[0];
        const float height = viewRect_[3] - viewRect_[1];
        wren::Mat4 perspective;
        wren::Mat4::createPerspective(kFieldOfView, height != 0.0f ? width / height : 1.0f, kNear, kFar,
                                      &perspective);
        wren::Mat4 view;
        wren::Mat4::createLookAt(lookAt_[0], lookAt_[1], lookAt_[2], lookAt_[0], lookAt_[1], 0.0f, 0.0f, 1.0f, 0.0f,
                                 &view);
        director->loadIdentityMatrix(wren::MatrixStackType::PROJECTION);
        director->multiplyMatrix(wren::MatrixStackType::PROJECTION, perspective);
        director->multiplyMatrix(wren::MatrixStackType::PROJECTION, view);
        director->loadIdentityMatrix(wren::MatrixStackType::MODELVIEW);
        wren::Mat4::multiply(perspective, view, &mvp_);

        drawBatches(mvp_);
        director->setDepthTest(false);
    }
    director->setViewport();
    director->setProjection(projection);
}

}  // namespace kestrel
