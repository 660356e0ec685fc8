// The build-task bridge: the scripts' "TaskCenter" table driven from native requests
// and its clock, the progress displays it lends, and the window listening to it.
#include "src/world/tasks/BuildingTaskCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/scene/ProgressNode.h"
#include "src/app/GameClient.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/GameController.h"
#include "src/world/tasks/BuildtaskListener.h"
#include "src/world/SceneCreator.h"
#include "src/ui/TaskProgressDisplayer.h"
#include "tests/src/world/VisualsFixture.h"

namespace worldtest {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// A window's side of the tasks: every call noted.
class RecordingWindow : public BuildtaskListener {
public:
    void startUpdateTargetInfo() override { calls.push_back("startUpdateTargetInfo"); }
    void taskSingleTarget(uint32_t t, int32_t c, int32_t l) override {
        calls.push_back("taskSingleTarget " + std::to_string(t) + " " + std::to_string(c) + " " + std::to_string(l));
    }
    void notifyNewTaskResult(int32_t r) override { calls.push_back("notifyNewTaskResult " + std::to_string(r)); }
    void notifyNewTaskOk(int32_t k, uint32_t t) override {
        calls.push_back("notifyNewTaskOk " + std::to_string(k) + " " + std::to_string(t));
    }
    void notifyTargetStored(int32_t a, int32_t b, int32_t c, int32_t d) override {
        calls.push_back("notifyTargetStored " + std::to_string(a + b + c + d));
    }
    void notifyTasktime(uint32_t left, uint32_t total, float f) override {
        char line[64];
        std::snprintf(line, sizeof line, "notifyTasktime %u %u %.2f", left, total, f);
        calls.push_back(line);
    }
    void notifyTaskEnd() override { calls.push_back("notifyTaskEnd"); }
    void notifyTaskstatus(int32_t s) override { calls.push_back("notifyTaskstatus " + std::to_string(s)); }

    std::vector<std::string> calls;
};

// Every function of the table notes its call; a result can be set per function.
const char* const kTaskScript = R"(
TaskCenter = {}
answers = {}
local function note(name, ...)
    local line = name
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        if type(v) == "userdata" then line = line .. " object" else line = line .. " " .. tostring(v) end
    end
    calls[#calls + 1] = line
    return answers[name]
end
for _, name in ipairs({"init", "close", "clear", "update", "newTask", "boostup", "finishNowTask", "cancelTask",
                       "cancelTaskFortarget", "collect", "sellBuilding", "cacheToPause", "resumeFromCache",
                       "attachListener", "taskTargets"}) do
    TaskCenter[name] = function(...) return note(name, ...) end
end
)";

class TaskBridgeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        run(kTaskScript);
        tasks_ = world_.taskCenter();
        ASSERT_NE(tasks_, nullptr);
        ASSERT_EQ(BuildingTaskCenter::instance(), tasks_);
        tasks_->setBuildtaskListener(&window_);
    }
    void TearDown() override {
        tasks_->setBuildtaskListener(nullptr);
        WorldTest::TearDown();
    }
    GameObject* building(const char* record) { return MapSeralizer::instance().newBuilding(1, id(record), 0, 0, 10, 10, false); }

    BuildingTaskCenter* tasks_ = nullptr;
    RecordingWindow window_;
};

// Each request reaches its script function with its arguments; the fallbacks when the
// scripts lack one.
TEST_F(TaskBridgeTest, RequestsReachTheScripts) {
    GameObject* hut = building("WorkerHut");
    calls();
    run("answers.newTask = 0; answers.finishNowTask = 3; answers.collect = 7");
    EXPECT_EQ(tasks_->newTask(4, nullptr, hut), 0);
    EXPECT_EQ(tasks_->newTask(2, hut, 9u), 0);
    EXPECT_EQ(tasks_->finishNowTask(hut), 3);
    EXPECT_EQ(tasks_->collect(hut, true), 7);
    tasks_->sellBuilding(hut);
    EXPECT_THAT(calls(), ElementsAre("newTask 4 nil object", "newTask 2 object 9", "finishNowTask object",
                                     "collect object true", "sellBuilding object"));
    EXPECT_THAT(window_.calls, ElementsAre("notifyNewTaskResult 0")) << "only a task asked with a number";

    run("TaskCenter = {}");
    window_.calls.clear();
    struct Row {
        const char* what;
        int32_t got;
        int32_t fallback;
    } rows[] = {
        {"newTask", tasks_->newTask(4, nullptr, hut), 1},
        {"newTask with a number", tasks_->newTask(2, hut, 9u), 1},
        {"boostup", tasks_->boostup(1, hut), 1},
        {"finishNowTask", tasks_->finishNowTask(hut), -1},
        {"cancelTask", tasks_->cancelTask(hut), -1},
        {"cancelTaskFortarget", tasks_->cancelTaskFortarget(hut, 3), -1},
        {"collect", tasks_->collect(hut, false), -1},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.fallback) << r.what;
    EXPECT_THAT(window_.calls, IsEmpty()) << "no result to hear without the function";
}

