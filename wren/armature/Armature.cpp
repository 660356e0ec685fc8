/*
 * Builds a skeleton of bones from named data, advances its animation and draws what the bones
 * display. `init` fetches the data, checks the parent chains, creates the bones parents first,
 * applies the first movement's opening frame and measures the result. Bones are found by name in
 * `boneDic_`, updated from `topBoneList_`, and drawn as direct children of the armature whatever
 * their place in the hierarchy. Code that adds or removes a bone must keep these three in step.
 */
#include "wren/armature/Armature.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/ArmatureDataManager.h"
#include "wren/armature/Bone.h"
#include "wren/armature/ColliderDetector.h"
#include "wren/armature/Datas.h"
#include "wren/armature/DisplayFactory.h"
#include "wren/armature/DisplayManager.h"
#include "wren/armature/Skin.h"
#include "wren/armature/Tween.h"
#include "wren/base/Director.h"
#include "wren/math/AffineTransform.h"
#include "wren/nodes/DrawPrimitives.h"
#include "wren/renderer/GLProgramState.h"

namespace wrenkit {

namespace {
// Serves as the node name, the data name and the manager key of an armature created without a
// name.
constexpr const char* kEmptyArmatureName = "new_armature";

// Whether every bone of the table has its parents' data and at most
// Armature::kMaxBoneDepth of them. Depths are remembered as they are found, so each
// bone is walked once; a chain that goes round grows past the limit.
bool boneChainsFit(const NamedRefTable<BoneData>& bones) {
    std::unordered_map<std::string, int> depthOf;
    std::vector<const std::string*> chain;
    for (const auto& [name, data] : bones.entries()) {
        chain.clear();
        int depth = -1;  // of the bone above the chain: none
        for (const std::string* current = &name;;) {
            // A bone met before ends the walk: its remembered depth is the base on which the
            // collected chain is counted.
            if (auto known = depthOf.find(*current); known != depthOf.end()) {
                depth = known->second;
                break;
            }
            const BoneData* bone = bones.at(*current);
            // Reached when a parent name has no entry in the table.
            if (!bone) return false;
            chain.push_back(current);
            // Ends the walk on a circle, which would never reach an empty parent name.
            if (chain.size() > size_t{Armature::kMaxBoneDepth} + 1) return false;
            if (bone->parentName.empty()) break;
            current = &bone->parentName;
        }
        // Numbers the chain from its topmost bone down. For hand, arm, body it stores body 0, arm
        // 1, hand 2; a finger met later finds hand at 2 and becomes 3.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            // Needed besides the length test above, as a short chain may hang from a bone that is
            // already deep.
            if (++depth > Armature::kMaxBoneDepth) return false;
            depthOf.emplace(**it, depth);
        }
    }
    return true;
}

}  // namespace

// On failure the object is deleted directly, since it has not entered the autorelease pool. On
// success the pool holds the reference, so a caller that keeps the armature must retain it.
Armature* Armature::create(const std::string& name) {
    auto* armature = new Armature();
    if (!armature->init(name)) {
        delete armature;
        return nullptr;
    }
    armature->autorelease();
    return armature;
}

Armature* Armature::create(const std::string& name, Bone* parentBone) {
    auto* armature = new Armature();
    if (!armature->init(name, parentBone)) {
        delete armature;
        return nullptr;
    }
    armature->autorelease();
    return armature;
}

Armature::~Armature() {
    for (const auto& [name, bone] : boneDic_.entries()) {
        // Bones and particle displays may outlive this node through other references.
        bone->getDisplayManager()->forgetArmature(this);
        // The tween and the bone hold pointers back to the animation and to this armature; both
        // are cleared before those objects go away.
        bone->getTween()->setAnimation(nullptr);
        bone->setArmature(nullptr);
    }
    // Must follow the loop, which walks `boneDic_`.
    clearBones();
    wren::safeRelease(animation_);
    wren::safeRelease(armatureData_);
}

bool Armature::init() { return init(""); }

