#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Kestrel/src/scene/Effect.h"

class GameObject;

// What the battle asks of its agents' scene objects beyond placing and showing them:
// actions, building animations, the hit-point display, attacks and the destruction
// visuals. Every operation goes through here, so that the battle has one place where
// it meets the objects' visual side: each is handed to the object's own operation (or
// the building animator) and also told to an observer, through which tests and tools
// watch what the battle asked; a battle run headless has objects without scene nodes,
// which show nothing of it. Nothing is done for a null object.
namespace objectview {

// The actions a unit plays in one of its eight directions.
enum class Action { Idle, Walk, Attack };

struct Call {
    // "action", "agentAction", "bodyFrame", "animate", "stopAnimation",
    // "stopAllAnimations", "hitPoints", "attack", "destroyed", "visible".
    const char* operation = "";
    GameObject* object = nullptr;
    // The operation's arguments as text, for example "walk 3 loop 1.5".
    std::string detail;
};
using Observer = std::function<void(const Call& call)>;

// An empty function removes it.
void setObserver(Observer observer);

void playAction(GameObject* object, Action action, int32_t direction, bool loop, float speed);
// The same on every agent node of the object (a tower's turrets).
void playAgentAction(GameObject* object, Action action, int32_t direction, bool loop, float speed);
// Shows the direction child of the body's child `child` that matches the angle, at
// that frame.
void showBodyFrame(GameObject* object, const char* child, float angle, int32_t frame);
// Shows or hides the object's scene node.
void setVisible(GameObject* object, bool visible);
// The building animations: "circle_red", "circle_bule", "attackRange",
// "circle_building_red", "ctlfire".
void playAnimation(GameObject* object, const char* name);
void stopAnimation(GameObject* object, const char* name);
void stopAllAnimations();
// The hit-point bar at `fraction` of the hit points, and the plunder of the damage.
// `effect`, the hit effect, is only told to the observer: no hit passes one yet.
void showHitPoints(GameObject* object, uint32_t effect, int32_t side, float fraction, float lastFraction);
// Turns toward the target, plays the attack and fires the record's bullet;
// `listener` is told when the shot's effect ends (may be null). `parameter` is the
// healer's, told to the observer.
void playAttack(GameObject* object, kestrel::Effect::Listener* listener, GameObject* target, float parameter);
// Bar released, destroy sound, ruin or tombstone, status 6; the object lets its agent
// go.
void setDestroyed(GameObject* object);

}  // namespace objectview
