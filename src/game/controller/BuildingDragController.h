#pragma once

#include <cstdint>
#include <memory>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/fight/grid/Coord.h"
#include "src/world/objects/GameObjectWatcher.h"

namespace kestrel {
class Node2D;
}

class BuildingClickEffector;
class GameObject;
class MoatController;

// Which building of the home base is selected, and its dragging: a tap selects a
// building (its frame, its range, a bounce and the operation bar's buttons); moving
// the finger on it drags it over the map, snapping to cells over a green or red
// marker; lifting it on a free place writes its footprint and tells the scripts.
// Moat pieces move as whole lines through the moat controller. A selected building
// that goes is let go. Main thread only.
class BuildingDragController final : public GameObjectWatcher {
public:
    static constexpr int32_t kRangeDragZ = 20001;

    BuildingDragController();
    ~BuildingDragController();
    BuildingDragController(const BuildingDragController&) = delete;
    BuildingDragController& operator=(const BuildingDragController&) = delete;

    // The moat controller, the click effector, the light ground hidden, no selection.
    void init();
    void release();
    void resetDrag();
    // Every touch starts unlocked and not dragging.
    void resetFlags() { dragging_ = locked_ = false; }
    // A pan during this touch: its end picks nothing.
    void lock() { locked_ = true; }

    GameObject* pickAtScenePoint(float x, float y);
    // The selection after a tap on the cell.
    GameObject* pick(const Coord& cell);
    // Selects, ending another selection first (nothing for null or the selection).
    void selectBuilding(GameObject* building);
    // With a selection: its buttons again. Without: a tap at the building's cell.
    void selectByObject(GameObject* building);
    // The dragged building, or null when the point does not drag it.
    GameObject* drag(float x, float y);
    // Commits the selection's position.
    void drop();
    bool endSelection();
    void selectFullMoatLine(GameObject* building);
    void rotateMoatLine(int32_t step);

    GameObject* selected() const { return selected_; }
    MoatController* moatController() const { return moat_.get(); }
    BuildingClickEffector* clickEffector() const { return effector_.get(); }
    const Coord& restCell() const { return restCell_; }
    bool isDragging() const { return dragging_; }
    bool touchOnSelected() const { return touchOnSelected_; }
    bool invalidPlace() const { return invalidPlace_; }
    bool isLocked() const { return locked_; }
    kestrel::Node2D* rangeNode() const { return rangeNode_.get(); }

    // Within the selection's footprint where it stands now; one cell wider on the far
    // side for even sizes.
    bool inFootprint(const Coord& cell) const;
    // Within its footprint where it rests, one cell wider on the far side.
    bool inRestFootprint(const Coord& cell) const;

    void onGameObjectGone(GameObject* object) override;

private:
    void select(GameObject* building);
    void dropAndEnd();
    void showFloorChild(bool visible);

    std::unique_ptr<MoatController> moat_;
    std::unique_ptr<BuildingClickEffector> effector_;
    GameObject* selected_ = nullptr;
    Coord restCell_{-1, -1, true};
    int32_t w_ = 0;
    int32_t h_ = 0;
    bool dragging_ = false;
    bool touchOnSelected_ = false;
    bool invalidPlace_ = false;
    bool locked_ = false;
    kestrel::ref_ptr<kestrel::Node2D> rangeNode_;
};
