/*
 * Runs the daily task screen against a small layout, task table and scripts written by the
 * fixture. A test fills the Lua table TASKS and opens the screen; the screen asks DailyTask.visit,
 * which hands each task back to it, and the screen builds groups and rows from them.
 * DailyTask.getHashID links a task id to its record, from which names, needs and rewards come.
 * Taps then lead to the details, to collecting a reward or to closing, and the results are read
 * from the widgets, the recorded calls and the posted events. Race, awaited defence and preview
 * nodes live in singletons, so TearDown resets them.
 */
#include "src/state/popups/DailyTaskState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Kestrel/src/os/FileSystem.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/GameController.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/SceneIconMan.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"
#include "tests/support/GuideOverlay.h"
#include "tests/support/ScreenHarness.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::FixtureWidget;
using skyfort::test::Rgb;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using Kind = FixtureWidget::Kind;

// The id the Lua table HASH gives for a task. It is hashed from the name in the table's first
// column, so the two spellings must match or the task counts as unknown.
uint32_t taskKey(const char* name) { return kestrel::HashString(name).id(); }

// The screen: the list in its window with the group and row templates beside it, the
// details window over the same place, the covers and the buttons.
constexpr float kTaskGroupHeight = 130, kTaskTitleY = 90, kTaskRowHeight = 80;
// Two buttons are named Button_receive, one in the row template and one in the details, so a test
// has to look them up through their parent. Positions matter too: cell lies at 20, 300 and cell2
// at 30, 310, which gives the rows their offset of 10, and the tests work out touch points and
// arrow positions from the sizes here.
const FixtureLayout& dailyTaskLayout() {
    const Rgb white{255, 255, 255};
    static const FixtureLayout rows = {
        {"main_cover", Kind::Button, "", 568, 320, 1136, 640, {20, 20, 20}},
        {"main_cover_0", Kind::Panel, "", 0, 0, 1136, 640, {0, 0, 0}, "", false},
        {"window", Kind::Panel, "", 168, 40, 800, 560, {60, 40, 20}},
        {"title", Kind::Label, "window", 400, 530, 0, 0, white, "-"},
        {"list", Kind::List, "window", 20, 20, 760, 480, {40, 40, 60}},
        {"cell", Kind::Panel, "window", 20, 300, 760, kTaskGroupHeight, {70, 90, 70}},
        {"bg_title", Kind::Panel, "cell", 0, kTaskTitleY, 760, 40, {90, 60, 90}},
        {"Label_tasktype", Kind::Label, "bg_title", 200, 20, 0, 0, white, "-"},
        {"dot", Kind::Image, "bg_title", 20, 20, 16, 16, white},
        {"bg_Recommend", Kind::Image, "bg_title", 600, 20, 60, 30, white},
        {"bg_Recommend_long", Kind::Image, "bg_title", 650, 20, 120, 30, white},
        {"cell2", Kind::Panel, "window", 30, 310, 740, kTaskRowHeight, {100, 100, 140}},
        {"Button_receive", Kind::Button, "cell2", 650, 40, 100, 60, {60, 200, 60}},
        {"Label_taskname", Kind::Label, "cell2", 200, 40, 0, 0, white, "template"},
        {"window_content", Kind::Panel, "", 168, 40, 800, 560, {30, 60, 90}},
        {"Label_content_title", Kind::Label, "window_content", 400, 520, 0, 0, white, "-"},
        {"Label_name", Kind::Label, "window_content", 400, 470, 0, 0, white, "-"},
        {"Label_content", Kind::Label, "window_content", 400, 420, 0, 0, white, "-"},
        {"Label_award", Kind::Label, "window_content", 400, 360, 0, 0, white, "-"},
        {"Label_crystal", Kind::Label, "window_content", 200, 300, 0, 0, white, "-"},
        {"icon_crystal", Kind::Image, "window_content", 150, 300, 30, 30, white},
        {"Label_magicspring", Kind::Label, "window_content", 400, 300, 0, 0, white, "-"},
        {"icon_magicspring", Kind::Image, "window_content", 350, 300, 30, 30, white},
        {"Label_gems", Kind::Label, "window_content", 600, 300, 0, 0, white, "-"},
        {"icon_gems", Kind::Image, "window_content", 550, 300, 30, 30, white},
        {"texture_soldier", Kind::Image, "window_content", 200, 150, 120, 120, white},
        {"texture_build", Kind::Image, "window_content", 600, 150, 120, 120, white},
        {"Button_receive", Kind::Button, "window_content", 400, 50, 140, 60, {60, 200, 60}},
        {"exit", Kind::Button, "", 1000, 590, 60, 60, {200, 40, 40}},
        {"return", Kind::Button, "", 200, 590, 60, 60, {40, 40, 200}},
    };
    return rows;
}

