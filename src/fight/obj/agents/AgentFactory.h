#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"

class AgentObject;
class GameObject;
class IDatabaseObject;

// The agent kind of an object class (an OBJC_ index) and class key (its record id):
// 4 town hall and army, 3 resources, 6 the trap and moat pieces among the defences
// and 2 the other defences, 1 soldiers, 13 people, 11 spells, 0 the rest.
int32_t agentKindFor(uint32_t classIndex, uint32_t classKey);

// The one place that makes an object's battle agent for a side (1 attacker, 2
// defender): the agent class of its kind and class key, registered, placed on the grid
// and, for a unit dropped into a running battle, recorded in the battle video. A spell
// is cast at the object's point instead and gives no agent.
kestrel::ref_ptr<AgentObject> createAgent(GameObject* object, int32_t side);

// The air ship's combat values, read from the current race's "AirShip" record on the
// first call and kept for the run; all 0 and not valid without that record.
struct AirShipValues {
    uint8_t valid = 0;
    float DamageRadius = 0.0f;
    float Damage = 0.0f;
    float AttackRange = 0.0f;
    float AttackValue1 = 0.0f;
};
const AirShipValues& airShipValues();
// The values of an "AirShip" record at level 0 (null: none, all 0 and not valid).
AirShipValues readAirShipValues(const IDatabaseObject* record);
