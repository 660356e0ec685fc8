/*
 * Holds the node handling that effect sources share: finding the scene, hanging the node under its
 * root, and moving it through two separate translate units. The units exist only after addUnits
 * has run on a node; until then positions and offsets read as (0, 0) and setting them has no
 * effect.
 */
#include "Kestrel/src/scene/NodeEffectSourceBase.h"

#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/ISceneManager.h"

namespace kestrel {

ISceneManager* NodeEffectSourceBase::sceneManager() { return EffectMan::instance()->sceneManager(); }

Node2D* NodeEffectSourceBase::sceneRoot() {
    ISceneManager* manager = sceneManager();
    return manager ? manager->rootNode() : nullptr;
}

void NodeEffectSourceBase::addToScene() {
    Node2D* root = sceneRoot();
    if (mNode && root) root->addChild(mNode.get());
}

void NodeEffectSourceBase::removeFromScene() {
    // The parent is tested for null first, because without a scene the root is null too and the
    // two would compare equal.
    if (mNode && mNode->getParent() && mNode->getParent() == sceneRoot()) mNode->getParent()->removeChild(mNode.get());
}

void NodeEffectSourceBase::addUnits(bool scaleAndRotation) {
    if (!mNode) return;
    // Old units go first, so a second call replaces the source's units instead of stacking another
    // set on the node.
    mNode->clearAllTransformUnit();
    if (scaleAndRotation) {
        mScale = mNode->addTransformUnit(TU_SCALE);
        mRotate = mNode->addTransformUnit(TU_ROTATE);
    }
    mPosition = mNode->addTransformUnit(TU_TRANSLATE);
    mOffset = mNode->addTransformUnit(TU_TRANSLATE);
}

void NodeEffectSourceBase::takeTemplate(const Node2D& templateNode, bool scaleAndRotation) {
    if (!mNode) return;
    mNode->setZ(templateNode.getZ());
    mNode->setLayer(templateNode.getLayer());
    // The units are made new, so the template's position and offset are not carried over.
    addUnits(scaleAndRotation);
}

Vector2F NodeEffectSourceBase::getPosition() {
    const Vector2F* at = mPosition ? mPosition->getTranslate() : nullptr;
    return at ? *at : Vector2F();
}

void NodeEffectSourceBase::setPosition(const Vector2F& position) {
    if (mPosition) mPosition->setTranslate(position);
}

Vector2F NodeEffectSourceBase::getOffset() {
    const Vector2F* offset = mOffset ? mOffset->getTranslate() : nullptr;
    return offset ? *offset : Vector2F();
}

void NodeEffectSourceBase::setOffset(const Vector2F& offset) {
    if (mOffset) mOffset->setTranslate(offset);
}

void NodeEffectSourceBase::setZ(int z) {
    if (mNode) mNode->setZ(z);
}

void NodeEffectSourceBase::setVisible(bool visible) {
    if (mNode) mNode->setVisible(visible);
}

}  // namespace kestrel
