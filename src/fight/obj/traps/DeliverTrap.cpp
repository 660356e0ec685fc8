#include "src/fight/obj/traps/DeliverTrap.h"

#include <algorithm>

#include "Kestrel/src/common/MathUtil.h"
#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"

namespace {

// Housing space above this is never taken.
constexpr int32_t kLargestVictim = 15;
// From this much in all the victims are taken smallest first.
constexpr int32_t kOrderedSpace = 16;

int32_t housingOf(const AgentObject* agent) {
    const SoldierBase* soldier = dynamic_cast<const SoldierBase*>(agent);
    return soldier ? soldier->housingSpace : 0;
}

}  // namespace

DeliverTrap::DeliverTrap(GameObject* object) : TrapAgent(object) {
    using namespace record;
    const IDatabaseObject* data = object ? object->database() : nullptr;
    const kestrel::Variant& size = record::cell(data, DataKeys::Size, 0);
    if (size.type() == kestrel::Variant::TYPE_VECTOR2F) {
        footprint = {kestrel::truncToInt32(size.asVector2f().x), kestrel::truncToInt32(size.asVector2f().y)};
    }
    capacity = toInt(data, DataKeys::Damage, 0);
    delay = static_cast<float>(toInt(data, DataKeys::AttackSpeed, 0)) / 1000.0f;
    enlist();
}

void DeliverTrap::addVictim(AgentObject* agent) {
    if (!agent) return;
    victims.emplace_back(agent);
    // Summed in 64 bits and held in range: housing spaces come from the tables.
    victimSpace = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t(victimSpace) + housingOf(agent), INT32_MIN, INT32_MAX));
}

void DeliverTrap::collectVictims() {
    for (const auto& unit : AgentRegistry::instance().attackerUnits()) {
        const SoldierBase* soldier = asSoldier(unit.get());
        if (soldier && soldier->hasTrapKey(serial)) addVictim(unit.get());
    }
    orderVictims();
}

void DeliverTrap::orderVictims() {
    if (victimSpace < kOrderedSpace) return;
    std::stable_sort(victims.begin(), victims.end(),
                     [](const auto& a, const auto& b) { return housingOf(a.get()) < housingOf(b.get()); });
}

void DeliverTrap::update(int32_t, float dt) {
    if (removed || !activated) return;
    const kestrel::ref_ptr<AgentObject> keep = getRefCount() > 0 ? this : nullptr;
    trigger();
    delay -= dt;
    if (delay > 0.0f) return;
    fired = 1;
    // It acts on the tick after the one its delay ran out on: meanwhile the walkers on
    // it have taken its serial.
    if (++steps != 2) return;
    collectVictims();
    for (const auto& victim : std::vector<kestrel::ref_ptr<AgentObject>>(victims)) {
        if (!victim || victim->dead) continue;
        const int32_t space = housingOf(victim.get());
        if (space > kLargestVictim || capacity - space < 0 || victim->cell != cell) continue;
        const bool filled = space == capacity;
        victim->die();
        capacity -= space;
        if (filled) break;
    }
    die();
}
