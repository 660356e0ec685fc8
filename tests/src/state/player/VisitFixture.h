#pragma once

// What the base view's and the remains screen's tests share: the home fixture's small
// world booted by the client (its buildings on their cells, the operation bar), with
// the players' layouts, texts and the transition curtain, a remains model file, and
// the recording scripts of the visit.

#include <string>
#include <vector>

#include "src/state/battle/PickRemainsState.h"
#include "src/state/player/LookPlayerState.h"
#include "src/state/shell/WaittingState.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "tests/support/PlayerScreens.h"

namespace visittest {

using skyfort::test::FixtureLayout;

class VisitTest : public hometest::HomeTest {
public:
    void SetUp() override {
        moreTexts = skyfort::test::playerTexts();
        const skyfort::test::LanguageTexts shell = skyfort::test::shellTexts();
        moreTexts.insert(moreTexts.end(), shell.begin(), shell.end());
        HomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Layouts are read when a screen opens.
        writeScreen("LookPlayerState.ejson", skyfort::test::visitLayout(), {0, 0, 0}, false);
        writeScreen("OtherPlayerInfo.ejson", skyfort::test::otherProfileLayout(),
                    skyfort::test::OtherProfileColours::kCover);
        writeScreen("WaittingState.ejson", skyfort::test::curtainLayout(), {0, 0, 0}, false);
        writeBundle(std::string(PickRemainsState::kRemainsNodeFolder) + "7.x",
                    "<n t='scene2d.sprite' id='pile'><sprite v0='-0.2, 0' v1='-0.2, 0.3' v2='0.2, 0.3' "
                    "v3='0.2, 0'/></n>");
        record({"OtherPlayerInfo.getOtherPlayerBaseInfo", "OtherPlayerInfo.getOtherPlayerGuildId",
                "OtherPlayerInfo.getOtherPlayerGuildInfo", "OtherPlayerInfo.clearData",
                "OtherPlayerInfo.visitOtherPlayerBaseInfo", "OtherPlayerInfo.visitOtherPlayerGuildInfo",
                "OtherPlayerInfo.getOtherPlayerInfo", "Achievement.getAchievementList",
                "FightAndArmNum.getFightAndArmNum", "Energy.getEveryCost", "BigMapMgr.getPreMode",
                "BigMapMgr.initTownHallLevel", "LuaEntry.buildHomeload", "TroopMgr.restoreSoliders",
                "ResouceMgr.setVisitor", "ResouceMgr.visitResouce", "PickRemains.visitDefenseInfo",
                "PickRemains.visitRemains", "PickRemains.getIsExistRemains", "PickRemains.pickAll",
                "PickRemains.effect", "PickRemains.getTrophy", "PickRemains.submit", "PickRemains.pick"});
        answer("OtherPlayerInfo.visitOtherPlayerBaseInfo",
               "function(v) v:onReceiveOtherPlayerInfo('%s<u>Ray', 21, 1800, 2, 55) end");
        answer("OtherPlayerInfo.visitOtherPlayerGuildInfo", "function(v) v:onReceiveOtherPlayerGuildInfo('Owls', 2) end");
        answer("PickRemains.visitDefenseInfo",
               "function(v) v:onReceiveOtherPlayerInfo('Ray', 21, 1800, 2, 55) "
               "v:onReceiveOtherPlayerGuildInfo('Owls', 2) end");
        KeyBackController::instance()->addListener(&homeBottom_);
        calls();
    }
    void TearDown() override {
        KeyBackController::instance()->removeListener(&homeBottom_);
        HomeTest::TearDown();
    }

    // Frames until the curtain has closed, run its call and opened again.
    void throughCurtain() { stepSeconds(1.5); }
    static wren::ui::Widget* below(wren::ui::Widget* from, const char* name) {
        return wren::ui::findWidgetByName(from, name);
    }
    static std::string textOf(wren::ui::Widget* w) { return skyfort::test::PlayerScreenTest::textOf(w); }
    static size_t userListeners() {
        drainEvents();
        kestrel::KestrelPrivate* layer = kestrel::Kestrel::privateInstance();
        return layer ? layer->listenerCount() : 0;
    }

    skyfort::test::HomeAtBottom homeBottom_;
};

}  // namespace visittest
