/*
 * Draws an ellipse under an object, sized from its database record, and hangs it on the object's
 * node as a child. The start fails when the record gives no usable range, and the animator then
 * deletes the animation. The effect has no lifetime of its own: each update only checks that the
 * object is still there and not destroyed.
 */
#include "src/world/animations/CircleRangeAnimation.h"

#include <cmath>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "src/data/DataKeys.h"
#include "src/world/RecordValues.h"
#include "src/world/SceneNodes.h"
#include "src/world/objects/GameObject.h"

namespace {

constexpr int32_t kFanTriangles = 60;
constexpr float kMinRange = 0.001f;

}  // namespace

bool CircleRangeAnimationPrototype::parse(const pugi::xml_node& element) {
    AnimationPrototype::parse(element);
    texture = checkedFile(element, "texture", "building animation texture");
    layer = element.attribute("layer").as_int(0);
    // Without the attribute the colour stays white.
    if (const char* text = element.attribute("color").as_string(nullptr)) colour.fromStr(text);
    return true;
}

// Takes the circle out of the scene after abandon too, when stop would return early for want of a
// target.
CircleRangeAnimation::~CircleRangeAnimation() { detachFromParent(circle_.get()); }

bool CircleRangeAnimation::start(GameObject* object, const AnimationPrototype* prototype) {
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    const auto* circle = dynamic_cast<const CircleRangeAnimationPrototype*>(prototype);
    if (!object || !object->node() || !circle || !scene) return false;
    prototype_ = prototype;
    const IDatabaseObject* record = object->database();
    const kestrel::Variant* range = &record::cell(record, DataKeys::AttackRange, 0);
    // The trigger radius is used only when the attack range is not valid; an attack range of zero
    // does not fall back and fails below.
    if (!range->valid()) range = &record::cell(record, DataKeys::TriggerRadius, 0);
    if (!range->valid()) return false;
    const double r = record::number(*range);
    // Written as a negation so that NaN is refused along with ranges under 0.001.
    if (!(r >= kMinRange)) return false;
    target_ = object;
    detachFromParent(circle_.get());
    circle_ = dynamic_cast<kestrel::ImageNode*>(scene->createNode2D("circlerange", kestrel::Node2D::KIND_IMAGE).get());
    if (!circle_) return false;
    buildCirlce(*circle_, static_cast<float>(r));
    circle_->setColor(circle->colour);
    if (!circle->texture.empty()) circle_->setTexture(kestrel::HashString(circle->texture));
    circle_->setLayer(circle->layer);
    object->node()->addChild(circle_.get());
    return true;
}

void CircleRangeAnimation::buildCirlce(kestrel::ImageNode& node, float range) {
    node.resizeVertex(kVertices);
    // The half axes of the ellipse: a range of 10 gives about 4.24 across and 3.01 up.
    const float a = 0.5f * range * 0.8485363f;
    const float b = 0.5f * range * 0.6011532f;
    kestrel::Vector2F previous(a, 0.0f);
    for (int32_t k = 1; k <= kFanTriangles; ++k) {
        const float theta = static_cast<float>(6 * k) / 180.0f * 3.1415927f;
        // Each triangle takes three vertices: k = 1 fills 0 to 2 and k = 60 fills 177 to 179, just
        // within kVertices. Changing the triangle count means changing kVertices and the 6 degree
        // step as well.
        const int32_t v = 3 * (k - 1);
        node.setVertex({0.0f, 0.0f}, {0.5f, 0.0f}, v);
        node.setVertex(previous, {0.0f, 1.0f}, v + 1);
        const kestrel::Vector2F p(a * std::cos(theta), b * std::sin(theta));
        node.setVertex(p, {1.0f, 1.0f}, v + 2);
        // Neighbouring triangles share this rim point, which leaves no gap between them.
        previous = p;
    }
    node.notifyTransformChanged();
}

void CircleRangeAnimation::stop(GameObject*) {
    if (!target_) return;
    detachFromParent(circle_.get());
    circle_ = nullptr;
    target_ = nullptr;
}

bool CircleRangeAnimation::update(uint32_t) {
    if (!target_) return false;
    if (target_->getStatus() == STATUS_DESTROYED) {
        stop(target_);
        return false;
    }
    return true;
}
