/*
 * Reports each request to the observer and then passes it to the scene object or the building
 * animator. The observer therefore runs before the visual change and sees the object as it was.
 * The argument text is built even when no observer is set.
 */
#include "src/fight/obj/ObjectView.h"

#include <cstdio>
#include <utility>

#include "src/world/animations/BuildingAnimator.h"
#include "src/world/objects/GameObject.h"

namespace objectview {
namespace {

// Made on first use, so it is ready however early the first call comes.
Observer& observer() {
    static Observer current;
    return current;
}

// Held for the call: an observer may replace itself.
void tell(const char* operation, GameObject* object, std::string detail) {
    if (!observer()) return;
    const Observer told = observer();
    told(Call{operation, object, std::move(detail)});
}

// Text beyond 159 characters is cut off. The values pass through C varargs, so each must match its
// conversion in the pattern; strings go in as c_str().
std::string format(const char* pattern, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Idle leaves the switch and shares the final return, which also catches a value outside the enum.
const GameObject::PeopleAction& shownAction(Action action) {
    switch (action) {
    case Action::Walk: return GameObject::PeopleAction::walk();
    case Action::Attack: return GameObject::PeopleAction::attack();
    case Action::Idle: break;
    }
    return GameObject::PeopleAction::idle();
}

}  // namespace

void setObserver(Observer replacement) { observer() = std::move(replacement); }

void playAction(GameObject* object, Action action, int32_t direction, bool loop, float speed) {
    if (!object) return;
    const GameObject::PeopleAction& played = shownAction(action);
    tell("action", object,
         format("%s %d %s %g", played.action.c_str(), direction, loop ? "loop" : "once", double(speed)));
    object->playAction(&played, direction, loop, speed);
}

void playAgentAction(GameObject* object, Action action, int32_t direction, bool loop, float speed) {
    if (!object) return;
    const GameObject::PeopleAction& played = shownAction(action);
    // Reports the action's `list` name, where playAction reports its `action` name.
    tell("agentAction", object,
         format("%s %d %s %g", played.list.c_str(), direction, loop ? "loop" : "once", double(speed)));
    object->playAgentAction(&played, direction, loop, speed);
}

void showBodyFrame(GameObject* object, const char* child, float angle, int32_t frame) {
    if (!object || !child) return;
    tell("bodyFrame", object, format("%s %g %d", child, double(angle), frame));
    object->showBodyFrame(child, angle, frame);
}

void setVisible(GameObject* object, bool visible) {
    if (!object) return;
    tell("visible", object, visible ? "1" : "0");
    object->setVisible(visible);
}

void playAnimation(GameObject* object, const char* name) {
    if (!object || !name) return;
    tell("animate", object, name);
    BuildingAnimator::instance()->play(object, name);
}

void stopAnimation(GameObject* object, const char* name) {
    if (!object || !name) return;
    tell("stopAnimation", object, name);
    BuildingAnimator::instance()->stop(object, name);
}

// The one operation told with a null object, so an observer must check before using it.
void stopAllAnimations() {
    tell("stopAllAnimations", nullptr, "");
    BuildingAnimator::instance()->stopAll();
}

// Only `fraction` reaches the object; the effect, the side and the last fraction end with the
// observer.
void showHitPoints(GameObject* object, uint32_t effect, int32_t side, float fraction, float lastFraction) {
    if (!object) return;
    tell("hitPoints", object, format("%u %d %g %g", effect, side, double(fraction), double(lastFraction)));
    object->showDamage(fraction);
}

// Without a target nothing is played and the listener is not passed on, so a caller must not wait
// for the shot's end in that case.
void playAttack(GameObject* object, kestrel::Effect::Listener* listener, GameObject* target, float parameter) {
    if (!object || !target) return;
    // The text names the target's type and whether there is a listener, for example "none" for a
    // null one; `parameter` goes no further than this.
    tell("attack", object, format("%s %s %g", target->getTypeName().c_str(), listener ? "listener" : "none",
                                  double(parameter)));
    object->playAttack(listener, target);
}

void setDestroyed(GameObject* object) {
    if (!object) return;
    // Told first, while the object still has its agent.
    tell("destroyed", object, "");
    object->setDestroyed();
}

}  // namespace objectview
