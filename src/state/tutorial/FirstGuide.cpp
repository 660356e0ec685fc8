/*
 * Drives the tutorial from user events and scripts. The events start, advance and end a course,
 * while the steps themselves live in script functions that receive this object as a
 * FirstGuideVisitor to act on. startGuide creates the overlay that draws arrow and dialogs, and
 * bindListeners finds the screens the steps work with; dropOverlay and reset undo these. The
 * running flag gates showing and hiding the arrow and the conditional step calls, and
 * worldRunning_ keeps the battle's timers paused or resumed once each way.
 */
#include "src/state/tutorial/FirstGuide.h"

#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/app/UserEventCodes.h"
#include "src/fight/FightModel.h"
#include "src/game/controller/BuildingMap.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/GameScene.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/BloodbarController.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"

namespace {

// Building types are compared as hashed names, so a type tested against key("Moat") must come from
// the same hash.
uint32_t key(const char* name) { return kestrel::HashString(name).id(); }

constexpr int kOverlayZOrder = 10000;
constexpr int kArrowZOrder = 10000;
constexpr int32_t kDefaultGuideMode = 1;
constexpr int32_t kBattleGuideMode = 2;

// Every timer the battle runs on: the fight loop, the effects, the hit-point bars and
// the scene's own clock.
std::vector<kestrel::ITimerCallBack*> battleTimers() {
    std::vector<kestrel::ITimerCallBack*> timers{&FightModel::instance(), kestrel::EffectMan::instance(),
                                                 BloodbarController::instance()};
    // The scene manager joins just when it is also a timer callback; a null manager simply fails
    // the cast.
    if (auto* scene = dynamic_cast<kestrel::ITimerCallBack*>(kestrel::Kestrel::sceneMgr())) timers.push_back(scene);
    return timers;
}

}  // namespace

// The overlay's reports, kept apart so that the overlay's header (and the scene
// controller's behind it) stays out of every screen that asks the tutorial something.
class FirstGuide::OverlayReports final : public FirstGuideState::Listener {
public:
    explicit OverlayReports(FirstGuide* guide) : guide_(guide) {}
    ~OverlayReports() = default;
    void onDialogClosed() override { guide_->onDialogClosed(); }
    void onNicknameConfirmed(const std::string& name) override { guide_->onNicknameConfirmed(name); }
    void onPrefaceFinished() override { guide_->onPrefaceFinished(); }

private:
    // Not owned. The guide deletes this object in shutdown, after the overlay that reports to it
    // has been dropped.
    FirstGuide* guide_;
};

FirstGuide* FirstGuide::instance() {
    // Created at the first call and kept until the program ends, so shutdown has to clear the
    // state that a destructor would otherwise take with it.
    static FirstGuide guide;
    return &guide;
}

// ---- start and end -----------------------------------------------------------------

bool FirstGuide::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER) return false;
    const kestrel::EventUser& data = event->m_data.m_user;
    switch (data.m_u0) {
    case USER_EVT_FIRST_GUIDE_INIT:
        startGuide();
        return true;
    case USER_EVT_FIRST_GUIDE_START:
        // Advances only when an overlay exists, so the init event has to have built one first.
        if (overlay_) nextStep();
        return true;
    case USER_EVT_FIRST_GUIDE_END:
        if (running) endGuide(false);
        return true;
    case USER_EVT_DEFENSE_GUIDE_START:
        if (home_) home_->setHudEnabled(false);
        if (bigMap_) bigMap_->setMapEnabled(false);
        // The mode travels in the event's second number and is stored before the scripts are
        // called, so the defence steps already find it set.
        guideMode = data.m_u1;
        startGuideDefend();
        nextStep();
        return true;
    case USER_EVT_DEFENSE_GUIDE_END:
        if (running) endGuide(true);
        return true;
    default:
        return false;
    }
}

void FirstGuide::startGuide() {
    // Set early, but not final: bindListeners at the end turns it off again when a required screen
    // is missing.
    running = true;
    AppGame* app = AppGame::instance();
    // An overlay that already exists is kept, so a repeated start does not stack a second one.
    if (!overlay_ && app && app->getScene()) {
        auto* overlay = new FirstGuideState(app, "FirstGuideState", "FirstGuideState.ejson");
        if (overlay->openState(STATE_ACTION_NONE)) {
            app->getScene()->addChild(overlay->root(), kOverlayZOrder);
            // The reports object outlives a dropped overlay and is used again for the next one;
            // shutdown deletes it.
            if (!reports_) reports_ = new OverlayReports(this);
            overlay->setListener(reports_);
            overlay_ = overlay;
        } else {
            // The overlay was never stored, so its creation reference is given back here. A
            // successful one keeps that reference until dropOverlay.
            overlay->release();
        }
    }
    // The course lays its cover over the game: the notices the home base opened
    // before the scripts started it (the board's page drawn above everything) go.
    closeNotices();
    // Starts as false, so a script call that leaves it untouched leads to the ordinary course. For
    // a defence course the posted mode, 2, is what onUserEvent stores in guideMode.
    bool defence = false;
    callScriptForBool("StepGuideDefend.isGuide", defence);
    if (defence) GameClient::instance().postUserEvent(USER_EVT_DEFENSE_GUIDE_START, kBattleGuideMode, 0, 0);
    bindListeners();
}

