/*
 * Draws a curtain of four doors over the scene, runs a callback or a switch of state behind it,
 * and opens it again. Closing runs the doors, then for types with tools the sword and hammer, then
 * the shield; each stage starts the next through a call at the end of its action sequence. Opening
 * needs both closed_ and dataReady_, takes the stages in reverse and ends in hide. Both directions
 * share the finishing methods, which tell them apart by mode_ and weaponMode_.
 */
#include "src/state/shell/WaittingState.h"

#include "src/app/AppGame.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/GameScene.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// Owns the reference that comes with new; purge gives it up.
WaittingState* s_curtain = nullptr;

wren::FiniteTimeAction* easedMove(const wren::Vec2& to) {
    return wren::EaseExponentialIn::create(wren::MoveTo::create(WaittingState::kMoveSeconds, to));
}

wren::FiniteTimeAction* curtainStep(WaittingState* curtain, void (WaittingState::*step)()) {
    // The call holds the curtain until it has run.
    return wren::CallFunc::create(curtain, static_cast<wren::SEL_CallFunc>(step));
}

}  // namespace

WaittingState* WaittingState::instance() {
    if (!s_curtain) s_curtain = new WaittingState();
    return s_curtain;
}

void WaittingState::purge() {
    WaittingState* curtain = s_curtain;
    // Cleared before the teardown, so an instance() call made during it creates a new curtain
    // instead of returning the one going away.
    s_curtain = nullptr;
    if (!curtain) return;
    curtain->hide();
    curtain->release();
}

WaittingState::~WaittingState() {
    hide();
    if (s_curtain == this) s_curtain = nullptr;
}

wren::ui::Widget* WaittingState::find(const char* name) const { return wren::ui::findWidgetByName(layout_, name); }

void WaittingState::setCallback(wren::Ref* target, wren::SEL_CallFunc callback) {
    // The new target is retained before the old one is released: if both are the same object, it
    // could otherwise be destroyed in between.
    if (target) target->retain();
    wren::Ref* old = target_;
    target_ = target;
    callback_ = callback;
    if (old) old->release();
}

void WaittingState::show(int32_t type, wren::Ref* target, wren::SEL_CallFunc callback) {
    // A second layout over the first would leave the first covering the screen. The
    // data may have come before the curtain was asked for (a screen that goes home at
    // once says so first): that stays known, or the closed curtain would wait for it
    // for good.
    const bool ready = dataReady_;
    hide();
    dataReady_ = ready;
    // A new curtain starts closing, whatever the last one was doing when it went.
    mode_ = 0;
    weaponMode_ = 0;
    type_ = type;
    // Must come after hide, which clears the target and the callback.
    setCallback(target, callback);
    AppGame* app = AppGame::instance();
    const std::string path = app->layoutFolder() + kLayoutFile;
    layout_ = wrenkit::GUIReader::getInstance()->createWidgetFromJsonFile(path.c_str());
    if (!layout_) return;
    // The curtain's own reference, besides the scene's; hide releases it.
    layout_->retain();
    layout_->setVisible(true);
    layout_->setEnabled(true);
    GameScene* scene = app->getScene();
    if (!scene) return;
    scene->addChild(layout_, kZOrder);
    // Types without tools lose the whole fighting panel. For the others the shield stays hidden
    // until toolsFinished brings it in.
    if (withoutTools(type_)) {
        if (wren::ui::Widget* fighting = find("Panel_Fighting")) fighting->removeFromParent();
    } else if (wren::ui::Widget* shield = find("Image_shield")) {
        shield->setVisible(false);
    }
    runDoorAction(kClosing);
}

void WaittingState::runDoorAction(int32_t mode) {
    // For these types a further request is dropped once an opening is under way with the data
    // there.
    if ((type_ == 3 || type_ == 5 || type_ == 6) && mode_ == kOpening && dataReady_) return;
    // An opening asked for while the doors still close waits for them: were the mode
    // set now, the end of the closing would take it for an opening under way.
    if (mode != kClosing && !closed_) return;
    mode_ = mode;
    wren::ui::Widget* upLeft = find("Image_up_left");
    wren::ui::Widget* upRight = find("Image_up_right");
    wren::ui::Widget* downLeft = find("Image_down_left");
    wren::ui::Widget* downRight = find("Image_down_right");
    if (!upLeft || !upRight || !downLeft || !downRight) return;
    const wren::Size size = upLeft->getContentSize();
    const float w = size.width, h = size.height;
    if (mode == kClosing) {
        for (wren::ui::Widget* door : {upRight, downLeft, downRight}) door->runAction(easedMove(wren::Vec2(0, 0)));
        // Only this door carries the follow-up call, so doorsFinished runs once for the four
        // moves.
        upLeft->runAction(wren::Sequence::create(easedMove(wren::Vec2(0, 0)),
                                                 wren::DelayTime::create(kDoorPauseSeconds),
                                                 curtainStep(this, &WaittingState::doorsFinished), nullptr));
        return;
    }
    if (!closed_ || !dataReady_) return;
    // All four distances come from the upper left door's size. At 480 by 320 the upper right door
    // goes to (480, 320), the lower left to (-480, -320), and closing brings each back to (0, 0).
    upRight->runAction(easedMove(wren::Vec2(w, h)));
    downLeft->runAction(easedMove(wren::Vec2(-w, -h)));
    downRight->runAction(easedMove(wren::Vec2(w, -h)));
    upLeft->runAction(
        wren::Sequence::create(easedMove(wren::Vec2(-w, h)), curtainStep(this, &WaittingState::doorsFinished), nullptr));
}