// The task table of the shared data (one record per thing a task is about, a level
// per task) and the race records the names come from.
const char* const kTaskTable =
    "Name,TaskID,TaskName,TaskContent,TaskTpye,NeedNum,NeedLv,TaskCrystal,TaskMagicspring,Taskgem\n"
    "String,int,String,String,int,int,int,int,int,int\n"
    "Tower,11,TID_TASK_BUILD,TID_TASK_BUILD_INFO,0,5,0,100,0,3\n"
    ",12,TID_TASK_UPGRADE,TID_TASK_UPGRADE_INFO,1,5,4,0,250,0\n"
    "FireBallSpell,21,TID_TASK_SPELL,TID_TASK_SPELL_INFO,0,2,0,10,10,0\n"
    "SingleBattle,31,TID_TASK_SINGLE,TID_TASK_SINGLE_INFO,0,1203,0,0,0,0\n"
    "OnlineBattle,41,TID_TASK_ONLINE,TID_TASK_ONLINE_INFO,0,3,0,0,0,0\n";
// The battle names SingleBattle and OnlineBattle have no record in either race table, so their
// tasks exist in the task table but have no race name to fill in.
const char* const kTaskRaceBuildings =
    "Name,Class,Size,NameTID\n"
    "String,String,Vector2F,String\n"
    "Tower,Defenses,3x3,TID_TOWER\n";
const char* const kTaskRaceUnits =
    "Name,Class,Size,NameTID\n"
    "String,String,Vector2F,String\n"
    "FireBallSpell,Spell,1x1,TID_FIREBALL\n";

// The second race lists the buildings but not the units, so a test with the spell has to run as
// the first race.
std::string taskWorldConfig() {
    return "<World><Datacenter><RaceData>"
           "<mankind><t file='datafiles/task/buildings.csv' flag='1'/><t file='datafiles/task/units.csv'/></mankind>"
           "<orc><t file='datafiles/task/buildings.csv' flag='1'/></orc>"
           "</RaceData><ShareData><t file='datafiles/task/tasks.csv'/></ShareData></Datacenter></World>";
}

// Records the codes of the user events that pass by.
class DailyTaskEventCodes : public kestrel::UserEventListener {
public:
    // Keeps just the code of a user event, which is enough to tell whether the task count was
    // announced.
    bool onUserEvent(kestrel::XEvent* event) override {
        if (event->m_type == kestrel::EVT_USER) codes.push_back(event->m_data.m_user.m_u0);
        return false;
    }
    std::vector<int32_t> codes;
};

