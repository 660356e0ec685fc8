#pragma once

#include <cstdint>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/TimeSystem.h"

class BuildtaskListener;
class GameObject;
class TaskProgressDisplayer;

// The native side of the scripts' "TaskCenter" table, where the rules of building,
// upgrading, training, research, boosting, collecting and selling live: it forwards
// the home controls' and the windows' requests to it, drives its task clock while the
// home scene runs (a 200 ms timer that the home controller adds), lends progress
// displays to it and passes its reports on to the open window. The world makes one;
// the process knows it by `instance()`. A missing script function is skipped and the
// operation gives its fallback. Main thread only.
class BuildingTaskCenter final : public kestrel::ITimerCallBack {
public:
    static constexpr int32_t kInitialDisplayers = 8;
    static constexpr uint64_t kTickMs = 200;
    // The task kind whose start and end the home scene's operation bar follows.
    static constexpr int32_t kOperationBarTask = 8;

    // The world's task centre; null before one is made or after it went.
    static BuildingTaskCenter* instance();

    BuildingTaskCenter();
    ~BuildingTaskCenter();
    BuildingTaskCenter(const BuildingTaskCenter&) = delete;
    BuildingTaskCenter& operator=(const BuildingTaskCenter&) = delete;

    // Eight displayers, "TaskCenter.init", running.
    void init();
    // "TaskCenter.close"(true), then every displayer let go.
    void close();
    // "TaskCenter.clear", every displayer free again, running.
    void clear();
    // Paused: false at once (the timer ends). Otherwise "TaskCenter.update" with the
    // server clock and the milliseconds.
    bool onTimer(uint64_t milliseconds) override;

    // "TaskCenter.newTask"; 1 without the function.
    int32_t newTask(int32_t kind, GameObject* a, GameObject* b);
    // The same with a number; the listener hears the result (not without the function).
    int32_t newTask(int32_t kind, GameObject* object, uint32_t n);
    // "TaskCenter.boostup"; 1 without the function.
    int32_t boostup(int32_t kind, GameObject* object);
    // These four give -1 without their function.
    int32_t finishNowTask(GameObject* object);
    int32_t cancelTask(GameObject* object);
    int32_t cancelTaskFortarget(GameObject* object, uint32_t target);
    int32_t collect(GameObject* object, bool flag);
    void sellBuilding(GameObject* object);
    // The scripts' tasks to their cache and the clock paused (once), and back.
    void cacheToPause();
    void resumeFromCache();
    bool isPaused() const { return paused_; }

    // "TaskCenter.attachListener" with the listener (detach: nil); true when the
    // scripts answer 0, false without a task centre or the function.
    static bool attachListener(int32_t kind, GameObject* object, BuildtaskListener* listener);
    static bool detachListener(int32_t kind, GameObject* object);
    // "TaskCenter.taskTargets" with the listener.
    static void taskTargets(int32_t kind, GameObject* object, BuildtaskListener* listener);
    void setBuildtaskListener(BuildtaskListener* listener) { listener_ = listener; }

    // ---- what the scripts call ----
    // A free displayer (a new one when none is), attached to the object.
    TaskProgressDisplayer* taskDisplayer(GameObject* object);
    // Back to the free ones; nil, or one not lent, changes nothing.
    void backTaskDisplayer(TaskProgressDisplayer* displayer);
    BuildtaskListener* getBuildtaskListener() const { return listener_; }
    void notifyNewTaskOk(int32_t kind, uint32_t target);
    // Kind 8: the operation bar shows the building's buttons.
    void notifyTaskStart(int32_t kind, GameObject* object);
    // Kind 8: the operation bar hides when the building is selected; any other kind of
    // a moat piece: its rows refresh.
    void notifyTaskEnd(int32_t kind, GameObject* object);

    size_t freeDisplayers() const { return free_.size(); }
    size_t displayersInUse() const { return inUse_.size(); }

private:
    std::vector<kestrel::ref_ptr<TaskProgressDisplayer>> free_;
    std::vector<kestrel::ref_ptr<TaskProgressDisplayer>> inUse_;
    BuildtaskListener* listener_ = nullptr;
    bool paused_ = false;
};
