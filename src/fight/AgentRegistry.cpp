/*
 * Keeps the agents of a battle in overlapping lists by kind and side, and steps them once per
 * update. add numbers an agent and files it; remove takes it out of the lists that serve
 * targeting, while the lists that update walks drop it on a later walk, once its dead flag is set.
 * Target searches, focused tower fire, range markers and the villagers' retreat read the same
 * lists, and the moat spell clock runs beside them. clear ends a scene by releasing targets first,
 * then emptying the lists and resetting the one-time flags and counters.
 */
#include "src/fight/AgentRegistry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kestrel/src/scene/Node2D.h"
#include "src/data/DataKeys.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/MoatSpellConfig.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/grid/RingScan.h"
#include "src/fight/grid/SPFA.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/Facing.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/world/RecordValues.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"

namespace {

// add and remove both ask this, so the mark must not change in between: an agent marked after add
// would make remove return early and stay in the targeting lists.
bool outsideTheLists(const AgentObject* agent) {
    if (!agent->gameObject) return false;
    const uint32_t mark = agent->gameObject->userData();
    return mark == kCampTroopMark || mark == kStoredTroopMark;
}

bool isWorkerHut(const AgentObject* agent) { return agent->classKey() == DataKeys::WorkerHut; }

bool hasChildNamed(const GameObject* object, const char* name) {
    const kestrel::Node2D* node = object ? object->node() : nullptr;
    return node && node->findChildByName(name);
}

}  // namespace

// ---- the lists ------------------------------------------------------------------------

bool AgentList::contains(const AgentObject* agent) const {
    return std::any_of(items_.begin(), items_.end(), [agent](const auto& item) { return item.get() == agent; });
}

// Unlike clear, this does not raise the epoch, so updateList gets no sign of it. It must not be
// used on the list being walked.
bool AgentList::removeFirst(const AgentObject* agent) {
    const auto found =
        std::find_if(items_.begin(), items_.end(), [agent](const auto& item) { return item.get() == agent; });
    if (found == items_.end()) return false;
    items_.erase(found);
    return true;
}

void AgentList::clear() {
    // Tells an updateList further up the call stack that its iterator no longer points into the
    // list.
    ++epoch_;
    // Out of the list before the references go: an agent's destruction may reach it.
    Items dropped;
    dropped.swap(items_);
}

// ---- the registry ---------------------------------------------------------------------

AgentRegistry::AgentRegistry() { MemoryNodeMgr::agentPool(); }

AgentRegistry& AgentRegistry::instance() {
    static AgentRegistry registry;
    return registry;
}

// One agent can join several lists. A kind 3 agent of side 2 that is no worker hut lands in
// buildings_, resourceBuildings_ and attackTargets_; a kind 1 agent of side 1 lands in
// attackerUnits_ and attackerSide_. Kind 6 gets a number and an entry in the fight result but
// joins no list.
void AgentRegistry::add(AgentObject* agent) {
    if (!agent || outsideTheLists(agent)) return;
    agent->registration = nextRegistration_++;
    FightResult::instance().addAgent(agent);
    if (agent->classKey() == DataKeys::TownHall) townHall_ = agent;
    switch (agent->kind) {
    case 2: towers_.push(agent); break;
    case 1:
        if (agent->side == 2) {
            defenderUnits_.push(agent);
        } else if (agent->side == 1) {
            attackerUnits_.push(agent);
        }
        break;
    case 3:
        buildings_.push(agent);
        if (!isWorkerHut(agent)) resourceBuildings_.push(agent);
        break;
    case 4:
        buildings_.push(agent);
        coreBuildings_.push(agent);
        break;
    case 9:
    case 10:
    case 13: villagers_.push(agent); break;
    case 6: return;
    default: break;
    }
    // Side 1 is tested first, so its agents never become attackTargets_, whatever their kind. Of
    // the rest, only kind 0 is left out.
    if (agent->side == 1) {
        attackerSide_.push(agent);
    } else if (agent->kind != 0) {
        attackTargets_.push(agent);
    }
}

