/*
 * Lets the player select, drag and put down one building at a time on the home map. pick() turns a
 * tapped cell into a selection, drag() moves the selected building in the scene, drop() settles it
 * in the grids or sends it back, and endSelection() clears the marks and buttons. Through all of
 * this restCell_ remembers the cell where the grid holds the building. Moat lines take the same
 * path, but their moves are handed to the moat controller. Script calls may remove the selected
 * building, so selected_ is compared again after some of them.
 */
#include "src/game/controller/BuildingDragController.h"

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/Node2D.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/grid/MapGrid.h"
#include "src/game/controller/BuildingMap.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/HomeShared.h"
#include "src/game/controller/MoatController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/sound/SoundController.h"
#include "src/world/visuals/BuildingClickEffector.h"
#include "src/world/visuals/LightGrounndController.h"

namespace {

// Means that no cell is remembered; inRestFootprint() tests for the two -1 values.
constexpr Coord kNoRest{-1, -1, true};

SceneCreator* creator() { return GameWorld::instance().sceneCreator(); }

BuildingOperateSet& bar() { return GameController::instance().operationBar(); }

int32_t mode() { return GameController::instance().getGameMode(); }

bool isMoat(const GameObject* building) { return building && building->objInfo() == DataKeys::Moat; }

// The guide arrow follows the selection's end.
void replaceGuideArrow() {
    if (FirstGuide::instance()->isRunning()) FirstGuide::instance()->updateArrowAtBuilding(0);
}

}  // namespace

using home::homeMap;
using home::kCityEditMode;
using home::kNotPlaceable;
using home::kPlaceable;

// Being a watcher is what brings onGameObjectGone() here, which keeps selected_ from pointing at a
// destroyed building.
BuildingDragController::BuildingDragController() { GameObjectWatcher::add(this); }

BuildingDragController::~BuildingDragController() {
    GameObjectWatcher::remove(this);
    release();
}

// Builds the helpers anew and starts with nothing selected; release() gives the helpers up again.
void BuildingDragController::init() {
    moat_ = std::make_unique<MoatController>();
    LightGrounndController::instance()->show(false, false);
    effector_ = std::make_unique<BuildingClickEffector>();
    selected_ = nullptr;
    restCell_ = kNoRest;
    dragging_ = touchOnSelected_ = invalidPlace_ = locked_ = false;
    rangeNode_ = nullptr;
}

void BuildingDragController::release() {
    if (effector_) effector_->disableEffector(true);
    effector_.reset();
    moat_.reset();
    selected_ = nullptr;
    restCell_ = kNoRest;
    rangeNode_ = nullptr;
}

// Only forgets the selection: nothing is dropped, and the scene marks and buttons stay as they
// are. endSelection() is the one that clears those.
void BuildingDragController::resetDrag() {
    selected_ = nullptr;
    restCell_ = kNoRest;
    dragging_ = touchOnSelected_ = false;
}

// Both ends count and the half size is rounded down: at x 10, a width of 3 covers 9 to 11, and so
// does a width of 2.
bool BuildingDragController::inFootprint(const Coord& cell) const {
    if (!selected_) return false;
    const Coord& at = selected_->position();
    return at.x - w_ / 2 <= cell.x && cell.x <= at.x + w_ / 2 && at.y - h_ / 2 <= cell.y && cell.y <= at.y + h_ / 2;
}

// Counts from the corner and includes the far end, so it reaches further than inFootprint(): a
// rest cell at x 10 with width 3 covers 9 to 12.
bool BuildingDragController::inRestFootprint(const Coord& cell) const {
    if (restCell_.x == -1 && restCell_.y == -1) return false;
    const int32_t x0 = restCell_.x - w_ / 2;
    const int32_t y0 = restCell_.y - h_ / 2;
    return x0 <= cell.x && cell.x <= x0 + w_ && y0 <= cell.y && cell.y <= y0 + h_;
}

GameObject* BuildingDragController::pickAtScenePoint(float x, float y) {
    return pick(GameController::cellOfScene(kestrel::Vector2F(x, y)));
}

// The drop must come first: it needs selected_ and restCell_, which endSelection() clears.
void BuildingDragController::dropAndEnd() {
    drop();
    endSelection();
    replaceGuideArrow();
}

