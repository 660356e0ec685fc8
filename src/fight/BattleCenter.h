#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/TimeSystem.h"
#include "src/fight/VideoMgr.h"

namespace kestrel {
class LuaFunctor;
}
class RouteController;

// The battle's clock and bookkeeper, and the native side of the defence schedule; one
// belongs to the world. During a battle it measures the time left, ends the battle with
// its reason (1 time up, 2 nothing left to destroy, 3 no attacker left and every route
// done) told to the script function named at the start, books plunder per resource
// type with its collect effects and sounds, and lists the destroyed buildings for the
// server. Outside battles it counts the shield down and, while the player's defence is
// deployed, calls the scripts' defence handler every 30 seconds and ticks the screens
// that follow the defence. Its timer runs every 50 ms once the game controller starts.
//
// Times: the server clock (the client's, in milliseconds) for the battle and the
// defence schedule, the time system's game time for the shield, the sounds and the
// attack checks.
class BattleCenter : public kestrel::ITimerCallBack, public VideoShootingListener {
public:
    // One destroyed (or damaged) building, as the server hears of it.
    struct DestroyedBuilding {
        // The class key of its record, its object id, its level.
        uint32_t gd = 0;
        uint32_t gsd = 0;
        int32_t lv = 0;
        // The resource type plundered from it (0 for none) and how much.
        uint32_t rt = 0;
        int32_t nm = 0;
        // Its destruction percentage, the latest booked.
        int32_t per = 0;
    };

    // The screens that follow the defence state.
    class DefenseStateListener {
    public:
        virtual void onShieldTime(int32_t seconds) = 0;
        virtual void onReceivedDeployedState(const char* text, uint32_t a, double b, uint32_t c, int32_t d, int32_t e,
                                             int32_t f, int32_t g) = 0;
        virtual void onTick(uint64_t milliseconds) = 0;
        virtual void onMinute() = 0;
        virtual void onWaitDefense(bool waiting) = 0;

    protected:
        ~DefenseStateListener() = default;
    };
    class BattleResultListener {
    public:
        virtual void onReceiveBattleResult(int32_t a, const char* text, int32_t b, int32_t c, int32_t d,
                                           const char* text2) = 0;

    protected:
        ~BattleResultListener() = default;
    };
    // The battle screen on show.
    class Listener {
    public:
        // Both in milliseconds; `remaining` never below 0.
        virtual void onBattleTime(double length, double remaining) = 0;
        virtual void notifyHarriedResouce(uint32_t type, int32_t stored, int32_t plundered) = 0;

    protected:
        ~Listener() = default;
    };

    // The end reasons.
    static constexpr int32_t kTimeUp = 1;
    static constexpr int32_t kNothingLeft = 2;
    static constexpr int32_t kAttackSpent = 3;
    static constexpr uint64_t kTickMs = 50;

    BattleCenter();
    virtual ~BattleCenter();
    BattleCenter(const BattleCenter&) = delete;
    BattleCenter& operator=(const BattleCenter&) = delete;

    // ---- what the scripts call ----
    // A battle of `length` milliseconds whose end reason goes to the script function
    // `resultFunction` (none when empty): the fight runs, the plunder books empty, the
    // video records, the hit-point bars tick and the battle music plays.
    void startBattle(double length, const char* resultFunction);
    // The same without the battle's sights and sounds (the hit-point bars, the music):
    // a battle fought unseen.
    void beginBattle(double length, const char* resultFunction);
    // With extra data, the recorded battle is saved as the video `videoId`; this centre
    // hears when it is written. The text is not kept: it goes back to the script.
    std::string notifyStatBattleResoult(uint32_t videoId, const std::string& extraData);
    void notifyUploadVideoOk(int32_t) {}
    // With a name, the defence handler (a later name is ignored while one is set); null
    // lets it go.
    void setDeployMethod(const char* function);
    void setDeployedState(bool deployed);
    void onReceivedDeployedState(const char* text, uint32_t a, double b, uint32_t c, int32_t d, int32_t e, int32_t f,
                                 int32_t g);
    void onReceivedDeployedData(uint32_t, const char*) {}
    void onReceiveBattleResult(int32_t a, const char* text, int32_t b, int32_t c, int32_t d, const char* text2);
    // The shield's seconds from now; the added ones on top of what is left.
    void onReceivedShiledTime(uint32_t seconds);
    void onReceivedAddShiledTime(uint32_t seconds);
    // What the defender has of a resource that can be plundered: a type already known
    // keeps its books.
    void addHarriableResouce(uint32_t type, int32_t amount);
    int32_t harriedResouce(uint32_t type) const;
    int32_t harriedResouceAtStorer(uint32_t type) const;
    // "[{...},...]" of the destroyed buildings in booking order; empty when none. The
    // town hall's plunder is reported halved, as crystal, and no percentage above 100;
    // the books themselves stay as they are, so every call gives the same text.
    std::string buildingDestoryJson() const;
    bool isShileding() const { return shieldRemaining_ > 0; }
    void stopShiled();
    void setWaitDefense(bool waiting);
    bool isWaitDefense() const { return waitDefense_ != 0; }