// Traps skip add: they join no targeting list, so findTarget cannot return them, and they take no
// registration number here.
void AgentRegistry::addTrap(AgentObject* trap) {
    if (trap) traps_.push(trap);
}

// Repeats the conditions of add, so an agent's kind and side must stay the same between the two
// calls. The unit, building, tower and villager lists are left alone, because one of them may be
// under a walk at this moment.
void AgentRegistry::remove(AgentObject* agent) {
    if (!agent || outsideTheLists(agent)) return;
    if (agent->kind == 4) coreBuildings_.removeFirst(agent);
    if (agent->kind == 3 && !isWorkerHut(agent)) resourceBuildings_.removeFirst(agent);
    if (agent->kind == 6) return;
    if (agent->side == 1) {
        attackerSide_.removeFirst(agent);
    } else if (agent->kind != 0) {
        attackTargets_.removeFirst(agent);
    }
}

void AgentRegistry::withdraw(AgentObject* agent) {
    if (!agent || agent->dead) return;
    // The flag is what lets updateList drop the agent from the list it walks. It also makes a
    // second call do nothing.
    agent->dead = 1;
    remove(agent);
}

// Closes the gaps in the numbering without changing the order. With agents 2, 5 and 9 listed and 5
// dead, 2 becomes 0, 9 becomes 1, the dead one gets -1, and the next agent added gets 2.
void AgentRegistry::renumber() {
    std::vector<AgentObject*> listed;
    for (const AgentList* list : {&defenderUnits_, &attackerUnits_, &buildings_, &resourceBuildings_, &coreBuildings_,
                                  &towers_, &attackerSide_, &attackTargets_, &villagers_, &traps_}) {
        for (const auto& agent : *list) {
            if (!agent) continue;
            if (agent->dead) {
                agent->registration = -1;
            } else {
                listed.push_back(agent.get());
            }
        }
    }
    // Every list keeps the order the agents came in; the registration numbers hold it
    // across the lists.
    std::sort(listed.begin(), listed.end(),
              [](const AgentObject* a, const AgentObject* b) { return a->registration < b->registration; });
    // An agent in several lists was collected several times. std::unique drops only neighbouring
    // copies, so it relies on the sort above and on different agents having different numbers.
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    nextRegistration_ = 0;
    for (AgentObject* agent : listed) agent->registration = nextRegistration_++;
}

void AgentRegistry::updateList(AgentList& list, int32_t state, float dt) {
    const uint32_t epoch = list.epoch_;
    for (auto it = list.items_.begin(); it != list.items_.end();) {
        if (!*it || (*it)->dead) {
            // remove changes only the core, resource, attacker side and attack target lists, none
            // of which update walks, so the iterator stays valid. It comes before the erase, which
            // may let go of the last reference to the agent.
            if (*it) remove(it->get());
            it = list.items_.erase(it);
            continue;
        }
        // Holds the agent until its own update returns, even if that update empties the list.
        const kestrel::ref_ptr<AgentObject> agent = *it;
        agent->update(state, dt);
        // Emptied meanwhile (a scene change): the walk's place is gone.
        if (epoch != list.epoch_) return;
        ++it;
    }
}

// Attackers act only while there is something to attack; traps, defenders and buildings act only
// while attackers are listed. The second test follows the first walk, so if that walk drops the
// last attacker, the block is skipped in the same step. Towers, moat timers, spell effects and
// villagers advance in either case.
void AgentRegistry::update(int32_t state, float dt) {
    if (!attackTargets_.empty()) updateList(attackerUnits_, state, dt);
    if (!attackerUnits_.empty()) {
        if (state != FightModel::kStateViewing) updateMarkers();
        retreatVillagers();
        updateList(traps_, state, dt);
        updateList(defenderUnits_, state, dt);
        updateList(buildings_, state, dt);
    }
    updateList(towers_, state, dt);
    updateMoatTimers(dt);
    SpellEffectMgr::instance().update(dt);
    updateList(villagers_, state, dt);
}

