/*
 * Passes a visitor to the player ranking script function under its type name, and has the scripts
 * forget it on destruction.
 */
#include "src/script/visitors/social/PlayerRankVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

namespace {

constexpr const char* kPlayerRankVisitorType = "PlayerRankVisitor";

}  // namespace

PlayerRankVisitor::~PlayerRankVisitor() { kestrel::forgetScriptOwnership(this); }

void PlayerRankVisitor::visitPlayerRank(PlayerRankVisitor* visitor) {
    callScriptWithObject("Rank.visitPlayerRank", kPlayerRankVisitorType, visitor);
}
