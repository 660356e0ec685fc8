/*
 * Plays a single growth bounce on the selected building and hangs its labels above it. start()
 * lets an earlier target go, hides the new one's marks, places the labels and adds the timer;
 * onTimer() then turns elapsed time into a scale and an offset for the target. When the bounce is
 * over the target and labels stay, until disableEffector() runs. The target is a raw pointer, so
 * the watcher callback must clear it when the object goes.
 */
#include "src/world/visuals/BuildingClickEffector.h"

#include <cmath>
#include <cstdio>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "src/data/DataKeys.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/SceneCreator.h"
#include "src/world/objects/GameObject.h"
#include "wren/text/Label.h"

namespace {

constexpr int32_t kNamePool = 0;
constexpr int32_t kLevelPool = 1;

SceneCreator* sceneCreator() { return GameWorld::instance().sceneCreator(); }

void giveBack(int32_t pool, kestrel::ref_ptr<kestrel::StaticTextNode>& label) {
    // An empty reference is skipped and a returned one is cleared, so no label goes back to its
    // pool twice.
    if (!label) return;
    if (SceneCreator* creator = sceneCreator()) creator->returnTextNode(pool, label.get());
    label = nullptr;
}

}  // namespace

BuildingClickEffector::BuildingClickEffector() { GameObjectWatcher::add(this); }

BuildingClickEffector::~BuildingClickEffector() {
    // The controller makes one each time it starts; the scripts may keep an old one.
    kestrel::forgetScriptOwnership(this);
    GameObjectWatcher::remove(this);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
}

kestrel::Node2D* BuildingClickEffector::hideMark(const char* name) const {
    kestrel::Node2D* node = target_ ? target_->node() : nullptr;
    kestrel::Node2D* mark = node ? node->findChildById(kestrel::HashString(name), false) : nullptr;
    // A mark that was already hidden gives null, so disableEffector() will not show one that
    // something else had hidden.
    if (!mark || !mark->getVisible()) return nullptr;
    mark->setVisible(false);
    return mark;
}

void BuildingClickEffector::start(GameObject* target) {
    if (!target || (running_ && target == target_) || target->getStatus() == STATUS_DESTROYED) return;
    // Also taken for the same building once its bounce is over: it is let go and set up afresh.
    if (target_) disableEffector(true);
    elapsed_ = 0;
    running_ = true;
    scale_ = {1.0f, 1.0f};
    offset_ = {0.0f, 0.0f};
    target_ = target;
    kestrel::Node2D* node = target->node();
    floor_ = node ? node->findChildById(kestrel::HashString("floor"), false) : nullptr;
    target->setBounce(offset_, scale_);
    // Must follow disableEffector() above, which shows the old marks again; otherwise reselecting
    // the same building would find them hidden and not keep them.
    headMark_ = hideMark("head_st");
    controlMark_ = hideMark("ctl");
    updateText();
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(this, kTickMs, true);
}

bool BuildingClickEffector::onTimer(uint64_t milliseconds) {
    kestrel::Node2D* node = target_ ? target_->node() : nullptr;
    if (!running_ || !node) return false;
    const uint64_t sum = uint64_t(elapsed_) + milliseconds;
    float d = 0.0f;
    if (sum < duration_) {
        elapsed_ = static_cast<uint32_t>(sum);
        const uint32_t half = duration_ / 2;
        // A triangle from 0 up to 1 and back. With 300 ms, 40 ms gives 40/150 = 0.27 and a scale
        // of 1.053; 240 ms gives 60/150 = 0.4 and a scale of 1.08.
        d = elapsed_ <= half ? static_cast<float>(elapsed_) / static_cast<float>(half)
                             : static_cast<float>(duration_ - elapsed_) / (static_cast<float>(duration_) * 0.5f);
    } else {
        // Here d stays 0, so this last tick sets the scale back to exactly 1; the next tick finds
        // running_ false and ends the timer.
        elapsed_ = duration_;
        running_ = false;
    }
    scale_ = kestrel::Vector2F(1.0f, 1.0f) * (1.0f + 0.2f * d);
    // Applied with no offset and the transform updated first, so the origin measured below has the
    // new scale but not the previous tick's offset.
    target_->setBounce({0.0f, 0.0f}, scale_);
    node->updateTranslform();
    // The node's origin stays on its cell while it grows.
    offset_ = target_->position().toScene() - node->getWorldTransform().origin();
    target_->setBounce(offset_, scale_);
    // The floor keeps the world transform it had: it does not bounce.
    if (floor_) floor_->clearParentTransformChanged();
    return true;
}