void AgentRegistry::clear() {
    // Both flags mark something done once per scene; left set, they would stop faceIdle and
    // retreatVillagers from working in the next one.
    facingDone_ = 0;
    villagersRetreated_ = 0;
    // Living agents that aim at each other would keep each other alive.
    for (AgentList* list : {&traps_, &towers_, &attackerSide_, &attackTargets_, &buildings_, &resourceBuildings_,
                            &coreBuildings_, &attackerUnits_, &defenderUnits_, &villagers_}) {
        for (const auto& agent : *list) {
            if (TargetingSystem* targeting = agent ? agent->getTargetingSystem() : nullptr) targeting->releaseTarget();
        }
    }
    // A separate pass, because the one above needs the lists still filled to reach each agent's
    // targeting.
    for (AgentList* list : {&traps_, &towers_, &attackerSide_, &attackTargets_, &buildings_, &resourceBuildings_,
                            &coreBuildings_, &attackerUnits_, &defenderUnits_, &villagers_}) {
        list->clear();
    }
    // The town hall of the last scene and its moat spell go with it.
    townHall_ = nullptr;
    moatSpellTime_ = 0.0f;
    nextRegistration_ = 0;
    MoatSpellConfig::instance().resetTimers();
    FightResult::instance().reset();
    objectview::stopAllAnimations();
    callScriptFunction("MoatSpell.burnEnd");
    callScriptFunction("MoatSpell.freezeEnd");
}

void AgentRegistry::clearDefenderUnits() {
    for (const auto& agent : defenderUnits_) {
        if (TargetingSystem* targeting = agent ? agent->getTargetingSystem() : nullptr) targeting->releaseTarget();
    }
    defenderUnits_.clear();
}

// ---- target searches ------------------------------------------------------------------

AgentObject* AgentRegistry::findTarget(const IDatabaseObject* record, int32_t cellX, int32_t cellY, int32_t mode) {
    using namespace record;
    const kestrel::Vector2F scene = cellToScene(static_cast<float>(cellX), static_cast<float>(cellY));
    XPoint<float> p = sceneToCell(scene.x, scene.y);
    const int32_t type = toInt(record, DataKeys::SoldierType, 0);
    // Units other than ground ones are placed this much lower when they are dropped.
    if (type != 1) p = {p.x - 1.2f, p.y - 1.2f};
    // Taken after the shift, so the path search starts from the lowered point: {20, 20} has become
    // {18.8, 18.8} for a unit that is not of type 1.
    const XPoint<int> source = cellOfPoint(p);
    const float damage = toFloat(record, DataKeys::Damage, 0);
    // -1 asks for the preference stored in the unit's own record; another mode overrides it.
    if (mode == -1) mode = toInt(record, DataKeys::PreferedTargetDamageMod, 0);
    if (damage < 0.0f) return nullptr;
    // Used in two ways: squared for the direct reach test, and cut to a whole number for the ring
    // scan. A range of 3.7 accepts squared distances up to 13.69 and scans with 3. A negative
    // range or one that is not a number scans with -1, and a huge one is capped before the
    // conversion to an integer could overflow.
    const float range = toFloat(record, DataKeys::AttackRange, 0);
    const int32_t limit = toInt(record, DataKeys::AttackTargetType, 0);

    // Modes 2 and 3 fall back to all attack targets when their own list is empty. Mode 4 has no
    // fallback, and the remaining modes search all attack targets.
    const AgentList* candidates = &attackTargets_;
    if (mode == 2) {
        candidates = resourceBuildings_.empty() ? &attackTargets_ : &resourceBuildings_;
    } else if (mode == 3) {
        candidates = towers_.empty() ? &attackTargets_ : &towers_;
    } else if (mode == 4) {
        candidates = &attackerSide_;
    }
    // Only mode 4 applies the soldier type limit: with a limit of 1, a candidate of type 2 is
    // passed over.
    const auto counts = [&](const AgentObject* c) {
        if (!c || c->dead || !c->visible) return false;
        return mode != 4 || soldierTypeOf(c) <= limit;
    };

    AgentObject* nearest = nullptr;
    float best = AgentObject::kOutOfRange;
    for (const auto& c : *candidates) {
        if (!counts(c.get())) continue;
        const float d = footprintDistanceSq(p, *c);
        // The strict comparison keeps the earlier candidate on a tie, and one at kOutOfRange or
        // beyond is not taken at all.
        if (d < best) {
            best = d;
            nearest = c.get();
        }
    }
    // Type 2 takes the nearest candidate at any distance and needs no ground path. The result is
    // null when nothing counted.
    if (type == 2) return nearest;
    if (nearest && best <= range * range) return nearest;

    // Nothing in reach: the candidate whose surroundings the unit reaches most cheaply.
    const int32_t rings = !(range >= 0.0f) ? -1 : range >= 1e6f ? 1000000 : static_cast<int32_t>(range);
    const SPFA& search = *SpfaCache::instance().getGround(source);
    AgentObject* cheapest = nullptr;
    float lowest = 0.0f;
    for (const auto& c : *candidates) {
        if (!counts(c.get())) continue;
        forEachRingCell(*c, rings, [&](const XPoint<int>& cell) {
            float cost = 0.0f;
            // A cell without a cost is passed over; if that holds for each scanned cell, the
            // function returns null.
            if (!search.getCost(cell, cost)) return;
            // lowest starts at 0, so the first cost has to be let in by the null test; afterwards
            // only a cheaper cell wins.
            if (!cheapest || cost < lowest) {
                cheapest = c.get();
                lowest = cost;
            }
        });
    }
    return cheapest;
}

