#include "src/state/shell/WaittingState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/state/battle/DefendState.h"
#include "src/state/shell/GameScene.h"
#include "tests/support/ShellScreens.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::ShellScreenTest;

// The screen that raised the curtain: told once it is closed.
class Caller : public wren::Ref {
public:
    void closed() {
        ++calls;
        if (onClosed) onClosed();
    }
    int calls = 0;
    std::function<void()> onClosed;
};

class CurtainTest : public ShellScreenTest {
protected:
    // A chained move starts on the frame after the one that ends the move before, and
    // its first frame counts no time: one frame late per link of the chain.
    static constexpr int kTolerance = 1;

    void SetUp() override {
        ShellScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The battle screen refuses a layout without the widgets it builds on.
        using Kind = skyfort::test::FixtureWidget::Kind;
        skyfort::test::FixtureLayout battle = {{"Defensing", Kind::Panel, "", 0, 0, 10, 10, {0, 0, 0}}};
        for (const char* const* name = DefendState::kRequiredWidgets; *name; ++name) {
            battle.push_back({*name, Kind::Panel, "", 0, 0, 10, 10, {0, 0, 0}});
        }
        writeScreen("BattleDefend.ejson", battle, {0, 0, 0}, false);
        app_ = startScreens();
        curtain_ = WaittingState::instance();
        caller_ = new Caller();
    }
    void TearDown() override {
        if (caller_) caller_->release();
        ShellScreenTest::TearDown();
    }

    wren::ui::Widget* part(const char* name) const { return wren::ui::findWidgetByName(curtain_->layout(), name); }
    // Frames stepped until `done` holds, at most `limit`; -1 when it never does.
    int framesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int frame = 0; frame <= limit; ++frame) {
            if (done()) return frame;
            step();
        }
        return -1;
    }
    bool switchingTo(const char* name) const {
        BaseAppState* state = app_->findState(name);
        return app_->getScene()->pendingState() == state || app_->getScene()->currentState() == state;
    }
    static int frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

    AppGame* app_ = nullptr;
    WaittingState* curtain_ = nullptr;
    Caller* caller_ = nullptr;
};

TEST_F(CurtainTest, DataReadyAtOnceRunsTheWholeWayThrough) {
    curtain_->show(4);
    ASSERT_TRUE(curtain_->isShown());
    EXPECT_EQ(curtain_->layout()->getParent(), app_->getScene());
    EXPECT_EQ(curtain_->layout()->getLocalZOrder(), 100000);
    EXPECT_FALSE(part("Image_shield")->isVisible());
    curtain_->notifyLoaded();
    curtain_->runWeaponAction(WaittingState::kOpening);

    // Doors 0.5 s and a 0.2 s pause, tools 0.5 s, shield 0.5 s and a 0.15 s pause.
    const int switched = framesUntil([&] { return switchingTo("WarState"); });
    EXPECT_GE(switched, frames(1.85));
    EXPECT_LE(switched, frames(1.85) + 3 * kTolerance);
    EXPECT_TRUE(curtain_->isShown());
    // Then tools out 0.5 s, shield 0.5 s, doors 0.5 s.
    const int hidden = switched + framesUntil([&] { return !curtain_->isShown(); });
    EXPECT_GE(hidden, frames(3.35));
    EXPECT_LE(hidden, frames(3.35) + 6 * kTolerance);
    EXPECT_EQ(curtain_->type(), 0);
    EXPECT_FALSE(curtain_->isDataReady());
}

