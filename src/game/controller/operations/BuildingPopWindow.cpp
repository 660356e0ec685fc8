/*
 * Keeps the building windows in a registry by id and gives them their shared behaviour: opening,
 * closing, sliding and handing over to the unit information window. A window holds a reference to
 * its panel but only plain pointers to its building and record, which the watcher callback clears
 * when the object goes. A child window remembers its parent, so its back button can bring the
 * parent up again. The registry's windows are let go together by destroyAll.
 */
#include "src/game/controller/operations/BuildingPopWindow.h"

#include <vector>

#include "src/app/AppGame.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/game/controller/GameController.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/battle/DefendTimeState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/world/GameWorld.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/ui/WidgetLookup.h"

namespace {

std::map<int32_t, BuildingPopWindow*>& windowRegistry() {
    static std::map<int32_t, BuildingPopWindow*> windows;
    return windows;
}

// Tags on the two kinds of closing button: back returns to the parent window, close leaves
// altogether.
constexpr int32_t kBackTag = -2;
constexpr int32_t kCloseTag = -1;
constexpr int32_t kUnitInfoWindowId = 1;

}  // namespace

BuildingPopWindow::BuildingPopWindow(int32_t windowId) : windowId_(windowId) {
    // The first window made under an id keeps the place; a second one with the same id is not
    // found by findWindow.
    windowRegistry().try_emplace(windowId, this);
    GameObjectWatcher::add(this);
}

BuildingPopWindow::~BuildingPopWindow() {
    GameObjectWatcher::remove(this);
    KeyBackController::instance()->removeListener(this);
    auto& windows = windowRegistry();
    const auto found = windows.find(windowId_);
    // Erases the entry only if it is this window's, as another may be registered under the same
    // id.
    if (found != windows.end() && found->second == this) windows.erase(found);
    setPanel(nullptr);
}

void BuildingPopWindow::setPanel(wren::ui::Widget* panel) {
    if (panel == panel_) return;
    // The new panel is retained before the old one is released, so the old one's teardown cannot
    // take the new one with it.
    if (panel) panel->retain();
    if (panel_) panel_->release();
    panel_ = panel;
}

BuildingPopWindow* BuildingPopWindow::findWindow(int32_t windowId) {
    const auto& windows = windowRegistry();
    const auto found = windows.find(windowId);
    return found == windows.end() ? nullptr : found->second;
}

void BuildingPopWindow::destroyAll() {
    // Works on a copy with the registry already emptied, because a window's destructor erases its
    // own entry and would upset a loop over the map.
    std::vector<BuildingPopWindow*> windows;
    for (const auto& [id, window] : windowRegistry()) windows.push_back(window);
    windowRegistry().clear();
    for (BuildingPopWindow* window : windows) window->release();
}

wren::ui::Widget* BuildingPopWindow::seekWidget(wren::ui::Widget* root, const std::string& name) {
    return root ? wren::ui::findWidgetByName(root, name) : nullptr;
}

void BuildingPopWindow::open(GameObject* building, const IDatabaseObject* record) {
    // Opening registers for the back key and notes the subject; showing the panel is left to the
    // caller or a derived window.
    KeyBackController::instance()->addListener(this);
    building_ = building;
    record_ = record;
}

// Returns true only for a widget with one of the two closing tags, so the caller can tell whether
// the tap was used up.
bool BuildingPopWindow::onCloseTouched(wren::Ref* sender) {
    auto* widget = dynamic_cast<wren::ui::Widget*>(sender);
    if (!widget) return false;
    const int32_t tag = widget->getTag();
    if (tag != kBackTag && tag != kCloseTag) return false;
    // The window's own close may reach anything: it is held for the call.
    retain();
    if (tag == kBackTag) {
        close();
        if (BuildingPopWindow* parent = parent_) {
            parent->setShown(true);
            parent->setTouchEnabled(true);
        }
    } else {
        // The building is checked because it may have gone while the window was open.
        if (building_) GameController::instance().selectBuildingById(building_->ID());
        if (FirstGuide::instance()->isRunning()) FirstGuide::instance()->notifyBuildingPicked(0);
        close();
    }
    // Forgotten after either button, so the next opening starts without a parent.
    parent_ = nullptr;
    release();
    return true;
}

