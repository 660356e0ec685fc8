/*
 * Builds the node behind each entry of a bone's display list and moves the shown one along with
 * its bone. Creation branches on the display type in the entry's data and stores the result in the
 * entry, which stays without a node when none can be made. The per-frame update asks the bone's
 * DisplayManager for the current node and its type, brings that node up to date, and then places
 * the collider detector from the node's matrix. Nothing is stored here between calls; the state
 * lives in the entry, the bone and the manager.
 */
#include "wren/armature/DisplayFactory.h"

#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureDataManager.h"
#include "wren/armature/Bone.h"
#include "wren/armature/ColliderDetector.h"
#include "wren/armature/Datas.h"
#include "wren/armature/DecorativeDisplay.h"
#include "wren/armature/DisplayManager.h"
#include "wren/armature/Skin.h"
#include "wren/armature/TransformHelp.h"
#include "wren/math/AffineTransform.h"
#include "wren/nodes/ParticleSystemQuad.h"
#include "wren/platform/FileUtils.h"

namespace wrenkit {

namespace {

// The display name without its extension.
std::string textureName(const std::string& displayName) {
    // Only the last dot cuts: "hero.png" gives "hero", "a.b.png" gives "a.b", and a name without a
    // dot comes back whole.
    const size_t dot = displayName.rfind('.');
    return dot == std::string::npos ? displayName : displayName.substr(0, dot);
}

// How deep the bone's armature is nested, and the outermost armature.
int nestingDepth(const Bone* bone, Armature*& outermost) {
    // A bone of a top-level armature has depth 0; a bone of an armature shown by that one has
    // depth 1.
    int depth = 0;
    outermost = bone ? bone->getArmature() : nullptr;
    while (outermost && outermost->getParentBone() && outermost->getParentBone()->getArmature()) {
        outermost = outermost->getParentBone()->getArmature();
        // Bounds the walk up the parents. It leaves with depth 9, which the caller's test against
        // 8 still refuses, so the caller does not use an `outermost` that was reached only part of
        // the way.
        if (++depth > DisplayFactory::kMaxArmatureNesting) break;
    }
    return depth;
}

}  // namespace

void DisplayFactory::createDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    switch (decoDisplay->getDisplayData()->displayType) {
    case SPRITE_DISPLAY: createSpriteDisplay(bone, decoDisplay); break;
    case ARMATURE_DISPLAY: createArmatureDisplay(bone, decoDisplay); break;
    case PARTICLE_DISPLAY: createParticleDisplay(bone, decoDisplay); break;
    // Other types get no node; DisplayManager then treats the entry as showing nothing.
    default: break;
    }
}

void DisplayFactory::createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    DisplayData* displayData = decoDisplay->getDisplayData();
    const std::string texture = textureName(displayData->displayName);
    // Cutting the extension and adding ".png" makes "hero" and "hero.png" find the same frame. An
    // empty name gives a skin without a frame instead of a failed lookup.
    Skin* skin = texture.empty() ? Skin::create() : Skin::createWithSpriteFrameName(texture + ".png");
    decoDisplay->setDisplay(skin);
    if (!skin) return;

    // The bone must be set before setSkinData below, which combines the offset with the bone's
    // matrix straight away.
    skin->setBone(bone);
    initSpriteDisplay(bone, decoDisplay, displayData->displayName, skin);
    Armature* armature = bone ? bone->getArmature() : nullptr;
    if (!armature) return;
    const ArmatureData* armatureData = armature->getArmatureData();
    auto* spriteData = dynamic_cast<SpriteDisplayData*>(displayData);
    // From data version 0.3 on, each sprite display carries its own offset. Older data has one
    // offset per bone, so all the bone's images share it. The bone is known to be non-null here
    // because the armature came from it.
    if (armatureData && armatureData->dataVersion >= 0.3f) {
        if (spriteData) skin->setSkinData(spriteData->skinData);
    } else if (bone->getBoneData()) {
        skin->setSkinData(*bone->getBoneData());
    }
}