void FirstGuide::closeNotices() {
    AppGame* app = AppGame::instance();
    if (!app) return;
    for (const char* name : {"GameActivityNoticeState", "GameActivityState"}) {
        BaseAppState* state = app->findState(name);
        if (state && state->isActive()) state->closeState(STATE_ACTION_NONE);
    }
}

void FirstGuide::bindListeners() {
    AppGame* app = AppGame::instance();
    // The second parameter serves only to deduce T from the member passed in; its value is not
    // read. A state that is absent or of another type gives null.
    auto find = [app]<typename T>(const char* name, T*) -> T* {
        return app ? dynamic_cast<T*>(app->findState(name)) : nullptr;
    };
    home_ = find("HomeState", home_);
    shop_ = find("ShopState", shop_);
    defense_ = find("DefendState", defense_);
    singleBattle_ = find("SingleBattleState", singleBattle_);
    war_ = find("WarState", war_);
    dailyTask_ = find("DailyTaskState", dailyTask_);
    bigMap_ = find("BigMapState", bigMap_);
    defendTime_ = find("DefendTimeState", defendTime_);
    trainTroops_ = dynamic_cast<TrainTroopsWindowListener*>(BuildingPopWindow::findWindow(4));
    RouteController& routes = GameController::instance().routeController();
    route_ = dynamic_cast<RouteControllerListener*>(&routes);
    routes.setGuideRouteJudge(routeJudge());
    callScriptWithObject("FirstGuide.initRouteController", "RouteController", &routes);
    // Without one of these seven the course cannot run. dailyTask_, bigMap_ and defendTime_ may
    // stay null without stopping it.
    if (!home_ || !shop_ || !defense_ || !trainTroops_ || !route_ || !singleBattle_ || !war_) running = false;
}

void FirstGuide::dropOverlay() {
    if (!overlay_) return;
    FirstGuideState* overlay = overlay_;
    // Cleared before the teardown calls, so a nested dropOverlay returns at once and other methods
    // see no overlay while it is being taken apart.
    overlay_ = nullptr;
    arrowBuilding_ = 0;
    // The arrows may hang on another screen's widget: they come back first, so nothing
    // of the tutorial stays behind on a screen.
    overlay->takeArrowsBack();
    overlay->notifyHanderHide();
    overlay->releaseLayout();
    // Gives back the reference held since startGuide created the overlay.
    overlay->release();
}

void FirstGuide::endGuide(bool defence) {
    // Lowered before the teardown, so nextStepIfRunning and reDoIfRunning do nothing from here on.
    running = false;
    dropOverlay();
    kestrel::Kestrel::removeUserEventListener(this);
    GameController& controller = GameController::instance();
    // An ordinary course frees movement and opens the daily tasks. A defence course also has to
    // undo what its start event switched off, the HUD and the big map, and frees touches as well.
    if (!defence) {
        controller.moveEnabled = true;
        if (home_) {
            home_->openDailyTasks();
            home_->restoreSidePanels(true);
            home_->setAllButtonsTouchEnabled(true);
            home_->setMainButtonsEnabled(true);
            home_->setShopButtonEnabled(true);
        }
        return;
    }
    AppGame* app = AppGame::instance();
    const BaseAppState* homeState = app ? app->findState("HomeState") : nullptr;
    // The home screen's panels and buttons are restored only while that screen is active; the HUD
    // and the map below are restored either way.
    if (home_ && homeState && homeState->isActive()) {
        home_->restoreSidePanels(true);
        home_->setAllButtonsTouchEnabled(true);
        home_->setMainButtonsEnabled(true);
        home_->setShopButtonEnabled(true);
    }
    if (home_) home_->setHudEnabled(true);
    if (bigMap_) bigMap_->setMapEnabled(true);
    controller.touchEnabled = true;
    controller.moveEnabled = true;
}