// Only shows which target the search would pick for this record and place; the agent's own target
// is not changed.
void AgentRegistry::markTarget(const IDatabaseObject* record, AgentObject* agent, int32_t mode) {
    if (!agent) return;
    AgentObject* target = findTarget(record, static_cast<int32_t>(agent->position.x),
                                     static_cast<int32_t>(agent->position.y), mode);
    if (target) objectview::playAnimation(target->gameObject, "circle_building_red");
}

const AgentList& AgentRegistry::targetListFor(const AgentObject* agent, bool& preferred) const {
    preferred = false;
    if (agent->side == 2) return attackerSide_;
    const TargetingSystem* targeting = agent->getTargetingSystem();
    const int32_t kind = targeting ? targeting->preferredKind : -1;
    if (kind > 0) {
        // These numbers follow the agent kinds used in add, not the modes of findTarget: here 3
        // means resource buildings, while there it means towers. Any positive kind other than 3
        // and 4 selects the towers.
        const AgentList& list = kind == 3 ? resourceBuildings_ : kind == 4 ? coreBuildings_ : towers_;
        if (!list.empty()) {
            preferred = true;
            return list;
        }
    }
    return attackTargets_;
}

// ---- battle-wide orders ---------------------------------------------------------------

void AgentRegistry::controlFire(const kestrel::Vector2F& scenePoint) {
    const XPoint<float> c = sceneToCell(scenePoint.x, scenePoint.y);
    AgentObject* tapped = nullptr;
    float best = 0.0f;
    for (const auto& unit : attackerUnits_) {
        if (!unit || unit->dead) continue;
        XPoint<float> aim = unit->position;
        // The two shifts add up: an AirShip of soldier type 2 at {10, 10} is compared at {11.7,
        // 11.7}.
        if (soldierTypeOf(unit.get()) == 2) aim = {aim.x + 0.5f, aim.y + 0.5f};
        if (unit->classKey() == DataKeys::AirShip) aim = {aim.x + 1.2f, aim.y + 1.2f};
        const float d = (aim.x - c.x) * (aim.x - c.x) + (aim.y - c.y) * (aim.y - c.y);
        // d is a squared distance, so the tap reaches about 1.26 cells. Among the units within
        // reach the closest wins.
        if (d <= 1.6f && (!tapped || d < best)) {
            tapped = unit.get();
            best = d;
        }
    }
    if (!tapped) return;
    // The lambda holds a bare pointer, so this reference keeps the unit alive while the towers
    // change their targets.
    const kestrel::ref_ptr<AgentObject> keep = tapped;
    towers_.forEach([tapped](AgentObject* tower) {
        TargetingSystem* targeting = tower->getTargetingSystem();
        if (!targeting || !targeting->canTarget(tapped) || !targeting->inRange(tapped)) return;
        // Set before the mark is tested, so a tower that already carries the mark still turns to a
        // newly tapped unit; only the animation is not started again.
        targeting->setTarget(tapped);
        if (tower->markerFlags & AgentObject::kControlFireMark) return;
        tower->markerFlags |= AgentObject::kControlFireMark;
        objectview::playAnimation(tower->gameObject, "ctlfire");
    });
    VideoMgr& video = VideoMgr::instance();
    // During playback nothing is recorded, so replayed orders are not written a second time.
    if (video.playing) return;
    video.addEvent(video.clock, VideoMgr::kEventControlFire);
    video.addControlFire(video.clock, scenePoint);
}

