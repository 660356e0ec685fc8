/*
 * Lays the operation bar's buttons out in a row and decides what a tap does. The units live in
 * units_, and visible_ holds indices into it, in row order. For a new row, beginLayout gives the
 * button count first and showUnit then adds each button, remembering the building and its record.
 * A tap passes along the shown units until one reports it handled, either by opening or closing a
 * window or by running the operation through the game controller or the scripts. closeWindows and
 * clearUnits empty the row.
 */
#include "src/game/controller/operations/ContrllUnitSet.h"

#include <algorithm>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "src/data/DataKeys.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/MoatController.h"
#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/script/ObjectList.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/production/CreateSpellWindow.h"
#include "src/state/production/DefenseFactorWindow.h"
#include "src/state/production/LaboratoryWindow.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "src/state/social/GuildCastleWindow.h"
#include "src/state/social/ReinforceWindow.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/ui/Widget.h"

namespace {

// Taps on these tags (a window's close button and two of the screens') leave the row up.
bool keepsButtons(int32_t tag) { return tag == -1 || tag == -10000 || tag == -60; }

void tipOf(const char* textId) {
    Tips::instance()->addTips(kestrel::Kestrel::text(kestrel::HashString(textId)).c_str(), true);
}

// Without a battle centre the answer is false, so upgrades are not held back.
bool waitingForDefence() {
    const BattleCenter* battle = GameWorld::instance().battleCenter();
    return battle && battle->isWaitDefense();
}

}  // namespace

ContrllUnitSet::ContrllUnitSet() {
    // From here on onGameObjectGone is called for buildings that go, which keeps object_ from
    // dangling; the destructor ends it.
    GameObjectWatcher::add(this);
    createWindows();
}

void ContrllUnitSet::createWindows() {
    // In this order, each registering under its id; a window of an id already
    // registered stays.
    const auto make = [](int32_t id, BuildingPopWindow* (*create)()) {
        // The new pointer is not kept here: the window is reached later by its id through
        // findWindow.
        if (!BuildingPopWindow::findWindow(id)) create();
    };
    make(InfoWindow::kWindowId, []() -> BuildingPopWindow* { return new InfoWindow(); });
    make(TrainTroopsWindow::kWindowId, []() -> BuildingPopWindow* { return new TrainTroopsWindow(); });
    make(CreateSpellWindow::kWindowId, []() -> BuildingPopWindow* { return new CreateSpellWindow(); });
    make(LaboratoryWindow::kWindowId, []() -> BuildingPopWindow* { return new LaboratoryWindow(); });
    make(GuildCastleWindow::kWindowId, []() -> BuildingPopWindow* { return new GuildCastleWindow(); });
    make(ReinforceWindow::kWindowId, []() -> BuildingPopWindow* { return new ReinforceWindow(); });
    make(DefenseFactorWindow::kWindowId, []() -> BuildingPopWindow* { return new DefenseFactorWindow(); });
}

ContrllUnitSet::~ContrllUnitSet() { GameObjectWatcher::remove(this); }

void ContrllUnitSet::addUnit(wren::ui::Widget* button, int32_t operation, BuildingPopWindow* window) {
    units_.push_back({button, window, operation});
}

// The count must match the number of buttons showUnit will place, since it centres the row. A
// negative count reserves nothing; cast straight to size_t it would become a huge size. The old
// row is not cleared here.
void ContrllUnitSet::beginLayout(int32_t count) {
    buttonCount_ = count;
    visible_.reserve(static_cast<size_t>(std::max(count, 0)));
}

// visible_ indexes units_, so the two are emptied together.
void ContrllUnitSet::clearUnits() {
    units_.clear();
    visible_.clear();
    object_ = nullptr;
    record_ = nullptr;
}

// The building and record are taken over even when the button belongs to no unit, so a later tap
// acts on the new building.
void ContrllUnitSet::showUnit(GameObject* object, const IDatabaseObject* record, wren::ui::Widget* button, int32_t) {
    object_ = object;
    record_ = record;
    const auto unit = std::find_if(units_.begin(), units_.end(), [&](const IContrllUnit& u) { return u.button == button; });
    if (!button || unit == units_.end()) return;
    // The place is read before the push, so the first button gets 0; it sets both the x position
    // and the delay.
    const auto k = static_cast<float>(visible_.size());
    visible_.push_back(static_cast<size_t>(unit - units_.begin()));
    const float width = wren::Director::getInstance()->getWinSize().width;
    const wren::Size size = button->getContentSize();
    const auto n = static_cast<float>(buttonCount_);
    // The row is n widths plus n - 1 gaps of a tenth of a width. With a screen 1000 wide and three
    // buttons of 100, 680 is free, so the centres lie at 390, 500 and 610.
    const float free = width - (size.width * n + 0.1f * size.width * (n - 1.0f));
    const float x = free / 2.0f + size.width / 2.0f + k * 1.1f * size.width;
    button->setPosition(wren::Vec2(x, -size.height));
    // The resting place is worked out in world coordinates and converted, because MoveTo works in
    // the parent's space.
    wren::Vec2 target(x, 1.9f * size.height);
    if (wren::Node* parent = button->getParent()) target = parent->convertToNodeSpace(target);
    button->setVisible(true);
    button->setEnabled(true);
    // A slide or fade from animateButtonsOut may still be running and would pull the button away
    // again; the opacity is restored because the fade ends at 0.
    button->stopAllActions();
    button->setOpacity(255);
    // The third button (k = 2) waits 0.1 s before its slide of 0.18 s.
    button->runAction(wren::Sequence::create(
        wren::DelayTime::create(kStepSeconds * k),
        wren::EaseExponentialOut::create(wren::MoveTo::create(kSlideSeconds, target)), nullptr));
}