// Tries the tap on the current selection first, then on whatever the grid holds at the cell. The
// result is the selection as it stands afterwards, null if it was ended.
GameObject* BuildingDragController::pick(const Coord& cell) {
    if (locked_) return selected_;
    FirstGuide* guide = FirstGuide::instance();
    if (GameObject* current = selected_) {
        // A building not yet built stays selected wherever the tap falls.
        if (current->getStatus() == STATUS_NOT_BUILT) return current;
        if (moat_ && moat_->isLinePiece(current)) {
            // touchOnSelected_ is set when a drag began on the line. Then the line stays selected
            // and the bar hidden by drag() returns; a plain tap puts the line down and ends the
            // selection.
            if (touchOnSelected_) {
                bar().setVisible(true);
                if (guide->isRunning()) guide->notifyBuildingPicked(current->objInfo());
            } else {
                moat_->dropLine();
                moat_->clearLine();
                if (SceneCreator* c = creator()) c->hideQuadArrow();
                endSelection();
            }
            touchOnSelected_ = false;
            return selected_;
        }
        // On a forbidden place, a tap on the old footprint sends the building home and one on its
        // present footprint leaves it there. Any other tap goes on to the lookup below, where
        // dropAndEnd() also sends it home.
        if (invalidPlace_) {
            if (inRestFootprint(cell)) {
                current->setCoord(restCell_, true);
                endSelection();
                return nullptr;
            }
            if (inFootprint(cell)) return current;
        } else if (inFootprint(cell)) {
            drop();
            // After a drag the building stays selected with its buttons back; a plain tap on it
            // deselects it.
            if (touchOnSelected_) {
                bar().setVisible(true);
            } else {
                endSelection();
                replaceGuideArrow();
            }
            touchOnSelected_ = false;
            return selected_;
        }
    }
    BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    const uint32_t id = buildings ? buildings->cellObjectId(cell.x, cell.y) : 0;
    // An id of 0 means an empty cell, and a tap there ends the selection.
    GameObject* building = id ? buildings->buildingById(id) : nullptr;
    if (building) {
        if (guide->isPickable(building)) {
            kestrel::Node2D* node = building->node();
            // A building whose node is hidden cannot be newly selected.
            if (building != selected_ && (!node || node->getVisible())) {
                if (selected_) dropAndEnd();
                // The drop may have reached the scripts, which may have taken it away.
                if (buildings->buildingById(id) == building) {
                    select(building);
                    guide->notifyBuildingPicked(building->objInfo());
                }
            } else if (building == selected_) {
                dropAndEnd();
            }
        }
    } else if (selected_) {
        dropAndEnd();
    }
    locked_ = false;
    return selected_;
}

// Switches directly, without the drop() that pick() makes first. Choosing the selected building
// again changes nothing.
void BuildingDragController::selectBuilding(GameObject* building) {
    if (!building || building == selected_) return;
    if (selected_) endSelection();
    select(building);
}

// Sets the selection and its measures before anything else, since the scene marks and the drag
// tests use them. The footprint is square, as a building has a single size.
void BuildingDragController::select(GameObject* building) {
    selected_ = building;
    w_ = h_ = building->size();
    SceneCreator* c = creator();
    if (c && building->getClassType() != OBJC_BARRIER && (mode() == 0 || mode() == kCityEditMode)) {
        c->showQuadArrow(building->node(), w_, h_, kestrel::Vector2F(0.0f, 0.0f));
    }
    // The grid holds the building here until drop() moves it, and a refused move returns to this
    // cell.
    restCell_ = building->position();
    rangeNode_ = nullptr;
    if (const IDatabaseObject* record = building->database(); record && c) {
        kestrel::Variant range = record->value({DataKeys::AttackRange, 0});
        // Buildings without an attack range, such as traps, show their trigger radius instead. A
        // range of 0 draws no circle.
        if (!range.valid()) range = record->value({DataKeys::TriggerRadius, 0});
        if (range.valid() && range.asFloat() > 0.0f) {
            rangeNode_ = c->buildTowerCircle(range.asFloat());
            c->setTowerCirclePosition(building->position().toScene());
            c->setTowerCircleVisible(true);
        }
    }
    // Buildings not yet built get neither the click effect nor the buttons.
    if (building->getStatus() != STATUS_NOT_BUILT) {
        if (effector_) effector_->start(building);
        bar().setVisible(true);
        bar().showButtons(building, nullptr);
    }
    // The bar's scripts may have let the building go.
    if (selected_ != building) return;
    dragging_ = invalidPlace_ = false;
    SoundController::instance()->play(SoundController::kUser, building->getRace(), building->objInfo());
    if (isMoat(building) && building->getStatus() != STATUS_NOT_BUILT && moat_) {
        if (BuildingMap* grid = homeMap()) {
            // The piece is out of the grid while the moat is refreshed, so its neighbours are
            // worked out without it. It must be put back afterwards, or its cell would count as
            // free.
            grid->release(building->position(), 1, 1);
            moat_->refreshAll();
            moat_->drawBanksAlone(building);
            grid->occupy(building->position(), building->ID(), building->objInfo(), 1, 1);
        }
    }
    if (building->objInfo() == DataKeys::TownHall) {
        const uint32_t recordId = building->objInfo();
        homescript::call("NoticesBoard.setShowNoticesText", {}, 2, [&](kestrel::ScriptSystem& s) {
            s.pushDouble(recordId);
            s.pushBool(false);
        });
    }
}