    // ---- native ----
    bool onTimer(uint64_t milliseconds) override;
    // A building lost resources or was damaged: `amount` of `type` (0 none) at
    // `percent` destruction, from a store unless `notFromStorer`.
    void harryResouce(uint32_t objectId, uint32_t type, int32_t percent, int32_t amount, bool notFromStorer);
    bool isFighting() const { return result_ == 0; }
    // What the battle screens (and their tests) set when they take a battle over
    // without starting one here: running (0) or none (-1).
    void setFighting(bool fighting) { result_ = fighting ? 0 : -1; }
    // The running battle ends at the next tick, as if its time were up.
    void finishNow();
    // The running battle's end looked for now, as its timer looks for it.
    void checkEnd() {
        if (result_ == 0) detectEnd();
    }
    // Forgets what could be and was plundered (a replay starts afresh).
    void clearResources();
    // Hides every hit-point bar and stops their timer.
    void clearBloodbars();
    void startOffensiveChecks();
    // Once the game controller starts: this centre's timer every kTickMs, and the
    // attack checks.
    void startClock();
    int32_t shieldRemaining() const { return shieldRemaining_; }
    // At the network clean-up: deployment, handler, battle, shield, waiting and the
    // defence listeners forgotten; the result listeners stay.
    void reset();
    // Added once each, ignoring null; removal keeps the order of the rest. A defence
    // listener added while the defence is deployed is greeted each time.
    void addDefenseStateListener(DefenseStateListener* listener);
    void removeDefenseStateListener(DefenseStateListener* listener);
    void addBattleResultListener(BattleResultListener* listener);
    void removeBattleResultListener(BattleResultListener* listener);
    void setListener(Listener* listener) { listener_ = listener; }
    Listener* listener() const { return listener_; }
    // The video is written: the scripts hear of it.
    void onVideoShootingFinish(const char* first, const char* second) override;

    // ---- read access ----
    int32_t result() const { return result_; }
    bool deployed() const { return deployed_ != 0; }
    bool hasDeployMethod() const { return deployMethod_ != nullptr; }
    const std::map<uint32_t, int32_t>& stored() const { return stored_; }
    const std::map<uint32_t, int32_t>& plundered() const { return plundered_; }
    const std::map<uint32_t, int32_t>& plunderedAtStorer() const { return plunderedAtStorer_; }
    const std::vector<DestroyedBuilding>& destroyed() const { return destroyed_; }
    const std::vector<DefenseStateListener*>& defenseListeners() const { return defenseListeners_; }
    const std::vector<BattleResultListener*>& resultListeners() const { return resultListeners_; }

private:
    // The client's clock; the time system's game time.
    static double serverNow();
    static uint32_t timeNow();
    void callDeployMethod();
    void countShieldDown();
    void detectEnd();
    void checkOffensive();
    void playCollectSound(uint32_t type);

    uint8_t deployed_ = 0;
    uint8_t offensiveCheckOn_ = 0;
    bool clockStarted_ = false;
    // Shared, so that a handler that lets itself go during its call lives through it.
    std::shared_ptr<kestrel::LuaFunctor> deployMethod_;
    double lastDeployCall_ = 0.0;
    double lastMinute_ = 0.0;
    double battleStart_ = 0.0;
    double battleLength_ = 0.0;
    double lastOffensiveCheck_ = 0.0;
    int32_t result_ = -1;
    uint32_t shieldStart_ = 0;
    int32_t shieldSeconds_ = 0;
    int32_t shieldRemaining_ = 0;
    uint8_t shieldActive_ = 0;
    uint8_t waitDefense_ = 0;
    Listener* listener_ = nullptr;
    std::string resultFunction_;
    std::map<uint32_t, int32_t> stored_;
    std::map<uint32_t, int32_t> plundered_;
    std::map<uint32_t, int32_t> plunderedAtStorer_;
    std::vector<DestroyedBuilding> destroyed_;
    // Time-system milliseconds of the last collect sound of each kind.
    uint32_t lastCrystalSound_ = 0;
    uint32_t lastSpringSound_ = 0;
    RouteController* routeController_ = nullptr;
    std::vector<DefenseStateListener*> defenseListeners_;
    std::vector<BattleResultListener*> resultListeners_;
};