// The scripts' clock runs until the tasks are cached; the tick after that ends the
// timer. Caching and resuming each reach the scripts once.
TEST_F(TaskBridgeTest, TheTaskClock) {
    GameClient::instance().notifySysncTime(1234.5);
    EXPECT_TRUE(tasks_->onTimer(200));
    EXPECT_THAT(calls(), ElementsAre("update 1234.5 200"));
    tasks_->cacheToPause();
    tasks_->cacheToPause();
    EXPECT_THAT(calls(), ElementsAre("cacheToPause"));
    EXPECT_FALSE(tasks_->onTimer(200));
    EXPECT_THAT(calls(), IsEmpty());
    tasks_->resumeFromCache();
    tasks_->resumeFromCache();
    EXPECT_THAT(calls(), ElementsAre("resumeFromCache"));
    EXPECT_TRUE(tasks_->onTimer(200));
    calls();
    // Without the scripts' functions the clock neither pauses nor resumes.
    run("TaskCenter.cacheToPause = nil");
    tasks_->cacheToPause();
    EXPECT_FALSE(tasks_->isPaused());
    GameClient::instance().notifySysncTime(0.0);
}

// A window listens while the scripts answer 0.
TEST_F(TaskBridgeTest, WindowsListenThroughTheScripts) {
    GameObject* camp = building("Camp");
    calls();
    run(R"(
        function TaskCenter.attachListener(kind, object, listener)
            if listener ~= nil then
                listener:startUpdateTargetInfo()
                listener:taskSingleTarget(7, 2, 3)
                listener:notifyTasktime(30, 60, 0.5)
                listener:notifyTargetStored(1, 2, 3, 4)
                listener:notifyTaskstatus(2)
                listener:notifyTaskEnd()
            end
            calls[#calls + 1] = "attachListener " .. kind .. " " .. tostring(listener ~= nil)
            return answers.attachListener
        end)");
    run("answers.attachListener = 0");
    EXPECT_TRUE(BuildingTaskCenter::attachListener(2, camp, &window_));
    EXPECT_THAT(window_.calls, ElementsAre("startUpdateTargetInfo", "taskSingleTarget 7 2 3", "notifyTasktime 30 60 0.50",
                                           "notifyTargetStored 10", "notifyTaskstatus 2", "notifyTaskEnd"));
    EXPECT_TRUE(BuildingTaskCenter::detachListener(2, camp));
    run("answers.attachListener = 1");
    EXPECT_FALSE(BuildingTaskCenter::attachListener(2, camp, &window_));
    EXPECT_THAT(calls(), ElementsAre("attachListener 2 true", "attachListener 2 false", "attachListener 2 true"));
    BuildingTaskCenter::taskTargets(5, camp, &window_);
    EXPECT_THAT(calls(), ElementsAre("taskTargets 5 object object"));
    run("TaskCenter.attachListener = nil");
    EXPECT_FALSE(BuildingTaskCenter::attachListener(2, camp, &window_)) << "no function";

    // The scripts reach the window through the centre.
    kestrel::ScriptSystem::instance().registerGlobalObject("GameWorld", "world", &world_);
    run("world:taskCenter():notifyNewTaskOk(3, 44)");
    EXPECT_EQ(window_.calls.back(), "notifyNewTaskOk 3 44");
    EXPECT_EQ(eval("world:taskCenter():getBuildtaskListener() ~= nil"), "true");
}

// What the tasks tell the home scene reaches its controls (their tests follow it
// there); before the controls are up it changes nothing.
TEST_F(TaskBridgeTest, NoticesForTheHomeSceneBeforeItsControls) {
    GameObject* camp = building("Camp");
    GameObject* moat = building("Moat");
    tasks_->notifyTaskStart(8, camp);
    tasks_->notifyTaskEnd(8, camp);
    tasks_->notifyTaskEnd(3, moat);
    tasks_->notifyTaskEnd(8, nullptr);
    EXPECT_EQ(GameController::instance().operationBar().building(), nullptr);
}

// The centre's life: eight displayers from the start, the scripts told of its start,
// its clearing and its end; after the world's end there is none.
TEST_F(TaskBridgeTest, StartClearAndClose) {
    EXPECT_EQ(tasks_->freeDisplayers(), 8u);
    tasks_->taskDisplayer(nullptr);
    tasks_->cacheToPause();
    calls();
    tasks_->clear();
    EXPECT_THAT(calls(), ElementsAre("clear"));
    EXPECT_EQ(tasks_->freeDisplayers(), 8u) << "the lent one back";
    EXPECT_FALSE(tasks_->isPaused());
    world_.shutdown();
    EXPECT_THAT(calls(), ElementsAre("close true"));
    EXPECT_EQ(world_.taskCenter(), nullptr);
    EXPECT_EQ(BuildingTaskCenter::instance(), nullptr);
    EXPECT_FALSE(BuildingTaskCenter::attachListener(1, nullptr, &window_)) << "no centre";
    world_.loadWorld();
    ASSERT_NE(world_.taskCenter(), nullptr) << "a new one with the next world";
    EXPECT_THAT(calls(), ElementsAre("init"));
    tasks_ = world_.taskCenter();
}

// ---- progress displays over buildings -----------------------------------------------

class TaskDisplayTest : public VisualsTest {};

// Eight displays to start with, a ninth when they are all lent; each given back once.
TEST_F(TaskDisplayTest, DisplaysAreLentAndGivenBack) {
    BuildingTaskCenter& tasks = *GameWorld::instance().taskCenter();
    std::vector<TaskProgressDisplayer*> lent;
    for (int i = 0; i < 9; ++i) lent.push_back(tasks.taskDisplayer(building("Tower", 4 + 4 * i, 10)));
    EXPECT_EQ(tasks.freeDisplayers(), 0u);
    EXPECT_EQ(tasks.displayersInUse(), 9u);
    // Four bars in the pool: the fifth display on has none.
    EXPECT_NE(lent[3]->bar(), nullptr);
    EXPECT_EQ(lent[4]->bar(), nullptr);
    tasks.backTaskDisplayer(lent[8]);
    EXPECT_EQ(tasks.freeDisplayers(), 1u) << "the ninth joins the pool";
    tasks.backTaskDisplayer(lent[8]);
    tasks.backTaskDisplayer(nullptr);
    EXPECT_EQ(tasks.freeDisplayers(), 1u) << "not twice";
    EXPECT_EQ(tasks.displayersInUse(), 8u);
}

// The scripts fill the bar; a fraction outside 0 to 1 is held there, with a warning.
TEST_F(TaskDisplayTest, TheScriptsFillTheBar) {
    GameObject* tower = building("Tower", 10, 10);
    kestrel::ScriptSystem::instance().registerGlobalObject("GameObject", "tower", tower);
    run("display = world:taskCenter():taskDisplayer(tower)");
    BuildingTaskCenter& tasks = *GameWorld::instance().taskCenter();
    ASSERT_EQ(tasks.displayersInUse(), 1u);
    run("display:notifyTaskRunning(30, 0.4)");
    kestrel::ref_ptr<kestrel::ProgressNode> bar = GameWorld::instance().sceneCreator()->attachProgressBar(tower->node(), {});
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), tower->node());
    EXPECT_FLOAT_EQ(bar->getPercent(), 0.4f);
    EXPECT_NEAR(bar->getCenter().y, 1.0f, 1e-5f) << "above the box's top";
    EXPECT_THAT(logOf([&] { run("display:notifyTaskRunning(0, 1.5)"); }), HasSubstr("notifyTaskRunning pro > 1.0f."));
    EXPECT_FLOAT_EQ(bar->getPercent(), 1.0f);
    EXPECT_THAT(logOf([&] { run("display:notifyTaskRunning(0, -2)"); }), HasSubstr("notifyTaskRunning pro < 0.0f."));
    EXPECT_FLOAT_EQ(bar->getPercent(), 0.0f);
    run("display:newHeader(3)");
    run("world:taskCenter():backTaskDisplayer(display)");
    EXPECT_EQ(bar->getParent(), nullptr) << "back in the pool";
    // Nil is no bar: a script error, and the pool is left as it is.
    EXPECT_THAT(eval("world:taskCenter():backTaskDisplayer(nil)"), HasSubstr("BuildingTaskCenter:backTaskDisplayer"));
    EXPECT_EQ(tasks.displayersInUse(), 0u);
}

}  // namespace
}  // namespace worldtest
