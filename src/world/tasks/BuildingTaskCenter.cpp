/*
 * Bridges the game and the scripts' TaskCenter functions. Requests from the game go through
 * callTask, which looks up the script function, holds the objects, pushes the arguments and reads
 * the result; the scripts call back through the notify methods and borrow progress displayers. The
 * displayers move between a free and an in-use list, both owning them. The paused flag stops the
 * timer's updates between cacheToPause and resumeFromCache.
 */
#include "src/world/tasks/BuildingTaskCenter.h"

#include <algorithm>
#include <optional>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/GameClient.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/GameController.h"
#include "src/world/objects/GameObject.h"
#include "src/world/tasks/BuildtaskListener.h"
#include "src/world/ScriptObjects.h"
#include "src/ui/TaskProgressDisplayer.h"

namespace {

constexpr const char* kObjectType = "GameObject";
constexpr const char* kListenerType = "BuildtaskListener";

// Returns a reference, so the constructor and destructor can set the pointer; it doesn't own the
// centre.
BuildingTaskCenter*& theTaskCenter() {
    static BuildingTaskCenter* center = nullptr;
    return center;
}

// Calls the task function with the objects held for the call (the scripts may destroy
// them); `push` pushes the `arguments`. Its integer result (0 when `results` is 0),
// or none without the function.
template <typename Push>
std::optional<int32_t> callTask(const char* function, int results, std::initializer_list<GameObject*> objects,
                                int arguments, Push&& push) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // An empty result means the function wasn't found, which callers can tell from a script that
    // answered 0. Nothing has been pushed or held at this point.
    if (!scripts.getFunction(function)) return std::nullopt;
    std::vector<kestrel::ref_ptr<GameObject>> held;
    for (GameObject* object : objects) held.push_back(script::holdFor(object));
    push(scripts);
    scripts.call(arguments, results);
    // The result is read before endCall closes the call, and the held objects are released only
    // when this function returns.
    const int32_t result = results > 0 ? scripts.popInt() : 0;
    scripts.endCall();
    return result;
}

void callPlain(const char* function) {
    callTask(function, 0, {}, 0, [](kestrel::ScriptSystem&) {});
}

// The value of missing is returned only when the script function isn't there; an integer from the
// script passes through unchanged.
int32_t callWithObject(const char* function, GameObject* object, int32_t missing) {
    return callTask(function, 1, {object}, 1, [&](kestrel::ScriptSystem& s) {
               s.pushUserType(kObjectType, object);
           }).value_or(missing);
}

}  // namespace

BuildingTaskCenter* BuildingTaskCenter::instance() { return theTaskCenter(); }

BuildingTaskCenter::BuildingTaskCenter() { theTaskCenter() = this; }

BuildingTaskCenter::~BuildingTaskCenter() {
    // Each run of the world has its own; the scripts may keep the last one.
    kestrel::forgetScriptOwnership(this);
    // If a newer centre has already registered itself, its pointer is left in place.
    if (theTaskCenter() == this) theTaskCenter() = nullptr;
    // Without this the time system could call onTimer on a destroyed centre. The time system
    // itself may already be gone, hence the check.
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
}

void BuildingTaskCenter::init() {
    // These are only a starting stock: taskDisplayer makes another when the free list is empty.
    for (int32_t i = 0; i < kInitialDisplayers; ++i) free_.emplace_back(new TaskProgressDisplayer());
    callPlain("TaskCenter.init");
    paused_ = false;
}

void BuildingTaskCenter::close() {
    // The script runs while the displayers still exist, so it can give back the ones it borrowed;
    // both lists are dropped afterwards.
    callTask("TaskCenter.close", 0, {}, 1, [](kestrel::ScriptSystem& s) { s.pushBool(true); });
    free_.clear();
    inUse_.clear();
}

void BuildingTaskCenter::clear() {
    callPlain("TaskCenter.clear");
    // Displayers the script didn't give back during the call are taken back here; unlike close,
    // this keeps them all for reuse.
    for (auto& displayer : inUse_) free_.push_back(std::move(displayer));
    inUse_.clear();
    paused_ = false;
}

bool BuildingTaskCenter::onTimer(uint64_t milliseconds) {
    if (paused_) return false;
    const double clock = GameClient::instance().getTime();
    // Clamped rather than cut off: 4294967296 ms would otherwise become 0, while here it becomes
    // 4294967295.
    const auto ms = static_cast<uint32_t>(std::min<uint64_t>(milliseconds, UINT32_MAX));
    callTask("TaskCenter.update", 0, {}, 2, [&](kestrel::ScriptSystem& s) {
        s.pushDouble(clock);
        s.pushUInt(ms);
    });
    return true;
}

int32_t BuildingTaskCenter::newTask(int32_t kind, GameObject* a, GameObject* b) {
    // Without the script function the answer is 1, as for the other newTask and boostup;
    // finishing, cancelling and collecting answer -1 instead.
    return callTask("TaskCenter.newTask", 1, {a, b}, 3, [&](kestrel::ScriptSystem& s) {
               s.pushInt(kind);
               s.pushUserType(kObjectType, a);
               s.pushUserType(kObjectType, b);
           }).value_or(1);
}

int32_t BuildingTaskCenter::newTask(int32_t kind, GameObject* object, uint32_t n) {
    const std::optional<int32_t> result = callTask("TaskCenter.newTask", 1, {object}, 3, [&](kestrel::ScriptSystem& s) {
        s.pushInt(kind);
        s.pushUserType(kObjectType, object);
        s.pushUInt(n);
    });
    // The listener hears only results the script gave, not the 1 standing for a missing function.
    // It is told after the call has ended, so a notifyNewTaskOk made by the script during the call
    // comes first.
    if (!result) return 1;
    if (listener_) listener_->notifyNewTaskResult(*result);
    return *result;
}

