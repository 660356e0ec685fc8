#include "src/world/GameWorld.h"

#include "src/app/StandInCalls.h"

GameWorld* GameWorld::instance() {
    static GameWorld world;
    return &world;
}

void GameWorld::shutdown() { StandInCalls::record("GameWorld::shutdown"); }
