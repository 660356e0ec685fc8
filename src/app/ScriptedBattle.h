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
// defender, attackers dropped at set times of the video clock by a tick listener of the
// fight loop, and the battle started as the battle centre and the air-ship launch start
// one (the random sequence from its start, a fresh recording). It ends once every drop
// is made and either no attacking unit or nothing to attack is left, or after its
// longest run. The battle scene and the replay checks run it.
class ScriptedBattle : public kestrel::ITimerCallBack {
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
    // An attacker dropped on the cell once the video clock reaches `clock`.
    struct Drop {
        int32_t clock = 0;
        std::string name;
        int32_t x = 0;
        int32_t y = 0;
        int32_t level = 0;
    };
    using Records = std::function<const IDatabaseObject*(const std::string& name)>;

    ScriptedBattle(Records records, std::vector<Placement> base, std::vector<Drop> drops, size_t longestTicks);
    ~ScriptedBattle();
    ScriptedBattle(const ScriptedBattle&) = delete;
    ScriptedBattle& operator=(const ScriptedBattle&) = delete;

    // A new scene: the fight reset, the base built, the battle running.
    void start();
    // One tick of the fight loop of `milliseconds` (its period); false once the battle
    // is over.
    bool tick(uint64_t milliseconds);
    bool over() const;
    size_t ticks() const { return ticks_; }
    // Every object of the base and every unit dropped so far, in the order they came.
    const std::vector<kestrel::ref_ptr<GameObject>>& objects() const { return objects_; }

    // The drops that are due; the end of the battle.
    bool onTimer(uint64_t milliseconds) override;

private:
    GameObject* make(const std::string& name, int32_t level, uint32_t tag);
    void finish();

    Records records_;
    std::vector<Placement> base_;
    std::vector<Drop> drops_;
    size_t longestTicks_;
    size_t nextDrop_ = 0;
    size_t ticks_ = 0;
    uint32_t nextObjectId_ = 1;
    bool listening_ = false;
    std::vector<kestrel::ref_ptr<GameObject>> objects_;
};
