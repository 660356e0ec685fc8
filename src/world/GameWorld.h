#pragma once

class DataCenter;

// The game's world, standing in until the world arrives: it has loaded nothing, and
// its shutdown is noted (StandInCalls).
class GameWorld {
public:
    static GameWorld* instance();

    // Frees the world's data at the application's shutdown.
    void shutdown();
    // The data of the current race; none before the world has loaded.
    DataCenter* dateCenter() const { return nullptr; }

private:
    GameWorld() = default;
};