class DailyTaskTest : public skyfort::test::ScreenTest {
protected:
    // The tables and configurations are written before the screens start and before the asset
    // updater reports its end, after which the shared data must exist. Written later, they would
    // be missing when the data centre is built.
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("DailyTaskState.ejson", dailyTaskLayout());
        writeBundle("datafiles/task/tasks.csv", kTaskTable);
        writeBundle("datafiles/task/buildings.csv", kTaskRaceBuildings);
        writeBundle("datafiles/task/units.csv", kTaskRaceUnits);
        writeBundle("datafiles/world.cfg", taskWorldConfig());
        // The engine layer's scene, for the previews of the details.
        writeBundle("datafiles/scene/scene.cfg", "<Scene/>");
        writeBundle("datafiles/scene/nodes/mankind/Tower1.x",
                    "<n t='scene2d.sprite' id='body'><sprite v0='-0.5, -0.2' v1='-0.5, 1' v2='0.5, 1' v3='0.5, -0.2'/></n>");
        // A key alone has itself as its text; with a second value the text is the key, a space and
        // that value. TID_TASK_BUILD thus reads "TID_TASK_BUILD %s", and a filled label shows both
        // which text was used and what went into it.
        writeLanguage(skyfort::test::identityTexts({{"TID_MISSION"},
                                                    {"TID_FIGHT"},
                                                    {"TID_RECOMMENDED_TASK"},
                                                    {"TID_RESEARCH_UPGRADE"},
                                                    {"TID_INFRASTRUCTURE"},
                                                    {"TID_JOIN_BATTLE"},
                                                    {"TID_ACHIEVEMENT_ACCEPT"},
                                                    {"TID_TASK_DESCRIPTION"},
                                                    {"TID_TASK_REWARD"},
                                                    {"TID_TOWER"},
                                                    {"TID_FIREBALL"},
                                                    {"TID_1203_NAME"},
                                                    {"TID_1203_NAME_ORC"},
                                                    {"TID_TASK_BUILD", "%s"},
                                                    {"TID_TASK_BUILD_INFO", "%s then %d"},
                                                    {"TID_TASK_UPGRADE", "%s"},
                                                    {"TID_TASK_UPGRADE_INFO", "%s to %d"},
                                                    {"TID_TASK_SPELL", "%s"},
                                                    {"TID_TASK_SPELL_INFO", "%s x %d"},
                                                    {"TID_TASK_SINGLE"},
                                                    {"TID_TASK_SINGLE_INFO", "%d %s"},
                                                    {"TID_TASK_ONLINE"},
                                                    {"TID_JOIN_ONLINE_INFO_ORC", "%s %d"},
                                                    {"TID_JOIN_ONLINE_INFO_MANKIND", "%s %d"}}));
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        GameClient::instance().notifyAssetupdaterFinish(0);
        ASSERT_NE(GameWorld::instance().shareDataCenter(), nullptr);
        record({"DailyTask.visit", "DailyTask.getHashID", "DailyTask.getReward", "DailyTask.getStatebyID",
                "DailyTask.FirstGuideTask", "FirstGuide.nextStep"});
        // Tasks: {id, type, state}; the data ids by task id.
        runLua("TASKS = {}\nHASH = {}");
        // Calls the screen back once per entry of TASKS, with id and type first and the state as
        // the fourth argument; the other arguments are 0. The callback runs inside the visit call,
        // so the list is filled without waiting for an event.
        answer("DailyTask.visit",
               "function(v) for _, t in ipairs(TASKS) do v:onReceiveDailyTask(t[1], t[2], 0, t[3], 0, 0, 0) end end");
        // An id without an entry gives 0, which is how task 99 becomes a task without a record.
        answer("DailyTask.getHashID", "function(id) return HASH[id] or 0 end");
        answer("DailyTask.getReward", "true");
        // Tasks 11 and 12 share the name Tower: they are two levels of one record, so the name
        // alone does not tell them apart and the task id has to pick the level.
        for (const auto& [task, name] : std::vector<std::pair<int, const char*>>{
                 {11, "Tower"}, {12, "Tower"}, {21, "FireBallSpell"}, {31, "SingleBattle"}, {41, "OnlineBattle"}}) {
            runLua("HASH[" + std::to_string(task) + "] = " + std::to_string(taskKey(name)));
        }
        screen_ = dynamic_cast<DailyTaskState*>(app_->findState("DailyTaskState"));
        ASSERT_NE(screen_, nullptr);
    }
    void TearDown() override {
        // The listener is a member of the fixture and must be taken off before the fixture is
        // destroyed, or the engine would keep a pointer to a dead object.
        if (listening_) kestrel::Kestrel::removeUserEventListener(&events_);
        if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->setWaitDefense(false);
        GameController::instance().clearWidgetNodes();
        // Race and awaited defence outlive a test. Left changed, they would alter the names shown,
        // or make collecting fail, in whichever test runs next.
        GameWorld::instance().setRace(1);
        ScreenTest::TearDown();
    }

    // Tasks as {id, type, state}, then the screen opened.
    void setTasks(const std::vector<std::vector<int>>& tasks) {
        // Builds a Lua table as text: {{11, 2, 1}} becomes "TASKS = {{11, 2, 1}, }". Lua accepts
        // the trailing comma, and an empty list gives an empty table.
        std::string lua = "TASKS = {";
        for (const auto& t : tasks) {
            lua += "{" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " + std::to_string(t[2]) + "}, ";
        }
        runLua(lua + "}");
    }
    // The tasks must be set first, because the screen asks for them while it opens. The refresh
    // and the frame after it lay out the list, so that positions read and rows tapped afterwards
    // are the final ones. A failed ASSERT here leaves only this helper, not the calling test.
    void open(const std::vector<std::vector<int>>& tasks) {
        setTasks(tasks);
        app_->openState("DailyTaskState", STATE_ACTION_NONE);
        ASSERT_TRUE(screen_->isActive());
        ASSERT_NE(screen_->list(), nullptr);
        screen_->list()->refreshView();
        step();
    }
    wren::ui::Widget* widget(const char* name) const { return wren::ui::findWidgetByName(screen_->root(), name); }
    // Searches the details window's own children, since a search from the root could find the row
    // template's Button_receive instead.
    wren::ui::Widget* details(const char* name) const {
        wren::ui::Widget* content = widget("window_content");
        return content ? content->getChildWidgetByName(name) : nullptr;
    }
    std::vector<wren::ui::Widget*> groups() const {
        std::vector<wren::ui::Widget*> out;
        for (wren::ui::Widget* item : screen_->list()->getItems()) out.push_back(item);
        return out;
    }
    // A group also holds its title bar, so rows are picked by the template's name, which their
    // copies keep. They come in child order, which is top row first.
    static std::vector<wren::ui::Widget*> rowsOf(wren::ui::Widget* group) {
        std::vector<wren::ui::Widget*> rows;
        for (wren::Node* child : group->getChildren()) {
            if (child->getName() == "cell2") rows.push_back(static_cast<wren::ui::Widget*>(child));
        }
        return rows;
    }
    void listen() {
        kestrel::Kestrel::addUserEventListener(&events_);
        listening_ = true;
    }
    // A missing file gives an empty string, the same as an empty one. The test of the single write
    // relies on this: it deletes the file and expects "" afterwards.
    std::string storedTask() const {
        const std::string path = kestrel::FileSystem::instance()->getCachePath() + "/" + AppGame::kReconmmedTaskFile;
        std::string bytes;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[256];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
            std::fclose(file);
        }
        return bytes;
    }
    void removeStoredTask() const {
        std::remove((kestrel::FileSystem::instance()->getCachePath() + "/" + AppGame::kReconmmedTaskFile).c_str());
    }
    // The tutorial's next steps the scripts were asked for since the last read of calls.
    int nextSteps() {
        // Reading the calls empties the record, so a second count starts from zero and other calls
        // made in the meantime are gone as well.
        int n = 0;
        for (const std::string& c : calls()) n += c.rfind("FirstGuide.nextStep(", 0) == 0 ? 1 : 0;
        return n;
    }
    // The tutorial running over its overlay; the guide's arrow.
    wren::ui::Widget* guideArrow() {
        FirstGuideState* overlay = skyfort::test::runGuideOverOverlay(*this);
        return overlay ? overlay->arrow() : nullptr;
    }

    AppGame* app_ = nullptr;
    DailyTaskState* screen_ = nullptr;
    DailyTaskEventCodes events_;
    bool listening_ = false;
};

