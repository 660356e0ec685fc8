/*
 * Places and draws a bone's image in armature space instead of through the parent-child chain.
 * setSkinData turns the offset into a matrix, updateArmatureTransform combines it with the bone's
 * matrix, and updateTransform writes the quad's corners from the result for draw to submit. The
 * bone should be set before the offset, and updateArmatureTransform has to run again whenever the
 * bone moves.
 */
#include "wren/armature/Skin.h"

#include "wren/armature/Armature.h"
#include "wren/armature/Bone.h"
#include "wren/base/Director.h"
#include "wren/math/AffineTransform.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/Texture2D.h"

namespace wrenkit {

namespace {

constexpr float kSkinRadiansToDegrees = 57.29578f;

}  // namespace

Skin* Skin::create() {
    auto* skin = new Skin();
    if (!skin->init()) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

Skin* Skin::createWithSpriteFrameName(const std::string& name) {
    auto* skin = new Skin();
    if (!skin->initWithSpriteFrameName(name)) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

bool Skin::initWithSpriteFrameName(const std::string& name) {
    const bool result = Sprite::initWithSpriteFrameName(name);
    displayName_ = name;
    return result;
}

bool Skin::initWithFile(const std::string& fileName) {
    const bool result = Sprite::initWithFile(fileName);
    displayName_ = fileName;
    return result;
}

void Skin::setSkinData(const BaseData& data) {
    skinData_.copy(&data);
    setScaleX(data.scaleX);
    setScaleY(data.scaleY);
    // Skews are radians here and degrees in the sprite, and the Y skew changes sign. A plain
    // rotation stored as skewX 0.5236 and skewY -0.5236 becomes 30 degrees on both.
    setRotationSkewX(data.skewX * kSkinRadiansToDegrees);
    setRotationSkewY(-data.skewY * kSkinRadiansToDegrees);
    setPosition(data.x, data.y);
    // A snapshot: later changes to the position, scale or rotation do not reach it until
    // setSkinData runs again.
    skinTransform_ = getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::updateArmatureTransform() {
    armatureTransform_ = bone_ ? wren::TransformConcat(bone_->getNodeToArmatureTransform(), skinTransform_)
                               : skinTransform_;
    // Set in place of the node's own matrix, which would place the skin by its own
    // position only.
    transform_ = armatureTransform_;
    // Marked up to date so that the matrix is not rebuilt from the sprite's own position, while
    // the inverse, which belongs to the old matrix, must be worked out anew.
    transformDirty_ = false;
    inverseDirty_ = true;
}

void Skin::updateTransform() {
    if (!visible_) {
        quad_.br.vertices = quad_.tl.vertices = quad_.tr.vertices = quad_.bl.vertices = wren::Vec3(0, 0, 0);
        return;
    }
    setQuadCorners(armatureTransform_);
}

void Skin::draw(wren::Renderer* renderer, const wren::Mat4&, uint32_t) {
    // The quad is in armature space; the armature has loaded its own matrix.
    const wren::Mat4 modelView = wren::Director::getInstance()->getMatrix(wren::MatrixStackType::MODELVIEW);
    quadCommand_.init(globalZOrder_, texture_ ? texture_->getName() : 0, getGLProgramState(), blendFunc_, &quad_, 1,
                      modelView);
    renderer->addCommand(&quadCommand_);
}

wren::Mat4 Skin::getNodeToWorldTransform() const {
    // Goes through the armature, not the parent: a skin at (10, 5) in an unrotated, unscaled
    // armature at (200, 100) is at (210, 105) in the world.
    if (!armature_) return armatureTransform_;
    return wren::TransformConcat(armature_->getNodeToWorldTransform(), armatureTransform_);
}

void Skin::setBone(Bone* bone) {
    bone_ = bone;
    // A null bone, or one without an armature, leaves the earlier armature in place. Neither
    // pointer is retained here.
    if (bone && bone->getArmature()) armature_ = bone->getArmature();
}

}  // namespace wrenkit