int32_t BuildingTaskCenter::boostup(int32_t kind, GameObject* object) {
    return callTask("TaskCenter.boostup", 1, {object}, 2, [&](kestrel::ScriptSystem& s) {
               s.pushInt(kind);
               s.pushUserType(kObjectType, object);
           }).value_or(1);
}

int32_t BuildingTaskCenter::finishNowTask(GameObject* object) { return callWithObject("TaskCenter.finishNowTask", object, -1); }

int32_t BuildingTaskCenter::cancelTask(GameObject* object) { return callWithObject("TaskCenter.cancelTask", object, -1); }

int32_t BuildingTaskCenter::cancelTaskFortarget(GameObject* object, uint32_t target) {
    return callTask("TaskCenter.cancelTaskFortarget", 1, {object}, 2, [&](kestrel::ScriptSystem& s) {
               s.pushUserType(kObjectType, object);
               s.pushUInt(target);
           }).value_or(-1);
}

int32_t BuildingTaskCenter::collect(GameObject* object, bool flag) {
    return callTask("TaskCenter.collect", 1, {object}, 2, [&](kestrel::ScriptSystem& s) {
               s.pushUserType(kObjectType, object);
               s.pushBool(flag);
           }).value_or(-1);
}

void BuildingTaskCenter::sellBuilding(GameObject* object) {
    callTask("TaskCenter.sellBuilding", 0, {object}, 1,
             [&](kestrel::ScriptSystem& s) { s.pushUserType(kObjectType, object); });
}

void BuildingTaskCenter::cacheToPause() {
    if (paused_) return;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction("TaskCenter.cacheToPause")) return;
    // Set between the lookup and the call, which is why callTask isn't used: without the script
    // function the centre stays unpaused, and a second cacheToPause from within the script returns
    // at once.
    paused_ = true;
    scripts.call(0, 0);
    scripts.endCall();
}

void BuildingTaskCenter::resumeFromCache() {
    if (!paused_) return;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction("TaskCenter.resumeFromCache")) return;
    // The mirror of cacheToPause: the flag is cleared before the script runs, and stays set if the
    // function isn't found.
    paused_ = false;
    scripts.call(0, 0);
    scripts.endCall();
}

bool BuildingTaskCenter::attachListener(int32_t kind, GameObject* object, BuildtaskListener* listener) {
    if (!instance()) return false;
    // Only a script answer of 0 counts as success; any other number, or no function at all, gives
    // false.
    return callTask("TaskCenter.attachListener", 1, {object}, 3, [&](kestrel::ScriptSystem& s) {
               s.pushInt(kind);
               s.pushUserType(kObjectType, object);
               s.pushUserType(kListenerType, listener);
           }) == std::optional<int32_t>(0);
}

// Sends a null listener through the same script function, so true again means that the script
// answered 0.
bool BuildingTaskCenter::detachListener(int32_t kind, GameObject* object) { return attachListener(kind, object, nullptr); }

void BuildingTaskCenter::taskTargets(int32_t kind, GameObject* object, BuildtaskListener* listener) {
    if (!instance()) return;
    callTask("TaskCenter.taskTargets", 0, {object}, 3, [&](kestrel::ScriptSystem& s) {
        s.pushInt(kind);
        s.pushUserType(kObjectType, object);
        s.pushUserType(kListenerType, listener);
    });
}

// ---- what the scripts call ------------------------------------------------------------

TaskProgressDisplayer* BuildingTaskCenter::taskDisplayer(GameObject* object) {
    kestrel::ref_ptr<TaskProgressDisplayer> displayer;
    if (free_.empty()) {
        displayer = new TaskProgressDisplayer();
    } else {
        // Taken from the front, while returned ones join the back, so the displayer that has been
        // free longest is lent first.
        displayer = free_.front();
        free_.erase(free_.begin());
    }
    inUse_.push_back(displayer);
    displayer->attachToObject(object);
    // The caller gets a plain pointer; the in-use list keeps the displayer alive until it is given
    // back, or until close drops it.
    return displayer.get();
}

void BuildingTaskCenter::backTaskDisplayer(TaskProgressDisplayer* displayer) {
    const auto lent = std::find_if(inUse_.begin(), inUse_.end(),
                                   [displayer](const auto& d) { return displayer && d.get() == displayer; });
    // A displayer given back twice, or never lent, stays where it is.
    if (lent == inUse_.end()) return;
    // Erasing the entry could release the last reference, so one is held here until the displayer
    // is on the free list.
    const kestrel::ref_ptr<TaskProgressDisplayer> back = *lent;
    inUse_.erase(lent);
    back->detach();
    free_.push_back(back);
}

void BuildingTaskCenter::notifyNewTaskOk(int32_t kind, uint32_t target) {
    if (listener_) listener_->notifyNewTaskOk(kind, target);
}

void BuildingTaskCenter::notifyTaskStart(int32_t kind, GameObject* object) {
    if (kind == kOperationBarTask) GameController::instance().showOperationBarFor(object);
}

void BuildingTaskCenter::notifyTaskEnd(int32_t kind, GameObject* object) {
    if (kind == kOperationBarTask) {
        GameController::instance().hideOperationBarFor(object);
    } else if (object && object->objInfo() == DataKeys::Moat) {
        GameController::instance().refreshMoatRows(object);
    }
}
