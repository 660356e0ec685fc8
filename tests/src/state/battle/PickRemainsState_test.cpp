/*
 * Runs the remains screen inside the app with scripted PickRemains answers and checks the
 * buildings' nodes, the widgets and the script calls that result. Answers must be in place before
 * open(), because the entry already acts on them; a test that needs another answer replaces it
 * first. calls() hands over the recorded calls and empties the record, so a bare calls() drops the
 * entry's calls before the action under test.
 */
#include "src/state/battle/PickRemainsState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Kestrel/src/scene/Node2D.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/world/WorldConstants.h"
#include "tests/src/state/player/VisitFixture.h"
#include "wren/ui/Layout.h"

namespace {

using visittest::VisitTest;

class RemainsTest : public VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        // A skip or a failed ASSERT in the base only ends the base's own SetUp, so this one has to
        // stop itself before it builds anything.
        if (IsSkipped() || HasFatalFailure()) return;
        mine_ = hometest::building("Mine", 10, 10);
        tower_ = hometest::building("Tower", 20, 20);
        ASSERT_NE(mine_, nullptr);
        ASSERT_NE(tower_, nullptr);
        ASSERT_NE(mine_->node(), nullptr);
        // The mine keeps 40 of type 7 and lies in ruins, the tower is empty and half
        // damaged, and an id the world does not know is left alone.
        answer("PickRemains.visitRemains",
               "function(v) v:onReceiveRemains(0, " + std::to_string(mine_->ID()) + ", 7, 40, 100) "
               "v:onReceiveRemains(0, " + std::to_string(tower_->ID()) + ", 7, 0, 50) "
               "v:onReceiveRemains(0, 99999, 7, 40, 100) end");
        // Calls back into the visitor before it returns, so the model is already gone when pick()
        // comes back.
        answer("PickRemains.pick", "function(v, id) v:onReceiveRemains(1, id, 7, 40, 0) return true end");
        // Anything left shows Pick_All; NothingLeftOffersTheTrophy covers the answer 0.
        answer("PickRemains.getIsExistRemains", "2");
        screen_ = PickRemainsState::find();
        ASSERT_NE(screen_, nullptr);
    }
    // Has to run before widget(), which searches below layout_; that is set only once the screen
    // is active.
    void open() {
        app_->translateState("PickRemainsState", false);
        step(2);
        ASSERT_TRUE(screen_->isActive());
        layout_ = screen_->root();
    }
    // Null means the building shows no remains; the tests rely on both outcomes.
    static kestrel::Node2D* remainsModel(GameObject* building) {
        return building->node()->findChildById(PickRemainsState::remainsNodeId(), false);
    }
    wren::ui::Widget* widget(const char* name) { return below(layout_, name); }
    // Empties the record like calls(), so calls without the prefix are lost too.
    std::vector<std::string> callsStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& call : calls()) {
            // rfind from position 0 can match only at the start, which makes it a prefix test.
            if (call.rfind(prefix, 0) == 0) out.push_back(call);
        }
        return out;
    }

    GameObject* mine_ = nullptr;
    GameObject* tower_ = nullptr;
    PickRemainsState* screen_ = nullptr;
    wren::ui::Widget* layout_ = nullptr;
};

TEST_F(RemainsTest, RemainsShowOnTheirBuildings) {
    open();
    EXPECT_EQ(PickRemainsState::current(), screen_);
    EXPECT_EQ(mine_->getStatus(), static_cast<uint32_t>(STATUS_DESTROYED));
    EXPECT_NE(tower_->getStatus(), static_cast<uint32_t>(STATUS_DESTROYED));
    kestrel::Node2D* model = remainsModel(mine_);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getLayer(), PickRemainsState::kRemainsLayer);
    EXPECT_EQ(mine_->effectNode(7), model);
    // An amount of 0 puts up no model, even though the tower was reported.
    EXPECT_EQ(remainsModel(tower_), nullptr);
    // The other party of the battle.
    wren::ui::Widget* panel = widget("Panel_Player_Info");
    EXPECT_EQ(textOf(below(panel, "Label_Name")), "Ray");
    EXPECT_EQ(textOf(below(panel, "Label_Guild_Name")), "Owls");
    EXPECT_TRUE(below(panel, "Label_Guild_Name")->isVisible());
    EXPECT_EQ(screen_->playerId(), 55);
    EXPECT_TRUE(widget("Pick_All")->isVisible());
    EXPECT_FALSE(widget("Button_Return")->isVisible());
}

