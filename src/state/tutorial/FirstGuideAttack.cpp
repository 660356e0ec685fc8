/*
 * Leads the player from the campaign levels to the drops in battle, answering reports from the
 * screens, the route controller and the moving air ship. A demonstration moves the hand in a loop
 * while a second action samples its position into route points, kept by the route controller or in
 * guideRoute_. The player's route is judged against the buildings the scripts name, and its
 * acceptance removes the guide route and the markers. In flight, onAirShipMoved pauses the world
 * near those buildings and notifyTroopsLeft resumes it, with checkStops_ telling both which stop
 * is current.
 */
#include <cstdlib>
#include <memory>
#include <vector>

#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/SplineNode.h"
#include "Kestrel/src/scene/StreakNode.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/game/controller/routes/SplineRoute.h"
#include "src/script/ScriptCall.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/ui/actions/XStepAction.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Widget.h"

// The attack part of the tutorial: the campaign's levels, the war team, the
// hand that shows how a route is drawn, the check of the player's route against
// the buildings the scripts name, and the air ship's stops at those buildings
// for the drops.

// Named: the file compiles together with the controller's others.
namespace guideatk {

// The guideMode in which most reports here are heard; stopRouteDemo also accepts higher values.
constexpr int32_t kInBattle = 2;
constexpr float kCurveSeconds = 2.5f;
constexpr float kLastMoveSeconds = 0.5f;
// Fires on every frame: any interval shorter than a frame.
constexpr float kEveryFrame = 0.0001f;
constexpr float kMarkDelay = 1.5f;
constexpr float kLockAgainDelay = 0.5f;
// A cell counts as near a building within this many cells on both axes.
constexpr int32_t kNear = 2;
// Points near each building a two-building route needs.
constexpr int32_t kNearPoints = 4;
// Troops left at the first of two stops before the battle goes on.
constexpr int32_t kFirstStopKeeps = 10;

// Stored in routeDemoVariant_, where it decides who receives the sampled points: the normal
// variant draws through the route controller, the two others fill guideRoute_.
enum Demo : int32_t { kDemoNormal = 0, kDemoStone = 1, kDemoStoneAndTower = 2 };

// An answer of the scripts as an object id; 0 when the function is missing.
uint32_t scriptedId(const char* function) {
    uint32_t id = 0;
    callScriptWith(
        function, 0, 1, [](kestrel::ScriptSystem&) {}, [&id](kestrel::ScriptSystem& s) { id = s.popUInt(); });
    return id;
}

// The test is a square, not a circle: with a at (10,10), a cell at (12,8) is near, and one at
// (13,10) is not, although its distance is about the same.
bool cellsNear(const Coord& a, const Coord& b) { return std::abs(a.x - b.x) <= kNear && std::abs(a.y - b.y) <= kNear; }

bool isAttackScene(int32_t mode) { return mode == 11 || mode == 4; }

RouteController& routes() { return GameController::instance().routeController(); }

wren::Vec2 screenPointOfScene(const kestrel::Vector2F& scene) {
    kestrel::Vector2F screen;
    GameController::instance().toScreen(scene, screen);
    return wren::Vec2(screen.x, screen.y);
}

// The screen point of a building's cell moved by (dx, dy) cells, taken as the
// cell's centre.
wren::Vec2 screenPointNear(const GameObject* building, int32_t dx, int32_t dy) {
    // A building at (20,30) with an offset of (1,-2) gives the centre of cell (21,28), projected
    // with the camera as it stands now; the result is stale once the camera moves.
    const Coord& cell = building->position();
    return screenPointOfScene(Coord{cell.x + dx, cell.y + dy, true}.toScene());
}

// A route of the tutorial's own goes with its lines: nothing of it stays in the
// scene.
void dropRoute(SplineRoute* route) {
    // Both nodes are read from the route, so they must leave the scene before the route is
    // deleted. A null node or one without a parent is skipped.
    for (kestrel::Node2D* node :
         {static_cast<kestrel::Node2D*>(route->splineNode()), static_cast<kestrel::Node2D*>(route->dashes())}) {
        if (node && node->getParent()) node->getParent()->removeChild(node);
    }
    // The caller hands over ownership: the pointer is dead after this, which is why callers clear
    // guideRoute_ beforehand.
    delete route;
}

void resetDrawnRoute() {
    routes().resetCurrentRoute();
    GameController::instance().enableDrawRoute(0);
}

}  // namespace guideatk