void FirstGuide::shutdown() {
    // Must precede the delete below, because the overlay's listener is the reports object.
    dropOverlay();
    delete reports_;
    reports_ = nullptr;
    home_ = nullptr;
    shop_ = nullptr;
    war_ = nullptr;
    defense_ = nullptr;
    trainTroops_ = nullptr;
    singleBattle_ = nullptr;
    dailyTask_ = nullptr;
    bigMap_ = nullptr;
    route_ = nullptr;
    defendTime_ = nullptr;
    running = false;
    // With the overlay already gone, reset skips its overlay calls and restores the plain values.
    reset();
    stepTimerLength_ = stepTimerElapsed_ = 0;
    // reset does not assign these flags itself, so a step still waiting on the timer would
    // otherwise survive the shutdown.
    defenseAirShipsPending_ = freeTroopPending_ = towerRouteArmed_ = false;
    routeTargetStage_ = 0;
    arrowShown_ = false;
    clickTaskPending_ = false;
    guideStoneUpgrade_ = false;
}

void FirstGuide::reset() {
    // True means still to be done: runGuideIfNeed, for one, lowers its flag when it runs, and a
    // reset lets it run again.
    runGuidePending_ = towerRoutePending_ = defenseViewPending_ = teamStepPending_ = true;
    airShipPlacedCount_ = 0;
    arrowBuilding_ = 0;
    if (overlay_) {
        overlay_->notifyArrowHide();
        overlay_->notifyArrowBiasHide();
        overlay_->notifyDialogHide();
        overlay_->notifyHanderHide();
        overlay_->notifyNicknameShow(false);
        overlay_->notifyCloneArrowsClear();
    }
    // From here the screens are unknown until bindListeners looks them up again. bigMap_, route_
    // and defendTime_ are not cleared here.
    home_ = nullptr;
    shop_ = nullptr;
    war_ = nullptr;
    defense_ = nullptr;
    trainTroops_ = nullptr;
    singleBattle_ = nullptr;
    dailyTask_ = nullptr;
    guideMode = kDefaultGuideMode;
    targetType = 0;
    targetId_ = 0;
    shopCategory = -1;
    awaitingTarget_ = guideFinishNow_ = guideTrainTroops_ = guideTownHallUpgrade_ = false;
    arrowOnButton_ = waitTroopTraining_ = false;
    checkStops_ = 0;
    resetRouteGuide();
    stepTimerElapsed_ = stepTimerLength_ = 0;
    loveAttackType_ = -1;
    // resumeWorld returns early when the world is already running, so dragging is switched on
    // separately.
    setCameraDragging(true);
    resumeWorld();
}

// ---- the battle's clocks -----------------------------------------------------------

void FirstGuide::setCameraDragging(bool on) {
    if (CameraController* camera = GameController::instance().cameraController()) camera->setTouchEnable(on);
}

void FirstGuide::pauseWorld() {
    // A second pause returns here, so the timers are not paused twice for one resume.
    if (!worldRunning_) return;
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        for (kestrel::ITimerCallBack* timer : battleTimers()) time->pauseTimer(timer);
    }
    setCameraDragging(false);
    // Marked as paused even without a time system, because the camera has been locked and
    // resumeWorld must unlock it.
    worldRunning_ = false;
}

void FirstGuide::resumeWorld() {
    if (worldRunning_) return;
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        for (kestrel::ITimerCallBack* timer : battleTimers()) time->resumeTimer(timer);
    }
    setCameraDragging(true);
    worldRunning_ = true;
}

void FirstGuide::onBattleTick(int ms) {
    // A length of 0 means that no step timer is set. With a length of 1000 and ticks of 400 the
    // sum goes 400, 800, 1200, and the third tick fires; the surplus 200 is dropped.
    if (stepTimerLength_ <= 0) return;
    stepTimerElapsed_ += ms;
    if (stepTimerElapsed_ < stepTimerLength_) return;
    // Zeroed before the steps below run, since a step may set a new timer that clearing afterwards
    // would wipe out.
    stepTimerElapsed_ = stepTimerLength_ = 0;
    if (defenseAirShipsPending_) {
        // Lowered before nextStep, so a step that raises the flag again keeps it. The same holds
        // for the free troop below.
        defenseAirShipsPending_ = false;
        if (route_) route_->setAirShipPositionListening(false);
        towerRouteArmed_ = true;
        setCameraDragging(false);
        nextStep();
    }
    if (freeTroopPending_) {
        freeTroopPending_ = false;
        nextStep();
    }
}

// ---- the scripts' step calls -------------------------------------------------------

