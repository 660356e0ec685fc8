/*
 * Borrows a progress bar from the scene creator, places it over an object and gives it back by the
 * parent node it hangs on. The parent is recorded only once a bar was got, so detach does nothing
 * after an attach that got none.
 */
#include "src/world/TaskProgressDisplayer.h"

#include <cmath>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/ProgressNode.h"
#include "src/world/GameObject.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"

namespace {

constexpr const char* kDisplayerTag = "TaskProgressDisplayer";

}  // namespace

void TaskProgressDisplayer::attach(GameObject* object) {
    kestrel::Node2D* parent = object ? object->node() : nullptr;
    SceneCreator* creator = GameWorld::instance().sceneCreator();
    if (!parent || !creator) return;
    // Above the building's top, at least 0.4 above its node.
    const kestrel::RectF& box = object->box();
    // A distance of 0.3 becomes 0.7, while 0.5 stays 0.5.
    float y = std::fabs(box.rb.y - parent->getWorldTransform().origin().y);
    if (y < 0.4f) y += 0.4f;
    bar_ = creator->attachProgressBar(parent, {0.0f, y});
    if (!bar_) return;
    bar_->setPercent(0.0f);
    bar_->notifyTransformChanged();
    parent_ = parent;
}

void TaskProgressDisplayer::detach() {
    if (!parent_) return;
    // Without a scene creator the references are still dropped.
    if (SceneCreator* creator = GameWorld::instance().sceneCreator()) creator->detachProgressBar(parent_.get());
    bar_ = nullptr;
    parent_ = nullptr;
}

void TaskProgressDisplayer::notifyTaskRunning(uint32_t, float fraction) {
    if (!bar_) return;
    if (fraction > 1.0f) {
        kestrel::Logger::instance()->warn(kDisplayerTag, "notifyTaskRunning pro > 1.0f. ");
        fraction = 1.0f;
    } else if (!(fraction >= 0.0f)) {
        // The negated test also catches NaN, which would pass a plain "< 0" check.
        kestrel::Logger::instance()->warn(kDisplayerTag, "notifyTaskRunning pro < 0.0f. ");
        fraction = 0.0f;
    }
    bar_->setPercent(fraction);
}

void TaskProgressDisplayer::newHeader(uint32_t) {}
