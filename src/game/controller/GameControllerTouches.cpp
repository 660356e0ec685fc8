// The scene's touches: by scene mode, a touch selects or drags a building, pans or
// zooms the camera, draws an air-ship route, picks tombstones or remains, or goes to
// the world map, the travelling merchant or the defence screen.
#include <cmath>
#include <cstdio>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/BuildingMap.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/state/battle/PickRemainsState.h"
#include "src/state/player/LookPlayerState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/TombstoneController.h"
#include "wren/base/Director.h"
#include "wren/base/Event.h"
#include "wren/base/Touch.h"
#include "wren/platform/Device.h"
#include "wren/platform/GLView.h"

namespace {

constexpr const char* kTouchTag = "GameController";

// Both ends count, so with limits of -5 and 44 the area is 50 cells each way and reaches beyond
// the map's edge.
bool inRouteArea(const Coord& cell) {
    return cell.x >= GameController::kRouteMin && cell.x <= GameController::kRouteMax &&
           cell.y >= GameController::kRouteMin && cell.y <= GameController::kRouteMax;
}

// Unlike inRouteArea the upper bound is excluded: the last valid cell is kMapSize minus 1.
bool onMap(const Coord& cell) { return cell.x >= 0 && cell.x < kMapSize.x && cell.y >= 0 && cell.y < kMapSize.y; }

uint64_t nowMs() {
    kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    // Without a time system every time is 0, so every touch seems to last 0 ms and counts as short
    // in onTouchEnded.
    return time ? time->getTime() : 0;
}

wren::GLView* view() { return wren::Director::getInstance()->getOpenGLView(); }

// A point of the view in the scene manager's screen units.
wren::Vec2 scaled(const wren::Vec2& point) {
    wren::GLView* v = view();
    return v ? wren::Vec2(point.x * v->getScaleX(), point.y * v->getScaleY()) : point;
}

// Points to inches on this screen.
float inches(float points) {
    wren::GLView* v = view();
    // The mean of both scales serves either axis. At scale 2 and 320 dpi, 10 points are 20 / 320 =
    // 0.0625 inches, which is past the dead zone of 0.04375.
    const float scale = v ? (v->getScaleX() + v->getScaleY()) / 2.0f : 1.0f;
    const int dpi = wren::Device::getDPI();
    // An unknown dpi gives 0 inches for any distance, so every touch then stays inside the dead
    // zone and onTouchMoved never acts.
    return dpi > 0 ? points * scale / static_cast<float>(dpi) : 0.0f;
}

// The towers under the player's control fire at the enemy nearest the point. The order
// waits for the next fight tick, where the battle's video records it and a replay gives
// it again at the same point of the same tick.
void controlTowerFire(const kestrel::Vector2F& point) { VideoMgr::instance().queueControlFire(point); }

}  // namespace

kestrel::Vector2F GameController::scenePointOf(const wren::Vec2& viewPoint) const {
    const wren::Vec2 screen = scaled(viewPoint);
    kestrel::Vector2F scene;
    if (kestrel::ISceneManager* manager = kestrel::Kestrel::sceneMgr()) {
        manager->toScene(kestrel::Vector2F(screen.x, screen.y), scene);
    }
    return scene;
}

bool GameController::insideDeadZone(wren::Touch* touch) const {
    // Compares the present point with the start, not the path travelled, so a finger that wandered
    // off and came back counts as unmoved. The axes are tested apart, which makes the zone a
    // square: at 320 dpi, less than 14 pixels each way.
    const wren::Vec2 d = touch->getLocationInView() - touch->getStartLocationInView();
    return inches(std::fabs(d.x)) < kDeadZoneInches && inches(std::fabs(d.y)) < kDeadZoneInches;
}

void GameController::onTouchesBegan(const std::vector<wren::Touch*>& touches, wren::Event*) {
    // Fingers landing together start nothing here, so touchStartTime_ and the drag flags keep
    // their earlier values.
    if (touches.size() == 1) onTouchBegan(touches[0]);
}