// The order of the slots in the format decides, not the flag: "%s to %d" gives "Hut to 5" either
// way. A format is filled only when its slots fit one text and one number at most. "%s %s" would
// need a second text and "%n" would write to memory, so both come back unchanged.
TEST(DailyTaskText, FillsTheFormatInItsOwnOrderWhateverTheFlag) {
    struct Row {
        const char* format;
        const char* text;
        int number;
        bool numberFirst;
        const char* expected;
        const char* why;
    };
    const Row rows[] = {
        {"Win", "Hut", 5, false, "Win", "no slot: unchanged"},
        {"Win", "Hut", 5, true, "Win", "no slot, number first: unchanged"},
        {"Build %s", "Hut", 5, false, "Build Hut", "text only"},
        {"Reach %d", "Hut", 5, false, "Reach 5", "number only"},
        {"%s to %d", "Hut", 5, false, "Hut to 5", "text first, as the flag says"},
        {"%s to %d", "Hut", 5, true, "Hut to 5", "text first, the flag says otherwise"},
        {"%d x %s", "Hut", 5, true, "5 x Hut", "number first, as the flag says"},
        {"%d x %s", "Hut", 5, false, "5 x Hut", "number first, the flag says otherwise"},
        {"%s %s", "Hut", 5, false, "%s %s", "two texts for one: the format as it stands"},
        {"%n %s", "Hut", 5, false, "%n %s", "a conversion that writes memory: the format"},
        {"100%% %s", "Hut", 5, false, "100% Hut", "a percent sign"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DailyTaskState::formatTaskText(r.text, r.format, r.number, r.numberFirst), r.expected) << r.why;
    }
}

// The groups stand in the order 0, 2, 1, 3, whatever order the tasks arrive in, and a kind without
// tasks gets no group. The kind comes from the scripts' answer, not from the table's TaskTpye:
// task 11 has 0 there and still lands in group 3 when the scripts say so.
TEST_F(DailyTaskTest, GroupsTheTasksByKindWithAtMostFourRows) {
    struct Row {
        std::vector<std::vector<int>> tasks;
        std::vector<int> groupTypes;
        std::vector<size_t> rowCounts;
        const char* why;
    };
    const std::vector<Row> rows = {
        {{{11, 1, 0}, {12, 1, 0}, {11, 1, 0}, {12, 1, 0}, {11, 1, 0}, {12, 1, 0}}, {1}, {4}, "six of a kind: four rows"},
        {{{11, 3, 0}}, {3}, {1}, "one task: one row"},
        {{{12, 1, 0}, {11, 2, 0}}, {2, 1}, {1, 1}, "infrastructure above research"},
        {{{11, 3, 0}, {12, 0, 0}, {21, 1, 0}, {31, 2, 0}}, {0, 2, 1, 3}, {1, 1, 1, 1}, "all four in their order"},
        {{{11, 7, 0}, {12, -1, 0}, {21, 3, 0}}, {3}, {1}, "kinds outside the four groups are left out"},
    };
    for (const Row& r : rows) {
        open(r.tasks);
        std::vector<int> types;
        std::vector<size_t> counts;
        for (wren::ui::Widget* g : groups()) {
            types.push_back(g->getTag());
            counts.push_back(rowsOf(g).size());
        }
        EXPECT_EQ(types, r.groupTypes) << r.why;
        EXPECT_EQ(counts, r.rowCounts) << r.why;
        screen_->closeState(STATE_ACTION_NONE);
        // The closing gets some frames to finish, so that the next round opens a closed screen and
        // builds its list anew.
        step(20);
    }
}

