/*
 * Gives a non-fighting building its footprint and hit points, and quiets its scene node when the
 * fight state leaves idle. Construction already reaches shared state: it raises the FightResult
 * total and clears SpfaCache, so an agent should be made only for a building that takes part.
 */
#include "src/fight/obj/agents/BuildingAgent.h"

#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "src/data/DataKeys.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"

namespace {

void hideChild(kestrel::Node2D& node, const char* name) {
    if (kestrel::Node2D* child = node.findChildByName(name)) child->setVisible(false);
}

}  // namespace

BuildingAgent::BuildingAgent(GameObject* object) : AgentObject(object) {
    // Without an object the footprint stays 1 by 1 and maxHp stays 0, which adds nothing to the
    // total.
    if (object) {
        footprint = {object->size(), object->size()};
        maxHp = record::toInt(object->database(), DataKeys::HitPoint, object->level());
    }
    hp = static_cast<float>(maxHp);
    FightResult::instance().addTotalHitPoints(maxHp);
    SpfaCache::instance().clear();
}

void BuildingAgent::onFightStateChanged(int32_t state) {
    if (state == FightModel::kStateIdle || !gameObject || !gameObject->node()) return;
    kestrel::Node2D& node = *gameObject->node();
    const uint32_t key = classKey();
    if (key == DataKeys::MagicSpringCollector || key == DataKeys::CrystalVein) {
        kestrel::Node2D* work = node.findChildByName("work_ani");
        // The type is checked first because the cast itself is unchecked and only a sprite node
        // has this stop.
        if (work && work->getType() == kestrel::Node2D::KIND_SPRITE) static_cast<kestrel::SpriteNode*>(work)->stop();
        hideChild(node, "collect");
        hideChild(node, "boost");
    } else if (key == DataKeys::PracticeField || key == DataKeys::MagicAssociation || key == DataKeys::DefenseFacility) {
        hideChild(node, "work");
        hideChild(node, "boost");
    }
}
