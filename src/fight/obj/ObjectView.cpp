#include "src/fight/obj/ObjectView.h"

#include <cstdio>
#include <utility>

#include "src/world/GameObject.h"

namespace objectview {
namespace {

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

std::string format(const char* pattern, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

const char* nameOf(Action action) {
    switch (action) {
    case Action::Idle: return "idle";
    case Action::Walk: return "walk";
    case Action::Attack: return "attack";
    }
    return "";
}

}  // namespace

void setObserver(Observer replacement) { observer() = std::move(replacement); }

void playAction(GameObject* object, Action action, int32_t direction, bool loop, float speed) {
    if (!object) return;
    tell("action", object, format("%s %d %s %g", nameOf(action), direction, loop ? "loop" : "once", double(speed)));
}

void playAnimation(GameObject* object, const char* name) {
    if (!object || !name) return;
    tell("animate", object, name);
}

void stopAnimation(GameObject* object, const char* name) {
    if (!object || !name) return;
    tell("stopAnimation", object, name);
}

void stopAllAnimations() { tell("stopAllAnimations", nullptr, ""); }

void showHitPoints(GameObject* object, uint32_t effect, int32_t side, float fraction, float lastFraction) {
    if (!object) return;
    tell("hitPoints", object, format("%u %d %g %g", effect, side, double(fraction), double(lastFraction)));
}

void playAttack(GameObject* object, kestrel::Effect::Listener* listener, GameObject* target, float parameter) {
    if (!object || !target) return;
    tell("attack", object, format("%s %s %g", target->getTypeName().c_str(), listener ? "listener" : "none",
                                  double(parameter)));
}

void setDestroyed(GameObject* object) {
    if (!object) return;
    tell("destroyed", object, "");
}

}  // namespace objectview
