#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/TimeSystem.h"

class GameObject;
class IDatabaseObject;

// A battle run without screens or routes: a base of scene objects given to the
// defender, attackers and spells dropped at set times of the video clock and the
// defender's orders (a tap on an attacking unit, a moat spell) given at set times, by a
// tick listener of the fight loop. The battle starts as the air-ship launch and the
// battle centre start one (the random sequence from its start, a fresh recording, the
// battle centre's books), and the battle centre ends it: time up (after the longest
// run), nothing left to destroy, or no attacker left once every drop is made (the
// stand-in routes are done then). The battle scene and the replay checks run it.
class ScriptedBattle final : public kestrel::ITimerCallBack {
public:
    // A building, defence, trap or unit of the base: the record's name, the lowest cell
    // of its footprint (a unit's cell), its level and tag word.
    struct Placement {
        std::string name;
        int32_t x = 0;
        int32_t y = 0;
        int32_t level = 0;
        uint32_t tag = 0;
    };
    // A unit or spell dropped on the cell for a side once the video clock reaches
    // `clock`.
    struct Drop {
        int32_t clock = 0;
        std::string name;
        int32_t x = 0;
        int32_t y = 0;
        int32_t level = 0;
        int32_t side = 1;
    };
    // What the defender does at a time: taps the scene point of a cell (the towers in
    // reach fire at the attacking unit there), or starts the moats burning.
    struct Order {
        enum Kind { kTap, kBurnMoats };
        int32_t clock = 0;
        Kind kind = kTap;
        float x = 0.0f;
        float y = 0.0f;
    };
    using Records = std::function<const IDatabaseObject*(const std::string& name)>;

    // The battle lasts at most `longestTicks` ticks of 60 ms of the video clock.
    ScriptedBattle(Records records, std::vector<Placement> base, std::vector<Drop> drops, size_t longestTicks,
                   std::vector<Order> orders = {});
    ~ScriptedBattle();
    ScriptedBattle(const ScriptedBattle&) = delete;
    ScriptedBattle& operator=(const ScriptedBattle&) = delete;

    // The script function the battle centre tells the end reason (none by default).
    void setResultFunction(std::string function) { resultFunction_ = std::move(function); }

    // A new scene: the fight reset, the base built, the battle running.
    void start();
    // One tick of the fight loop of `milliseconds` (its period); false once the battle
    // is over.
    bool tick(uint64_t milliseconds);
    bool over() const;
    size_t ticks() const { return ticks_; }
    // Every object of the base and every unit dropped so far, in the order they came.
    const std::vector<kestrel::ref_ptr<GameObject>>& objects() const { return objects_; }

    // The drops and orders that are due, then the battle centre's tick.
    bool onTimer(uint64_t milliseconds) override;

private:
    GameObject* make(const std::string& name, int32_t level, uint32_t tag);
    void give(const Order& order);

    Records records_;
    std::vector<Placement> base_;
    std::vector<Drop> drops_;
    std::vector<Order> orders_;
    size_t longestTicks_;
    std::string resultFunction_;
    size_t nextDrop_ = 0;
    size_t nextOrder_ = 0;
    size_t ticks_ = 0;
    uint32_t nextObjectId_ = 1;
    bool listening_ = false;
    std::vector<kestrel::ref_ptr<GameObject>> objects_;
};
