#pragma once

#include <cstdint>

class GameObject;

// How the scripts answer the operation bar's questions about a building's task: the
// cost of finishing it now, of boosting it, the time a boost has left. The calls
// below hand this visitor to the scripts' task centre.
class BuildingOperateVisitor {
public:
    // Forgotten by the scripts when it goes (see TroopVisitor).
    virtual ~BuildingOperateVisitor();
    virtual void onReceiveTaskFinishNow(int32_t cost, bool shortOf) = 0;
    virtual void onReceiveTaskBoostUp(int32_t cost, int32_t timeMs, bool shortOf) = 0;
    virtual void onReceiveTaskBoostUping(int32_t remainingMs) = 0;
    virtual void onReceiveResetTrap(int32_t, int32_t) {}

    // "TaskCenter.visitTaskFinishNow" and "TaskCenter.visitTaskBoostup" with this
    // visitor and the building.
    void visitTaskFinishNow(GameObject* building);
    void visitTaskBoostup(GameObject* building);
    // "TaskCenter.isNeedBoostup"; false without the function.
    static bool isNeedBoostup(GameObject* building);
};