TEST_F(CurtainTest, WithoutToolsTheCallerIsCalledOnceTheDoorsHaveClosed) {
    int calledAt = -1;
    int frame = 0;
    caller_->onClosed = [&] {
        calledAt = frame;
        // The caller has its data at once.
        curtain_->notifyLoaded();
        curtain_->runDoorAction(WaittingState::kOpening);
    };
    curtain_->show(3, caller_, static_cast<wren::SEL_CallFunc>(&Caller::closed));
    EXPECT_EQ(part("Panel_Fighting"), nullptr);
    for (; frame < 120 && curtain_->isShown(); ++frame) step();
    EXPECT_EQ(caller_->calls, 1);
    EXPECT_GE(calledAt, frames(0.7));
    EXPECT_LE(calledAt, frames(0.7) + kTolerance);
    EXPECT_GE(frame, frames(1.2));
    EXPECT_LE(frame, frames(1.2) + 2 * kTolerance);
    EXPECT_FALSE(curtain_->isShown());
}

// The data of a battle without tools arrives while the doors still close: the doors
// finish, the caller is called, and the curtain opens.
TEST_F(CurtainTest, AnOpeningAskedForWhileTheDoorsCloseWaitsForThem) {
    for (int type : {3, 5, 6}) {
        caller_->calls = 0;
        curtain_->show(type, caller_, static_cast<wren::SEL_CallFunc>(&Caller::closed));
        step(frames(0.3));
        curtain_->notifyLoaded();
        curtain_->runDoorAction(WaittingState::kOpening);
        EXPECT_EQ(curtain_->mode(), WaittingState::kClosing) << type;
        const int hidden = framesUntil([&] { return !curtain_->isShown(); }, 180);
        EXPECT_GT(hidden, 0) << type << ": the curtain opened";
        EXPECT_EQ(caller_->calls, 1) << type;
    }
}

// A screen that leaves at once says the data has come before it raises the curtain
// (the battle preparation's and the battle's way home, the replay's): the curtain
// closes, calls it, and opens again by itself.
TEST_F(CurtainTest, DataComeBeforeTheShowOpensItOnceClosed) {
    // A curtain before it went the whole way, and left off opening.
    curtain_->show(4);
    curtain_->notifyLoaded();
    curtain_->runWeaponAction(WaittingState::kOpening);
    ASSERT_GT(framesUntil([&] { return !curtain_->isShown(); }), 0);
    for (int type : {3, 5, 6}) {
        caller_->calls = 0;
        curtain_->notifyLoaded();
        curtain_->show(type, caller_, static_cast<wren::SEL_CallFunc>(&Caller::closed));
        EXPECT_TRUE(curtain_->isDataReady()) << type;
        const int hidden = framesUntil([&] { return !curtain_->isShown(); }, 180);
        EXPECT_GE(hidden, frames(1.2)) << type << ": closed, then opened";
        EXPECT_LE(hidden, frames(1.2) + 2 * kTolerance) << type;
        EXPECT_EQ(caller_->calls, 1) << type;
    }
    // Once gone it forgets: the next curtain waits for its own data.
    curtain_->show(5, caller_, static_cast<wren::SEL_CallFunc>(&Caller::closed));
    EXPECT_FALSE(curtain_->isDataReady());
    step(frames(2.0));
    EXPECT_TRUE(curtain_->isShown());
    EXPECT_TRUE(curtain_->isClosed());
}

// Leaving the scene frees the scripts' effects: the test looks at the game then.
std::function<void()>* g_onSceneLeft = nullptr;
int noteSceneLeft(lua_State*) {
    if (g_onSceneLeft) (*g_onSceneLeft)();
    return 0;
}

