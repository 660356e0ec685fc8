#pragma once

#include <cstdint>

// How the scripts hand the opponent search its search conditions: the screen passes
// itself to "BattleSearch.visit", typed "BigMapMatchVisitor", and the script calls
// onReceiveCondition once per condition. A visitor that goes away is forgotten by the
// scripts (see TroopVisitor).
class BigMapMatchVisitor {
public:
    virtual void onReceiveCondition(int32_t a, uint32_t b, int32_t c, int32_t d, bool e, int32_t f) = 0;

    // "BattleSearch.visit"; nothing when the scripts lack it.
    static void visit(BigMapMatchVisitor* visitor);

protected:
    BigMapMatchVisitor() = default;
    BigMapMatchVisitor(const BigMapMatchVisitor&) = default;
    BigMapMatchVisitor& operator=(const BigMapMatchVisitor&) = default;
    ~BigMapMatchVisitor();
};
