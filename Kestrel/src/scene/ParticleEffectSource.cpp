/*
 * Runs a particle emitter node as an effect. The calls go in the order restart, start, stop:
 * restart stores the rate factor and parks the hidden emitter, start resets its emission and shows
 * it, and stop hides it and takes it out of the scene.
 */
#include "Kestrel/src/scene/ParticleEffectSource.h"

#include <pugixml.hpp>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/ISceneManager.h"

namespace kestrel {

void ParticleEffectSource::restart(float factor) {
    mStartFactor = factor;
    if (!mNode) return;
    mNode->setVisible(false);
    addToScene();
    setPosition(Vector2F(kFarAway, 0.0f));
}

void ParticleEffectSource::stop() {
    if (!mNode) return;
    // Moved back while still in the scene, so the parking place or last position does not linger
    // into the next use.
    setPosition(Vector2F());
    mNode->setVisible(false);
    removeFromScene();
}

void ParticleEffectSource::start() {
    if (!mNode) return;
    getParticleNode()->restart(mStartFactor);
    mNode->setVisible(true);
}

void ParticleEffectSource::setPosition(const Vector2F& position) {
    NodeEffectSourceBase::setPosition(position);
    if (mNode) mNode->updateTranslform();
}

bool ParticleEffectSource::isDone() { return mNode && getParticleNode()->isFinished(); }

// Other kinds are dropped here because getParticleNode casts without checking; every node must
// enter through this method.
void ParticleEffectSource::takeEmitter(ref_ptr<Node2D> node) {
    if (node && node->getType() != Node2D::KIND_PARTICLE) {
        Logger::instance()->error("kestrel", "effect particle file '%s' is not a particle node", mFile.c_str());
        node = nullptr;
    }
    mNode = node;
}

bool ParticleEffectSource::load(const pugi::xml_node& element) {
    mFile = element.attribute("file").value();
    ISceneManager* manager = sceneManager();
    if (!manager || mFile.empty()) return false;
    takeEmitter(manager->createNode2D(mFile));
    if (!mNode) return false;
    addUnits(false);
    return true;
}

ref_ptr<EffectSource> ParticleEffectSource::clone() {
    ref_ptr<ParticleEffectSource> copy(new ParticleEffectSource());
    copy->mFile = mFile;
    ISceneManager* manager = sceneManager();
    if (!mNode || !manager) return copy;
    copy->takeEmitter(manager->createNode2D(mFile));
    if (copy->mNode) copy->mNode->setZ(mNode->getZ());
    // Does nothing when the file gave no emitter, so the copy is then returned without a node.
    copy->addUnits(false);
    return copy;
}

}  // namespace kestrel
