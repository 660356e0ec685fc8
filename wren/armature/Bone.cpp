/*
 * Turns the tweened pose of a joint into a matrix and refreshes the joint's display. The pose is
 * built up in worldInfo_ from the tween data, the rest pose, the node's own offsets and the
 * parent's world pose, then becomes worldTransform_. A parent updates its children after its own
 * pose and before it clears its dirty flag, so movement reaches the whole chain in one pass. The
 * bone holds references to its data, tween and display manager, while its links to the parent bone
 * and armature are plain pointers.
 */
#include "wren/armature/Bone.h"

#include <algorithm>

#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/ColliderDetector.h"
#include "wren/armature/Datas.h"
#include "wren/armature/DisplayFactory.h"
#include "wren/armature/DisplayManager.h"
#include "wren/armature/TransformHelp.h"
#include "wren/armature/Tween.h"
#include "wren/math/AffineTransform.h"

namespace wrenkit {

namespace {

// The product is taken in long long and clamped, since the factor is an int that may lie outside 0
// to 255. Channel 200 with factor 128 gives 25600 / 255 = 100; with factor 510 it gives 400, cut
// to 255.
uint8_t scaledChannel(uint8_t channel, int factor) {
    return static_cast<uint8_t>(std::clamp<long long>(static_cast<long long>(channel) * factor / 255, 0, 255));
}

// Takes over the caller's reference without a retain and drops the old one, so init can run again
// on the same bone.
template <typename T>
void replaceOwned(T*& slot, T* value) {
    wren::safeRelease(slot);
    slot = value;
}

}  // namespace

Bone* Bone::create() { return create(""); }

Bone* Bone::create(const std::string& name) {
    auto* bone = new Bone();
    if (!bone->init(name)) {
        delete bone;
        return nullptr;
    }
    bone->autorelease();
    return bone;
}

Bone::~Bone() {
    // Children held elsewhere can outlive this bone, and their update would follow the parent
    // pointer.
    for (Bone* child : childBones_) child->parentBone_ = nullptr;
    childBones_.clear();
    setChildArmature(nullptr);
    wren::safeRelease(displayManager_);
    wren::safeRelease(tween_);
    wren::safeRelease(tweenData_);
    wren::safeRelease(worldInfo_);
    wren::safeRelease(boneData_);
    wren::safeRelease(childArmature_);
}

bool Bone::init() { return init(""); }

bool Bone::init(const std::string& name) {
    name_ = name;
    replaceOwned(tweenData_, new FrameData());
    replaceOwned(boneData_, new BoneData());
    Tween* tween = Tween::create(this);
    tween->retain();
    replaceOwned(tween_, tween);
    auto* manager = DisplayManager::create(this);
    manager->retain();
    replaceOwned(displayManager_, manager);
    replaceOwned(worldInfo_, new BaseData());
    return true;
}

void Bone::setBoneData(BoneData* boneData) {
    if (!boneData) return;
    wren::assignRetained(boneData_, boneData);
    name_ = boneData->name;
    localZOrder_ = boneData->zOrder;
    displayManager_->initDisplayList(boneData);
}

// The data version and the outer bone are copied here, so a later change of either in the armature
// reaches the bone only when this runs again. Without armature data the version is 0, which
// selects the handling for data before 0.3.
void Bone::setArmature(Armature* armature) {
    armature_ = armature;
    if (armature) {
        tween_->setAnimation(armature->getAnimation());
        const ArmatureData* data = armature->getArmatureData();
        dataVersion_ = data ? data->dataVersion : 0.0f;
        armatureParentBone_ = armature->getParentBone();
    } else {
        armatureParentBone_ = nullptr;
    }
}

void Bone::setChildArmature(Armature* childArmature) {
    if (childArmature_ == childArmature) return;
    // The back pointer is cleared while the armature is still held, as the next line may drop its
    // last reference.
    if (!childArmature && childArmature_) childArmature_->setParentBone(nullptr);
    wren::assignRetained(childArmature_, childArmature);
}

void Bone::addChildBone(Bone* child) {
    if (!child) return;
    if (childBones_.empty()) childBones_.reserve(4);
    if (childBones_.contains(child)) return;
    childBones_.pushBack(child);
    child->parentBone_ = this;
}

void Bone::removeChildBone(Bone* child, bool recursion) {
    if (!child || !childBones_.contains(child)) return;
    if (recursion) {
        // Iterates over a copy, because each call erases the grandchild from the list being
        // walked.
        const wren::Vector<Bone*> grandChildren = child->childBones_;
        for (Bone* grandChild : grandChildren) child->removeChildBone(grandChild, true);
    }
    // The child is used before the erase, which may release its last reference.
    child->parentBone_ = nullptr;
    child->displayManager_->setCurrentDecorativeDisplay(nullptr);
    childBones_.eraseObject(child);
}

void Bone::detachChildBone(Bone* child) {
    if (!child || !childBones_.contains(child)) return;
    child->parentBone_ = nullptr;
    childBones_.eraseObject(child);
}

void Bone::removeFromParent(bool recursion) {
    if (parentBone_) parentBone_->removeChildBone(this, recursion);
}

void Bone::changeDisplayWithIndex(int index, bool force) { displayManager_->changeDisplayWithIndex(index, force); }

wren::Node* Bone::getDisplayRenderNode() const { return displayManager_->getDisplayRenderNode(); }

int Bone::getDisplayRenderNodeType() const { return displayManager_->getDisplayRenderNodeType(); }

ColliderDetector* Bone::getColliderDetector() const {
    DecorativeDisplay* current = displayManager_->getCurrentDecorativeDisplay();
    return current ? current->getColliderDetector() : nullptr;
}

// The offset passes through the parent's matrix, while scales multiply and skews add. With a
// parent at (100, 50) and m[0] = 0, m[1] = 1, m[4] = -1, m[5] = 0 (a quarter turn), a child at
// (10, 0) lands at (100, 60). Both coordinates are read first because the new y needs the old x.
void Bone::applyParentTransform(const Bone* parent) {
    const float* m = parent->worldTransform_.m;
    const BaseData& world = *parent->worldInfo_;
    const float x = worldInfo_->x;
    const float y = worldInfo_->y;
    worldInfo_->x = x * m[0] + y * m[4] + world.x;
    worldInfo_->y = x * m[1] + y * m[5] + world.y;
    worldInfo_->scaleX *= world.scaleX;
    worldInfo_->scaleY *= world.scaleY;
    worldInfo_->skewX += world.skewX;
    worldInfo_->skewY += world.skewY;
}

void Bone::update(float delta) {
    if (parentBone_) boneTransformDirty_ = boneTransformDirty_ || parentBone_->isTransformDirty();
    if (armatureParentBone_ && !boneTransformDirty_) boneTransformDirty_ = armatureParentBone_->isTransformDirty();

    if (boneTransformDirty_) {
        // The tween data stays relative to the rest pose; the rest pose is composed
        // into the world pose only, so that a pose the tween no longer rewrites (a
        // finished movement, a held key frame) does not drift frame after frame.
        worldInfo_->copy(tweenData_);
        if (dataVersion_ >= 0.3f) {
            TransformHelp::nodeConcat(*worldInfo_, *boneData_);
            worldInfo_->scaleX -= 1.0f;
            worldInfo_->scaleY -= 1.0f;
        }
        // The node's own properties act as offsets on the animated pose: tweened x 10 with
        // position x 5 gives 15. They go in before the parent, so they are measured in the
        // parent's space.
        worldInfo_->x += position_.x;
        worldInfo_->y += position_.y;
        worldInfo_->scaleX *= scaleX_;
        worldInfo_->scaleY *= scaleY_;
        worldInfo_->skewX += skewX_ + rotationZX_;
        worldInfo_->skewY += skewY_ - rotationZY_;

        // A bone with a parent here receives the outer bone's pose through that parent, so only
        // root bones take it directly.
        if (parentBone_) {
            applyParentTransform(parentBone_);
        } else if (armatureParentBone_) {
            applyParentTransform(armatureParentBone_);
        }
        TransformHelp::nodeToMatrix(*worldInfo_, worldTransform_);
        if (armatureParentBone_ && armature_) {
            worldTransform_ = wren::TransformConcat(worldTransform_, armature_->getNodeToParentTransform());
        }
    }

    // A moved armature has to refresh the display too, even when the bone's own pose did not
    // change.
    DisplayFactory::updateDisplay(this, delta,
                                  boneTransformDirty_ || (armature_ && armature_->getArmatureTransformDirty()));
    for (Bone* child : childBones_) child->update(delta);
    // Cleared last, because the children updated above read this flag to learn that their parent
    // moved.
    boneTransformDirty_ = false;
}

// A tween order of 2 over a rest order of 5 gives 7 from version 0.3 on, and 2 before.
void Bone::updateZOrder() {
    if (dataVersion_ >= 0.3f) {
        setLocalZOrder(tweenData_->zOrder + boneData_->zOrder);
    } else {
        setLocalZOrder(tweenData_->zOrder);
    }
}

void Bone::setLocalZOrder(int32_t zOrder) {
    if (localZOrder_ != zOrder) Node::setLocalZOrder(zOrder);
}

void Bone::updateDisplayedColor(const wren::Color3B& parentColor) {
    // A colour set on the bone itself is overwritten here; the tween's tint comes in later, in
    // updateColor.
    realColor_ = wren::Color3B::WHITE;
    Node::updateDisplayedColor(parentColor);
}

void Bone::updateDisplayedOpacity(uint8_t parentOpacity) {
    realOpacity_ = 255;
    Node::updateDisplayedOpacity(parentOpacity);
}

void Bone::updateColor() {
    wren::Node* display = displayManager_->getDisplayRenderNode();
    if (!display) return;
    display->setColor(wren::Color3B(scaledChannel(displayedColor_.r, tweenData_->r), scaledChannel(displayedColor_.g, tweenData_->g),
                                    scaledChannel(displayedColor_.b, tweenData_->b)));
    display->setOpacity(scaledChannel(displayedOpacity_, tweenData_->a));
}

wren::Mat4 Bone::getNodeToWorldTransform() const {
    if (!armature_) return worldTransform_;
    return wren::TransformConcat(armature_->getNodeToWorldTransform(), worldTransform_);
}

void Bone::setBlendFunc(const wren::BlendFunc& blendFunc) {
    if (blendFunc_.src == blendFunc.src && blendFunc_.dst == blendFunc.dst) return;
    blendFunc_ = blendFunc;
    blendDirty_ = true;
}

}  // namespace wrenkit
