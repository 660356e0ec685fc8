#pragma once

#include <cstdint>

// How the scripts hand the player's battle statistics to the profile: the profile
// passes itself to "FightAndArmNum.getFightAndArmNumList", typed
// "FightAndArmNumVisitor", and the script answers with one call.
//
// A visitor that goes away is forgotten by the scripts (see TroopVisitor).
class FightAndArmNumVisitor {
public:
    // Attacks won, defences won, recent losses prevented, recent gains.
    virtual void onReceiveFightAndArmNum(int32_t /*attackWins*/, int32_t /*defendWins*/, int32_t /*prevented*/,
                                         int32_t /*gained*/) {}

    // "FightAndArmNum.getFightAndArmNumList" with the visitor; nothing without the function.
    static void visit(FightAndArmNumVisitor* visitor);

protected:
    FightAndArmNumVisitor() = default;
    FightAndArmNumVisitor(const FightAndArmNumVisitor&) = default;
    FightAndArmNumVisitor& operator=(const FightAndArmNumVisitor&) = default;
    ~FightAndArmNumVisitor();
};
