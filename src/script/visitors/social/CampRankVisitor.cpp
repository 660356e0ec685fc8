/*
 * Sends a visitor to three "Rank" script functions under one type name, and has the scripts forget
 * it on destruction.
 */
#include "src/script/visitors/social/CampRankVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

namespace {

constexpr const char* kCampRankVisitorType = "CampRankVisitor";

}  // namespace

// Runs after the implementer's own destructor, with the same interface pointer that the calls
// below handed over.
CampRankVisitor::~CampRankVisitor() { kestrel::forgetScriptOwnership(this); }

void CampRankVisitor::visitCampRank(CampRankVisitor* visitor) {
    callScriptWithObject("Rank.visitCampRank", kCampRankVisitorType, visitor);
}

void CampRankVisitor::getWinnerBuff(CampRankVisitor* visitor) {
    callScriptWithObject("Rank.getWinnerBuff", kCampRankVisitorType, visitor);
}

void CampRankVisitor::getLoserBuff(CampRankVisitor* visitor) {
    callScriptWithObject("Rank.getLoserBuff", kCampRankVisitorType, visitor);
}