void DisplayFactory::initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
                                       Skin* skin) {
    // Without texture data the skin keeps its default anchor and gets no collider detector; the
    // image is still shown.
    const TextureData* textureData = ArmatureDataManager::getInstance()->getTextureData(textureName(displayName));
    if (!textureData) return;
    skin->setAnchorPoint(wren::Vec2(textureData->pivotX, textureData->pivotY));
    if (textureData->contourDataList.empty()) return;
    ColliderDetector* detector = ColliderDetector::create(bone);
    detector->addContourDataList(textureData->contourDataList);
    decoDisplay->setColliderDetector(detector);
}

void DisplayFactory::createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    const std::string& name = decoDisplay->getDisplayData()->displayName;
    Armature* outermost = nullptr;
    // Depth is tested before the count, so an armature refused for its depth never reaches
    // countNestedArmature. Depths 0 to 7 pass and 8 is refused. Either refusal leaves the entry in
    // the list without a node.
    if (nestingDepth(bone, outermost) >= kMaxArmatureNesting) {
        wren::log("armature \"%s\" nested too deeply; not shown", name.c_str());
        return;
    }
    if (outermost && !outermost->countNestedArmature()) {
        wren::log("armature \"%s\": too many nested armatures; not shown", outermost->getName().c_str());
        return;
    }
    decoDisplay->setDisplay(Armature::create(name, bone));
}

void DisplayFactory::createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    const std::string path = wren::FileUtils::getInstance()->checkedDataFilePath(
        decoDisplay->getDisplayData()->displayName, "armature particle display");
    if (path.empty()) return;
    wren::ParticleSystemQuad* system = wren::ParticleSystemQuad::create(path);
    if (!system) return;
    system->removeFromParentAndCleanup(true);
    system->cleanup();
    // Drawn by the armature, placed in its space, without being one of its children.
    if (bone && bone->getArmature()) system->setParent(bone->getArmature());
    decoDisplay->setDisplay(system);
}

void DisplayFactory::updateDisplay(Bone* bone, float dt, bool dirty) {
    DisplayManager* manager = bone->getDisplayManager();
    wren::Node* display = manager->getDisplayRenderNode();
    if (!display) return;

    switch (manager->getDisplayRenderNodeType()) {
    case SPRITE_DISPLAY:
        // A skin depends only on its bone's matrix and its fixed offset, so an unchanged bone
        // needs no work. Nested armatures and particles run on time and are updated whether dirty
        // or not.
        if (dirty) {
            if (auto* skin = dynamic_cast<Skin*>(display)) skin->updateArmatureTransform();
        }
        break;
    case ARMATURE_DISPLAY:
        if (auto* armature = dynamic_cast<Armature*>(display)) {
            armature->sortAllChildren();
            armature->update(dt);
        }
        break;
    case PARTICLE_DISPLAY: updateParticleDisplay(bone, display, dt); break;
    default: break;
    }

    DecorativeDisplay* current = manager->getCurrentDecorativeDisplay();
    ColliderDetector* detector = current ? current->getColliderDetector() : nullptr;
    if (!dirty || !detector) return;
    // Read after the switch above, so a skin's matrix already follows the bone. The translation is
    // then replaced by the anchor's place in the parent: with anchor (10, 5) and a plain move by
    // (100, 50), the detector's origin lands on (110, 55). The armature's own matrix is applied on
    // top.
    wren::Mat4 transform = display->getNodeToParentTransform();
    const wren::Vec2 anchor = wren::PointApplyTransform(display->getAnchorPointInPoints(), transform);
    transform.m[12] = anchor.x;
    transform.m[13] = anchor.y;
    if (Armature* armature = bone->getArmature()) {
        transform = wren::TransformConcat(armature->getNodeToParentTransform(), transform);
    }
    detector->updateTransform(transform);
}

void DisplayFactory::updateParticleDisplay(Bone* bone, wren::Node* particleSystem, float dt) {
    BaseData pose;
    TransformHelp::matrixToNode(bone->getNodeToArmatureTransform(), pose);
    // The position is in armature space, which fits the parent set in createParticleDisplay. Only
    // position and scale are taken from the pose.
    particleSystem->setPosition(pose.x, pose.y);
    particleSystem->setScaleX(pose.scaleX);
    particleSystem->setScaleY(pose.scaleY);
    particleSystem->update(dt);
}

}  // namespace wrenkit