// Kept apart so that the route controller's header stays out of the
// controller's.
class FirstGuideRouteJudge final : public GuideRouteJudge {
public:
    bool checkDrawnRoute(const SplineRoute& route) override { return FirstGuide::instance()->checkDrawnRoute(route); }
    void notifyRouteAccepted() override { FirstGuide::instance()->notifyRouteAccepted(); }
};

// The judge holds no state and lives in a function static, so the pointer stays valid until the
// program ends and the caller must not delete it.
GuideRouteJudge* FirstGuide::routeJudge() {
    static FirstGuideRouteJudge judge;
    return &judge;
}

// Drops the guide route without handing anything back through clear() and without touching the
// hand. Hand actions still running find guideRoute_ null and add no points to it.
void FirstGuide::resetRouteGuide() {
    routeDemoRunning_ = false;
    if (guideRoute_) {
        SplineRoute* route = guideRoute_;
        guideRoute_ = nullptr;
        guideatk::dropRoute(route);
    }
    // Zero means that the air ship has not yet passed either of the two buildings.
    passedCheckBuilding_ = 0;
}

// ---- the check buildings -------------------------------------------------------------

void FirstGuide::checkBuildingIds(uint32_t& first, uint32_t& second) const {
    // Each result is either 0 or the id of a building that exists right now, and second is nonzero
    // only when first is. checkDrawnRoute relies on this when it uses the buildings without a null
    // test.
    GameWorld& world = GameWorld::instance();
    first = guideatk::scriptedId("FirstGuide.getDrawCheckBuilding1");
    if (first != 0 && !world.buildingById(first)) first = 0;
    second = 0;
    // Without a first building the script is not asked for a second, so callers can treat first ==
    // 0 as nothing to check.
    if (first == 0) return;
    second = guideatk::scriptedId("FirstGuide.getDrawCheckBuilding2");
    if (second != 0 && !world.buildingById(second)) second = 0;
}

bool FirstGuide::cellNear(const Coord& cell, uint32_t buildingId) const {
    if (buildingId == 0) return false;
    const GameObject* building = GameWorld::instance().buildingById(buildingId);
    if (!building) return false;
    return guideatk::cellsNear(cell, building->position());
}

// Puts one arrow copy on each named building that exists and remembers its id. Ids and copies are
// added in the same order, because updateArrowPositions pairs them by index.
void FirstGuide::markCheckBuildings() {
    uint32_t first = 0, second = 0;
    checkBuildingIds(first, second);
    for (const uint32_t id : {first, second}) {
        const GameObject* building = id != 0 ? GameWorld::instance().buildingById(id) : nullptr;
        if (!building) continue;
        if (overlay_) overlay_->notifyCloneArrowShow(guideatk::screenPointNear(building, 1, 1));
        checkBuildings_.push_back(id);
    }
}

// ---- the campaign and the battle preparation -------------------------------------------

void FirstGuide::notifyEvtGuideLevel() {
    if (!running || guideMode != guideatk::kInBattle) return;
    hideArrow();
    if (singleBattle_) showArrow(singleBattle_->getFirstLevelPosition(), 0.0f);
}

void FirstGuide::pointAtSecondLevel() {
    if (!running || guideMode != guideatk::kInBattle) return;
    hideArrow();
    if (singleBattle_) hangArrowOn(singleBattle_->getSecondLevelAttackButton(), 0.7f, true);
    hideDialog();
}

// The pending flag makes this a one-time step: it is cleared before nextStep, so a repeated choice
// of a team does not move the tutorial on again.
void FirstGuide::notifyTeamChosen() {
    if (!teamStepPending_ || !running || guideMode != guideatk::kInBattle) return;
    teamStepPending_ = false;
    hideArrow();
    hideDialog();
    nextStep();
    GameController& controller = GameController::instance();
    controller.touchEnabled = true;
    controller.moveEnabled = true;
    // A guide route means a stone demonstration has been set up, and runRouteDemo locks the camera
    // for it; freeing the camera here would undo that lock.
    if (!guideRoute_) setCameraDragging(true);
}

