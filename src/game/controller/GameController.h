#pragma once

// The home and battle scene controller, standing in until it arrives: its start and
// its shutdown are noted (StandInCalls).
class GameController {
public:
    static GameController* instance();

    void initController();
    void shutdown();

private:
    GameController() = default;
};
