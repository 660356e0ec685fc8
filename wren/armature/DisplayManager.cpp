/*
 * Keeps one entry per display in a bone's data and switches which of them is shown. Entries are
 * built together by initDisplayList through DisplayFactory; changeDisplayWithIndex then checks an
 * index and hands the chosen entry to setCurrentDecorativeDisplay, which swaps colliders, nodes
 * and the bone's child armature. The list owns the entries, the current entry is a plain pointer
 * into it, and the shown node has an extra reference of its own. Rebuilding the list therefore has
 * to drop the current entry first.
 */
#include "wren/armature/DisplayManager.h"

#include "wren/armature/Armature.h"
#include "wren/armature/Bone.h"
#include "wren/armature/ColliderDetector.h"
#include "wren/armature/Datas.h"
#include "wren/armature/DisplayFactory.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/ParticleSystemQuad.h"

namespace wrenkit {

DisplayManager* DisplayManager::create(Bone* bone) {
    auto* manager = new DisplayManager();
    if (!manager->init(bone)) {
        delete manager;
        return nullptr;
    }
    manager->autorelease();
    return manager;
}

DisplayManager::~DisplayManager() {
    // The shown node outlives its entry here because this manager holds its own reference, so it
    // can still be detached before the final release.
    decoDisplayList_.clear();
    if (displayRenderNode_) {
        displayRenderNode_->removeFromParentAndCleanup(true);
        wren::safeRelease(displayRenderNode_);
    }
}

bool DisplayManager::init(Bone* bone) {
    bone_ = bone;
    initDisplayList(bone ? bone->getBoneData() : nullptr);
    return true;
}

void DisplayManager::initDisplayList(BoneData* boneData) {
    // The entries are about to go: nothing may keep pointing into them.
    if (currentDecoDisplay_ || displayRenderNode_) setCurrentDecorativeDisplay(nullptr);
    // Without this reset, asking for the same index after a rebuild would count as no change and
    // the new entry would not be shown.
    displayIndex_ = -1;
    decoDisplayList_.clear();
    if (!boneData) return;
    for (DisplayData* displayData : boneData->displayDataList) {
        DecorativeDisplay* entry = DecorativeDisplay::create();
        entry->setDisplayData(displayData);
        DisplayFactory::createDisplay(bone_, entry);
        // An entry is added even when no node could be made, so that indices keep matching the
        // positions in displayDataList.
        decoDisplayList_.pushBack(entry);
    }
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
    // Stored before any early return, so asking for the index already shown still sets or lifts
    // the force flag.
    forceChangeDisplay_ = force;
    if (index < -1 || index >= decoDisplayList_.size()) {
        // Bones that show nothing are given display 0 by default; that is no fault.
        const bool defaultOfEmptyList = index == 0 && decoDisplayList_.empty();
        // Logged once per manager, since key frames could ask for the same bad index again and
        // again. Index 5 of a list of 3 logs once and is then handled as -1.
        if (!warnedIndex_ && !defaultOfEmptyList) {
            wren::log("bone \"%s\": display %d of %zd does not exist; nothing shown", bone_ ? bone_->getName().c_str() : "",
                      index, decoDisplayList_.size());
            warnedIndex_ = true;
        }
        index = -1;
    }
    // Compared after bad indices have become -1, so repeating one while nothing is shown ends
    // here.
    if (index == displayIndex_) return;
    displayIndex_ = index;
    if (index < 0) {
        if (displayRenderNode_) {
            displayRenderNode_->removeFromParentAndCleanup(true);
            setCurrentDecorativeDisplay(nullptr);
        }
        return;
    }
    setCurrentDecorativeDisplay(decoDisplayList_.at(index));
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay) {
    // The old collider goes off before the new one comes on, so choosing the same entry again
    // leaves its collider active.
    if (currentDecoDisplay_ && currentDecoDisplay_->getColliderDetector()) {
        currentDecoDisplay_->getColliderDetector()->setActive(false);
    }
    currentDecoDisplay_ = decoDisplay;
    if (currentDecoDisplay_ && currentDecoDisplay_->getColliderDetector()) {
        currentDecoDisplay_->getColliderDetector()->setActive(true);
    }

    wren::Node* displayRenderNode = currentDecoDisplay_ ? currentDecoDisplay_->getDisplay() : nullptr;
    if (displayRenderNode_) {
        // Done while the old node is still referenced, so the bone does not keep pointing to an
        // armature that is no longer shown.
        if (dynamic_cast<Armature*>(displayRenderNode_) && bone_) bone_->setChildArmature(nullptr);
        displayRenderNode_->removeFromParentAndCleanup(true);
        // Releasing before the retain below does not destroy a node chosen again from the list, as
        // its entry holds a reference too.
        displayRenderNode_->release();
    }
    displayRenderNode_ = displayRenderNode;

    // An entry without a node, such as a sprite whose frame was not loaded, stays the current
    // entry but counts as NO_DISPLAY.
    if (!displayRenderNode_) {
        displayRenderNodeType_ = NO_DISPLAY;
        return;
    }
    if (auto* armature = dynamic_cast<Armature*>(displayRenderNode_)) {
        if (bone_) bone_->setChildArmature(armature);
        armature->setParentBone(bone_);
    } else if (auto* particles = dynamic_cast<wren::ParticleSystemQuad*>(displayRenderNode_)) {
        // Restarts the effect each time it becomes the shown display.
        particles->resetSystem();
    }
    if (bone_) {
        displayRenderNode_->setColor(bone_->getDisplayedColor());
        displayRenderNode_->setOpacity(bone_->getDisplayedOpacity());
    }
    // The node is retained here but not added to any parent. It takes over the manager's
    // visibility, so switching displays while hidden does not bring the image back.
    displayRenderNode_->retain();
    displayRenderNode_->setVisible(visible_);
    displayRenderNodeType_ = currentDecoDisplay_->getDisplayData()->displayType;
}

void DisplayManager::setVisible(bool visible) {
    if (!displayRenderNode_) return;
    visible_ = visible;
    displayRenderNode_->setVisible(visible);
}

bool DisplayManager::containPoint(const wren::Vec2& point) const {
    if (!visible_ || displayIndex_ < 0 || !currentDecoDisplay_) return false;
    if (currentDecoDisplay_->getDisplayData()->displayType != SPRITE_DISPLAY) return false;
    const wren::Node* display = currentDecoDisplay_->getDisplay();
    const wren::Node* sprite = display ? display->getChildByTag(0) : nullptr;
    if (!sprite) return false;
    wren::Vec2 outPoint;
    return isSpriteContainPoint(sprite, point, outPoint);
}

bool DisplayManager::containPoint(float x, float y) const { return containPoint(wren::Vec2(x, y)); }

wren::Rect DisplayManager::getBoundingBox() const {
    return displayRenderNode_ ? displayRenderNode_->getBoundingBox() : wren::Rect();
}

void DisplayManager::forgetArmature(wren::Node* armature) {
    // All entries are visited, not just the shown one, because particle displays get their parent
    // pointer when they are created. Nodes with another parent are left alone.
    for (DecorativeDisplay* entry : decoDisplayList_) {
        wren::Node* display = entry->getDisplay();
        if (display && display->getParent() == armature) display->setParent(nullptr);
    }
}

bool isSpriteContainPoint(const wren::Node* sprite, const wren::Vec2& point, wren::Vec2& outPoint) {
    // Written whatever the result, so callers can use the converted point after a miss too.
    outPoint = sprite->convertToNodeSpace(point);
    const wren::Size& size = sprite->getContentSize();
    return outPoint.x >= 0 && outPoint.y >= 0 && outPoint.x <= size.width && outPoint.y <= size.height;
}

}  // namespace wrenkit
