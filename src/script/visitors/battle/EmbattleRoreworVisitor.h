#pragma once

#include <cstdint>

// How the scripts hand the foreword of a single-player level to the battle
// preparation screen.
//
// A native object hands itself to the scripts typed as this interface and the
// scripts call its methods, at once or later; one that goes away is forgotten by
// the scripts (see TroopVisitor).
class EmbattleRoreworVisitor {
public:
    virtual void onReceiveDialog(const char*, uint32_t, bool, float) = 0;

    // "BattleSingle.visitForeword" with the visitor: its answer, false without the function.
    static bool visitForeword(EmbattleRoreworVisitor* visitor);

protected:
    EmbattleRoreworVisitor() = default;
    EmbattleRoreworVisitor(const EmbattleRoreworVisitor&) = default;
    EmbattleRoreworVisitor& operator=(const EmbattleRoreworVisitor&) = default;
    ~EmbattleRoreworVisitor();
};
