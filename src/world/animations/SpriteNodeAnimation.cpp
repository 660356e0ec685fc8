/*
 * Shows a node as a child of the object's node, found by the prototype's id. A start looks for it
 * among the children, then among the scene's unlinked nodes, and only then creates it from the
 * file. Stopping hands the node back to the unlinked ones, where a later start can pick it up. The
 * animation keeps no reference to the node, so start and stop must both use the same id.
 */
#include "src/world/animations/SpriteNodeAnimation.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "src/data/DataKeys.h"
#include "src/world/RecordValues.h"
#include "src/world/SceneNodes.h"
#include "src/world/objects/GameObject.h"

namespace {

// The node's first unit of that kind, added when it has none; null when all its slots
// are taken.
kestrel::ITransformUnit* firstUnit(kestrel::Node2D& node, int kind) {
    if (kestrel::ITransformUnit* unit = node.getTransformUnit(kind, 0)) return unit;
    // The node holds the unit it adds.
    return node.addTransformUnit(kind).get();
}

}  // namespace

bool SpriteAnimationPrototype::parse(const pugi::xml_node& element) {
    AnimationPrototype::parse(element);
    node = kestrel::HashString(element.attribute("node").as_string());
    file = checkedFile(element, "file", "building animation node file");
    pos = element.attribute("pos").as_string();
    // Any other text, or none, leaves the node's placement as it is.
    placement = pos == "BOX" ? kBox : pos == "FIT_BUILDING" ? kFitBuilding : kNone;
    layer = element.attribute("layer").as_int(0);
    life = element.attribute("life").as_uint(0);
    return true;
}

const SpriteAnimationPrototype& SpriteNodeAnimation::sprite() const {
    // Valid only after start has checked the prototype's type and stored it.
    return static_cast<const SpriteAnimationPrototype&>(*prototype_);
}

bool SpriteNodeAnimation::start(GameObject* object, const AnimationPrototype* prototype) {
    const auto* p = dynamic_cast<const SpriteAnimationPrototype*>(prototype);
    if (!object || !p || object->getStatus() == STATUS_DESTROYED || !object->node()) return false;
    prototype_ = prototype;
    kestrel::Node2D* parent = object->node();
    // A child already there is reused without setting its layer, visibility or playback again; two
    // runs of the effect on one object therefore share one node.
    kestrel::ref_ptr<kestrel::Node2D> shown = parent->findChildById(p->node, false);
    if (!shown) {
        kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
        if (!scene) return false;
        // Taken from the nodes that stop put aside, which spares loading the file again.
        shown = scene->unlinkNodeById(p->node.id());
        if (!shown && !p->file.empty()) shown = scene->createNode2D(p->file);
        if (!shown) return false;
        parent->addChild(shown.get());
        if (auto* sprite = dynamic_cast<kestrel::SpriteNode*>(shown.get())) sprite->play(false, -1);
        // A node made from the file needs this id, or stop and the next start would not find it.
        shown->setId(p->node);
        shown->setLayer(p->layer);
        shown->setVisible(true);
    }
    if (p->placement == SpriteAnimationPrototype::kBox) {
        // Setting the first unit instead of adding another keeps repeated starts on a reused node
        // from piling up offsets; the scale below works the same way.
        if (kestrel::ITransformUnit* unit = firstUnit(*shown, kestrel::TU_TRANSLATE)) {
            unit->setTranslate({0.0f, object->tagOffset()});
        }
    } else if (p->placement == SpriteAnimationPrototype::kFitBuilding) {
        const kestrel::Variant& size = record::cell(object->database(), DataKeys::Size, 0);
        // The record's size becomes the scale directly, so a size of 3 by 3 scales the node by 3
        // on both axes.
        if (kestrel::ITransformUnit* unit = firstUnit(*shown, kestrel::TU_SCALE)) unit->setScale(size.asVector2f());
    }
    lifeTime_ = 0;
    target_ = object;
    return true;
}

void SpriteNodeAnimation::stop(GameObject* object) {
    // After abandon there is no target, and the departing object's node is left alone.
    if (!target_) return;
    kestrel::Node2D* parent = object ? object->node() : nullptr;
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    if (parent) {
        const kestrel::ref_ptr<kestrel::Node2D> shown = parent->findChildById(sprite().node, false);
        if (shown) {
            // The local reference holds the node while it changes owner, so it outlives its
            // removal from the parent.
            if (scene) scene->addUnlinkNode(shown.get());
            detachFromParent(shown.get());
        }
    }
    target_ = nullptr;
}

bool SpriteNodeAnimation::update(uint32_t milliseconds) {
    if (!target_) return false;
    // A life of 0 runs until stopped, and the time is not counted.
    if (sprite().life == 0) return true;
    // Summed in 64 bits so that a very long tick cannot wrap round and seem short.
    const uint64_t lived = uint64_t(lifeTime_) + milliseconds;
    lifeTime_ = static_cast<uint32_t>(std::min<uint64_t>(lived, UINT32_MAX));
    // The limit itself still counts as running: a life of 60 survives a first tick of 60 ms and
    // ends on the second.
    if (lived > sprite().life) {
        stop(target_);
        return false;
    }
    return true;
}