void FirstGuide::callWithSelf(const char* function) {
    // The pointer is cast to the very base that the string names: with several bases its address
    // may differ from that of the whole object.
    callScriptWithObject(function, "FirstGuideVisitor", static_cast<FirstGuideVisitor*>(this));
}

void FirstGuide::nextStep() { callWithSelf("FirstGuide.nextStep"); }
void FirstGuide::nextStepIfRunning() {
    if (running) nextStep();
}
void FirstGuide::reDo() { callWithSelf("FirstGuide.reDo"); }
void FirstGuide::reDoIfRunning() {
    if (running) reDo();
}
void FirstGuide::revertLast() { callWithSelf("FirstGuide.revertLast"); }
void FirstGuide::revertStep(int32_t step) {
    FirstGuideVisitor* self = this;
    // The 2 is the number of values pushed, the visitor first and then the step; it has to change
    // together with the pushes.
    callScriptWith("FirstGuide.revertStep", 2, [self, step](kestrel::ScriptSystem& s) {
        s.pushUserType("FirstGuideVisitor", self);
        s.pushInt(step);
    });
}
void FirstGuide::startGuideDefend() { callWithSelf("StepGuideDefend.start"); }

void FirstGuide::onNicknameConfirmed(const std::string& name) {
    // A string value of the call, never part of script source.
    callScriptWithString("FirstGuide.updateNickname", name);
}

void FirstGuide::runGuideIfNeed() {
    if (!runGuidePending_) return;
    // Lowered before the call, so a nested call from the scripts does not start the guide a second
    // time.
    runGuidePending_ = false;
    callScriptFunction("FirstGuide.runGuideIfNeed");
}

bool FirstGuide::showArrow(const wren::Vec2& point, float delay) {
    if (running && overlay_) {
        overlay_->notifyArrowShow(point, delay);
        // 0 means that the arrow belongs to no building, and updateArrowAtStep then leaves it
        // alone.
        arrowBuilding_ = 0;
    }
    // Tells whether the course runs, not whether an arrow was drawn: without an overlay the answer
    // is still true.
    return running;
}

bool FirstGuide::showArrowAtBuilding(const GameObject* building) {
    // The building is read at once and must not be null. The extra overlay test is needed because
    // showArrow can return true without one.
    if (!showArrow(screenPointOf(building), 0.0f) || !overlay_) return running;
    // Has to follow showArrow, which resets the field to 0.
    arrowBuilding_ = building->ID();
    return running;
}

bool FirstGuide::hideArrow() {
    if (running && overlay_) {
        overlay_->notifyArrowHide();
        arrowBuilding_ = 0;
    }
    return running;
}

void FirstGuide::hideDialog() {
    if (running && overlay_) overlay_->notifyDialogHide();
}

void FirstGuide::hangArrowOn(wren::ui::Widget* widget, float heightShare, bool onTop) {
    if (!widget || !overlay_) return;
    wren::ui::Widget* arrow = overlay_->lendArrow();
    if (!arrow) return;
    const wren::Size size = widget->getContentSize();
    // Half the width, and a share of the height: a widget of 200 by 80 with a share of 0.5 gives
    // (100, 40), with 1.0 the top edge at (100, 80).
    const wren::Vec2 point(0.5f * size.width, heightShare * size.height);
    arrowBuilding_ = 0;
    // removeFromParent may drop the last reference, so the arrow is held until its new parent has
    // taken it.
    arrow->retain();
    arrow->removeFromParent();
    arrow->setPosition(point);
    if (onTop) arrow->setLocalZOrder(kArrowZOrder);
    widget->addChild(arrow);
    arrow->release();
    overlay_->notifyArrowRun(point);
}

// ---- buildings -----------------------------------------------------------------------

GameObject* FirstGuide::buildingOf(uint32_t type) const { return GameWorld::instance().buildingById(type); }

wren::Vec2 FirstGuide::screenPointOf(const GameObject* building) const { return screenPointOf(building->position()); }

wren::Vec2 FirstGuide::screenPointOf(const Coord& cell) const {
    const kestrel::Vector2F scene = cell.toScene();
    kestrel::Vector2F view;
    // The cell goes to scene coordinates, then to screen pixels, then to the interface's units by
    // dividing by the view's scale: 960 pixels at a scale of 1.5 become 640. Without a scene
    // manager the point stays at its initial value.
    if (kestrel::ISceneManager* scenes = kestrel::Kestrel::sceneMgr()) scenes->toScreen(scene, view);
    wren::GLView* gl = wren::Director::getInstance()->getOpenGLView();
    // A missing view or a scale of 0 counts as 1, which avoids a division by zero.
    const float sx = gl && gl->getScaleX() != 0.0f ? gl->getScaleX() : 1.0f;
    const float sy = gl && gl->getScaleY() != 0.0f ? gl->getScaleY() : 1.0f;
    return wren::Vec2(view.x / sx, view.y / sy);
}