bool Armature::init(const std::string& name, Bone* parentBone) {
    // Stored before the bones are built, so it is already in place when `addBone` hands this
    // armature to each of them.
    parentBone_ = parentBone;
    return init(name);
}

void Armature::clearBones() {
    topBoneList_.clear();
    boneDic_.clear();
}

// Returns false when the node, the armature data, the parent chains or a bone fails; both `create`
// functions then delete the object. Missing animation data is accepted, and the bones simply get
// no opening frame.
bool Armature::init(const std::string& name) {
    if (!Node::init()) return false;
    removeAllChildren();
    wren::safeRelease(animation_);
    animation_ = ArmatureAnimation::create(this);
    // Paired with the release in the destructor, and with the one above when `init` runs again.
    animation_->retain();
    clearBones();
    blendFunc_ = wren::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setName(name);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!name.empty()) {
        AnimationData* animationData = manager->getAnimationData(name);
        animation_->setAnimationData(animationData);
        setArmatureData(manager->getArmatureData(name));
        if (!armatureData_) {
            wren::log("no armature data named \"%s\"", name.c_str());
            return false;
        }

        // Has to pass before the first `createBone`, which climbs the same parent names.
        if (!boneChainsFit(armatureData_->boneDataDic)) {
            wren::log("armature \"%s\": a bone's parents are missing, more than %d deep, or go round", name.c_str(),
                      kMaxBoneDepth);
            return false;
        }

        MovementData* firstMovement = nullptr;
        if (animationData && !animationData->movementNames.empty()) {
            firstMovement = animationData->getMovement(animationData->movementNames.front());
        }
        for (const auto& [boneName, boneData] : armatureData_->boneDataDic.entries()) {
            // May return a bone already built as the parent of an earlier one, so the order of the
            // table does not matter.
            Bone* bone = createBone(boneName);
            if (!bone) {
                wren::log("armature \"%s\": bone \"%s\" cannot be built", name.c_str(), boneName.c_str());
                return false;
            }
            MovementBoneData* movementBoneData =
                firstMovement ? firstMovement->getMovementBoneData(bone->getName()) : nullptr;
            // Puts the bone in the pose of the first movement's first frame, so the armature has a
            // shape before anything is played. A bone without frames there keeps the display index
            // -1 set by `createBone`.
            if (movementBoneData && !movementBoneData->frameList.empty()) {
                FrameData* first = movementBoneData->getFrameData(0);
                bone->getTweenData()->copy(first);
                bone->changeDisplayWithIndex(first->displayIndex, false);
            }
        }
        // Brings the bones up to date with that frame without advancing time; `updateOffsetPoint`
        // then measures their displays.
        update(0.0f);
        updateOffsetPoint();
    } else {
        setName(kEmptyArmatureName);
        auto* armatureData = ArmatureData::create();
        armatureData->name = kEmptyArmatureName;
        auto* animationData = AnimationData::create();
        animationData->name = kEmptyArmatureName;
        manager->addArmatureData(kEmptyArmatureName, armatureData);
        manager->addAnimationData(kEmptyArmatureName, animationData);
        setArmatureData(armatureData);
        animation_->setAnimationData(animationData);
    }

    setGLProgramState(wren::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// Climbs to the nearest bone already built, or to a root, then builds downwards. A loop is used in
// place of recursion. Returns null if a name on the way has no data.
Bone* Armature::createBone(const std::string& boneName) {
    if (Bone* existing = getBone(boneName)) return existing;
    // The bone and those of its parents not built yet, up to a built one or a root.
    std::vector<BoneData*> chain;
    for (const std::string* name = &boneName;;) {
        BoneData* data = armatureData_->getBoneData(*name);
        // The chain was checked when the skeleton was read; the limit only keeps a
        // later table change from walking a circle.
        if (!data || chain.size() > size_t{kMaxBoneDepth}) return nullptr;
        chain.push_back(data);
        if (data->parentName.empty() || getBone(data->parentName)) break;
        name = &data->parentName;
    }
    Bone* bone = nullptr;
    // Goes from the topmost bone down, because `addBone` looks up the parent by name. The last one
    // built is the bone asked for, so it is the one returned.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        BoneData* data = *it;
        bone = Bone::create(data->name);
        addBone(bone, data->parentName);
        bone->setBoneData(data);
        bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    }
    return bone;
}

