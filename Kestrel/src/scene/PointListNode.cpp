/*
 * Keeps a polyline in the drawable's vertex list and measures along it segment by segment. Entries
 * at or past pointCount_ are leftovers that addVertex overwrites before the list grows, so the
 * measuring loops stop at the count and not at the list's size.
 */
#include "Kestrel/src/scene/PointListNode.h"

#include "Kestrel/src/scene/ISceneManager.h"

namespace kestrel {

void PointListNode::renderAll() {
    if (!visible_) return;
    if (sceneManager_) sceneManager_->renderNow(this);
    Node2D::renderAll();
}

void PointListNode::addVertex(const Vector2F& point) {
    if (size_t(pointCount_) < vertices_.size()) {
        vertices_[size_t(pointCount_)] = point;
    } else {
        vertices_.push_back(point);
    }
    ++pointCount_;
}

void PointListNode::clampPointCount() {
    if (size_t(pointCount_) > vertices_.size()) pointCount_ = static_cast<int32_t>(vertices_.size());
}

float PointListNode::distance() const {
    float length = 0.0f;
    for (int32_t i = 1; i < pointCount_; ++i) length += vertices_[size_t(i)].getDistanceFrom(vertices_[size_t(i - 1)]);
    return length;
}

bool PointListNode::vertexFromDis(float distance, Vector2F& out) const {
    float walked = 0.0f;
    for (int32_t i = 1; i < pointCount_; ++i) {
        const Vector2F& a = vertices_[size_t(i - 1)];
        const Vector2F& b = vertices_[size_t(i)];
        const float segment = b.getDistanceFrom(a);
        const float left = distance - walked;
        // With segments of 3 and 4, a distance of 5 leaves 2 in the second and gives its midpoint.
        // A zero-length segment with 0 left is stepped over, which avoids 0 / 0.
        if (left < segment) {
            out = a + (b - a) * (left / segment);
            return true;
        }
        walked += segment;
    }
    out = pointCount_ > 0 ? vertices_[size_t(pointCount_ - 1)] : Vector2F();
    return false;
}

}  // namespace kestrel