TEST_F(RemainsTest, ACollectionTakesTheModelAway) {
    open();
    ASSERT_NE(remainsModel(mine_), nullptr);
    calls();
    EXPECT_TRUE(screen_->pick(mine_->ID()));
    const std::vector<std::string> made = calls();
    ASSERT_EQ(made.size(), 1u);
    // The visitor comes first in the arguments and its text is not fixed, so only the start and
    // the trailing id are compared. The open bracket keeps pickAll from matching.
    EXPECT_EQ(made[0].rfind("PickRemains.pick(", 0), 0u) << made[0];
    EXPECT_NE(made[0].find(", " + std::to_string(mine_->ID()) + ")"), std::string::npos) << made[0];
    EXPECT_EQ(remainsModel(mine_), nullptr);
    // A building the world does not know is passed over.
    EXPECT_TRUE(screen_->pick(99999));
}

TEST_F(RemainsTest, NothingLeftOffersTheTrophy) {
    answer("PickRemains.getIsExistRemains", "0");
    open();
    EXPECT_FALSE(widget("Pick_All")->isVisible());
    ASSERT_TRUE(widget("Button_accept_ring")->isVisible());
    EXPECT_EQ(textOf(widget("Button_accept_ring")), "TID_BTN_OK");
    calls();
    tap(widget("Button_accept_ring"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"PickRemains.getTrophy()"}));
}

TEST_F(RemainsTest, PickAllPacesTheEffectsUntilTheScreenCloses) {
    open();
    calls();
    tap(widget("Pick_All"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"PickRemains.pickAll()"}));
    // Frames of 1/60 s: 40, 80 and 120 ms have passed after eight of them.
    step(8);
    // Eight frames are about 133 ms, so the fourth effect, due at 160 ms, is still out. Counting
    // also empties the record for the check after the close.
    EXPECT_EQ(callsStartingWith("PickRemains.effect").size(), 3u);
    app_->translateState("HomeState", false);
    step(2);
    EXPECT_FALSE(screen_->isActive());
    EXPECT_EQ(PickRemainsState::current(), nullptr);
    // Ten frames are about 167 ms, enough for four more effects if the pacing outlived the screen.
    step(10);
    const std::vector<std::string> after = calls();
    EXPECT_NE(std::find(after.begin(), after.end(), "PickRemains.submit()"), after.end());
    for (const std::string& call : after) EXPECT_EQ(call.rfind("PickRemains.effect", 0), std::string::npos) << call;
}

TEST_F(RemainsTest, TheLeaveEventGoesHomeThroughTheCurtain) {
    answer("BigMapMgr.getPreMode", "0");
    open();
    calls();
    post(PickRemainsState::kLeaveEvent);
    // The event only starts the leave; the states are checked after the curtain has run.
    throughCurtain();
    EXPECT_FALSE(screen_->isActive());
    EXPECT_TRUE(app_->findState("HomeState")->isActive());
    const std::vector<std::string> made = calls();
    EXPECT_NE(std::find(made.begin(), made.end(), "LuaEntry.buildHomeload()"), made.end());
}

TEST_F(RemainsTest, TheProfileButtonOpensTheOtherParty) {
    open();
    tap(below(widget("Panel_Player_Info"), "Image_Info"));
    auto* profile = dynamic_cast<OtherPlayerInfo*>(app_->findState("OtherPlayerInfo"));
    ASSERT_TRUE(profile->isActive());
    EXPECT_TRUE(profile->openFlag());
    const std::vector<std::string> made = calls();
    // 55 is the id playerId() holds after the entry. The entry's calls were not dropped here, so
    // the call is searched for among them.
    EXPECT_NE(std::find(made.begin(), made.end(), "OtherPlayerInfo.getOtherPlayerInfo(55)"), made.end());
}

}  // namespace
