#pragma once

// What one battle counts, standing in until the fight statistics arrive: the hit
// points of the defending buildings in all and of those destroyed, from which the
// destruction percentage comes.
class FightResult {
public:
    static FightResult& instance() {
        static FightResult result;
        return result;
    }

    float totalHitPoints = 0.0f;
    float destroyedHitPoints = 0.0f;

private:
    FightResult() = default;
};