void FirstGuide::notifyRouteAccepted() {
    if (!running || guideMode != guideatk::kInBattle) return;
    if (war_) {
        if (wren::ui::Widget* flagOk = war_->getFlagOkButton()) {
            hangArrowOn(flagOk, 0.8f, false);
            hideDialog();
        }
    }
    if (guideRoute_) {
        setCameraDragging(true);
        clearGuideRoute();
    }
    // Dragging ends up off whether or not there was a guide route. notifyAirShipPlaced turns it on
    // again.
    setCameraDragging(false);
    if (overlay_) overlay_->notifyCloneArrowsClear();
    // Cleared together with the copies, so that updateArrowPositions has nothing left to pair.
    checkBuildings_.clear();
}

void FirstGuide::clearGuideRoute() {
    if (!guideRoute_) return;
    // Forgotten first: handing the troops back reaches the screens, which may ask
    // again.
    SplineRoute* route = guideRoute_;
    guideRoute_ = nullptr;
    route->clear();
    guideatk::dropRoute(route);
    // stopRouteDemo may have left the hand running at opacity 0, so the actions are stopped and
    // the opacity restored before it is hidden; otherwise the next use would show nothing.
    if (wren::ui::Widget* hand = overlay_ ? overlay_->getHander() : nullptr) {
        hand->stopAllActions();
        hand->setOpacity(255);
        hand->setVisible(false);
    }
}

void FirstGuide::notifyAirShipPlaced() {
    // Done before the checks, so the camera is freed even when the tutorial is not running or is
    // past this step.
    setCameraDragging(true);
    if (!running || guideMode != guideatk::kInBattle || airShipPlacedCount_ > 1) return;
    hideArrow();
    // The count goes 0, 1, 2. The first placement just hides the arrow, the second also moves it
    // to the OK button, and later ones return above.
    const bool second = airShipPlacedCount_ == 1;
    ++airShipPlacedCount_;
    if (second && war_) showArrow(war_->getOkButtonPosition(), 0.0f);
}

void FirstGuide::notifyBattleStarting() {
    if (!running) return;
    hideArrow();
    nextStep();
}

void FirstGuide::notifyEvtAttackSingle() {
    if (!running || guideMode != guideatk::kInBattle) return;
    nextStep();
    checkBuildings_.clear();
    if (war_) war_->setWarTeamButtonTouchEnabled(false);
    wren::ui::Widget* hand = overlay_ ? overlay_->getHander() : nullptr;
    if (!hand) return;
    // The singleton outlives the hand; the screen is asked again when the time
    // comes.
    hand->runAction(wren::Sequence::create(
        wren::DelayTime::create(guideatk::kMarkDelay), wren::CallFunc::create([this] { markCheckBuildings(); }),
        wren::DelayTime::create(guideatk::kLockAgainDelay), wren::CallFunc::create([this] {
            if (war_) war_->setWarTeamButtonTouchEnabled(false);
        }),
        nullptr));
}

wren::Vec2 FirstGuide::getSecondArmyCellPosition() { return war_ ? war_->getSecondArmyCellPosition() : wren::Vec2(); }

// ---- the player's route ----------------------------------------------------------------

bool FirstGuide::checkDrawnRoute() {
    const SplineRoute* route = guideatk::routes().currentRoute();
    // With no current route there is nothing to refuse, so the answer is true.
    return !route || checkDrawnRoute(*route);
}

