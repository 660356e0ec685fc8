/*
 * Draws a bar as two textured quads, the background and the filled part. The setters for size,
 * centre and fraction only store the value and set a dirty bit; rebuild turns the bits into corner
 * positions in the node's space, and submitRender calls it before it moves both quads to the world
 * position. The background corners live in the drawable's vertices, the bar's in an array of their
 * own.
 */
#include "Kestrel/src/scene/ProgressNode.h"

#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/ISceneRender.h"
#include "Kestrel/src/scene/TextureMan.h"

namespace kestrel {
namespace {

void quad(Vector2F out[6], float left, float right, float bottom, float top) {
    out[0] = {left, bottom};
    out[1] = {right, bottom};
    out[2] = {right, top};
    out[3] = {left, bottom};
    out[4] = {right, top};
    out[5] = {left, top};
}

}  // namespace

// rebuild writes six entries through data() without a size check, so the list must have them from
// the start.
ProgressNode::ProgressNode() { vertices_.resize(kPoints); }

// Only the surfaces go; the names stay. submitRender skips a quad without a surface, so nothing is
// drawn until one is set again.
void ProgressNode::releaseTextures() {
    backTexture_ = nullptr;
    barTexture_ = nullptr;
}

Vector2F* ProgressNode::texcoord(int index) {
    return index >= 0 && index < kPoints ? &backTexCoords_[index] : nullptr;
}

void ProgressNode::setPercent(float value) {
    percent_ = value;
    dirty_ |= DIRTY_PERCENT;
}

void ProgressNode::setSize(const Vector2F& size) {
    size_ = size;
    dirty_ |= DIRTY_GEOMETRY;
}

void ProgressNode::setCenter(const Vector2F& centre) {
    centre_ = centre;
    dirty_ |= DIRTY_GEOMETRY;
}

void ProgressNode::setBackTexture(const HashString& name) {
    ITextureSurface* surface = TextureMan::instance()->getTexture(name);
    backTextureName_ = name;
    backTexture_ = surface;
}

void ProgressNode::setBarTexture(const HashString& name) {
    ITextureSurface* surface = TextureMan::instance()->getTexture(name);
    barTextureName_ = name;
    barTexture_ = surface;
}

void ProgressNode::setBackTexCoord(int index, const Vector2F& uv) {
    if (index >= 0 && index < kPoints) backTexCoords_[index] = uv;
}

void ProgressNode::setBarTexCoord(int index, const Vector2F& uv) {
    if (index >= 0 && index < kPoints) barTexCoords_[index] = uv;
}

void ProgressNode::rebuild() {
    const float left = centre_.x - size_.x / 2;
    const float right = centre_.x + size_.x / 2;
    const float bottom = centre_.y - size_.y / 2;
    const float top = centre_.y + size_.y / 2;
    if (dirty_ & DIRTY_GEOMETRY) quad(vertices_.data(), left, right, bottom, top);
    // The bar is rebuilt for either bit, since its left edge and height come from the geometry.
    // With centre x 0, width 200 and a fraction of 0.25 it runs from -100 to -50.
    if (dirty_ & (DIRTY_GEOMETRY | DIRTY_PERCENT)) quad(barVertices_, left, left + size_.x * percent_, bottom, top);
    dirty_ = 0;
}

void ProgressNode::renderAll() {
    if (!visible_) return;
    if (sceneManager_) sceneManager_->renderNow(this);
    Node2D::renderAll();
}

void ProgressNode::submitRender(ISceneRender* render) {
    if (!render) return;
    rebuild();
    // Only the world position counts: a bar over a turning unit stays level.
    const Vector2F at = getWorldTransform().origin();
    // The offset goes into a copy: the stored corners must stay in the node's space, because
    // rebuild rewrites them only after a change and an offset added in place would pile up with
    // each draw.
    Vector2F moved[kPoints];
    if (backTexture_) {
        for (int i = 0; i < kPoints; ++i) moved[i] = vertices_[size_t(i)] + at;
        render->drawTriangles(backTexture_.get(), moved, backTexCoords_, colour_, kPoints,
                              static_cast<int>(drawMode_), nullptr);
    }
    if (barTexture_) {
        for (int i = 0; i < kPoints; ++i) moved[i] = barVertices_[i] + at;
        render->drawTriangles(barTexture_.get(), moved, barTexCoords_, barColour_, kPoints,
                              static_cast<int>(drawMode_), nullptr);
    }
}

bool ProgressNode::copyTo(Node2D* target) {
    if (!Node2D::copyTo(target)) return false;
    auto* other = dynamic_cast<ProgressNode*>(target);
    // A plain node receives only the base properties.
    if (!other) return true;
    other->backTextureName_ = backTextureName_;
    other->barTextureName_ = barTextureName_;
    // Both nodes then hold the same surfaces; nothing is looked up by name again.
    other->backTexture_ = backTexture_;
    other->barTexture_ = barTexture_;
    other->size_ = size_;
    for (int i = 0; i < kPoints; ++i) {
        other->barVertices_[i] = barVertices_[i];
        other->backTexCoords_[i] = backTexCoords_[i];
        other->barTexCoords_[i] = barTexCoords_[i];
    }
    return copyRenderable(other);
}

ref_ptr<Node2D> ProgressNode::clone(bool withChildren) {
    ref_ptr<Node2D> node(new ProgressNode());
    copyTo(node.get());
    if (withChildren) cloneChildrenInto(node.get());
    return node;
}

}  // namespace kestrel
