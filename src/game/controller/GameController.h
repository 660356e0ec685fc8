#pragma once

#include <cstdint>
#include <memory>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/RouteController.h"

class GameObject;

// The home and battle scene controller. For now it holds the scene mode that the
// world's building naming and the base map's build read (10 the world map, 14 city
// editing; 0, 1 and 15 home scenes whose ship yards get their air ships; 3, 4 and 13
// battle views), the moat spell the defender has running, the flags the screens
// write, its route controller and, once initialised, its camera controller.
class GameController {
public:
    static GameController& instance();

    // Camera, effects, operation buttons, route controller, touch listener and timers
    // arrive with the home-scene controller; until then the start and the shutdown,
    // the scene changes and the selection calls are noted (StandInCalls).
    void initController();
    void shutdown();
    void leaveScene();
    void enterHome(int32_t race);
    void confirmTryBuilding(uint32_t objectId);
    void selectBuildingById(uint32_t objectId);
    void refreshSelection(GameObject* building);
    void showNumberEffect(const kestrel::HashString& effect, const kestrel::Vector2F& point, int32_t number);
    // The collect effect of plunder at a scene point; nothing for an amount of 0 or less.
    void showCollectResouceEffect(const kestrel::Vector2F& point, uint32_t type, int32_t amount);

    void setGameMode(int32_t mode) { mode_ = mode; }
    int32_t getGameMode() const { return mode_; }
    // The moat spell the defender has running: 0 none, 1 the moats burn, 2 they freeze.
    int32_t moatSpellState() const { return moatSpellState_; }
    void setMoatSpellState(int32_t state) { moatSpellState_ = state; }

    // Single touches reach the scene; moving needs both.
    bool touchEnabled = false;
    bool moveEnabled = false;
    // Set while the live defence screen runs.
    bool defendScreen = false;
    // The defender steers the towers' fire (the defence screen's defend button); a
    // troop chosen on the troop strip ends it.
    bool towerFireManual = false;

    // Null before initController and after shutdown.
    CameraController* cameraController() const { return camera_.get(); }
    RouteController& routeController() { return routes_; }

    // What the build tasks tell the home scene, noted (StandInCalls) until the
    // operation bar and the moats arrive: a task of the building started or ended
    // (its operation buttons shown, or hidden when it is the selected building), and a
    // moat piece's task ended (its rows refreshed).
    void showOperationBarFor(GameObject* building);
    void hideOperationBarFor(GameObject* building);
    void refreshMoatRows(GameObject* piece);

private:
    GameController() = default;

    int32_t mode_ = 0;
    int32_t moatSpellState_ = 0;
    std::unique_ptr<CameraController> camera_;
    RouteController routes_;
};