void GameController::onTouchesMoved(const std::vector<wren::Touch*>& touches, wren::Event* event) {
    if (touches.size() == 1) {
        onTouchMoved(touches[0]);
        return;
    }
    FirstGuide* guide = FirstGuide::instance();
    // Zooming needs touchEnabled but not moveEnabled, and it is held back while the tutorial has
    // the player draw a route.
    if ((drawRouteEnabled_ && guide->isRunning()) || !touchEnabled) return;
    if (camera_) camera_->zoomByTouches(touches);
    if (guide->isRunning()) {
        guide->updateArrowAtBuilding(0);
        guide->updateArrowPositions();
    }
    // Zooming shifts the building being placed on the screen, so its confirm panel has to be told
    // the new position.
    updateTryBuildingPosition();
    if (event) event->stopPropagation();
}

void GameController::onTouchesEnded(const std::vector<wren::Touch*>& touches, wren::Event* event) {
    // Comes before the split by finger count, so a long touch begun in mode 6 does not outlast the
    // lifting of a finger.
    cancel();
    if (touches.size() > 1) {
        if (camera_) camera_->endTouches(touches);
    } else if (!touches.empty()) {
        // A finger of a pinch ends the camera's gesture only. A pan ends its gesture
        // (the view glides on) and still ends as a touch, which the pan locked: it
        // picks nothing.
        const bool panned = camera_ && camera_->isDragging();
        // Both states are read before endTouches, which ends the gesture they describe.
        const bool pinched = camera_ && camera_->hasGesture() && !panned;
        if (camera_ && camera_->hasGesture()) camera_->endTouches(touches);
        if (!pinched) onTouchEnded(touches[0]);
    }
    if (event) event->stopPropagation();
}

void GameController::onTouchesCancelled(const std::vector<wren::Touch*>& touches, wren::Event* event) {
    if (touches.size() == 1) {
        onTouchEnded(touches[0]);
    } else if (camera_) {
        camera_->endTouches(touches);
    }
    if (event) event->stopPropagation();
}

void GameController::onTouchBegan(wren::Touch* touch) {
    if (!touchEnabled) return;
    if (BigMapState* map = BigMapState::find()) map->hideTipDialog(true);
    // onTouchEnded measures from here to tell a tap from a long touch.
    touchStartTime_ = nowMs();
    const wren::Vec2 point = scaled(touch->getLocationInView());
    const kestrel::Vector2F scene = scenePointOf(touch->getLocationInView());
    const Coord cell = cellOfScene(scene);
    FirstGuide* guide = FirstGuide::instance();
    if (drawRouteEnabled_) {
        if (guide->isRunning()) guide->stopRouteDemo();
        // Drawing continues the route only from its last point. A touch elsewhere clears
        // drawingRoute_ and goes on below as an ordinary touch, so it can still pan the camera.
        if (inRouteArea(cell) && routes_.isNearLastPoint(scene)) {
            routes_.beginDraw();
            drawingRoute_ = true;
            return;
        }
        drawingRoute_ = false;
    }
    if (touch->getID() == 0) {
        // Only the first finger prepares a selection or a long touch; later fingers must not reset
        // the drag in progress.
        switch (mode_) {
        case 0: {
            if (Listener* listener = listener_) listener->onSceneTouchBegan();
            drag_->resetFlags();
            TombstoneController* graves = TombstoneController::instance();
            if (graves->hitTest(scene)) {
                const std::string picked = graves->collect();
                // Empty means nothing was collected, and the script is not called.
                if (!picked.empty()) {
                    homescript::call("Gravepick.pick", {}, 1,
                                     [&](kestrel::ScriptSystem& s) { s.pushString(picked.c_str()); });
                }
            }
            break;
        }
        case 1:
        case 8:
        case 14:
        case 15: drag_->resetFlags(); break;
        // The point is in scaled screen units because onLongTouch hands its coordinates to toScene
        // without converting them.
        case 6: start(true, kLongTouchMs, point.x, point.y); break;
        default: break;
        }
    }
    const BattleCenter* battle = GameWorld::instance().battleCenter();
    // Touching the scene during a fight gives the view to the player; in the tutorial the camera
    // goes on following. A touch that began a route has returned before this.
    if (battle && battle->isFighting() && !guide->isRunning()) routes_.setCameraFollow(false);
}