TEST_F(DailyTaskTest, AGroupGrowsByItsRowsAndTheFirstTaskIsTheTopRow) {
    open({{11, 1, 1}, {12, 1, 0}, {11, 1, 0}, {12, 1, 0}, {11, 1, 0}, {12, 1, 0}, {21, 3, 0}});
    const std::vector<wren::ui::Widget*> g = groups();
    ASSERT_EQ(g.size(), 2u);
    // Six tasks: three row heights more than the template, the title three higher.
    EXPECT_FLOAT_EQ(g[0]->getContentSize().height, kTaskGroupHeight + 3 * kTaskRowHeight);
    EXPECT_FLOAT_EQ(g[0]->getChildWidgetByName("bg_title")->getPosition().y, kTaskTitleY + 3 * kTaskRowHeight);
    const std::vector<wren::ui::Widget*> rows = rowsOf(g[0]);
    ASSERT_EQ(rows.size(), 4u);
    // The templates lie 10 points apart on both axes.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_FLOAT_EQ(rows[i]->getPosition().x, 10.0f) << i;
        // From the top the rows lie at 250, 170, 90 and 10: the group's origin is at its bottom,
        // so the first task needs the largest y.
        EXPECT_FLOAT_EQ(rows[i]->getPosition().y, static_cast<float>(3 - i) * kTaskRowHeight + 10.0f) << i;
    }
    EXPECT_EQ(rows[0]->getTag(), 11);
    EXPECT_TRUE(rows[0]->getChildWidgetByName("Button_receive")->isVisible()) << "collectable";
    EXPECT_FALSE(rows[1]->getChildWidgetByName("Button_receive")->isVisible());
    EXPECT_EQ(rows[0]->getChildWidgetByName("Button_receive")->getTag(), 110);
    // One task: the template's size.
    EXPECT_FLOAT_EQ(g[1]->getContentSize().height, kTaskGroupHeight);
    EXPECT_FLOAT_EQ(g[1]->getChildWidgetByName("bg_title")->getPosition().y, kTaskTitleY);
    // Names from the task table, filled with the race record's name.
    EXPECT_EQ(skyfort::test::widgetText(rows[0]->getChildWidgetByName("Label_taskname")), "TID_TASK_BUILD TID_TOWER");
    EXPECT_EQ(skyfort::test::widgetText(rows[1]->getChildWidgetByName("Label_taskname")), "TID_TASK_UPGRADE TID_TOWER");
    EXPECT_EQ(skyfort::test::widgetText(rowsOf(g[1])[0]->getChildWidgetByName("Label_taskname")), "TID_TASK_SPELL TID_FIREBALL");
    // The header of the battle group.
    wren::ui::Widget* header = g[1]->getChildWidgetByName("bg_title");
    EXPECT_EQ(skyfort::test::widgetText(header->getChildWidgetByName("Label_tasktype")), "TID_JOIN_BATTLE");
    EXPECT_EQ(header->getChildWidgetByName("dot")->getColor(), wren::Color3B(186, 250, 31));
    EXPECT_FALSE(header->getChildWidgetByName("bg_Recommend_long")->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(widget("title")), "TID_MISSION");
}

// The id 0 answered for task 99 finds no record. The row is still made, and its label keeps the
// text it was copied with.
TEST_F(DailyTaskTest, UnknownTasksKeepTheTemplateName) {
    open({{99, 2, 0}});
    ASSERT_EQ(groups().size(), 1u);
    EXPECT_EQ(skyfort::test::widgetText(rowsOf(groups()[0])[0]->getChildWidgetByName("Label_taskname")), "template");
}

TEST_F(DailyTaskTest, ANewRecommendedTaskIsStoredOnce) {
    removeStoredTask();
    open({{21, 0, 0}});
    EXPECT_EQ(app_->getReconmmedTask(), 21);
    EXPECT_THAT(storedTask(), testing::HasSubstr("21"));
    // The same task again: the file is not written.
    removeStoredTask();
    post(DailyTaskState::kLoadedEvent);
    drainEvents();
    // The reload replaces the list; adding to it would leave two groups.
    EXPECT_EQ(groups().size(), 1u) << "reloaded";
    EXPECT_EQ(storedTask(), "");
    EXPECT_EQ(screen_->recommendedTask(), 21);
}

// The value 1 brings the cover to the front, where it takes the touches, and 0 puts it back to
// order 1. All three properties have to change together: a hidden cover that still took touches
// would block the screen.
TEST_F(DailyTaskTest, TheRewardCoverAndTheErrorEvent) {
    open({{11, 2, 0}});
    wren::ui::Widget* cover = screen_->root()->getChildWidgetByName("main_cover_0");
    ASSERT_NE(cover, nullptr);
    post(DailyTaskState::kRewardReadyEvent, 1);
    drainEvents();
    EXPECT_TRUE(cover->isVisible());
    EXPECT_TRUE(cover->isTouchEnabled());
    EXPECT_EQ(cover->getLocalZOrder(), DailyTaskState::kCoverFrontZ);
    post(DailyTaskState::kRewardReadyEvent, 0);
    drainEvents();
    EXPECT_FALSE(cover->isVisible());
    EXPECT_FALSE(cover->isTouchEnabled());
    EXPECT_EQ(cover->getLocalZOrder(), 1);
    post(DailyTaskState::kNetworkErrorEvent);
    drainEvents();
    // Closing after the error takes time, so half a second passes before the root is expected to
    // be gone.
    stepSeconds(0.5);
    EXPECT_FALSE(screen_->isActive());
    EXPECT_EQ(screen_->root(), nullptr);
    EXPECT_THAT(backStack(), Not(Contains(static_cast<KeyBackListener*>(screen_))));
}

