#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/fight/grid/Coord.h"
#include "src/game/controller/NodeUICuller.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/world/objects/GameObjectWatcher.h"
#include "wren/math/Vec2.h"

namespace kestrel {
class Node2D;
}
namespace wren {
class Event;
class EventListenerTouchAllAtOnce;
class Node;
class Touch;
namespace ui {
class Widget;
}
}  // namespace wren

class BuildingClickEffector;
class BuildingDragController;
class BuildingOperateSet;
class CameraController;
class GameObject;
class IDatabaseObject;
class MoatController;
class UnattendedDefence;

// A translated text (language files may be downloaded) used as a format without
// printf: its first integer conversion ("%d", "%i", "%u" with flags, width and size)
// becomes the number; every other character, each other "%" included, stays as it is.
std::string fillFirstInteger(const std::string& format, int64_t value);

// The defence screen's long touches: the scene point and the map point in cells.
class LongTouchListener {
public:
    virtual ~LongTouchListener() = default;
    virtual void onLongTouch(const kestrel::Vector2F& scenePoint, const kestrel::Vector2F& mapPoint) = 0;
};

// The home and battle scene controller: it turns the player's touches on the game
// scene into selections, drags, camera gestures, route drawing and the screens' taps,
// and runs the operations of the operation bar and the building windows, which end in
// the scripts' task centre. It owns the selection and dragging controller, the
// operation bar, the air-ship route controller and the camera controller, and holds
// the scene mode every screen sets when it takes over the scene:
// 0 home; 1 a visit; 4 the single-player attack choice; 6 the live defence; 8 and 17
// the remains; 9 mail; 10 the world map; 11 and 18 scripted battle views; 14 editing
// a town's towers; 15 a scripted home view. One for the process ("cppGameController").
class GameController : public kestrel::LongTouch, public GameObjectWatcher {
public:
    // The home screen and the world map follow the placing of a new building and the
    // touches on the scene.
    class Listener {
    public:
        virtual ~Listener() = default;
        // Where the confirm panel of the building being placed goes.
        virtual void onTryBuildingMoved(float screenX, float screenY, float zoom) = 0;
        virtual void onTryBuildingBegin() = 0;
        virtual void onTryBuildingEnd() = 0;
        virtual void onTryBuildingPlaceable(bool placeable) = 0;
        virtual void onSceneTouchBegan() = 0;
    };

    static constexpr const char* kCameraFile = "datafiles/camera.xml";
    static constexpr const char* kEffectFile = "datafiles/effect/rav.eft";
    static constexpr const char* kButtonFile = "datafiles/ui/Actionbutton.xml";
    static constexpr uint64_t kFightTickMs = 50;
    static constexpr uint64_t kLongTouchMs = 400;
    // Half of the dead zone a touch must leave before it moves, in inches.
    static constexpr float kDeadZoneInches = 0.04375f;
    // Route drawing takes cells this far around the map.
    static constexpr int32_t kRouteMin = -5;
    static constexpr int32_t kRouteMax = 44;

    static GameController& instance();

    // ---- life cycle ----
    // Camera, effects, operation buttons, route controller, touch listener and timers;
    // once, when the game starts.
    void initController();
    // Everything initController set up taken down again, at the game's shutdown.
    void destroyController();
    // The home scene of the race: mode 0, intro zoom, walkers, the build tasks' clock.
    void enterHome(int32_t race);
    void enterBigMap();
    // Ends what the scene mode had running and clears the scene.
    void leaveScene();
    bool isInitialised() const { return initialised_; }

    void setGameMode(int32_t mode) { mode_ = mode; }
    int32_t getGameMode() const { return mode_; }
    void setListener(Listener* listener) { listener_ = listener; }
    Listener* listener() const { return listener_; }
    void setLongTouchListener(LongTouchListener* listener) { longTouchListener_ = listener; }
    LongTouchListener* longTouchListener() const { return longTouchListener_; }
    void setMoatSpellState(int32_t state) { moatSpellState_ = state; }
    int32_t moatSpellState() const { return moatSpellState_; }

    // ---- operations ----
    // Runs the handler of the code with the selected building; 0 for a code without one.
    // `extra` is a window, or for OP_FINISH_NOW a bool whose false keeps the selection.
    int32_t doOperation(int32_t code, uint32_t arg, void* extra);
    bool hasOperation(int32_t code) const { return handlers_.count(code) != 0; }
    // Starts placing a new building of the record, on the cell or near the middle of
    // the screen.
    void tryBuilding(uint32_t recordId, const Coord* cell = nullptr);
    void cancelTryBuilding();
    // The scripts accepted the new building.
    void confirmTryBuilding(uint32_t objectId);
    bool isTryingBuilding() const { return tryBuilding_ != nullptr; }
    GameObject* tryingBuilding() const { return tryBuilding_; }
    // Sends the screen position of the building being placed to the listener.
    void updateTryBuildingPosition();
    void selectBuildingById(uint32_t objectId);
    // Taps the selected building again so that its buttons and marks refresh.
    void refreshSelection(GameObject* building);
    // A building was put on the map ("nitifyBuiltStart").
    void onBuildingPlaced(GameObject* building, bool quiet);
    int32_t collectResource(GameObject* building, uint32_t arg);
    void showCollectResouceEffect(const kestrel::Vector2F& point, uint32_t type, int32_t amount);
    void showNumberEffect(const kestrel::HashString& effect, const kestrel::Vector2F& point, int32_t number);

