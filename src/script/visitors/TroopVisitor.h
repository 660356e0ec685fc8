#pragma once

#include <cstdint>

// How the scripts hand troop lists to the native side: a screen (or a drawn route)
// passes itself to a "TroopMgr" function, typed "TroopVisitor", and the script calls
// one method per kind of troop, spell or tower. Every method does nothing unless the
// implementer overrides it, so each overrides only the lists it asks for.
//
// The scripts may keep the visitor and call it later: a visitor that goes away is
// forgotten by the scripts, so that a late call on it is a script error rather than a
// call into freed memory.
class TroopVisitor {
public:
    // A kind of troop: its type id, level (0-based) and count.
    virtual void onReceiveSoldier(uint32_t /*type*/, int32_t /*level*/, int32_t /*count*/) {}
    virtual void onReceiveHoursespaceAtCompiste(int32_t /*used*/, int32_t /*total*/) {}
    virtual void onReceiveHoursespaceAtCastle(int32_t /*used*/, int32_t /*total*/) {}
    virtual void onReceiveSpell(uint32_t /*type*/, int32_t /*level*/, int32_t /*count*/) {}
    virtual void onReceiveDefenseTower(uint32_t /*type*/, int32_t /*level*/, int32_t /*count*/) {}

    // Each hands the visitor to its script function and returns when it returns;
    // nothing when the scripts lack the function.
    // "TroopMgr.visitSoldier": the player's soldiers.
    static void visitSoldier(TroopVisitor* visitor);
    // "TroopMgr.visitSpell": the player's spells.
    static void visitSpell(TroopVisitor* visitor);
    // "TroopMgr.visitDefenseTower": the towers of the base.
    static void visitDefenseTower(TroopVisitor* visitor);
    // "TroopMgr.visitGuildSoldier": the troops the guild lent.
    static void visitGuildSoldier(TroopVisitor* visitor);
    // "FirstGuide.visitSoldier": the tutorial's soldiers.
    static void visitGuideSoldier(TroopVisitor* visitor);

protected:
    TroopVisitor() = default;
    TroopVisitor(const TroopVisitor&) = default;
    TroopVisitor& operator=(const TroopVisitor&) = default;
    ~TroopVisitor();
};
