/*
 * Keeps a list of collision outlines and, while active, maps their vertices through a given matrix
 * into each body's own point list. The outline's vertices stay unchanged, so each update starts
 * from them and rounding errors do not build up.
 */
#include "wren/armature/ColliderDetector.h"

#include "wren/math/AffineTransform.h"

namespace wrenkit {

ColliderBody::ColliderBody(ContourData* contourData) : contourData_(contourData) {
    wren::safeRetain(contourData_);
    // Sized once here; a body without contour data keeps an empty list.
    if (contourData_) calculatedVertexList_.assign(contourData_->vertexList.size(), wren::Vec2(0, 0));
}

ColliderBody::~ColliderBody() { wren::safeRelease(contourData_); }

ColliderDetector* ColliderDetector::create() { return create(nullptr); }

ColliderDetector* ColliderDetector::create(Bone* bone) {
    auto* detector = new ColliderDetector();
    if (!detector->init(bone)) {
        delete detector;
        return nullptr;
    }
    detector->autorelease();
    return detector;
}

bool ColliderDetector::init() {
    colliderBodyList_.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone) {
    init();
    setBone(bone);
    return true;
}

void ColliderDetector::addContour(ContourData* contourData) {
    auto* body = new ColliderBody(contourData);
    colliderBodyList_.pushBack(body);
    // The list holds its own reference, so the one from new is given up.
    body->release();
}

void ColliderDetector::addContourDataList(const wren::Vector<ContourData*>& contourDataList) {
    for (ContourData* contourData : contourDataList) addContour(contourData);
}

void ColliderDetector::setActive(bool active) {
    if (active_ != active) active_ = active;
}

void ColliderDetector::updateTransform(const wren::Mat4& transform) {
    if (!active_) return;
    for (ColliderBody* body : colliderBodyList_) {
        if (!body->contourData_) continue;
        const std::vector<wren::Vec2>& vertices = body->contourData_->vertexList;
        // The second bound covers an outline that gained vertices after the body was built. A
        // vertex (2, 0) under a shift by (10, 5) becomes (12, 5).
        for (size_t i = 0; i < vertices.size() && i < body->calculatedVertexList_.size(); ++i) {
            body->calculatedVertexList_[i] = wren::PointApplyTransform(vertices[i], transform);
        }
    }
}

}  // namespace wrenkit