void AgentRegistry::revealTowers() {
    towers_.forEach([](AgentObject* tower) {
        if (tower->visible) return;
        // Beyond the display, this flag makes the tower a candidate in findTarget, which passes
        // over invisible agents.
        tower->visible = 1;
        objectview::setVisible(tower->gameObject, true);
    });
}

void AgentRegistry::faceIdle() {
    if (facingDone_) return;
    // Set on the first call, so the units are turned to idle once per scene; clear lifts it.
    facingDone_ = 1;
    const auto face = [](AgentObject* unit) {
        if (!unit->gameObject) return;
        objectview::playAction(unit->gameObject, objectview::Action::Idle, directionOfAngle(unit->angle), true, 1.0f);
    };
    attackerUnits_.forEach(face);
    defenderUnits_.forEach(face);
}

void AgentRegistry::retreatVillagers() {
    if (villagersRetreated_) return;
    // Without a town hall there is nowhere to run to; a town hall placed later still
    // calls them in.
    if (!townHall_) return;
    villagersRetreated_ = 1;
    const XPoint<int> hall = townHall_->cell;
    villagers_.forEach([hall](AgentObject* villager) {
        // The goal is the cell next to the hall's own in x: a hall at {20, 20} calls the villagers
        // to {21, 20}.
        villager->walkTo(hall.x + 1, hall.y, 1);
        if (SoldierBase* soldier = asSoldier(villager)) soldier->fleeing = 1;
    });
}