TEST_F(DailyTaskTest, TheCoverClosesButNotDuringTheTutorial) {
    open({{11, 2, 0}});
    EXPECT_THAT(backStack(), Contains(static_cast<KeyBackListener*>(screen_)));
    // The cover shows around the window.
    tapAt(wren::Vec2(50, 50));
    stepSeconds(0.5);
    EXPECT_FALSE(screen_->isActive()) << "closed by the cover";

    wren::ui::Widget* arrow = guideArrow();
    ASSERT_NE(arrow, nullptr);
    open({{11, 2, 1}});
    // The arrow has to be showing beforehand, otherwise the last check, that leaving hides it,
    // would pass without the screen doing anything.
    FirstGuide::instance()->showArrow(wren::Vec2(300, 200), 0.0f);
    // Drops the calls made while opening, so that the counts below cover the taps alone.
    calls();
    tapAt(wren::Vec2(50, 50));
    stepSeconds(0.5);
    EXPECT_TRUE(screen_->isActive()) << "the tutorial keeps it open";
    EXPECT_EQ(nextSteps(), 0);
    tap(widget("exit"));
    stepSeconds(0.5);
    EXPECT_FALSE(screen_->isActive());
    EXPECT_EQ(nextSteps(), 1);
    EXPECT_FALSE(arrow->isVisible()) << "the way out was the step";
}

TEST_F(DailyTaskTest, CollectingAsksTheScriptsAndPostsTheCount) {
    open({{11, 2, 1}});
    listen();
    calls();
    wren::ui::Widget* button = rowsOf(groups()[0])[0]->getChildWidgetByName("Button_receive");
    tap(button);
    EXPECT_THAT(calls(), Contains("DailyTask.getReward(11)"));
    // The button is switched off straight after the tap, so the same reward can't be asked for
    // twice.
    EXPECT_FALSE(button->isEnabled());
    // The count event is posted, not sent directly, so it reaches the listener only when the
    // events are drained.
    drainEvents();
    EXPECT_THAT(events_.codes, Contains(DailyTaskState::kTaskCountEvent));
}

TEST_F(DailyTaskTest, CollectingWhileADefenceIsAwaitedIsRefused) {
    open({{11, 2, 1}});
    listen();
    // The refusal comes before the scripts are asked: no getReward call is made, the button stays
    // usable for a later try and a tip line tells the player why.
    GameWorld::instance().battleCenter()->setWaitDefense(true);
    calls();
    wren::ui::Widget* button = rowsOf(groups()[0])[0]->getChildWidgetByName("Button_receive");
    tap(button);
    EXPECT_THAT(calls(), Not(Contains("DailyTask.getReward(11)")));
    EXPECT_TRUE(button->isEnabled());
    ASSERT_FALSE(tipLines().empty());
    EXPECT_EQ(tipLines().back().text, "TID_FIGHT");
    // Without draining first, a count event still waiting in the queue would go unnoticed and the
    // check below would prove nothing.
    drainEvents();
    EXPECT_THAT(events_.codes, Not(Contains(DailyTaskState::kTaskCountEvent)));
}

TEST_F(DailyTaskTest, TheTutorialLocksTheListAfterItsTaskStep) {
    wren::ui::Widget* arrow = guideArrow();
    ASSERT_NE(arrow, nullptr);
    // Set before opening, because the opening itself uses it up: it clears the flag, asks for one
    // next step and locks the screen. The exit takes no touch, the list can't scroll, the row
    // opens no details and the screen stays off the back-key stack, which leaves collecting as the
    // way on.
    FirstGuide::instance()->setClickTaskPending(true);
    calls();
    open({{11, 2, 1}});
    EXPECT_EQ(nextSteps(), 1);
    EXPECT_FALSE(FirstGuide::instance()->clickTaskPending());
    EXPECT_FALSE(widget("exit")->isTouchEnabled()) << "the collect comes first";
    EXPECT_EQ(screen_->list()->getDirection(), wren::ui::ScrollView::Direction::NONE);
    EXPECT_FALSE(rowsOf(groups()[0])[0]->isTouchEnabled());
    EXPECT_THAT(backStack(), Not(Contains(static_cast<KeyBackListener*>(screen_))));
    // A collect (the list enabled by the tutorial's pointing) points the arrow at
    // the way out.
    screen_->pointAtReward();
    tap(rowsOf(groups()[0])[0]->getChildWidgetByName("Button_receive"));
    const wren::Vec2 exit = screen_->exitArrowPosition();
    // The exit button is centred on 1000, 590 and is 60 high, so the middle of its upper edge is
    // at 590 + 30 = 620.
    EXPECT_FLOAT_EQ(exit.x, 1000.0f);
    EXPECT_FLOAT_EQ(exit.y, 620.0f);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->getPosition(), exit);
}

