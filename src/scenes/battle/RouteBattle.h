#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Kestrel/src/common/TimeSystem.h"
#include "src/game/controller/routes/RouteText.h"

class RouteController;

// A battle of air-ship routes run without screens over the world's current race: a base
// built on the world's map, routes launched by their delays on the battle clock, and
// the defender's orders (taps on attacking units, spells, the moats set burning) given
// between two ticks, as a player's would be. It is recorded as any battle and can be
// saved; the same base then replays the video. The battle centre ends it (nothing left,
// no attacker left once the routes are done, or after the longest run); a replay ends
// at the recorded clock. The `replay` scene and the replay checks run it.
class RouteBattle final : public kestrel::ITimerCallBack {
public:
    struct Placement {
        std::string name;
        int32_t x = 0;
        int32_t y = 0;
        int32_t level = 0;
    };
    // A route of scene points between two cells, its units by flight time.
    struct Route {
        float fromX = 0, fromY = 0, toX = 0, toY = 0;
        uint32_t delay = 0;
        float speed = 1.0f;
        std::vector<army_t> troops;
    };
    struct Order {
        // kDrop puts one of the defender's units down by hand, kGuildDrop one lent by his guild.
        enum Kind { kTap, kSpell, kBurnMoats, kDrop, kGuildDrop };
        // Given once the battle clock has reached this time; made at the next tick.
        int32_t clock = 0;
        Kind kind = kTap;
        std::string name;
        float x = 0.0f;
        float y = 0.0f;
    };
    // What a battle came to.
    struct Outcome {
        int32_t clock = 0;
        int32_t result = 0;
        int32_t stars = 0;
        float percentage = 0.0f;
        std::map<uint32_t, int32_t> plundered;
        std::string destroyed;
        bool operator==(const Outcome&) const = default;
    };

    RouteBattle(std::vector<Placement> base, std::vector<Route> routes, std::vector<Order> orders,
                size_t longestTicks);
    ~RouteBattle();
    RouteBattle(const RouteBattle&) = delete;
    RouteBattle& operator=(const RouteBattle&) = delete;

    // The sample: four routes (three of one delay, the fourth from far outside the view)
    // carrying over 60 units, a guild army and a spell, over a base of towers, stores
    // and a moat row; two taps and two defender spells given in one tick, the moats set
    // burning, a unit of the defender's put down by hand and, at cell (kGuildDropX,
    // kGuildDropY), one of his guild's.
    static constexpr float kGuildDropX = 14.0f, kGuildDropY = 28.0f;
    // The fourth route's first cell.
    static constexpr float kFarShipX = 44.0f, kFarShipY = -36.0f;
    static RouteBattle* makeSample();

    // A new battle: the recording fresh, the base built, the routes launched.
    void startLive();
    // The kept video `name` read and replayed over the base; false when it cannot be read.
    bool startReplay(const std::string& name);
    // One fight tick of 60 ms; false once the battle is over.
    bool tick();
    bool over() const;
    size_t ticks() const { return ticks_; }
    Outcome outcome() const;
    // The ship of a route was shot down in this battle.
    bool anyShipDowned() const { return downed_; }

    // The battle centre's tick, after the routes and the recorded inputs.
    bool onTimer(uint64_t milliseconds) override;

private:
    void reset();
    void buildBase();
    void launch();

    std::vector<Placement> base_;
    std::vector<Route> routes_;
    std::vector<Order> orders_;
    size_t longestTicks_;
    size_t nextOrder_ = 0;
    size_t ticks_ = 0;
    bool replaying_ = false;
    bool downed_ = false;
    bool listening_ = false;
};