// Runs once over the units and once over the towers. Each agent's mark bit remembers whether its
// animation is on, so play and stop are called only when the state changes and not on each step.
void AgentRegistry::updateMarkers() {
    // A dead tower or unit covers nothing, so its marker goes out here even if it is still listed.
    const auto covers = [](AgentObject* tower, AgentObject* unit) {
        const TargetingSystem* targeting = tower->getTargetingSystem();
        return targeting && !tower->dead && !unit->dead && targeting->canTarget(unit) &&
               tower->distanceSqTo(*unit) <= targeting->maxRangeSq;
    };
    attackerUnits_.forEach([&](AgentObject* unit) {
        bool covered = false;
        for (const auto& tower : towers_) {
            if (tower && covers(tower.get(), unit)) {
                covered = true;
                break;
            }
        }
        if (covered) {
            // While the unit has this child the bit stays clear, so the test is made again on the
            // next step and the red circle can still appear later.
            if (!(unit->markerFlags & AgentObject::kInRangeMark) && !hasChildNamed(unit->gameObject, "circle_bule")) {
                unit->markerFlags |= AgentObject::kInRangeMark;
                objectview::playAnimation(unit->gameObject, "circle_red");
            }
        } else if (unit->markerFlags & AgentObject::kInRangeMark) {
            unit->markerFlags &= ~AgentObject::kInRangeMark;
            objectview::stopAnimation(unit->gameObject, "circle_red");
        }
    });
    towers_.forEach([&](AgentObject* tower) {
        bool covering = false;
        for (const auto& unit : attackerUnits_) {
            if (unit && covers(tower, unit.get())) {
                covering = true;
                break;
            }
        }
        if (covering) {
            if (!(tower->markerFlags & AgentObject::kAttackRangeMark)) {
                tower->markerFlags |= AgentObject::kAttackRangeMark;
                objectview::playAnimation(tower->gameObject, "attackRange");
            }
        } else if (tower->markerFlags & AgentObject::kAttackRangeMark) {
            tower->markerFlags &= ~AgentObject::kAttackRangeMark;
            objectview::stopAnimation(tower->gameObject, "attackRange");
        }
    });
}

// ---- moat spells ----------------------------------------------------------------------

void AgentRegistry::updateMoatTimers(float dt) {
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    // Advances one cooldown and reports its progress. With a length of 10, an elapsed time of 9.9
    // and a step of 0.2, the time is held at 10, cooling ends and the listener gets a ratio of 1.
    // A length of 0 ends at once and reports 0, which avoids a division by zero.
    const auto cooldown = [this, dt](uint8_t& cooling, float& elapsed, float length, bool burn) {
        if (!cooling) return;
        elapsed += dt;
        if (elapsed >= length) {
            elapsed = length;
            cooling = 0;
        }
        const float ratio = length != 0.0f ? elapsed / length : 0.0f;
        if (moatBtnListener_) {
            if (burn) {
                moatBtnListener_->progress(1, 0, ratio, 0.0f);
            } else {
                moatBtnListener_->progress(0, 1, 0.0f, ratio);
            }
        }
        // Done only after the full ratio was reported, so that the next cooldown starts from 0.
        if (length != 0.0f && ratio >= 1.0f) elapsed = 0.0f;
    };
    // Both cooldowns advance before the running test, because they go on when no spell is active.
    cooldown(moats.freezeCooling, moats.freezeElapsed, moats.freezeCooldown, false);
    cooldown(moats.burnCooling, moats.burnElapsed, moats.burnCooldown, true);
    if (!moats.running) return;
    moatSpellTime_ += dt;
    moats.total += dt;
    const int32_t mode = GameController::instance().moatSpellState();
    // Each mode has its own length by level: durationAt for 1, trapDurationAt for 2. In another
    // mode the time keeps adding up and the spell is not ended here.
    if ((mode == 1 && moatSpellTime_ >= moats.durationAt(moats.level)) ||
        (mode == 2 && moatSpellTime_ >= moats.trapDurationAt(moats.level))) {
        endMoatSpell();
    }
}

// The listener and both script functions are called before the state is reset. Both script ends
// are called whichever spell was running, so each must cope with a spell that was not active.
void AgentRegistry::endMoatSpell() {
    if (moatBtnListener_) moatBtnListener_->spellEnded();
    callScriptFunction("MoatSpell.burnEnd");
    callScriptFunction("MoatSpell.freezeEnd");
    moatSpellTime_ = 0.0f;
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    moats.running = 0;
    moats.total = 0.0f;
    GameController::instance().setMoatSpellState(0);
    VideoMgr& video = VideoMgr::instance();
    // The end of a spell is recorded only in a live fight, as in controlFire.
    if (video.playing) return;
    video.addEvent(video.clock, VideoMgr::kEventMoatSpell);
    video.addMoatSpellRecord(video.clock, VideoMgr::kMoatSpellEnded);
}