// Counts the route's points near each building, in any order and not necessarily in a row. One
// building needs four near points, two buildings need four each, and a point near both counts for
// both. The loop stops as soon as the counts are reached.
bool FirstGuide::checkDrawnRoute(const SplineRoute& route) {
    uint32_t first = 0, second = 0;
    checkBuildingIds(first, second);
    // When the scripts name no existing building, every route passes.
    if (first == 0) return true;
    // The buildings' cells once: a route holds up to a thousand points.
    GameWorld& world = GameWorld::instance();
    const Coord firstCell = world.buildingById(first)->position();
    const Coord secondCell = second != 0 ? world.buildingById(second)->position() : Coord{};
    int32_t nearFirst = 0, nearSecond = 0;
    const int32_t count = route.pointCount();
    for (int32_t i = 0; i < count; ++i) {
        const Coord cell = GameObject::cellUnder(route.pointAt(i));
        if (guideatk::cellsNear(cell, firstCell)) {
            const int32_t before = nearFirst++;
            // before is the count without this point, so 3 here means that this is the fourth.
            // With two buildings the second must already have its four.
            if (before >= guideatk::kNearPoints - 1 && (second == 0 || nearSecond >= guideatk::kNearPoints))
                return true;
        }
        if (second != 0 && guideatk::cellsNear(cell, secondCell)) {
            // nearSecond does not include this point yet, hence the comparison with 3, while
            // nearFirst is already up to date. Four points near both buildings pass here on the
            // fourth: nearFirst is 4 and nearSecond 3.
            if (nearFirst >= guideatk::kNearPoints && nearSecond >= guideatk::kNearPoints - 1) return true;
            ++nearSecond;
        }
    }
    return false;
}

// ---- the flight ------------------------------------------------------------------------

void FirstGuide::onAirShipMoved(const kestrel::Vector2F& scenePoint) {
    // Two stops are the most a flight makes; with checkStops_ at 2 the scripts are no longer asked
    // on every move.
    if (!running || guideMode != guideatk::kInBattle || checkStops_ > 1) return;
    uint32_t first = 0, second = 0;
    checkBuildingIds(first, second);
    if (first == 0) return;
    const Coord cell = GameObject::cellUnder(scenePoint);
    // Used where the arrow can go straight to the army cell. The other stops call nextStep and
    // leave the pointing to the scripts.
    auto stopForDrops = [this] {
        ++checkStops_;
        pauseWorld();
        if (war_) showArrow(war_->getArmyCellPosition(), 0.0f);
    };
    if (second == 0) {
        // The air ship stays near the building for many moves, so the zero test keeps this to a
        // single stop.
        if (checkStops_ == 0 && cellNear(cell, first)) {
            checkStops_ = 1;
            pauseWorld();
            nextStep();
        }
        return;
    }
    if (passedCheckBuilding_ != 0) {
        // After the first stop the building already passed is ignored, so lingering near it does
        // not count as the second. With passedCheckBuilding_ equal to second, the ship must now
        // come near first.
        const uint32_t other = passedCheckBuilding_ == first ? second : first;
        if (!cellNear(cell, other)) return;
        stopForDrops();
        // Undoes the lock notifyTroopsLeft set after the first stop, so troops can be dropped
        // again.
        if (war_) war_->setTroopTableTouchEnabled(true);
        passedCheckBuilding_ = 0;
        return;
    }
    // The order of flight is free. If the ship is near both buildings at once, the first counts as
    // passed.
    if (cellNear(cell, first)) {
        stopForDrops();
        passedCheckBuilding_ = first;
    } else if (cellNear(cell, second)) {
        ++checkStops_;
        pauseWorld();
        nextStep();
        passedCheckBuilding_ = second;
    }
}

// Resumes the world paused by onAirShipMoved once enough troops have been dropped. How many may
// remain depends on how many buildings the scripts name and on the current stop.
void FirstGuide::notifyTroopsLeft(int32_t remaining) {
    if (!running || guideMode != guideatk::kInBattle ||
        !guideatk::isAttackScene(GameController::instance().getGameMode()))
        return;
    uint32_t first = 0, second = 0;
    checkBuildingIds(first, second);
    if (first == 0) {
        if (remaining != 0) return;
        resumeWorld();
        // Without check buildings the arrow may be in use for the flag button, so it stays while
        // that button is visible.
        if (!war_ || !war_->isFlagButtonVisible()) hideArrow();
        return;
    }
    if (second == 0) {
        if (remaining > 0) return;
        resumeWorld();
        hideArrow();
        return;
    }
    // At the first of two stops 12 remaining troops keep the world paused and 10 let it go on,
    // which saves troops for the second building. At the second stop all must be gone.
    const int32_t limit = checkStops_ == 1 ? guideatk::kFirstStopKeeps : 0;
    if (remaining > limit) return;
    resumeWorld();
    hideArrow();
    // Keeps the saved troops from being dropped between the stops; onAirShipMoved opens the table
    // again at the second.
    if (war_) war_->setTroopTableTouchEnabled(false);
}

