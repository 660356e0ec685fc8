/*
 * Passes a building and the visitor itself to the scripts' task functions, which answer by calling
 * the visitor's onReceive methods; only the boost question returns its answer directly.
 */
#include "src/game/controller/operations/BuildingOperateVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/game/controller/ControllerScripts.h"

namespace {

// The script receives the visitor first and the building second; the count of 2 has to match the
// pushes.
void visitWith(const char* function, BuildingOperateVisitor* visitor, GameObject* building) {
    homescript::call(function, {building}, 2, [&](kestrel::ScriptSystem& s) {
        s.pushUserType("BuildingOperateVisitor", visitor);
        s.pushUserType(homescript::kObjectType, building);
    });
}

}  // namespace

void BuildingOperateVisitor::visitTaskFinishNow(GameObject* building) {
    visitWith("TaskCenter.visitTaskFinishNow", this, building);
}

void BuildingOperateVisitor::visitTaskBoostup(GameObject* building) {
    visitWith("TaskCenter.visitTaskBoostup", this, building);
}

bool BuildingOperateVisitor::isNeedBoostup(GameObject* building) {
    // Stays false when no answer is read, so no boost is offered then.
    bool need = false;
    homescript::call(
        "TaskCenter.isNeedBoostup", {building}, 1, 1,
        [&](kestrel::ScriptSystem& s) { s.pushUserType(homescript::kObjectType, building); },
        [&](kestrel::ScriptSystem& s) { need = s.popBool(); });
    return need;
}

BuildingOperateVisitor::~BuildingOperateVisitor() { kestrel::forgetScriptOwnership(this); }
