/*
 * Keeps a triangle band as a list of positions and a parallel list of texture coordinates, and
 * hands both to the renderer in one textured call. The point count, which may be lower than the
 * lists' length, marks where the next point goes and how many are drawn.
 */
#include "Kestrel/src/scene/StreakNode.h"

#include "Kestrel/src/scene/ISceneRender.h"

namespace kestrel {

Vector2F* StreakNode::texcoord(int i) {
    return i >= 0 && size_t(i) < texcoords_.size() ? &texcoords_[size_t(i)] : nullptr;
}

void StreakNode::resizeVertex(int n) {
    if (n > kMaxVertices) return;
    if (n < 0) n = 0;
    vertices_.resize(size_t(n));
    texcoords_.resize(size_t(n));
    clampPointCount();
}

void StreakNode::setVertex(int index, const Vector2F& point, const Vector2F& uv) {
    // With 6 entries and 2 points in use, the position lands in entry 2; with all 6 in use, both
    // lists grow to 7.
    if (size_t(pointCount_) < vertices_.size()) {
        vertices_[size_t(pointCount_)] = point;
        if (index >= 0 && size_t(index) < texcoords_.size()) texcoords_[size_t(index)] = uv;
    } else {
        vertices_.push_back(point);
        texcoords_.push_back(uv);
    }
    ++pointCount_;
}

void StreakNode::addVertex(const Vector2F& point) {
    // A new entry gets a texture coordinate too, so drawing never reads past them.
    if (size_t(pointCount_) >= vertices_.size()) texcoords_.emplace_back();
    PointListNode::addVertex(point);
}

void StreakNode::setVertexByIndex(int index, const Vector2F& point) {
    if (index >= 0 && index < pointCount_) vertices_[size_t(index)] = point;
}

void StreakNode::submitRender(ISceneRender* render) {
    if (!render || !visible_ || pointCount_ - startRenderIndex_ <= 0 || !texture_) return;
    render->drawTriangles(texture_.get(), vertices_.data(), texcoords_.data(), colour_, pointCount_, 0, nullptr);
}

}  // namespace kestrel
