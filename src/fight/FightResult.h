#pragma once

#include <cstdint>
#include <map>
#include <vector>

class AgentObject;

// How the battle and replay screens follow the battle's stars and destruction.
class FightResultListener {
public:
    virtual void onFightResultChanged(int32_t stars, float percentage) = 0;

protected:
    ~FightResultListener() = default;
};

// What one battle counts: the units of both sides by type and level (how many took
// part, fell, came from the guild castle), the spells cast, the defence's hit points
// and what of them was destroyed, and from these the destruction percentage and the
// stars (0 to 3). The registry reports every agent it files, agents their deaths and
// the spell manager every cast.
class FightResult {
public:
    struct soliderInfo {
        int32_t count = 0;
        int32_t dead = 0;
        int32_t deadFromGuild = 0;
        int32_t fromGuild = 0;
        int32_t level = 0;
    };
    using UnitMap = std::map<uint32_t, std::vector<soliderInfo>>;

    static FightResult& instance();

    // Every counter, the stars, both hit-point sums and the half-destruction star back
    // to 0, both maps emptied; the listener stays.
    void reset();
    void addAgent(const AgentObject* agent);
    void addSpell(uint32_t classKey, int32_t level, int32_t side);
    void onAgentDied(const AgentObject* agent);
    void addTotalHitPoints(int32_t hitPoints);
    // The destruction as a whole percentage of the defence's hit points; 0 without any.
    float percentage() const;

    void setListener(FightResultListener* screen) { listener = screen; }

    int32_t attackersTotal = 0;
    int32_t buildingsTotal = 0;
    int32_t attackersDead = 0;
    int32_t destroyedCount = 0;
    int32_t nonUnitAgents = 0;
    int32_t destroyedBuildings = 0;
    // 0 to 3.
    int32_t stars = 0;
    float totalHitPoints = 0.0f;
    float destroyedHitPoints = 0.0f;
    UnitMap attackers;
    UnitMap defenders;
    uint8_t halfStarGiven = 0;
    FightResultListener* listener = nullptr;

private:
    FightResult();
};