// An unknown parent name is treated like an empty one: the bone becomes a top bone. Parents must
// therefore be added before their children.
void Armature::addBone(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
    if (parent) {
        parent->addChildBone(bone);
    } else {
        topBoneList_.pushBack(bone);
    }
    bone->setArmature(this);
    boneDic_.insert(bone->getName(), bone);
    // Nested bones too become direct children of the armature, which is what lets `draw` and
    // `getBoundingBox` run through `children_` alone.
    addChild(bone);
}

Bone* Armature::getBone(const std::string& name) const { return boneDic_.at(name); }

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    if (Bone* oldParent = bone->getParentBone()) oldParent->detachChildBone(bone);
    if (parentName.empty()) return;
    if (Bone* parent = getBone(parentName)) {
        parent->addChildBone(bone);
        // A bone with a parent must leave the top list, from which `update` starts.
        topBoneList_.eraseObject(bone);
    } else {
        topBoneList_.pushBack(bone);
    }
}

void Armature::removeBone(Bone* bone, bool recursion) {
    if (!bone) return;
    // Keeps the bone alive through the steps below, each of which may drop a reference to it.
    bone->retain();
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    topBoneList_.eraseObject(bone);
    // Another bone may be registered under the same name; its entry must stay.
    if (getBone(bone->getName()) == bone) boneDic_.erase(bone->getName());
    removeChild(bone, true);
    bone->release();
}

void Armature::setParentBone(Bone* parentBone) {
    parentBone_ = parentBone;
    // Hands the armature to the bones again, so that they can take note of the new parent bone.
    for (const auto& [name, bone] : boneDic_.entries()) bone->setArmature(this);
}

void Armature::setAnimation(ArmatureAnimation* animation) { wren::assignRetained(animation_, animation); }

void Armature::setArmatureData(ArmatureData* armatureData) { wren::assignRetained(armatureData_, armatureData); }

// The animation goes first, so the bones update from the state of this frame. The dirty flag is
// cleared last and stays set while the bones are updated.
void Armature::update(float dt) {
    animation_->update(dt);
    for (Bone* bone : topBoneList_) bone->update(dt);
    armatureTransformDirty_ = false;
}

const wren::Mat4& Armature::getNodeToParentTransform() const {
    // Tested before the base call, which may clear `transformDirty_`. The flag then lasts until
    // the next `update`.
    if (transformDirty_) armatureTransformDirty_ = true;
    return Node::getNodeToParentTransform();
}

void Armature::onEnter() {
    Node::onEnter();
    // Ties updating to the time the armature is in a running scene; `onExit` undoes it.
    scheduleUpdate();
}

void Armature::onExit() {
    Node::onExit();
    unscheduleUpdate();
}

void Armature::visit(wren::Renderer* renderer, const wren::Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    wren::Director* director = wren::Director::getInstance();
    // Needs the matching pop below, or what is drawn next would use this armature's matrix.
    director->pushMatrix(wren::MatrixStackType::MODELVIEW);
    director->loadMatrix(wren::MatrixStackType::MODELVIEW, modelViewTransform_);
    // The bones are not visited: their displays are drawn here, in bone order.
    sortAllChildren();
    draw(renderer, modelViewTransform_, flags);
    director->popMatrix(wren::MatrixStackType::MODELVIEW);
}