void BuildingClickEffector::disableEffector(bool removeTimer) {
    if (removeTimer) {
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    }
    if (target_ && target_->node()) target_->setBounce({0.0f, 0.0f}, {1.0f, 1.0f});
    giveBack(kNamePool, nameLabel_);
    giveBack(kLevelPool, levelLabel_);
    target_ = nullptr;
    running_ = false;
    floor_ = nullptr;
    // The held references keep these nodes alive even if the scripts have taken them off the
    // building.
    if (headMark_) headMark_->setVisible(true);
    if (controlMark_) controlMark_->setVisible(true);
    headMark_ = nullptr;
    controlMark_ = nullptr;
}

// Works upwards from the top of the box: the level label first, then the name above it. Labels
// already held are reused, so repeated calls take no more from the pools.
void BuildingClickEffector::updateText() {
    kestrel::Node2D* node = target_ ? target_->node() : nullptr;
    SceneCreator* creator = sceneCreator();
    if (!node || !creator) return;
    const kestrel::RectF b = target_->box();
    const float worldY = node->getWorldTransform().origin().y;
    // The sum reduces to the distance from the node's origin to the box's rb.y: with lt.y 1, rb.y
    // 3 and the origin at 2 it is 1, and the label height becomes 1.1.
    float y = std::fabs((b.rb.y - b.lt.y) * 0.5f + ((b.lt.y + b.rb.y) * 0.5f - worldY));
    if (y < 0.4f) y += 0.4f;
    y += 0.1f;
    const uint32_t status = target_->getStatus();
    // Room for the progress bar above a busy building.
    if (status == STATUS_BUILDING || status == STATUS_UPGRADE || status == STATUS_REMOVING ||
        (status == STATUS_WORKING && target_->getClassType() == OBJC_ARMY)) {
        y += 0.3f;
    }
    const uint32_t classIndex = target_->getClassType();
    const IDatabaseObject* record = target_->database();
    if (classIndex != OBJC_DECORATIONS && classIndex != OBJC_BARRIER &&
        record::number(record::cell(record, DataKeys::MaxLevel, 0)) > 1.0) {
        if (!levelLabel_) levelLabel_ = creator->takeTextNode(kLevelPool, node);
        if (levelLabel_) {
            static const kestrel::HashString levelText("TID_CHAR_LEVEL");
            char text[128];
            // Levels count from zero, so level 4 is shown as 5; the test keeps the addition from
            // overflowing.
            const int32_t shown = target_->level() < INT32_MAX ? target_->level() + 1 : INT32_MAX;
            std::snprintf(text, sizeof text, "%s%d", kestrel::Kestrel::text(levelText).c_str(), shown);
            levelLabel_->setText(text);
            levelLabel_->setPosition({0.0f, y});
            levelLabel_->setZ(kLevelLabelZ);
            levelLabel_->notifyTransformChanged();
            levelLabel_->rebuild();
            // A content height of 20 lifts the name by 0.4; without a level label the name takes
            // the lower place itself.
            if (const wren::Label* label = levelLabel_->label()) y += label->getContentSize().height * 0.02f;
        }
    }
    if (!nameLabel_) nameLabel_ = creator->takeTextNode(kNamePool, node);
    if (nameLabel_) {
        nameLabel_->setText(kestrel::Kestrel::text(record::id(record::cell(record, DataKeys::NameTID, 0))));
        nameLabel_->setPosition({0.0f, y});
        nameLabel_->notifyTransformChanged();
        nameLabel_->setZ(kNameLabelZ);
    }
}

void BuildingClickEffector::updateHeadState() {
    if (!target_) return;
    // A mark the scripts took off the building is forgotten; the one they put in its
    // place is hidden in turn.
    if (headMark_ && headMark_->getParent() != target_->node()) headMark_ = nullptr;
    // The same mark is still on the building, so it is hidden again and kept for disableEffector()
    // to show.
    if (headMark_) {
        headMark_->setVisible(false);
        return;
    }
    headMark_ = hideMark("head_st");
}

void BuildingClickEffector::onGameObjectGone(GameObject* object) {
    // disableEffector() still calls the target, so this notice has to arrive while the object is
    // usable.
    if (object == target_) disableEffector(true);
}