TEST_F(DailyTaskTest, PointingAtTheRewardScrollsItsRowIntoView) {
    wren::ui::Widget* arrow = guideArrow();
    ASSERT_NE(arrow, nullptr);
    // Only task 31 can be collected, and its kind 3 puts it in the last group. The arrow must
    // therefore look for the collectable row instead of taking the first one.
    open({{11, 0, 0}, {12, 2, 0}, {21, 1, 0}, {31, 3, 1}});
    wren::ui::Widget* row = rowsOf(groups().back())[0];
    // Four groups of 130 in a list 480 high: the battle row starts out of sight.
    wren::ui::ListView* list = screen_->list();
    // The groups need 4 * 130 = 520 points, so without gaps the last one reaches 40 below the
    // list's lower edge. Its row sits 10 above the group's bottom and thus starts at about -30.
    ASSERT_LT(list->convertToNodeSpace(row->convertToWorldSpace(wren::Vec2())).y, 0.0f);
    screen_->pointAtReward();

    EXPECT_GE(list->convertToNodeSpace(row->convertToWorldSpace(wren::Vec2())).y, -0.01f) << "scrolled in";
    wren::ui::Widget* button = row->getChildWidgetByName("Button_receive");
    // The button is 100 by 60, so 50, 60 in its own coordinates is the middle of its upper edge.
    // It is read after the scrolling, which moves the button.
    const wren::Vec2 top = button->convertToWorldSpace(wren::Vec2(50, 60));
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_NEAR(arrow->getPositionX(), top.x, 0.01f);
    EXPECT_NEAR(arrow->getPositionY(), top.y, 0.01f);
}

// The table holds 1203 as the need of the battle task. The text shows 12 as its number, while the
// name's key uses the full 1203, with _ORC added for race 2. The format has %d before %s, so the
// number comes first.
TEST_F(DailyTaskTest, DetailsOfABattleNameItsLevelNumberFirst) {
    struct Row {
        int race;
        const char* expected;
    };
    for (const Row& r : {Row{1, "TID_TASK_SINGLE_INFO 12 TID_1203_NAME"}, Row{2, "TID_TASK_SINGLE_INFO 12 TID_1203_NAME_ORC"}}) {
        // The race is set before the screen opens, so that the texts are built for it.
        GameWorld::instance().setRace(r.race);
        open({{31, 3, 0}});
        tap(rowsOf(groups()[0])[0]);
        EXPECT_TRUE(widget("window_content")->isVisible());
        EXPECT_FALSE(widget("window")->isVisible());
        EXPECT_TRUE(widget("return")->isVisible());
        EXPECT_EQ(skyfort::test::widgetText(details("Label_content")), r.expected) << r.race;
        EXPECT_EQ(skyfort::test::widgetText(details("Label_name")), "TID_TASK_SINGLE") << "no race record: the plain text";
        EXPECT_TRUE(details("texture_soldier")->isVisible()) << "the battle picture";
        EXPECT_FALSE(details("texture_build")->isVisible());
        screen_->closeState(STATE_ACTION_NONE);
        step(20);
    }
}

