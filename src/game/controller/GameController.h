#pragma once

#include <cstdint>
#include <memory>

class GameObject;
class RouteController;

// The home and battle scene controller. For now it holds the scene mode that the
// world's building naming and the base map's build read (10 the world map, 14 city
// editing; 0, 1 and 15 home scenes whose ship yards get their air ships; 3, 4 and 13
// battle views) and the battle's route controller.
class GameController {
public:
    static GameController& instance();

    // Camera, effects, operation buttons, touch listener and timers arrive with the
    // home-scene controller; until then the start and the shutdown are noted
    // (StandInCalls).
    void initController();
    void shutdown();

    void setGameMode(int32_t mode) { mode_ = mode; }
    int32_t getGameMode() const { return mode_; }

    RouteController* routeController() const { return routeController_.get(); }

    // What the build tasks tell the home scene, noted (StandInCalls) until the
    // operation bar and the moats arrive: a task of the building started or ended
    // (its operation buttons shown, or hidden when it is the selected building), and a
    // moat piece's task ended (its rows refreshed).
    void showOperationBarFor(GameObject* building);
    void hideOperationBarFor(GameObject* building);
    void refreshMoatRows(GameObject* piece);

private:
    GameController();
    ~GameController();

    int32_t mode_ = 0;
    std::unique_ptr<RouteController> routeController_;
};