bool FirstGuide::offCentre(const wren::Vec2& p) const {
    const wren::Size w = wren::Director::getInstance()->getWinSize();
    // The middle 60 percent each way counts as centre: in a window of 1000 by 600, x from 200 to
    // 800 and y from 120 to 480.
    return p.x < 0.2f * w.width || p.x > 0.8f * w.width || p.y < 0.2f * w.height || p.y > 0.8f * w.height;
}

void FirstGuide::moveCameraTo(const GameObject* building) {
    if (!building) return;
    if (CameraController* camera = GameController::instance().cameraController()) {
        const kestrel::Vector2F scene = building->position().toScene();
        camera->moveTo(false, scene.x, scene.y, 0.0f);
    }
}

bool FirstGuide::needsToBuild(uint32_t type) {
    // Type 0 names no particular building and passes without any count.
    if (type == 0) return true;
    GameWorld& world = GameWorld::instance();
    bool needed = false;
    // Two of these are enough for the tutorial, whatever number the town hall would allow.
    if (type == key("DefenseOfTheStone") && world.builtNum(type) >= 2) {
        needed = false;
    } else {
        const int32_t count = world.builtNum(type);
        int32_t limit = 0;
        if (type == key("Moat")) {
            // With 16 counted the answer is normally no, but during a trial placement it is yes,
            // because 16 is below 17.
            limit = GameController::instance().isTryingBuilding() ? 17 : 16;
        } else {
            const GameObject* hall = buildingOf(key("TownHall"));
            // The limit is asked for one level above the hall's: a hall at level 2 asks for 3, and
            // a missing hall asks for 1.
            limit = world.canbuildMaxNum(type, (hall ? hall->level() : 0) + 1);
        }
        needed = count < limit;
    }
    // More than a question: when nothing is to be built, an open shop is closed on the way out.
    if (!needed) {
        AppGame* app = AppGame::instance();
        const BaseAppState* shop = app ? app->findState("ShopState") : nullptr;
        if (shop && shop->isActive()) app->popState("ShopState");
    }
    return needed;
}

void FirstGuide::guideBuilding(uint32_t type, int32_t category) {
    // Three outcomes: a building still needed points at its shop tab, a missing or idle one moves
    // the course on, and a busy one becomes the target to wait for. The test itself may close the
    // shop.
    if (needsToBuild(type)) {
        if (shop_) showArrow(shop_->getCategoryTabPosition(category), 0.0f);
        shopCategory = category;
        // Type and id get the same value here; updateArrowAtStep compares targetId_ with the
        // building the arrow points at.
        targetType = targetId_ = static_cast<int32_t>(type);
        return;
    }
    GameObject* building = buildingOf(type);
    if (!building || building->getStatus() == STATUS_IDLE) {
        awaitingTarget_ = false;
        nextStep();
        return;
    }
    awaitingTarget_ = true;
    targetType = targetId_ = static_cast<int32_t>(type);
    guideFinishNow_ = true;
    // A building near the edge, say at a tenth of the width, has the camera moved to it and gets
    // no arrow here; one nearer the centre gets its arrow at once.
    if (offCentre(screenPointOf(building))) {
        moveCameraTo(building);
    } else {
        updateArrowAtBuilding(0);
    }
    if (home_) home_->setKnapsackTouchEnabled(false);
}

// ---- the camera's report ------------------------------------------------------------

void FirstGuide::updateArrowAtStep() {
    // The arrow is moved only while it points at the current target; a target id of 0 can never
    // match, as arrowBuilding_ of 0 is turned away first.
    if (!running || !overlay_ || arrowBuilding_ == 0 || arrowBuilding_ != static_cast<uint32_t>(targetId_)) return;
    // Hidden since, or lent to a button or a window: the arrow is no longer the step's
    // pointer at its building.
    if (!overlay_->isArrowOnOverlay()) return;
    // The point is worked out anew from the building's cell, so the arrow stays over it after the
    // view has moved.
    if (const GameObject* building = buildingOf(arrowBuilding_)) overlay_->notifyArrowShow(screenPointOf(building), 0.0f);
}

bool FirstGuide::isEmptyCoord(int32_t x, int32_t y) const {
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    // Without a building centre the cell is reported as not empty, so a caller does not take it
    // for free ground.
    return buildings && buildings->map().canPlace(Coord{x, y, true}, 0, 1, 1);
}