// With something already selected, only the bar changes to this building and the selection stays.
// Otherwise it goes through pick(), so the guide and a hidden node can still refuse it.
void BuildingDragController::selectByObject(GameObject* building) {
    if (!building) return;
    if (selected_) {
        bar().setVisible(true);
        bar().showButtons(building, nullptr);
        return;
    }
    locked_ = false;
    pick(building->position());
}

void BuildingDragController::showFloorChild(bool visible) {
    kestrel::Node2D* node = selected_ ? selected_->node() : nullptr;
    if (kestrel::Node2D* floor = node ? node->findChildByName("floor") : nullptr) floor->setVisible(visible);
}

// The first call of a drag decides whether it began on the selection; later calls skip that test,
// so the finger may leave the footprint. Returns the building being moved, or null if nothing
// moves.
GameObject* BuildingDragController::drag(float x, float y) {
    GameObject* building = selected_;
    if (!building || building->getClassType() == OBJC_BARRIER || (dragging_ && !touchOnSelected_)) return nullptr;
    FirstGuide* guide = FirstGuide::instance();
    const uint32_t record = building->objInfo();
    // In this guide step these two kinds stay where they are.
    if (guide->isRunning() && guide->stepIsBuilding() == 1 &&
        (record == DataKeys::Moat || record == DataKeys::DefenseOfTheStone)) {
        return nullptr;
    }
    const kestrel::Vector2F point(x, y);
    const Coord cell = GameController::cellOfScene(point);
    if (moat_ && moat_->isLinePiece(building)) {
        // A line may be taken by any of its pieces, and the cell touched is where its move begins.
        if (!dragging_) {
            touchOnSelected_ = moat_->hasPieceAt(cell);
            if (!touchOnSelected_) return nullptr;
            moat_->beginMove(cell);
            dragging_ = true;
            bar().setVisible(false);
        }
        moat_->moveLine(cell);
        return building;
    }
    if (!dragging_) {
        touchOnSelected_ = inFootprint(cell);
        if (!touchOnSelected_) return nullptr;
        if (rangeNode_) rangeNode_->setZ(kRangeDragZ);
        building->setOnTop(true);
        showFloorChild(false);
        dragging_ = true;
        bar().setVisible(false);
    }
    // Moves the building in the scene only. The grid still holds it at restCell_, which is why
    // canPlace() is given its ID.
    building->setPositon(point, false);
    const Coord& at = building->position();
    BuildingMap* grid = homeMap();
    // Without a home map every place counts as forbidden.
    invalidPlace_ = !grid || !grid->canPlace(at, building->ID(), w_, h_);
    if (SceneCreator* c = creator()) {
        c->showBuildingFloor(at, w_, h_, invalidPlace_ ? kNotPlaceable : kPlaceable);
        c->setBuildingFloorVisible(true);
        if (rangeNode_) c->setTowerCirclePosition(building->scenePosition());
    }
    return building;
}