    // ---- what the build-task bridge tells ----
    // A task of kind 8 started: the bar shows the building's buttons; ended: it hides
    // when the building is the selected one.
    void showOperationBarFor(GameObject* building);
    void hideOperationBarFor(GameObject* building);
    // A moat piece's task reported: its banks are drawn again.
    void refreshMoatRows(GameObject* piece);

    // ---- previews in widgets ----
    // The building (the selected one when null) inside the widget.
    void showObjectInWidget(wren::ui::Widget* widget, GameObject* building, float scale);
    void addNodeToWidget(wren::ui::Widget* widget, kestrel::Node2D* node, bool isSpell, float scale);
    kestrel::Node2D* objectPreviewNode(const IDatabaseObject* record);
    void clearWidgetNodes();
    NodeUICuller& culler() { return culler_; }
    size_t widgetNodeCount() const { return widgetNodes_.size(); }

    // ---- routes ----
    void enableDrawRoute(int32_t route);
    void stopDrawRoute();
    void disableDrawRoute() { drawRouteEnabled_ = false; }
    bool drawRouteEnabled() const { return drawRouteEnabled_; }
    bool drawingRoute() const { return drawingRoute_; }

    // ---- points ----
    // The screen point (in points) of a scene point, and back; the screen point is
    // multiplied by the view's scale in place first.
    void toScreen(const kestrel::Vector2F& scene, kestrel::Vector2F& screen) const;
    void toScene(kestrel::Vector2F& screen, kestrel::Vector2F& scene) const;
    // The cell under a scene point, truncated toward zero.
    static Coord cellOfScene(const kestrel::Vector2F& scene);

    // ---- parts ----
    BuildingClickEffector* buildingPickerEffector() const;
    MoatController* moatController() const;
    BuildingDragController& dragController() { return *drag_; }
    BuildingOperateSet& operationBar() { return *bar_; }
    CameraController* cameraController() const { return camera_.get(); }
    // The attacks fought without the player (null before the start).
    UnattendedDefence* unattendedDefence() const { return unattended_.get(); }
    RouteController& routeController() { return routes_; }

    // ---- touches (the engine's all-at-once listener) ----
    void onTouchesBegan(const std::vector<wren::Touch*>& touches, wren::Event* event);
    void onTouchesMoved(const std::vector<wren::Touch*>& touches, wren::Event* event);
    void onTouchesEnded(const std::vector<wren::Touch*>& touches, wren::Event* event);
    void onTouchesCancelled(const std::vector<wren::Touch*>& touches, wren::Event* event);
    void onLongTouch(float x, float y) override;

    void onGameObjectGone(GameObject* object) override;

    // Written by the screens and the tutorial: single touches reach the scene; moving
    // needs both.
    bool touchEnabled = false;
    bool moveEnabled = false;
    // Set while the live defence screen runs.
    bool defendScreen = false;
    // The defence screen's tower-control button is selected: a tap on the battle scene
    // focuses the towers' fire; a troop chosen on the troop strip ends it.
    bool towerControlSelected = false;

private:
    using Handler = std::function<int32_t(GameObject* building, uint32_t arg, void* extra)>;

    GameController();
    ~GameController();
    void fillHandlers();
    // The battle centre waits for a defence: the tip instead of the operation.
    bool blocked() const;
    int32_t confirmPlacing();
    void offerNextMoat(GameObject* moat);
    // The scene point of a screen point in points.
    kestrel::Vector2F scenePointOf(const wren::Vec2& glPoint) const;
    void onTouchBegan(wren::Touch* touch);
    void onTouchMoved(wren::Touch* touch);
    void onTouchEnded(wren::Touch* touch);
    bool insideDeadZone(wren::Touch* touch) const;
    bool tapDefenceCell(const kestrel::Vector2F& scene, const Coord& cell);
    bool dragSelected(const kestrel::Vector2F& scene);

    int32_t mode_ = 0;
    Listener* listener_ = nullptr;
    LongTouchListener* longTouchListener_ = nullptr;
    GameObject* tryBuilding_ = nullptr;
    uint64_t touchStartTime_ = 0;
    std::map<int32_t, Handler> handlers_;
    bool drawRouteEnabled_ = false;
    bool drawingRoute_ = false;
    bool initialised_ = false;
    int32_t moatSpellState_ = 0;
    std::unique_ptr<BuildingDragController> drag_;
    std::unique_ptr<CameraController> camera_;
    std::unique_ptr<UnattendedDefence> unattended_;
    RouteController routes_;
    BuildingOperateSet* bar_ = nullptr;
    std::vector<wren::Node*> widgetNodes_;
    wren::EventListenerTouchAllAtOnce* touchListener_ = nullptr;
    NodeUICuller culler_;
};
