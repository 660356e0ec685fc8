#include "src/app/GameClient.h"

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/NotificationCenter.h"
#include "src/app/StandInCalls.h"
#include "src/game/controller/GameController.h"

GameClient& GameClient::instance() {
    static GameClient client;
    return client;
}

void GameClient::heartbeat() { StandInCalls::record("GameClient::heartbeat"); }

void GameClient::close() { StandInCalls::record("GameClient::close"); }

int32_t GameClient::getGameMode() const { return GameController::instance().getGameMode(); }

void GameClient::addNotification(const char* text, uint32_t delaySeconds) {
    kestrel::NotificationCenter* centre = kestrel::NotificationCenter::get();
    if (!centre || !text) return;
    centre->addNotification(text, delaySeconds);
    kestrel::Logger::instance()->info("kestrel", "addNotification words: %s, delay: %u", text, delaySeconds);
}
