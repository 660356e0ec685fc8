/*
 * Records heartbeat and close calls by name, through one shared instance.
 */
#include "src/script/GameClient.h"

#include "src/app/StandInCalls.h"

GameClient* GameClient::instance() {
    static GameClient client;
    return &client;
}

void GameClient::heartbeat() { StandInCalls::record("GameClient::heartbeat"); }

void GameClient::close() { StandInCalls::record("GameClient::close"); }
