/*
 * Keeps a polygon's positions and texture coordinates as two lists matched by index and draws them
 * in one call. renderAll offers the node to the scene manager before its children; submitRender
 * then turns the positions into world space in a shared buffer and passes the texture coordinates
 * as stored. Writing a position marks the box for recomputing, writing only a texture coordinate
 * does not.
 */
#include "Kestrel/src/scene/ImageNode.h"

#include <algorithm>

#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/ISceneRender.h"
#include "Kestrel/src/scene/TextureMan.h"

namespace kestrel {
namespace {

// World positions of the last submission; shared by every image node and only grown,
// so drawing allocates nothing once the largest polygon has been seen.
std::vector<Vector2F>& scratch() {
    static std::vector<Vector2F> positions;
    return positions;
}

}  // namespace

// The pointer reaches into the list itself, so a later resizeVertex may invalidate it.
Vector2F* ImageNode::texcoord(int i) {
    return i >= 0 && size_t(i) < texcoords_.size() ? &texcoords_[size_t(i)] : nullptr;
}

void ImageNode::resizeVertex(int n) {
    if (n < 0) n = 0;
    vertices_.resize(size_t(n));
    texcoords_.resize(size_t(n));
    vertexCount_ = n;
}

void ImageNode::setVertex(const Vector2F& position, const Vector2F& uv, int i) {
    if (i < 0 || size_t(i) >= vertices_.size() || size_t(i) >= texcoords_.size()) return;
    vertices_[size_t(i)] = position;
    texcoords_[size_t(i)] = uv;
    boxDirty_ = true;
}

void ImageNode::setVertexPos(const Vector2F& position, int i) {
    if (i < 0 || size_t(i) >= vertices_.size()) return;
    vertices_[size_t(i)] = position;
    boxDirty_ = true;
}

void ImageNode::setVertexUV(const Vector2F& uv, int i) {
    if (i < 0 || size_t(i) >= texcoords_.size()) return;
    texcoords_[size_t(i)] = uv;
}

void ImageNode::setTexture(const HashString& fileName) {
    texture_ = TextureMan::instance()->getTexture(fileName);
}

bool ImageNode::copyImageTo(ImageNode* target) {
    if (!target || !Node2D::copyTo(target)) return false;
    // The texture is shared by reference, while the target gets its own texture coordinates.
    target->texture_ = texture_;
    target->texcoords_ = texcoords_;
    return copyRenderable(target);
}

void ImageNode::renderAll() {
    if (!visible_) return;
    if (sceneManager_) sceneManager_->renderNow(this);
    Node2D::renderAll();
}

// With 6 positions, 4 texture coordinates and a count of 5, this gives 4; a count of -1 asks for
// all 6 and also gives 4.
int ImageNode::submittedCount() const {
    const int held = static_cast<int>(std::min(vertices_.size(), texcoords_.size()));
    const int wanted = vertexCount_ >= 1 ? vertexCount_ : static_cast<int>(vertices_.size());
    return std::min(wanted, held);
}

void ImageNode::submitRender(ISceneRender* render) {
    if (!render || vertices_.empty() || !texture_) return;
    const int n = submittedCount();
    if (n <= 0) return;
    std::vector<Vector2F>& world = scratch();
    // The buffer may keep points of a larger polygon past n, so n is passed on, not its size.
    if (world.size() < size_t(n)) world.resize(size_t(n));
    const Matrix3F& m = getWorldTransform();
    for (int i = 0; i < n; ++i) m.transformVector2D(vertices_[size_t(i)], world[size_t(i)]);
    render->drawTriangles(texture_.get(), world.data(), texcoords_.data(), colour_, n, static_cast<int>(drawMode_),
                          nullptr);
}

}  // namespace kestrel
