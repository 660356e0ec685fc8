/*
 * Checks the view of another player's base: its buttons, the owner's panel, the stores, and the
 * ways out to home, the world map, battle and the owner's profile. A visit sets the game mode,
 * opens through pushVisitPlayer and passes the curtain, after which the panel stays hidden until
 * the owner's answer arrives as an event. Script answers therefore have to be in place before the
 * visit or event that reads them. The same view object serves every visit of a test, while the
 * widget pointers are fetched again each time.
 */
#include "src/state/player/LookPlayerState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/state/player/OtherPlayerInfo.h"
#include "src/state/worldmap/BigMapState.h"
#include "tests/src/state/player/VisitFixture.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"

namespace {

using visittest::VisitTest;

// visit() stops at the hidden panel and visitShown() goes on until it shows; tests pick the one
// whose end state they need.
class BaseViewTest : public VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The view is looked up rather than created, so it has to be registered by the time the
        // base SetUp is done.
        view_ = LookPlayerState::find();
        ASSERT_NE(view_, nullptr);
    }
    // A visit as the opener starts it, through the curtain.
    void visit(int mode, int pid, bool otherCamp = false) {
        // The mode comes first because the view chooses its buttons by it when it opens.
        hometest::controller().setGameMode(mode);
        pushVisitPlayer::open(55, otherCamp, 3, pid);
        throughCurtain();
        // A failed ASSERT leaves only this helper, not the test that called it; layout_ and panel_
        // then keep their former values.
        ASSERT_TRUE(view_->isActive());
        layout_ = view_->root();
        panel_ = below(layout_, "Panel_Player_Info");
    }
    // The same, with the owner's answer in: the panel shows.
    void visitShown(int mode, int pid, bool otherCamp = false) {
        // Guild id 1 marks an owner without a guild, so the info event alone is enough to show the
        // panel.
        answer("OtherPlayerInfo.getOtherPlayerGuildId", "1");
        visit(mode, pid, otherCamp);
        post(LookPlayerState::kPlayerInfoEvent);
        drainEvents();
        ASSERT_TRUE(panel_->isVisible());
    }
    wren::ui::Widget* widget(const char* name) { return below(layout_, name); }

    LookPlayerState* view_ = nullptr;
    wren::ui::Widget* layout_ = nullptr;
    wren::ui::Widget* panel_ = nullptr;
};

TEST_F(BaseViewTest, ButtonsFollowWhereTheVisitCameFrom) {
    // The mode alone decides between the world map's buttons and the way home, and pid decides
    // whether the info image shows: 25 and 29 hide it, 0, 19 and 30 do not.
    struct Case {
        const char* what;
        int mode, pid;
        bool worldButtons, infoShown;
    } cases[] = {
        {"a town of the world map", LookPlayerState::kWorldMapVisitMode, 19, true, true},
        {"a town without an owner to show", LookPlayerState::kWorldMapVisitMode, 25, true, false},
        {"a visit from the chat", 1, 0, false, true},
        {"the last town without an owner", 1, 29, false, false},
        {"the first town after them", 1, 30, false, true},
    };
    // Only an argument of 2 costs anything, so the 2 in the attack label shows which cost was
    // asked for.
    answer("Energy.getEveryCost", "function(n) if n == 2 then return 2 end return 0 end");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        visit(c.mode, c.pid);
        // Kept in one vector because reading empties the record, and because the search needs its
        // begin and end from the same container.
        const std::vector<std::string> made = calls();
        EXPECT_NE(std::find(made.begin(), made.end(),
                            "OtherPlayerInfo.getOtherPlayerBaseInfo(55, 3, " + std::to_string(c.pid) + ")"),
                  made.end());
        EXPECT_EQ(widget("Button_Return")->isVisible(), c.worldButtons);
        EXPECT_EQ(widget("Button_Attack")->isVisible(), c.worldButtons);
        EXPECT_EQ(widget("Button_Go_Home")->isVisible(), !c.worldButtons);
        EXPECT_EQ(widget("Image_Info")->isVisible(), c.infoShown);
        EXPECT_FALSE(widget("Pick_All")->isVisible());
        if (c.worldButtons) {
            EXPECT_EQ(textOf(below(widget("Button_Attack"), "label")), "TID_COST_STRENGTH 2");
            EXPECT_EQ(textOf(below(widget("Button_Return"), "name")), "TID_GO_LAND");
        } else {
            EXPECT_EQ(textOf(widget("Label_Go_Home")), "TID_GO_HOME");
        }
        // Goes home so that the next case opens the view from its inactive state.
        app_->translateState("HomeState", false);
        step(2);
        ASSERT_FALSE(view_->isActive());
    }
}