void Armature::draw(wren::Renderer* renderer, const wren::Mat4& transform, uint32_t flags) {
    for (wren::Node* child : children_) {
        auto* bone = dynamic_cast<Bone*>(child);
        // Ordinary nodes added to the armature are drawn the usual way, in order among the bones.
        if (!bone) {
            child->visit(renderer, transform, flags);
            continue;
        }
        wren::Node* display = bone->getDisplayRenderNode();
        if (!display) continue;
        switch (bone->getDisplayRenderNodeType()) {
        case SPRITE_DISPLAY:
            if (auto* skin = dynamic_cast<Skin*>(display)) {
                // The skin's transform is refreshed before it is drawn, and the blend function is
                // taken from the bone each time, so a change on the bone shows at the next draw.
                skin->updateTransform();
                skin->setBlendFunc(bone->getBlendFunc());
                skin->draw(renderer, transform, flags);
            }
            break;
        case ARMATURE_DISPLAY:
            // A nested armature is drawn directly with this one's transform. Its own `visit`, with
            // the visibility test and the matrix push, is not run.
            display->draw(renderer, transform, flags);
            break;
        default:
            display->visit(renderer, transform, flags);
            break;
        }
    }
}

wren::Rect Armature::getBoundingBox() const {
    bool first = true;
    wren::Rect box;
    for (wren::Node* child : children_) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) continue;
        const wren::Rect r = bone->getDisplayManager()->getBoundingBox();
        // An empty box would otherwise pull the union towards (0, 0).
        if (r.equals(wren::Rect::ZERO)) continue;
        if (first) {
            box = r;
            first = false;
            continue;
        }
        // Joins the boxes by their outer edges: (10, 10) sized 20 x 20 and (40, 0) sized 10 x 10
        // give the origin (10, 0) and the size 40 x 30.
        const float minX = std::min(box.getMinX(), r.getMinX());
        const float minY = std::min(box.getMinY(), r.getMinY());
        const float maxX = std::max(box.getMaxX(), r.getMaxX());
        const float maxY = std::max(box.getMaxY(), r.getMaxY());
        box.setRect(minX, minY, maxX - minX, maxY - minY);
    }
    // The union is in the armature's own space; the result is in its parent's.
    return wren::RectApplyTransform(box, getNodeToParentTransform());
}

// Places the anchor on the armature's origin within the measured box. A box at (-50, 0) sized 100
// x 200 gives the offset (50, 0) and the anchor (0.5, 0). The content size must be set first, as
// `setAnchorPoint` multiplies by it.
void Armature::updateOffsetPoint() {
    const wren::Rect rect = getBoundingBox();
    setContentSize(rect.size);
    offsetPoint_ = wren::Vec2(-rect.origin.x, -rect.origin.y);
    // Avoids dividing by zero when nothing is displayed; the anchor then stays as it was.
    if (rect.size.width != 0 && rect.size.height != 0) {
        setAnchorPoint(wren::Vec2(offsetPoint_.x / rect.size.width, offsetPoint_.y / rect.size.height));
    }
}

void Armature::setAnchorPoint(const wren::Vec2& point) {
    if (point.equals(anchorPoint_)) return;
    anchorPoint_ = point;
    // Measured from the armature's origin, hence the offset is taken off; the real anchor below is
    // measured from the box corner. With size 100 x 200, offset (50, 0) and point (0.5, 0) they
    // are (0, 0) and (50, 0).
    anchorPointInPoints_ = wren::Vec2(contentSize_.width * point.x - offsetPoint_.x,
                                      contentSize_.height * point.y - offsetPoint_.y);
    realAnchorPointInPoints_ = wren::Vec2(contentSize_.width * point.x, contentSize_.height * point.y);
    invalidateTransform();
}

// Claims one place under the nesting limit. False means the limit is reached and the count is
// unchanged, so the caller should not add another nested armature.
bool Armature::countNestedArmature() {
    if (nestedArmatures_ >= DisplayFactory::kMaxNestedArmatures) return false;
    ++nestedArmatures_;
    return true;
}

void Armature::drawContour() {
    for (const auto& [name, bone] : boneDic_.entries()) {
        ColliderDetector* detector = bone->getColliderDetector();
        if (!detector) continue;
        for (ColliderBody* body : detector->getColliderBodyList()) {
            const std::vector<wren::Vec2>& vertices = body->getCalculatedVertexList();
            // A body without calculated vertices has no outline to draw.
            if (vertices.empty()) continue;
            wren::DrawPrimitives::drawPoly(vertices.data(), static_cast<unsigned>(vertices.size()), true);
        }
    }
}

}  // namespace wrenkit