void ContrllUnitSet::closeWindows() {
    // The row is moved out first, so that code run by close() sees it already empty. The clear
    // that follows is needed because a moved-from vector has no promised content.
    const std::vector<size_t> shown = std::move(visible_);
    visible_.clear();
    for (size_t index : shown) {
        if (index < units_.size() && units_[index].window) units_[index].window->close();
    }
}

void ContrllUnitSet::onButtonClicked(wren::ui::Widget* clicked) {
    if (!clicked) return;
    // A unit's operation may reach the scripts, which may change the row: the row as
    // it is now, each unit copied.
    const std::vector<size_t> shown = visible_;
    for (size_t index : shown) {
        if (index >= units_.size()) continue;
        const IContrllUnit unit = units_[index];
        // False passes the tap on to the next unit and, if none takes it, leaves the row up.
        if (!unit.onClicked(clicked, object_, record_)) continue;
        if (!keepsButtons(clicked->getTag())) hideAllButtons();
        return;
    }
}

bool IContrllUnit::onClicked(wren::ui::Widget* clicked, GameObject* object, const IDatabaseObject* record) const {
    // The tap is on another widget, which may be a close or back button of this unit's window.
    // Windows share those tags, so one whose panel is hidden must not answer.
    if (clicked != button) {
        const wren::ui::Widget* panel = window ? window->panel() : nullptr;
        return panel && panel->isVisible() && window->onCloseTouched(clicked);
    }
    const int32_t code = operation;
    FirstGuide* guide = FirstGuide::instance();
    // While the tutorial runs only these operations pass, the building upgrade only in its stone
    // step.
    if (guide->isRunning()) {
        const bool guided = code == OP_UPGRADE_TOWNHALL || code == OP_FINISH_NOW || code == OP_TRAIN_TROOPS ||
                            (code == OP_UPGRADE_BUILDING && guide->isStoneUpgradeGuided());
        if (!guided) return false;
    }
    if (code == OP_UPGRADE_BUILDING) {
        if (waitingForDefence()) {
            tipOf("TID_FIGHT");
            return false;
        }
        MoatController* moats = GameController::instance().moatController();
        int32_t cost = 0, experience = 0, maxLevel = 0;
        // For a moat whose line can be upgraded, the scripts take over with the whole line and the
        // window stays closed. When lineUpgradeCost fails, the usual window opens below. The 4
        // must equal the number of values pushed.
        if (object && object->objInfo() == DataKeys::Moat && moats &&
            moats->lineUpgradeCost(cost, &experience, &maxLevel)) {
            homescript::call("TaskCenter.moatUpgradeByRow", {}, 4, [&](kestrel::ScriptSystem& s) {
                // A list of their own: the scripts may keep it past the call.
                pushObjectList(s.state(), moats->line());
                s.pushInt(cost);
                s.pushInt(experience);
                s.pushInt(maxLevel);
            });
            return true;
        }
    }
    if (BuildingPopWindow* shown = window) {
        if (guide->isRunning()) {
            if (code == OP_UPGRADE_TOWNHALL) guide->notifyUpgradeTownHallPressed();
            if (code == OP_UPGRADE_BUILDING) guide->notifyUpgradeBuildingPressed();
            if (code == OP_TRAIN_TROOPS) guide->notifyTrainTroopsPressed();
        }
        // The window's own code runs: it is held for the calls.
        shown->retain();
        // The operation is set before open(), so the window can already read it there.
        shown->setOperation(code);
        shown->open(object, record);
        shown->setShown(true);
        shown->playSlideAction(1);
        shown->release();
        // OP_REMOVE reports false, which leaves the row up.
        return code != OP_REMOVE;
    }
    if (code == OP_BOOST) {
        bool boosting = false;
        homescript::call(
            "TaskCenter.isBoostUping", {object}, 1, 1,
            [&](kestrel::ScriptSystem& s) { s.pushUserType(homescript::kObjectType, object); },
            [&](kestrel::ScriptSystem& s) { boosting = s.popBool(); });
        // A boost already under way is not started again, and the row stays.
        if (boosting) return false;
    }
    GameController::instance().doOperation(code, object ? object->objInfo() : 0, nullptr);
    if (code == OP_COLLECT) return false;
    if (code == OP_RESETED_ALL) {
        tipOf("TID_RESTED_ALL_TIPS");
        return false;
    }
    return code != OP_REMOVE;
}

// visible_ is kept, so closeWindows can still close these units' windows afterwards.
void ContrllUnitSet::hideAllButtons() {
    for (size_t index : visible_) {
        if (index < units_.size() && units_[index].button) units_[index].button->setVisible(false);
    }
}

void ContrllUnitSet::animateButtonsOut() {
    float delay = 0.0f;
    // Runs from the last button to the first: of three, the last leaves at once and the first
    // after 0.1 s. Move and fade are separate actions with the same delay, so they run together.
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) {
        if (*it >= units_.size()) continue;
        wren::ui::Widget* button = units_[*it].button;
        if (!button) continue;
        button->stopAllActions();
        wren::Vec2 target(button->getPosition().x, -button->getContentSize().height);
        if (wren::Node* parent = button->getParent()) target = parent->convertToNodeSpace(target);
        button->runAction(wren::Sequence::create(
            wren::DelayTime::create(delay),
            wren::EaseExponentialOut::create(wren::MoveTo::create(kSlideSeconds, target)), nullptr));
        button->runAction(
            wren::Sequence::create(wren::DelayTime::create(delay), wren::FadeOut::create(kSlideSeconds), nullptr));
        delay += kStepSeconds;
    }
}

// The record goes with its building; a tap after that passes null for both.
void ContrllUnitSet::onGameObjectGone(GameObject* object) {
    if (object != object_) return;
    object_ = nullptr;
    record_ = nullptr;
}