TEST_F(CurtainTest, TypesActOnceClosed) {
    record({"LuaEntry.loadHomeBuilding", "BigMapProtocol.getTownMapData", "EffectControl.freeAll"});
    lua_register(lua(), "noteSceneLeft", noteSceneLeft);
    answer("EffectControl.freeAll", "function() noteSceneLeft() end");
    struct Case {
        int type;
        const char* state;  // the switch asked for, or none
        std::vector<std::string> scripts;
        bool leavesScene;
    } cases[] = {
        {1, "WarState", {"EffectControl.freeAll()", "LuaEntry.loadHomeBuilding()"}, true},
        {2, "DefendState", {}, false},
        {4, "WarState", {}, false},
        {7, nullptr, {}, false},
        {8, nullptr, {"BigMapProtocol.getTownMapData()"}, false},
    };
    for (const Case& c : cases) {
        app_->translateState("HomeState", false);
        // What had happened when the scene mode was left.
        bool scriptCalledFirst = false;
        bool switchedFirst = false;
        int leaves = 0;
        std::function<void()> onLeft = [&] {
            ++leaves;
            // The recorder lists the effects' call itself before it answers.
            scriptCalledFirst = evalLua("#CALLS") != "1";
            switchedFirst = c.state && switchingTo(c.state);
        };
        g_onSceneLeft = &onLeft;
        curtain_->show(c.type);
        step(frames(1.85) + 4);
        g_onSceneLeft = nullptr;
        EXPECT_EQ(calls(), c.scripts) << c.type;
        EXPECT_EQ(leaves, c.leavesScene ? 1 : 0) << c.type;
        EXPECT_FALSE(scriptCalledFirst) << c.type;
        EXPECT_FALSE(switchedFirst) << c.type;
        if (c.state) {
            EXPECT_TRUE(switchingTo(c.state)) << c.type;
        }
        step();
        if (!c.state) {
            EXPECT_EQ(app_->getScene()->currentState(), app_->findState("HomeState")) << c.type;
        }
        // Without data the curtain stays closed with the tools in.
        EXPECT_TRUE(curtain_->isShown()) << c.type;
        EXPECT_TRUE(curtain_->isClosed()) << c.type;
        curtain_->hide();
    }
}

TEST_F(CurtainTest, DataNeverReadyLeavesItClosedWithTheToolsIn) {
    curtain_->show(4);
    step(frames(3.0));
    EXPECT_TRUE(curtain_->isShown());
    EXPECT_TRUE(curtain_->isClosed());
    EXPECT_TRUE(switchingTo("WarState"));
    // The engine's exponential ease ends a thousandth short of its target.
    constexpr float kEaseShort = 1.0f;
    wren::ui::Widget* sword = part("Image_sword");
    const wren::Size size = sword->getContentSize();
    EXPECT_NEAR(sword->getPositionX(), 0.5f * size.width, kEaseShort);
    EXPECT_NEAR(sword->getPositionY(), -0.5f * size.height, kEaseShort);
    EXPECT_TRUE(part("Image_shield")->isVisible());
    for (const char* door : {"Image_up_left", "Image_up_right", "Image_down_left", "Image_down_right"}) {
        EXPECT_NEAR(part(door)->getPositionX(), 0.0f, kEaseShort) << door;
        EXPECT_NEAR(part(door)->getPositionY(), 0.0f, kEaseShort) << door;
    }
    // The data comes late: the curtain opens and goes.
    curtain_->notifyLoaded();
    curtain_->runWeaponAction(WaittingState::kOpening);
    EXPECT_GT(framesUntil([&] { return !curtain_->isShown(); }, 120), frames(1.5) - 1);
}

TEST_F(CurtainTest, ASecondShowTakesTheFirstCurtainDown) {
    curtain_->show(7);
    wren::ui::Widget* first = curtain_->layout();
    first->retain();
    curtain_->show(4, caller_, static_cast<wren::SEL_CallFunc>(&Caller::closed));
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_NE(curtain_->layout(), first);
    first->release();
    int curtains = 0;
    for (wren::Node* child : app_->getScene()->getChildren()) curtains += child->getLocalZOrder() == 100000 ? 1 : 0;
    EXPECT_EQ(curtains, 1);
    // The second's caller is called, not the first type's switch.
    step(frames(1.85) + 4);
    EXPECT_EQ(caller_->calls, 1);
    EXPECT_FALSE(switchingTo("WarState"));
}

TEST_F(CurtainTest, AReconnectTakesItDown) {
    curtain_->show(4);
    step(10);
    GameClient::instance().cleanUpForReconnectNet();
    EXPECT_FALSE(curtain_->isShown());
    step(frames(2.0));
    EXPECT_FALSE(switchingTo("WarState"));
}

}  // namespace