bool FirstGuide::updateArrowPositions() {
    const int32_t mode = GameController::instance().getGameMode();
    // The sizes must match because the copies carry no ids: copy i belongs to checkBuildings_[i].
    // Positions are computed afresh on each call, since the camera may have moved the buildings on
    // the screen.
    if (guideatk::isAttackScene(mode) && running && overlay_ && !checkBuildings_.empty() &&
        overlay_->arrowCopies().size() == checkBuildings_.size()) {
        const std::vector<wren::ui::Widget*>& copies = overlay_->arrowCopies();
        for (size_t i = 0; i < copies.size(); ++i) {
            const GameObject* building = GameWorld::instance().buildingById(checkBuildings_[i]);
            if (building) copies[i]->setPosition(guideatk::screenPointNear(building, 1, 1));
        }
    } else if (mode == 6 && running && !towerRoutePending_ && !arrowShown_ && overlay_ && route_) {
        if (wren::ui::Widget* arrow = overlay_->arrow()) arrow->setPosition(route_->getGuideTargetPosition());
        // Zero records that the arrow does not stand at a building.
        arrowBuilding_ = 0;
    }
    return true;
}

// ---- the demonstrations ----------------------------------------------------------------

void FirstGuide::stopRouteDemo() {
    // routeDemoRunning_ makes a second call harmless: the dialog and the hand are touched once per
    // demonstration.
    if (!running || guideMode < guideatk::kInBattle || !routeDemoRunning_) return;
    routeDemoRunning_ = false;
    hideDialog();
    wren::ui::Widget* hand = overlay_ ? overlay_->getHander() : nullptr;
    if (guideRoute_) {
        // The demonstration keeps drawing under the player's route as a guide.
        if (hand) hand->setOpacity(0);
        return;
    }
    // The sampling action must stop before the drawn route is reset below, or its next tick would
    // add a point to the emptied route.
    if (hand) {
        hand->stopAllActions();
        hand->setVisible(false);
    }
    guideatk::resetDrawnRoute();
}

void FirstGuide::addDemoPoint() {
    wren::ui::Widget* hand = overlay_ ? overlay_->getHander() : nullptr;
    kestrel::ISceneManager* scenes = kestrel::Kestrel::sceneMgr();
    if (!hand || !scenes) return;
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    const float sx = view && view->getScaleX() != 0.0f ? view->getScaleX() : 1.0f;
    const float sy = view && view->getScaleY() != 0.0f ? view->getScaleY() : 1.0f;
    const float height = wren::Director::getInstance()->getWinSize().height;
    const wren::Vec2 at = hand->getPosition();
    kestrel::Vector2F scene;
    // Hand positions count up from the bottom in design units, while the scene manager counts view
    // points down from the top. With a height of 640 and a scale of 2, a hand at y = 200 becomes
    // (640 - 200) * 2 = 880.
    scenes->toScene(kestrel::Vector2F(at.x * sx, (height - at.y) * sy), scene);
    if (routeDemoVariant_ == guideatk::kDemoNormal) {
        guideatk::routes().addDrawPoint(scene);
    } else if (guideRoute_) {
        guideRoute_->addPoint(scene);
    }
}