TEST_F(DailyTaskTest, DetailsOfABuildingTask) {
    // The details ask the scripts for the state again. Answering 1 for task 11 and 0 for the
    // others gives the first row's details a collect button and the second row's none.
    answer("DailyTask.getStatebyID", "function(id) if id == 11 then return 1 end return 0 end");
    open({{11, 2, 1}, {12, 2, 0}});
    tap(rowsOf(groups()[0])[0]);
    EXPECT_EQ(skyfort::test::widgetText(details("Label_name")), "TID_TASK_BUILD TID_TOWER");
    // The 5 is the NeedNum of task 11. The upgrade task below has a NeedNum of 5 as well but shows
    // its NeedLv, 4.
    EXPECT_EQ(skyfort::test::widgetText(details("Label_content")), "TID_TASK_BUILD_INFO TID_TOWER then 5");
    EXPECT_EQ(skyfort::test::widgetText(details("Label_content_title")), "TID_TASK_DESCRIPTION");
    // Rewards: 100 crystal, no magic spring, 3 gems.
    EXPECT_TRUE(details("Label_crystal")->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(details("Label_crystal")), "100");
    // A reward of 0 hides its label together with its icon, so no "0" is shown.
    EXPECT_FALSE(details("Label_magicspring")->isVisible());
    EXPECT_FALSE(details("icon_magicspring")->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(details("Label_gems")), "3");
    EXPECT_TRUE(details("Button_receive")->isVisible()) << "collectable";
    // The building's preview hangs in its widget.
    EXPECT_TRUE(details("texture_build")->isVisible());
    EXPECT_FALSE(details("texture_soldier")->isVisible());
    // The preview is a node registered with the game controller. It must be removed again on both
    // ways out of the details, by collecting and by the return button, or such nodes would pile up
    // with each visit.
    EXPECT_EQ(GameController::instance().widgetNodeCount(), 1u);

    // Collecting in the details goes back to the list and lets the preview go.
    listen();
    calls();
    tap(details("Button_receive"));
    EXPECT_THAT(calls(), Contains("DailyTask.getReward(11)"));
    EXPECT_FALSE(widget("window_content")->isVisible());
    EXPECT_TRUE(widget("window")->isVisible());
    EXPECT_FALSE(widget("return")->isVisible());
    EXPECT_EQ(screen_->detailRow(), nullptr);
    // Collecting in the details also switches off the button of the row they were opened from, so
    // the reward can't be asked for again from the list.
    EXPECT_FALSE(rowsOf(groups()[0])[0]->getChildWidgetByName("Button_receive")->isEnabled());
    EXPECT_EQ(GameController::instance().widgetNodeCount(), 0u);
    drainEvents();
    EXPECT_THAT(events_.codes, Contains(DailyTaskState::kTaskCountEvent));

    // An upgrade task reads its level need; back from the details lets the preview go.
    tap(rowsOf(groups()[0])[1]);
    EXPECT_EQ(skyfort::test::widgetText(details("Label_content")), "TID_TASK_UPGRADE_INFO TID_TOWER to 4");
    EXPECT_FALSE(details("Button_receive")->isVisible()) << "not collectable";
    EXPECT_EQ(skyfort::test::widgetText(details("Label_magicspring")), "250");
    EXPECT_FALSE(details("Label_crystal")->isVisible());
    EXPECT_FALSE(details("icon_crystal")->isVisible());
    tap(widget("return"));
    EXPECT_FALSE(widget("window_content")->isVisible());
    EXPECT_TRUE(widget("window")->isVisible());
    EXPECT_EQ(GameController::instance().widgetNodeCount(), 0u);
}

TEST_F(DailyTaskTest, DetailsOfASpellShowItsIcon) {
    writeBundle("datafiles/test/task_icons.png", kestrel::test::solidPng(64, 64, 0, 0, 255));
    writeBundle("datafiles/texture/mankind_icon.xml",
                "<TextureAtlas imagePath='datafiles/test/task_icons.png' width='64' height='64'>"
                "<i n='FireBallSpell' x='0' y='0' w='64' h='64'/></TextureAtlas>");
    // The icon manager keeps the atlas it read last for the process: another race's
    // first, so that this test's atlas is read.
    SceneIconMan::instance()->findIcon(0, 2);
    // The icon needs the atlas written above, so the screen is opened only after the manager has
    // been made to forget its last one.
    open({{21, 1, 0}});
    tap(rowsOf(groups()[0])[0]);
    // The 2 is the spell's NeedNum, and the name comes from the unit table.
    EXPECT_EQ(skyfort::test::widgetText(details("Label_content")), "TID_TASK_SPELL_INFO TID_FIREBALL x 2");
    wren::ui::Widget* picture = details("texture_soldier");
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(details("texture_build")->isVisible());
    // The icon's blue in the middle of the picture.
    watch();
    step();
    // The picture is 120 by 120, so 60, 60 is its middle. Its own colour in the layout is white,
    // so pure blue there can only come from the icon.
    const wren::Vec2 middle = picture->convertToWorldSpace(wren::Vec2(60, 60));
    const auto pixel = rgbaAt(static_cast<int>(middle.x), static_cast<int>(middle.y));
    EXPECT_EQ(pixel.r, 0);
    EXPECT_EQ(pixel.g, 0);
    EXPECT_EQ(pixel.b, 255);
}

// The details open even without a record, but their labels keep the layout's "-", including the
// title, which for a known task is set to a fixed text.
TEST_F(DailyTaskTest, AnUnknownTaskShowsOnlyTheStaticDetails) {
    open({{99, 2, 0}});
    tap(rowsOf(groups()[0])[0]);
    EXPECT_TRUE(widget("window_content")->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(details("Label_content")), "-");
    EXPECT_EQ(skyfort::test::widgetText(details("Label_content_title")), "-") << "stopped before the texts";
}

TEST_F(DailyTaskTest, TheTutorialAsksTheScriptsAboutItsTask) {
    open({{11, 2, 0}});
    // The recorded function has no answer yet and returns nil, which must count as "no" and not as
    // an error. Once it answers, the number is passed through: 3 gives true and 4 false.
    EXPECT_FALSE(screen_->isFirstGuideTask(3)) << "the function answers nil";
    answer("DailyTask.FirstGuideTask", "function(n) return n == 3 end");
    EXPECT_TRUE(screen_->isFirstGuideTask(3));
    EXPECT_FALSE(screen_->isFirstGuideTask(4));
}

}  // namespace