// True means the move was used up by a building; on false onTouchMoved goes on to pan the camera.
bool GameController::dragSelected(const kestrel::Vector2F& scene) {
    GameObject* moved = drag_->drag(scene.x, scene.y);
    if (!moved) return false;
    if (moved == tryBuilding_ && listener_) {
        const BuildingMap* grid = nullptr;
        if (BuildingCenter* buildings = GameWorld::instance().buildingCenter()) grid = &buildings->map();
        const int32_t size = moved->size();
        // Checks a square of the building's size at the cell under the finger. Without a building
        // centre there is no grid, and the answer is not placeable.
        listener_->onTryBuildingPlaceable(grid && grid->canPlace(cellOfScene(scene), moved->ID(), size, size));
        // The placement's buttons stand over the building wherever it is dragged.
        updateTryBuildingPosition();
    }
    return true;
}

void GameController::onTouchMoved(wren::Touch* touch) {
    // The dead zone keeps a trembling finger from dragging or panning, and also from reaching the
    // cancel below, so a held finger can still become a long touch.
    if (!touchEnabled || !moveEnabled || insideDeadZone(touch)) return;
    const wren::Vec2 point = scaled(touch->getLocationInView());
    cancel();
    const kestrel::Vector2F scene = scenePointOf(touch->getLocationInView());
    // While a route is drawn the move ends here, so the camera stays still. A point outside the
    // route area is not added; only the marker is shown.
    if (drawRouteEnabled_ && drawingRoute_) {
        if (inRouteArea(cellOfScene(scene))) {
            routes_.addDrawPoint(scene);
        } else {
            routes_.showTargetMarker();
        }
        return;
    }
    FirstGuide* guide = FirstGuide::instance();
    // A case that returns has used up the move; one that breaks goes on to the camera pan below.
    switch (mode_) {
    case 6: setPoint(point.x, point.y); break;
    case 4:
    case 11:
        if (guide->isRunning()) guide->updateArrowPositions();
        break;
    case 14:
        // The selection is tested before dragSelected, which moves the building as a side effect;
        // with nothing selected the finger pans.
        if (touch->getID() == 0 && drag_->selected() && dragSelected(scene)) return;
        break;
    case 0: {
        if (touch->getID() != 0) break;
        const auto* look = dynamic_cast<const LookPlayerState*>(AppGame::instance()->findState("LookPlayerState"));
        // While another player is being looked at, a move neither drags nor pans.
        if (look && look->looking) return;
        if (drag_->selected() && dragSelected(scene)) return;
        break;
    }
    default: break;
    }
    if (camera_) camera_->panByTouch(touch);
    if (mode_ == 0 || mode_ == 14) {
        // The touch has become a pan, so the drag controller is locked and lifting the finger
        // picks no building.
        drag_->lock();
        if (!drag_->selected() && guide->isRunning()) guide->updateArrowAtBuilding(0);
        updateTryBuildingPosition();
    }
}

