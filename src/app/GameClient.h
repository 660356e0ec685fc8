#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Kestrel/src/common/RectF.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/common/Vector2F.h"

namespace kestrel {
class LuaFunctor;
class ScriptSystem;
}  // namespace kestrel

class GameObject;
class IDatabaseObject;

// The client facade the scripts know as "client". Once the asset update has finished
// it boots the game (the scene configuration, the world, the world's globals and the
// main script); it keeps the client's clock in milliseconds, which the scripts set
// from the server and a 100 ms timer advances, and sends a heartbeat to the scripts
// whenever more than a minute has run on it; it cleans the game up for a reconnect,
// closes the scripts at shutdown, pauses and resumes the battle's timers, and offers
// the scripts operations on the world, the game controller and the screens. Main
// thread only.
class GameClient : public kestrel::ITimerCallBack {
public:
    static constexpr const char* kSceneConfig = "datafiles/scene/scene.cfg";
    static constexpr const char* kMainScript = "datafiles/script/main.lua";
    static constexpr uint64_t kTimerPeriodMs = 100;
    static constexpr double kHeartbeatIntervalMs = 60000.0;

    static GameClient& instance();

    // ---- life cycle and clock ----
    // Flag 0: boots (once), then "Boost.startWithAssetUpdateEnd", as a part of the start
    // (see ScriptSystem::runStart); any other flag nothing.
    void notifyAssetupdaterFinish(int32_t flag);
    void boot();
    // Stops the heartbeat, lets the script handles go and calls "LuaEntry.close": it
    // runs before the scripts stop.
    void close();
    // The clock takes the wall clock's time; the timer starts (stops).
    void startHearbeat();
    void stopHearbeat();
    bool onTimer(uint64_t milliseconds) override;
    // "Timer.hearbeat", once booted.
    void heartbeat();
    void notifySysncTime(double milliseconds);
    double getTime() const { return clock_; }
    // The player's shield time left, in seconds, as the home screen last heard it.
    int32_t shieldSeconds() const { return shieldSeconds_; }
    void setShieldSeconds(int32_t seconds) { shieldSeconds_ = seconds; }
    double lastHeartbeat() const { return lastHeartbeat_; }
    bool isBooted() const { return booted_; }
    // The gem price of a time span ("FuncUtil.timeToGems"); 0 unless booted.
    int32_t timeToGems(int32_t seconds);
    void cleanUpForReconnectNet();
    void pauseSomeThing();
    void resumeSomeThing();
    void postUserEvent(int32_t code, int32_t d0, int32_t d1, int32_t d2);
    // Schedules a local notification when the device has a notification centre.
    void addNotification(const char* text, uint32_t delaySeconds);

    // ---- texts and ids ----
    std::string lanText(uint32_t id) const;
    std::string lanTextTid(const char* key) const;
    uint32_t hashVal(const char* text) const;
    int32_t objIdToObjClass(uint32_t recordId) const;

    // ---- world, controller and screens ----
    void startInitBattleWorld(int32_t mode);
    void endInitBattleWorld(int32_t race);
    void loadHomeland(int32_t race);
    void setCastleRebuildState() {}
    int32_t getGameMode() const;
    void setGameMode(int32_t mode);
    void notifySureBuildBuildingFinish(uint32_t objectId);
    void notifyRePickBuilding(uint32_t objectId);
    void notifyCreateOrUpgrageBuildingEnd(GameObject* building);
    GameObject* buildSoliderToCompsite(GameObject* source, GameObject* camp, const IDatabaseObject* record,
                                       int32_t level, bool atGate, bool lineUp);
    GameObject* buildVisitSoliderToCompsite(GameObject* camp, int32_t race, uint32_t recordId, int32_t level);
    GameObject* emptyStoredCampsite(GameObject* object, uint32_t unused = 0);
    void disappearSolider(uint32_t recordId, int32_t count);
    void addSoliderToGuildCastle(uint32_t recordId, int32_t level, float delaySeconds);
    float destroyPercent() const;
    void removeUnusedSpriteFrames();
    void requestTextAnimation(int32_t x, int32_t y, uint32_t number, const std::string& effectName);
    void calcCornerMark();
    void translateVipView();
    void translateShop();
    void setWorldBox(const kestrel::RectF& box);
    void setCameraLookAt(const kestrel::Vector2F& point, float a, float b);

    // Whether the screen state of that name is active; false without a lookup.
    bool isStateActive(const std::string& name) const { return stateActive_ && stateActive_(name); }
    void setStateLookup(std::function<bool(const std::string&)> lookup) { stateActive_ = std::move(lookup); }

private:
    GameClient();
    ~GameClient();

    // The guild troop's walk, when its delay has run.
    void sendGuildTroop(uint32_t recordId, int32_t level);

    double clock_ = 0.0;
    double heartbeatInterval_ = kHeartbeatIntervalMs;
    double lastHeartbeat_ = 0.0;
    int32_t shieldSeconds_ = 0;
    kestrel::ScriptSystem* scripts_ = nullptr;
    std::shared_ptr<kestrel::LuaFunctor> timeToGems_;
    bool booted_ = false;
    // The script system's state the boot published to (its stateGeneration).
    uint64_t bootedState_ = 0;
    std::function<bool(const std::string&)> stateActive_;
};
