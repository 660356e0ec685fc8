#pragma once

#include <cstdint>

// The home and battle scene controller. For now it holds the scene mode that the
// world's building naming and the base map's build read (10 the world map, 14 city
// editing; 0, 1 and 15 home scenes whose ship yards get their air ships; 3, 4 and 13
// battle views).
class GameController {
public:
    static GameController& instance();

    // Camera, effects, operation buttons, route controller, touch listener and timers
    // arrive with the home-scene controller; until then the start and the shutdown
    // are noted (StandInCalls).
    void initController();
    void shutdown();

    void setGameMode(int32_t mode) { mode_ = mode; }
    int32_t getGameMode() const { return mode_; }
    // The moat spell the defender has running: 0 none, 1 the moats burn, 2 they freeze.
    int32_t moatSpellState() const { return moatSpellState_; }
    void setMoatSpellState(int32_t state) { moatSpellState_ = state; }

private:
    GameController() = default;

    int32_t mode_ = 0;
    int32_t moatSpellState_ = 0;
};