void GameController::onTouchEnded(wren::Touch* touch) {
    if (!touchEnabled) return;
    const kestrel::Vector2F scene = scenePointOf(touch->getLocationInView());
    FirstGuide* guide = FirstGuide::instance();
    // In route mode the end of a touch belongs to the route alone: no building, remains or map
    // point is picked.
    if (drawRouteEnabled_) {
        if (drawingRoute_) {
            routes_.endDraw(scene);
        } else {
            drawingRoute_ = guide->isRunning();
        }
        return;
    }
    const Coord cell = cellOfScene(scene);
    if (mode_ == 4 && guide->isRunning()) guide->updateArrowPositions();
    switch (mode_) {
    case 0:
        // Only the first finger selects.
        if (touch->getID() != 0) break;
        // While a new building is being placed neither the pick nor the script runs. Otherwise the
        // script gets the tap only when no building took it.
        if (!tryBuilding_ && !drag_->pick(cell)) {
            homescript::call("GharryShopMgr.onClick", {}, 2, [&](kestrel::ScriptSystem& s) {
                s.pushFloat(scene.x);
                s.pushFloat(scene.y);
            });
        }
        break;
    case 6: {
        // onMap is tested first because tapDefenceCell already gives the fire order; that happens
        // however long the finger was held.
        const bool answer = onMap(cell) && tapDefenceCell(scene, cell);
        // A tap is passed on as if it were a long touch: lifted after 250 ms it is reported here,
        // after 400 ms or more it is not, as that is the time given to the long-touch timer. In
        // the tutorial the tap must also have hit the wanted target.
        if (nowMs() - touchStartTime_ < kLongTouchMs && (answer || !guide->isRunning())) {
            const wren::Vec2 point = scaled(touch->getLocationInView());
            onLongTouch(point.x, point.y);
            if (guide->isRunning()) guide->notifyTowerTargetReached();
        }
        break;
    }
    case 8:
    case 17:
        // Here the distance moved decides whether the touch picks; a pan picks nothing.
        if (insideDeadZone(touch)) {
            BuildingCenter* buildings = GameWorld::instance().buildingCenter();
            const uint32_t id = buildings ? buildings->cellObjectId(cell.x, cell.y) : 0;
            PickRemainsState* remains = PickRemainsState::find();
            // Remains go first, and the drag controller is asked only if they refuse the object.
            // An id of 0 stands for no object in the cell or no building centre.
            if (id != 0 && remains && remains->pick(id)) break;
            drag_->pick(cell);
        } else {
            const wren::Vec2 d = touch->getLocationInView() - touch->getStartLocationInView();
            kestrel::Logger::instance()->info(kTouchTag, "%f", static_cast<double>(inches(std::fabs(d.x))));
        }
        break;
    case 10: {
        // The map state gets the point in unscaled view points, while the script below gets the
        // scene point.
        const wren::Vec2 at = touch->getLocationInView();
        if (BigMapState* map = BigMapState::find()) map->onMapTouched(at.x, at.y);
        homescript::call("BigMapMgr.onClick", {}, 2, [&](kestrel::ScriptSystem& s) {
            s.pushFloat(scene.x);
            s.pushFloat(scene.y);
        });
        break;
    }
    case 14:
        if (!tryBuilding_) drag_->pick(cell);
        break;
    default: break;
    }
}

// Reached from the long-touch timer and from onTouchEnded for short taps in mode 6, both with
// scaled screen coordinates.
void GameController::onLongTouch(float x, float y) {
    kestrel::Vector2F scene;
    if (kestrel::ISceneManager* manager = kestrel::Kestrel::sceneMgr()) manager->toScene(kestrel::Vector2F(x, y), scene);
    // The listener receives the fractional position within the map; the whole cell below serves
    // only for the range check.
    const XPoint<float> cells = sceneToCell(scene.x, scene.y);
    const kestrel::Vector2F mapPoint(cells.x, cells.y);
    // The map's one cell rule: below 0 a point rounds down, so -5.5 lies in cell -6.
    const Coord cell = cellOfScene(scene);
    // The wider route area is used and not onMap, so the listener may be given points up to five
    // cells outside the map.
    if (mode_ != 6 || !inRouteArea(cell)) return;
    if (LongTouchListener* listener = longTouchListener_) listener->onLongTouch(scene, mapPoint);
}

bool GameController::tapDefenceCell(const kestrel::Vector2F& scene, const Coord& cell) {
    if (!towerControlSelected) return false;
    controlTowerFire(scene);
    FirstGuide* guide = FirstGuide::instance();
    const int tapped[2] = {cell.x, cell.y};
    // False does not mean that no order was given: outside the tutorial the result is false even
    // after the towers were told to fire.
    return guide->isRunning() && guide->checkTowerControlTarget(tapped);
}