// Settles the building where it stands. It may be called again at will: once restCell_ equals the
// position, nothing is released, occupied or sent to the scripts.
void BuildingDragController::drop() {
    GameObject* building = selected_;
    if (!building) return;
    if (moat_ && moat_->isLinePiece(building)) {
        moat_->dropLine();
        return;
    }
    if (building->getStatus() == STATUS_NOT_BUILT) return;
    const Coord cell = building->position();
    if (cell.x == restCell_.x && cell.y == restCell_.y) return;
    BuildingMap* grid = homeMap();
    if (!grid || !grid->canPlace(cell, building->ID(), w_, h_)) {
        // A refused place sends the building back, and the scripts hear nothing of the attempt.
        building->setCoord(restCell_, true);
        return;
    }
    if (restCell_.x >= 0 && restCell_.y >= 0 && restCell_.x < kMapSize.x && restCell_.y < kMapSize.y) {
        // The old cells are released before the new ones are taken because the two may overlap. A
        // width of 3 moved from x 10 to 11 goes from 9 to 11 to 10 to 12; releasing last would
        // free the shared 10 and 11.
        grid->release(restCell_, w_, h_);
        // The fight grid is given corners, not centres: cell 10 with a width of 3 becomes 9.
        MapGrid::instance().moveOccupant(restCell_.x - w_ / 2, restCell_.y - h_ / 2, cell.x - w_ / 2, cell.y - h_ / 2);
    }
    grid->occupy(cell, building->ID(), building->objInfo(), w_, h_);
    // Updated before the scripts are called, so a drop() they cause finds nothing left to move.
    restCell_ = cell;
    building->setCoord(cell, true);
    // In city edit mode the move is reported to the city editor; in other modes the scripts get
    // the record, the object and the new cell.
    if (mode() == kCityEditMode) {
        homescript::call("BigMapMgr.editBuildingInCity", {building}, 2, [&](kestrel::ScriptSystem& s) {
            s.pushUserType(homescript::kObjectType, building);
            s.pushInt(0);
        });
    } else {
        const uint32_t recordId = building->objInfo(), objectId = building->ID();
        homescript::call("LuaEntry.mapMoved", {building}, 4, [&](kestrel::ScriptSystem& s) {
            s.pushDouble(recordId);
            s.pushDouble(objectId);
            s.pushInt(cell.x);
            s.pushInt(cell.y);
        });
    }
    // The scripts may have taken it away meanwhile.
    if (selected_ == building) building->recallStoredObjects();
}

// Clears the marks, buttons and drag state, and returns false if nothing was selected. It does not
// settle the position, so a move to be kept needs drop() beforehand.
bool BuildingDragController::endSelection() {
    touchOnSelected_ = false;
    GameObject* building = selected_;
    if (!building) return false;
    if (SceneCreator* c = creator()) {
        c->hideQuadArrow();
        c->setBuildingFloorVisible(false);
    }
    if (moat_ && moat_->isLinePiece(building)) {
        // A line is cleared as a whole by the moat controller; the range circle, floor and click
        // effect below belong to single buildings.
        moat_->clearLine();
    } else {
        if (SceneCreator* c = creator()) c->setTowerCircleVisible(false);
        if (isMoat(building)) {
            if (moat_) moat_->refreshAll();
        } else {
            showFloorChild(true);
        }
        building->setOnTop(false);
        if (building->getStatus() != STATUS_NOT_BUILT && effector_) effector_->disableEffector(true);
    }
    bar().hideButtons();
    FirstGuide::instance()->clearArrowOnButton();
    if (isMoat(building) && selected_ == building) building->setUserData(OP_MOAT_ROTATE);
    dragging_ = false;
    selected_ = nullptr;
    restCell_ = kNoRest;
    invalidPlace_ = false;
    rangeNode_ = nullptr;
    return true;
}

// Widens the selection from one moat piece to its line. The user data marks this state until
// endSelection() sets OP_MOAT_ROTATE on the selected piece.
void BuildingDragController::selectFullMoatLine(GameObject* building) {
    if (!building || !moat_) return;
    moat_->selectLine(building);
    building->setUserData(OP_MOAT_FULLLINE);
    bar().setVisible(true);
    bar().showButtons(building, nullptr);
}

// Only zero or not matters: a step of 2 or -1 turns the line just as 1 does.
void BuildingDragController::rotateMoatLine(int32_t step) {
    if (step != 0 && moat_) moat_->rotateLine();
}

// Does not touch the object itself, which is going away: only the scene's marks and the fields
// here are reset, without drop() or the click effect.
void BuildingDragController::onGameObjectGone(GameObject* object) {
    if (object != selected_) return;
    // The scene's marks of the selection go with it.
    if (SceneCreator* c = creator()) {
        c->hideQuadArrow();
        c->setBuildingFloorVisible(false);
        c->setTowerCircleVisible(false);
    }
    selected_ = nullptr;
    restCell_ = kNoRest;
    dragging_ = touchOnSelected_ = invalidPlace_ = false;
    rangeNode_ = nullptr;
}
