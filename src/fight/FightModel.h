#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Kestrel/src/common/TimeSystem.h"
#include "src/fight/BulletManager.h"

class AgentRegistry;
class MoveBodyGroups;

// The battle's fixed-step loop, a periodic timer of the time system: each tick runs
// the effects, the video clock, the move-body groups, the agents, the bullets and the
// tick listeners, in that order. The home scene runs on it too (state 1), where only
// what has agents does anything: the towers, and the villagers and workers walking.
//
// While the loop has tick listeners (a battle's routes, a replay), every tick is one
// step of the battle video's clock: 60 ms of simulation, whatever the timer's period,
// so that a battle and its replay at any speed step alike. Without listeners a tick
// simulates the milliseconds it is given.
class FightModel : public kestrel::ITimerCallBack {
public:
    // The fight states.
    static constexpr int32_t kStateCleanedUp = 0;
    static constexpr int32_t kStateIdle = 1;        // the home scene
    static constexpr int32_t kStateViewing = 2;     // a battle world built for viewing
    static constexpr int32_t kStateRunning = 3;     // a battle runs (a replay too)
    static constexpr int32_t kStateOver = 4;
    // The period its users register it with; the battle screens use 60.
    static constexpr uint64_t kTickMs = 50;
    // What one tick with listeners simulates and adds to the video clock.
    static constexpr uint64_t kVideoStepMs = 60;

    static FightModel& instance();

    // One tick; always true, so the periodic timer keeps running.
    bool onTimer(uint64_t milliseconds) override;

    int32_t getState() const { return state_; }
    // A new state is told to the traps and then to the buildings. While the battle runs
    // (state 3) the effect manager's own timer is held: only the fight tick steps it.
    void setState(int32_t state);

    // Added once, in order; removal keeps the order of the rest.
    void addTickListener(kestrel::ITimerCallBack* listener);
    void removeTickListener(kestrel::ITimerCallBack* listener);
    size_t tickListenerCount() const { return listeners_.size(); }

    // Between scenes: the registry, the bullets, the tick listeners, the move bodies,
    // the grid and the live buffs, in that order. The state stays.
    void reset();

    BulletManager& bullets() { return bullets_; }

    // Told at the end of every tick, after the listeners: where replay checks take the
    // battle's state. It is not a tick listener, so it does not start the video clock;
    // an empty function removes it.
    void setTickEndHook(std::function<void()> hook) { tickEnd_ = std::move(hook); }
    // What the tick's first step advances: the effect manager unless another is set
    // (null sets the effect manager back).
    void setEffectTicker(kestrel::ITimerCallBack* ticker) { effects_ = ticker; }

private:
    FightModel();

    void endTick();

    int32_t state_ = kStateIdle;
    MoveBodyGroups& groups_;
    AgentRegistry& registry_;
    BulletManager bullets_;
    kestrel::ITimerCallBack* effects_ = nullptr;
    std::vector<kestrel::ITimerCallBack*> listeners_;
    std::function<void()> tickEnd_;
};