TEST_F(BaseViewTest, ThePanelWaitsForTheOwnersGuild) {
    // Event 30 brings the owner's info and 13 the guild. Id 7 needs both before the panel shows;
    // id 1, or no guild function to ask, needs only the first.
    struct Case {
        const char* what;
        const char* guildId;
        std::vector<int> events;
        bool shown;
    } cases[] = {
        {"a guildless owner", "1", {30}, true},
        {"a guild member before the guild", "7", {30}, false},
        {"a guild member", "7", {30, 13}, true},
        {"no guild function", "nil", {30}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as a string because == on two char pointers compares addresses. This case
        // removes the script function itself, and it stands last so that no other case runs
        // without it.
        if (std::string(c.guildId) == "nil") {
            runLua("OtherPlayerInfo.getOtherPlayerGuildId = nil");
        } else {
            record({"OtherPlayerInfo.getOtherPlayerGuildId"});
            answer("OtherPlayerInfo.getOtherPlayerGuildId", c.guildId);
        }
        visit(1, 0);
        // The curtain has opened by now, yet the panel still waits for an event.
        EXPECT_FALSE(panel_->isVisible());
        for (int code : c.events) post(code);
        drainEvents();
        EXPECT_EQ(panel_->isVisible(), c.shown);
        // Names are shown as they stand.
        EXPECT_EQ(textOf(below(panel_, "Label_Name")), "%s<u>Ray");
        EXPECT_EQ(textOf(below(panel_, "Label_Ring_Num")), "1800");
        app_->translateState("HomeState", false);
        step(2);
    }
}

TEST_F(BaseViewTest, AGuildlessOwnersTrophiesTakeTheGuildLine) {
    answer("OtherPlayerInfo.getOtherPlayerGuildId", "1");
    visit(1, 0);
    // Read before the event, since that is when the trophies move up to this height.
    const float guildY = below(panel_, "Image_Guild_Icon")->getPositionY();
    post(LookPlayerState::kPlayerInfoEvent);
    drainEvents();
    EXPECT_FALSE(below(panel_, "Image_Guild_Icon")->isVisible());
    EXPECT_FALSE(below(panel_, "Label_Guild_Name")->isVisible());
    EXPECT_FLOAT_EQ(below(panel_, "Image_Ring_Bg")->getPositionY(), guildY);
    EXPECT_FLOAT_EQ(below(panel_, "Label_Ring_Num")->getPositionY(), guildY);
}

TEST_F(BaseViewTest, StoresShowTheirFill) {
    // The answer is set before the visit, which reads the stores as it opens. 1500 in a store of
    // 1000 stops at 100 percent, though the label keeps the full 1500; the last report, with key
    // 5, belongs to neither store.
    answer("ResouceMgr.visitResouce",
           "function(v, f) v:onUpdateResource(client:hashVal('magicspring'), 1500, 1000) "
           "v:onUpdateResource(client:hashVal('crystal'), 0, 0) v:onUpdateResource(5, 1, 1) end");
    // No info event is posted: the bars and labels are filled while the panel is still hidden.
    visit(1, 0);
    auto percent = [&](const char* bar) { return static_cast<wren::ui::LoadingBar*>(below(panel_, bar))->getPercent(); };
    EXPECT_FLOAT_EQ(percent("ProgressBar_Spring"), 100.0f);
    EXPECT_EQ(textOf(below(panel_, "Label_Magic_Spring")), "TID_MAX_STORE_FMT 1000");
    EXPECT_EQ(textOf(below(panel_, "Label_Cur_Spring_Num")), "1500");
    // An empty store of no capacity is full.
    EXPECT_FLOAT_EQ(percent("ProgressBar_Cry"), 100.0f);
    EXPECT_EQ(textOf(below(panel_, "Label_Cur_Num")), "0");
}

TEST_F(BaseViewTest, LeavingGoesBackWhereTheVisitBegan) {
    // Both visits run in mode 1, so the scripts' getPreMode alone decides the way back: 1 leads to
    // the world map and game mode 10, 0 to home and mode 0.
    struct Case {
        const char* what;
        const char* preMode;
        std::vector<std::string> calls;
        const char* state;
    } cases[] = {
        {"from the world map", "1", {"BigMapMgr.getPreMode()", "BigMapMgr.initTownHallLevel()"}, "BigMapState"},
        {"from home", "0", {"BigMapMgr.getPreMode()", "LuaEntry.buildHomeload()", "TroopMgr.restoreSoliders()"},
         "HomeState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer("BigMapMgr.getPreMode", c.preMode);
        visitShown(1, 0);
        // Drops the calls of the visit itself, so that those made on leaving can be compared in
        // order.
        calls();
        tap(widget("Button_Go_Home"));
        throughCurtain();
        std::vector<std::string> made;
        for (const std::string& call : calls()) {
            // rfind with position 0 matches only at the start of the call. The filter keeps the
            // calls that tell the two ways apart and lets others pass without failing the test.
            if (call.rfind("BigMapMgr.getPreMode", 0) == 0 || call.rfind("BigMapMgr.init", 0) == 0 ||
                call.rfind("LuaEntry", 0) == 0 || call.rfind("TroopMgr", 0) == 0) {
                made.push_back(call);
            }
        }
        EXPECT_EQ(made, c.calls);
        EXPECT_FALSE(view_->isActive());
        EXPECT_TRUE(app_->findState(c.state)->isActive());
        EXPECT_EQ(hometest::controller().getGameMode(), std::string(c.state) == "HomeState" ? 0 : 10);
    }
}

// The attack of a visit from the world map is the world map's own: its checks with the
// scripts, then the battle's curtain, behind which the battle preparation opens. While
// a defence is awaited it is refused with a tip.
TEST_F(BaseViewTest, AttackIsTheWorldMapsUnlessADefenceIsAwaited) {
    visitShown(LookPlayerState::kWorldMapVisitMode, 19);
    const std::vector<std::string> checks = {"BattleSearch.searchTroopCheck", "Energy.message",
                                             "BigMapMgr.loadTownMapData"};
    record({"BattleSearch.searchTroopCheck", "Energy.message", "BigMapMgr.loadTownMapData"});
    for (const std::string& check : checks) answer(check, "true");
    // Returns the recorded checks in the order they were made, with their arguments. It empties
    // the record, so it can be asked once per tap; the added "(" keeps a longer function name from
    // matching.
    const auto attackCalls = [this, &checks] {
        std::vector<std::string> made;
        for (const std::string& call : calls()) {
            for (const std::string& check : checks) {
                if (call.rfind(check + "(", 0) == 0) made.push_back(call);
            }
        }
        return made;
    };
    calls();
    // While a defence is awaited the tap ends at the tip: no check reaches the scripts and no
    // battle curtain is raised.
    GameWorld::instance().battleCenter()->setWaitDefense(true);
    tap(widget("Button_Attack"));
    ASSERT_EQ(tipLines().size(), 1u);
    EXPECT_EQ(tipLines()[0].text, "TID_FIGHT");
    EXPECT_TRUE(attackCalls().empty());
    EXPECT_EQ(WaittingState::instance()->type(), LookPlayerState::kVisitCurtain) << "the visit's curtain, no other";

    GameWorld::instance().battleCenter()->setWaitDefense(false);
    tap(widget("Button_Attack"));
    // The order matters as well as the calls: the troops, then the energy, then the town's map
    // data.
    EXPECT_EQ(attackCalls(), (std::vector<std::string>{"BattleSearch.searchTroopCheck()", "Energy.message(2)",
                                                        "BigMapMgr.loadTownMapData()"}));
    EXPECT_EQ(WaittingState::instance()->type(), BigMapState::kOverlayBattle) << "the battle's curtain";
    // Time for the battle's curtain to run; only after it is WarState the current state.
    stepSeconds(3.0);
    EXPECT_EQ(app_->getScene()->currentState(), app_->findState("WarState"));
}

TEST_F(BaseViewTest, TheOwnersProfileOpensOverTheView) {
    // Counted before the visit. The view adds one listener, the profile then takes its place, so
    // the total stays one above this, and closing the profile brings it back.
    const size_t listeners = userListeners();
    visitShown(1, 0, true);
    EXPECT_EQ(userListeners(), listeners + 1);
    tap(below(panel_, "Image_Info"));
    auto* profile = dynamic_cast<OtherPlayerInfo*>(app_->findState("OtherPlayerInfo"));
    ASSERT_TRUE(profile->isActive());
    EXPECT_TRUE(profile->openFlag());
    // The view stops listening while the profile is over it; the profile listens.
    EXPECT_FALSE(view_->isListening());
    EXPECT_EQ(userListeners(), listeners + 1);
    // The back key closes the profile on top and leaves one entry on the back stack.
    KeyBackController::instance()->back();
    step(20);
    EXPECT_FALSE(profile->isActive());
    EXPECT_EQ(userListeners(), listeners);
    EXPECT_EQ(backStack().size(), 1u);
}

}  // namespace