void WaittingState::doorsFinished() {
    if (mode_ == kOpening && closed_ && dataReady_) {
        hide();
        return;
    }
    if (withoutTools(type_)) {
        // Set before the callback, which may ask for the opening: runDoorAction refuses one while
        // closed_ is false. If the callback hides the curtain instead, dataReady_ is cleared and
        // no opening follows.
        closed_ = true;
        callBack();
        if (dataReady_) runDoorAction(kOpening);
        return;
    }
    // With tools, closed_ stays false for now; shieldFinished sets it when the last stage has
    // landed.
    runWeaponAction(mode_);
}

void WaittingState::runWeaponAction(int32_t mode) {
    if (closed_ && dataReady_) mode_ = mode;
    wren::ui::Widget* sword = find("Image_sword");
    wren::ui::Widget* hammer = find("Image_hammer");
    if (!sword || !hammer) return;
    if (mode == kOpening) {
        if (!closed_ || !dataReady_) return;
        const wren::Size window = wren::Director::getInstance()->getWinSize();
        weaponMode_ = mode;
        // The tools leave by half the window: at 800 by 600 the sword goes to (-400, 300) and the
        // hammer to (400, 300).
        sword->runAction(easedMove(wren::Vec2(-0.5f * window.width, 0.5f * window.height)));
        hammer->runAction(wren::Sequence::create(easedMove(wren::Vec2(0.5f * window.width, 0.5f * window.height)),
                                                 curtainStep(this, &WaittingState::toolsFinished), nullptr));
    } else if (mode == kClosing) {
        const wren::Size swordSize = sword->getContentSize();
        const wren::Size hammerSize = hammer->getContentSize();
        weaponMode_ = mode;
        sword->runAction(easedMove(wren::Vec2(0.5f * swordSize.width, -0.5f * swordSize.height)));
        // The hammer takes its height from the sword so that both end level: a sword of 200 by 120
        // goes to (100, -60), a hammer 180 wide to (-90, -60).
        hammer->runAction(
            wren::Sequence::create(easedMove(wren::Vec2(-0.5f * hammerSize.width, -0.5f * swordSize.height)),
                                   curtainStep(this, &WaittingState::toolsFinished), nullptr));
    }
}

void WaittingState::toolsFinished() {
    wren::ui::Widget* shield = find("Image_shield");
    if (!shield) return;
    shield->setVisible(true);
    // Closing scales the shield to 0.5 and pauses; opening scales it to 1.5, after which
    // shieldFinished hides it and starts the doors.
    if (weaponMode_ == kClosing) {
        shield->runAction(wren::Sequence::create(
            wren::EaseExponentialIn::create(wren::ScaleTo::create(kMoveSeconds, 0.5f)),
            wren::DelayTime::create(kShieldPauseSeconds), curtainStep(this, &WaittingState::shieldFinished), nullptr));
    } else {
        shield->runAction(wren::Sequence::create(wren::EaseExponentialIn::create(wren::ScaleTo::create(kMoveSeconds, 1.5f)),
                                                 curtainStep(this, &WaittingState::shieldFinished), nullptr));
    }
}

void WaittingState::shieldFinished() {
    closed_ = true;
    if (weaponMode_ == kOpening) {
        if (wren::ui::Widget* shield = find("Image_shield")) shield->setVisible(false);
        runDoorAction(kOpening);
        return;
    }
    // Worked out before the call, since a hide inside it resets target_ and type_. A target takes
    // precedence over the type's own action.
    const bool acts = target_ || hasTypeAction(type_);
    if (target_) {
        callBack();
    } else {
        runTypeAction();
    }
    // The call or the switch may have taken the curtain down, or put up another. A
    // curtain with nothing to do stays closed until it is opened or hidden.
    if (!layout_ || !closed_) return;
    if (acts && dataReady_) runWeaponAction(kOpening);
}

void WaittingState::runTypeAction() {
    AppGame* app = AppGame::instance();
    // The curtain stands over the switch.
    wren::ui::Widget* layout = layout_;
    // The local pointer is the one retained and released: a switch that hides the curtain sets
    // layout_ to null and drops its reference.
    if (layout) layout->retain();
    switch (type_) {
    case 1:
        GameController::instance().leaveScene();
        callScriptFunction("LuaEntry.loadHomeBuilding");
        app->translateState("WarState", true);
        break;
    case 2: app->translateState("DefendState", true); break;
    case 4: app->translateState("WarState", true); break;
    case 8: callScriptFunction("BigMapProtocol.getTownMapData"); break;
    default: break;
    }
    if (layout) layout->release();
}

void WaittingState::callBack() {
    // Copies are used because the callback may call hide or show, which replace the members and
    // release the target. Both objects are held until it returns.
    wren::Ref* target = target_;
    const wren::SEL_CallFunc callback = callback_;
    if (!target || !callback) return;
    retain();
    target->retain();
    (target->*callback)();
    target->release();
    release();
}

void WaittingState::hide() {
    dataReady_ = false;
    closed_ = false;
    type_ = 0;
    setCallback(nullptr, nullptr);
    wren::ui::Widget* layout = layout_;
    // Cleared before the layout is removed, so a second hide finds nothing left to release.
    layout_ = nullptr;
    if (!layout) return;
    layout->removeFromParent();
    layout->release();
}