// Builds one lap of hand movement for the variant, then runs it forever beside a sampler that
// records the hand's path. Nothing is changed when the hand or a needed building is missing, so
// routeDemoRunning_ stays as it was.
void FirstGuide::runRouteDemo(int32_t variant) {
    wren::ui::Widget* hand = overlay_ ? overlay_->getHander() : nullptr;
    if (!hand) return;
    const wren::Size w = wren::Director::getInstance()->getWinSize();
    // Positions are shares of the window, so the path fits any size: at(0.7, 0.18) in a 1000 by
    // 500 window is (700, 90).
    auto at = [&w](float x, float y) { return wren::Vec2(x * w.width, y * w.height); };
    auto curve = [](const wren::Vec2& end, const wren::Vec2& c1, const wren::Vec2& c2) {
        return wren::BezierTo::create(guideatk::kCurveSeconds, wren::BezierConfig{end, c1, c2});
    };

    std::vector<wren::FiniteTimeAction*> loop;
    if (variant == guideatk::kDemoNormal) {
        const wren::Vec2 start = at(0.7f, 0.18f);
        loop.push_back(wren::CallFunc::create([hand, start] {
            hand->setPosition(start);
            hand->setVisible(true);
            guideatk::routes().beginDraw();
        }));
        loop.push_back(curve(at(0.6f, 0.7f), at(0.25f, 0.28f), at(0.55f, 0.7f)));
        // Empties the route at the end of each lap; the next one starts again with beginDraw.
        loop.push_back(wren::CallFunc::create([] { guideatk::resetDrawnRoute(); }));
    } else {
        uint32_t first = 0, second = 0;
        checkBuildingIds(first, second);
        GameWorld& world = GameWorld::instance();
        const GameObject* b1 = first != 0 ? world.buildingById(first) : nullptr;
        const GameObject* b2 = second != 0 ? world.buildingById(second) : nullptr;
        // The curves run past the buildings: without them there is nothing to show.
        if (!b1 || (variant == guideatk::kDemoStoneAndTower && !b2)) return;
        // A guide route left from an earlier demonstration is used again. A new one is released
        // from its smart pointer, so this class owns it until dropRoute deletes it.
        if (!guideRoute_) {
            guideRoute_ = guideatk::routes().newGuideRoute().release();
            guideRoute_->setVisible(true);
        }
        const wren::Vec2 start = variant == guideatk::kDemoStone ? at(0.7f, 0.18f) : at(0.18f, 0.32f);
        loop.push_back(wren::CallFunc::create([hand, start] {
            hand->setPosition(start);
            hand->setVisible(true);
        }));
        if (variant == guideatk::kDemoStone) {
            // Building positions are projected once, when the lap is built, and not on each
            // repeat. They stay right only while the camera stands still, which is why dragging is
            // switched off below.
            loop.push_back(curve(guideatk::screenPointNear(b1, 0, -3), at(0.55f, 0.28f), at(0.78f, 0.68f)));
            loop.push_back(curve(at(0.82f, 0.78f), at(0.35f, 0.48f), at(0.58f, 0.75f)));
        } else {
            loop.push_back(curve(guideatk::screenPointNear(b2, 1, -2), at(0.25f, 0.52f), at(0.55f, 0.7f)));
            loop.push_back(curve(guideatk::screenPointNear(b1, 1, -1), at(0.5f, 0.7f), at(0.45f, 0.55f)));
            loop.push_back(wren::MoveTo::create(guideatk::kLastMoveSeconds, at(0.85f, 0.38f)));
        }
        loop.push_back(wren::CallFunc::create([this] {
            // The route may have been dropped while the loop goes on, so the member is tested on
            // each lap instead of being captured.
            if (guideRoute_) guideRoute_->clear();
        }));
    }

    // Ends an earlier demonstration; two loops would otherwise pull the hand in different
    // directions and two samplers would record it.
    hand->stopAllActions();
    hand->setPosition(at(0.7f, 0.5f));
    if (variant == guideatk::kDemoNormal) hand->setOpacity(255);
    routeDemoVariant_ = variant;
    routeDemoRunning_ = true;
    setCameraDragging(false);
    // The stone variants run as a guide beneath the player's own drawing, so touches must get
    // through during the loop.
    if (variant != guideatk::kDemoNormal) GameController::instance().touchEnabled = true;
    // The loop and the sampler are separate actions that run side by side. A lap lasts 2.5 s for
    // the normal variant, 5 s for the stone and 5.5 s for stone and tower.
    hand->runAction(wren::RepeatForever::create(wren::Sequence::create(loop)));
    hand->runAction(XStepAction::create([this] { addDemoPoint(); }, true, guideatk::kEveryFrame));
}

void FirstGuide::onReceiveGuideDrawAirShipNormal() { runRouteDemo(guideatk::kDemoNormal); }
void FirstGuide::onReceiveGuideDrawAirShipStone() { runRouteDemo(guideatk::kDemoStone); }
void FirstGuide::onReceiveGuideDrawAirShipStoneAndTower() { runRouteDemo(guideatk::kDemoStoneAndTower); }