void BuildingPopWindow::openUnitInfo(uint32_t, const IDatabaseObject* record) {
    BuildingPopWindow* child = findWindow(kUnitInfoWindowId);
    if (!child || child == this) return;
    // The child's own code runs below: both are held for the calls.
    retain();
    child->retain();
    child->setParentWindow(this);
    setTouchEnabled(false);
    const int32_t classIndex = record ? DataCenter::classIndexOf(record->value({DataKeys::Class, 0}).asString())
                                      : static_cast<int32_t>(OBJC_UNKNOWN);
    // The window expects a building, so a proxy object of the record's class stands in for the
    // unit.
    GameObject* proxy =
        GameObject::proxyFor(GameWorld::instance().race(), 0, static_cast<uint32_t>(classIndex), record);
    child->open(proxy, record);
    if (wren::ui::Widget* panel = child->panel()) {
        // Any slide still running is stopped and the panel put at its resting place, so the child
        // replaces the parent without sliding.
        panel->stopAllActions();
        panel->setPosition(child->restPosition());
    }
    setShown(false);
    child->setShown(true);
    child->release();
    release();
}

void BuildingPopWindow::setTouchEnabled(bool enabled) {
    if (panel_) panel_->setTouchEnabled(enabled);
}

void BuildingPopWindow::setParentWindow(BuildingPopWindow* parent) {
    parent_ = parent;
    if (wren::ui::Widget* back = seekWidget("back")) {
        // The back button shows and takes touches only while there is a parent to return to.
        back->setVisible(parent != nullptr);
        back->setTouchEnabled(parent != nullptr);
    }
}

void BuildingPopWindow::reopen() {
    // Does nothing once the building has gone, since both pointers are cleared together.
    if (building_ && record_) open(building_, record_);
}

void BuildingPopWindow::playSlideAction(int32_t kind) {
    if (panel_) {
        panel_->stopAllActions();
        const float above = wren::Director::getInstance()->getWinSize().height + kSlideDistance;
        // Kind 1 slides in from above the screen and kind 2 slides out to there; another kind only
        // stops the running slide.
        if (kind == 1) {
            panel_->setPosition(wren::Vec2(restPosition_.x, above));
            panel_->runAction(wren::EaseExponentialOut::create(wren::MoveTo::create(kSlideSeconds, restPosition_)));
        } else if (kind == 2) {
            wren::Node* parent = panel_->getParent();
            auto* parentWidget = dynamic_cast<wren::ui::Widget*>(parent);
            wren::ui::Widget* cover = seekWidget(parentWidget, "MainCover");
            if (cover) cover->setVisible(true);
            panel_->setVisible(true);
            // The action runs on this panel, so the captured pointer is good whenever the lambda
            // is called. A new slide that stops this one also cancels the hiding.
            wren::ui::Widget* panel = panel_;
            // The cover is looked up again at the end: the layout may have changed.
            auto hide = wren::CallFunc::create([panel] {
                panel->setVisible(false);
                auto* owner = dynamic_cast<wren::ui::Widget*>(panel->getParent());
                if (wren::ui::Widget* c = seekWidget(owner, "MainCover")) c->setVisible(false);
            });
            panel_->runAction(wren::Sequence::create(
                wren::EaseExponentialIn::create(
                    wren::MoveTo::create(kSlideSeconds, wren::Vec2(panel_->getPosition().x, above))),
                hide, nullptr));
        }
    }
    setSidePanelsHidden(true);
}

void BuildingPopWindow::setSidePanelsHidden(bool hidden) {
    AppGame* app = AppGame::instance();
    auto* schedule = dynamic_cast<DefendTimeState*>(app->findState("DefendTimeState"));
    // The cast gives null when the state is not found, and an inactive state is left alone.
    if (schedule && schedule->isActive()) schedule->setPanelHidden(hidden);
    auto* info = dynamic_cast<BattleInfoState*>(app->findState("BattleInfoState"));
    if (info && info->isActive()) info->setPanelHidden(hidden);
}

void BuildingPopWindow::onGameObjectGone(GameObject* object) {
    if (object != building_) return;
    building_ = nullptr;
    // The record goes with the building, so no half-filled pair is left for reopen.
    record_ = nullptr;
}
