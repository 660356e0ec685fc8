/*
 * Checks the binding between native visitor interfaces and Lua from both sides. A static facade
 * looks up a script function and hands it a visitor, the script calls methods on that value, and
 * the bindings convert the arguments and run the C++ override. What the scripts see goes through
 * the Lua function `record` into the global `calls`; what the overrides receive goes into one
 * process-wide recorder, and tests compare both with expected text. The fixture must start the
 * script system and open the game's bindings before a test runs Lua. The last test destroys the
 * native object first and expects logged script errors instead of native calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/script/GameBindings.h"
#include "src/script/visitors/FirstGuideVisitor.h"
#include "src/script/visitors/ResouceVisitor.h"
#include "src/script/visitors/TroopVisitor.h"
#include "src/script/visitors/battle/BattleTrophiesVistor.h"
#include "src/script/visitors/battle/EmbattleRoreworVisitor.h"
#include "src/script/visitors/social/ChatVisitor.h"
#include "src/script/visitors/social/MailVisitor.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/support/CallRecorder.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// One recorder serves the whole process, because the overrides have no link to the fixture and
// still need somewhere to write. It outlives each test, so SetUp and TearDown both clear it;
// otherwise notes of one test would show up in the next.
skyfort::test::CallRecorder& visits() {
    static skyfort::test::CallRecorder recorder;
    return recorder;
}

// Turns one native call into one line of text: the call's name, then its arguments separated by
// spaces. The expected rows rely on its formatting: a bool reads as 1 or 0, a null text as nil,
// and a double such as 2.5 keeps its fraction.
template <typename... Args>
void noteVisit(const char* call, const Args&... args) {
    visits().recordArgs(call, args...);
}

// A screen of several faces, as the game's screens are: each face is handed to the
// scripts on its own, and each override notes its converted arguments.
class ManyFacedScreen : public ChatVisitor,
               public MailVisitor,
               public TroopVisitor,
               public EmbattleRoreworVisitor,
               public ResouceVisitor,
               public FirstGuideVisitor {
public:
    // Each override passes on its arguments in declared order, so a swapped or dropped argument in
    // a binding changes the recorded line. Keep the noted name equal to the method's name unless
    // two methods share it, since the expected rows spell it out.
    void onChatReceivedUser(int32_t a, int32_t b, int32_t c, const char* d) override {
        noteVisit("onChatReceivedUser", a, b, c, d);
    }
    void onChatReceivedGuild(int32_t a, int32_t b, int32_t c, const char* d) override {
        noteVisit("onChatReceivedGuild", a, b, c, d);
    }
    void onChatReceivedWords(int32_t a, int32_t b, const char* c, double d) override {
        noteVisit("onChatReceivedWords", a, b, c, d);
    }
    void onChatReceivedBattleVideo(int32_t a, int32_t b, const char* c, const char* d, int32_t e, int32_t f, int32_t g,
                                   int32_t h) override {
        noteVisit("onChatReceivedBattleVideo", a, b, c, d, e, f, g, h);
    }
    void onChatReceivedTroopRequest(int32_t a, int32_t b, int32_t c, int32_t d, bool e) override {
        noteVisit("onChatReceivedTroopRequest", a, b, c, d, e);
    }
    // Takes text only, which makes it the probe for text conversion: a script number 12 arrives as
    // "12", and nil or a missing argument arrives as a null pointer, noted as nil.
    void onChatInform(const char* a) override { noteVisit("onChatInform", a); }
    void onChatReceiveGuildApply(int32_t a) override { noteVisit("onChatReceiveGuildApply", a); }

    // The empty overrides in this group leave no trace: a script call that reaches one adds
    // nothing to noted(). To test one of them, give it a noteVisit call first.
    void onReceiveMailBaseInfo(int32_t, int32_t, int32_t, double, int32_t, bool, const char*, const char*) override {}
    void onReceiveEnermyInfo(int32_t, int32_t, const char*, const char*) override {}
    // The last two parameters are unsigned while the first four are signed, so this method can
    // show that 4294967295 passes through whole, a value that would not fit an int32_t.
    void onReceiveResult(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t e, uint32_t f) override {
        noteVisit("onReceiveResult", a, b, c, d, e, f);
    }
    void onReceiveOperateState(int32_t, bool, bool, int32_t, int32_t, int32_t) override {}
    void onReceiveNewMailNum(int32_t a, int32_t b, int32_t c) override { noteVisit("onReceiveNewMailNum", a, b, c); }
    void onReceiveWarMailBase(int32_t, int32_t, int32_t, const char*, int32_t, double) override {}
    void onReceiveWarMailSoldier(uint32_t, int32_t, int32_t) override {}
    void onReceiveWarMailGuild(int32_t, const char*, int32_t, int32_t) override {}
    void onReceiveWarMailResult(int32_t, uint32_t, uint32_t, int32_t, int32_t, int32_t, bool, bool, int32_t,
                                int32_t) override {}
    void onReceiveNormalMail(int32_t, int32_t, int32_t, const char*, int32_t, const char*, int32_t, const char*,
                             int32_t, double) override {}
    void onReceiveNormalMailRes(uint32_t, uint32_t, int32_t) override {}
    void onReceiveNormalMailArmy(uint32_t, uint32_t, int32_t) override {}
    void onReceiveIsNext(bool a) override { noteVisit("onReceiveIsNext", a); }

    // Of the troop lists, only the soldiers.
    void onReceiveSoldier(uint32_t type, int32_t level, int32_t count) override {
        noteVisit("onReceiveSoldier", type, level, count);
    }

    // Two faces have a method of this name, told apart in C++ by their parameter lists. The note
    // says "foreword" here and "guideDialog" for the six-argument one, so a recorded line shows
    // which face was reached.
    void onReceiveDialog(const char* a, uint32_t b, bool c, float d) override { noteVisit("foreword", a, b, c, d); }

    void onUpdateResource(uint32_t a, uint32_t b, uint32_t c) override { noteVisit("onUpdateResource", a, b, c); }

    void onReceiveDialog(const char* a0, const char* a1, uint32_t a2, bool a3, float a4, bool a5) override {
        noteVisit("guideDialog", a0, a1, a2, a3, a4, a5);
    }
    void onReceiveGuideDefenseStone() override { noteVisit("onReceiveGuideDefenseStone"); }
    void onReceiveGuideBuildingFinishNow(uint32_t a0) override { noteVisit("onReceiveGuideBuildingFinishNow", a0); }
    void onReceiveGuideDefense(int32_t a0) override { noteVisit("onReceiveGuideDefense", a0); }
    void onReceiveGuideUpdateNickname() override { noteVisit("onReceiveGuideUpdateNickname"); }
    void onReceiveGuideBuidBuiding() override { noteVisit("onReceiveGuideBuidBuiding"); }
    void onReceiveGuideBuidMoat() override { noteVisit("onReceiveGuideBuidMoat"); }
    void onReceiveGuideBuidMoatAll() override { noteVisit("onReceiveGuideBuidMoatAll"); }
    void onReceiveGuideBuidPracticeField() override { noteVisit("onReceiveGuideBuidPracticeField"); }
    void onReceiveGuideBuidArcherTower() override { noteVisit("onReceiveGuideBuidArcherTower"); }
    void onReceiveGuideBuidWorkerHut() override { noteVisit("onReceiveGuideBuidWorkerHut"); }
    void onReceiveGuideBuidCrystalStorage() override { noteVisit("onReceiveGuideBuidCrystalStorage"); }
    void onReceiveGuideBuidWaterStorage() override { noteVisit("onReceiveGuideBuidWaterStorage"); }
    void onReceiveGuideArrowPracticeField(float a0) override { noteVisit("onReceiveGuideArrowPracticeField", a0); }
    void onReceiveGuideTroopArmys() override { noteVisit("onReceiveGuideTroopArmys"); }
    void onReceiveGuideBattleSearch() override { noteVisit("onReceiveGuideBattleSearch"); }
    void onReceiveGuideDrawAirShipNormal() override { noteVisit("onReceiveGuideDrawAirShipNormal"); }
    void onReceiveGuideDrawAirShipStone() override { noteVisit("onReceiveGuideDrawAirShipStone"); }
    void onReceiveGuideDrawAirShipStoneAndTower() override { noteVisit("onReceiveGuideDrawAirShipStoneAndTower"); }
    void onReceiveGuideDropAttackArmy() override { noteVisit("onReceiveGuideDropAttackArmy"); }
    void onReceiveGuideDropDefenseArmy() override { noteVisit("onReceiveGuideDropDefenseArmy"); }
    void onReceiveGuideStartDefense(bool a0) override { noteVisit("onReceiveGuideStartDefense", a0); }
    void onReceiveGuideArrowCtrTower(int32_t a0) override { noteVisit("onReceiveGuideArrowCtrTower", a0); }
    void onReceiveGuideFireMoat() override { noteVisit("onReceiveGuideFireMoat"); }
    void onReceiveGuideDefenseArmyAni() override { noteVisit("onReceiveGuideDefenseArmyAni"); }
    void onReceiveGuideToHome() override { noteVisit("onReceiveGuideToHome"); }
    void onReceiveLoveAttackType(int32_t a0) override { noteVisit("onReceiveLoveAttackType", a0); }
    void onReceiveEnableKnapsack(bool a0) override { noteVisit("onReceiveEnableKnapsack", a0); }
    void onReceiveMoveScene(float a0, float a1, float a2) override { noteVisit("onReceiveMoveScene", a0, a1, a2); }
    void onReceiveVisibleFireMoat(bool a0) override { noteVisit("onReceiveVisibleFireMoat", a0); }
    void onReceiveRunPrelude() override { noteVisit("onReceiveRunPrelude"); }
    void onReceiveUpdateNicknameFinish(const char* a0) override { noteVisit("onReceiveUpdateNicknameFinish", a0); }
    void onReceiveGuideArrowTownHall() override { noteVisit("onReceiveGuideArrowTownHall"); }
    void donateFreeTroop() override { noteVisit("donateFreeTroop"); }
    void onReceiveGuideClickTask() override { noteVisit("onReceiveGuideClickTask"); }
    void onReceiveGuideFinishTask() override { noteVisit("onReceiveGuideFinishTask"); }
    void onReceiveGuideArrowTeam() override { noteVisit("onReceiveGuideArrowTeam"); }
    // The answer depends on the argument so that a test can see both results: 7 gives true and any
    // other task gives false. The note is written before returning, so the call is recorded
    // whichever answer it gives.
    bool onReceiveGuideNeedFinishTask(int32_t task) override {
        noteVisit("onReceiveGuideNeedFinishTask", task);
        return task == 7;
    }
    void notifyReturnToHome() override { noteVisit("notifyReturnToHome"); }
    void notifyBeginSingle() override { noteVisit("notifyBeginSingle"); }
    void onReceiveGuideArrowDefenseOfStone() override { noteVisit("onReceiveGuideArrowDefenseOfStone"); }
    void onReceiveMoveToBuilding(uint32_t a0, int32_t a1) override { noteVisit("onReceiveMoveToBuilding", a0, a1); }
    void onReceiveArrowArmyCell() override { noteVisit("onReceiveArrowArmyCell"); }
    void notifyArrowAtDefenseInfoTable() override { noteVisit("notifyArrowAtDefenseInfoTable"); }
    void notifyArrowAtDefenseNow() override { noteVisit("notifyArrowAtDefenseNow"); }
};

// The script system every facade calls through, with the game's bindings and a
// recording `record`.
class ScriptVisitorsTest : public ::testing::Test {
protected:
    // The order matters: the state exists only after init(), the game's types must be opened on it
    // before a visitor can be handed over, and `record` must be defined before a row's script
    // calls it. If init() fails, the assertion leaves SetUp and GoogleTest skips the test body.
    void SetUp() override {
        visits().clear();
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        ASSERT_TRUE(scripts.init());
        L = scripts.state();
        tolua_game_open(L);
        // `record` counts with select('#', ...) so that nil arguments are kept, even at the end,
        // and applies tostring because table.concat refuses nil and booleans. record('setVisitor',
        // nil) therefore adds the line "setVisitor nil".
        run("calls = {} function record(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring(select(i, "
            "...)) end "
            "calls[#calls + 1] = table.concat(t, ' ') end");
    }
    // Shutting down here means globals left by one test, such as MailMgr or `kept`, do not reach
    // the next, whose SetUp calls init() again.
    void TearDown() override {
        kestrel::ScriptSystem::instance().shutdown();
        visits().clear();
    }

    void run(const std::string& source) { kestrel::test::runLua(L, source); }
    std::string eval(const std::string& expression) { return kestrel::test::evalLua(L, expression); }
    // Reading also empties the list. The table loop depends on that: it calls this once just to
    // drop old lines and again to fetch the new ones.
    std::vector<std::string> calls() { return kestrel::test::takeStringList(L, "calls"); }
    // The visitor as a global of the scripts, under its interface's type.
    template <typename Face>
    void publish(const char* global, const char* type, Face* face) {
        // The type name comes first here, while publish() takes the global's name first. The face
        // must already be a pointer to the interface that the type name states, because the bases
        // of ManyFacedScreen lie at different addresses within it.
        kestrel::ScriptSystem::instance().registerGlobalObject(type, global, face);
    }
    std::vector<std::string> noted() { return visits().take(); }

    // Borrowed from the script system, which creates it in init(); the fixture does not close it
    // itself, and it must not be used after shutdown().
    lua_State* L = nullptr;
};

// The facades: which script function each calls, with what, and what it gives back
// when the function is missing.
TEST_F(ScriptVisitorsTest, FacadesAndVisitors) {
    // Declared before the table because the rows' lambdas capture it by reference, and it must
    // stay alive while the loop runs them.
    ManyFacedScreen screen;
    struct Case {
        const char* name;
        // Runs in the one Lua state shared by all rows, so globals set by a row stay for later
        // ones. A row that needs a function to be absent has to clear its table itself, as
        // "MailMgr = nil" does.
        const char* script;                 // defines the script side first
        std::function<std::string()> call;  // the native call, its answer as text
        std::vector<std::string> calls;     // what the scripts recorded
        std::vector<std::string> noted;     // what the visitor's overrides received
        std::string answer;
    } cases[] = {
        {"a missing function calls nothing",
         "MailMgr = nil",
         [&] {
             // With MailMgr nil the lookup finds nothing, and the facade returns without a script
             // call or a visit. The value-returning facades in the following rows fall back to 0
             // or false in that case.
             MailVisitor::visitBattleMail(&screen);
             return std::string();
         },
         {},
         {},
         ""},
        {"getUserGd without its function",
         "MailMgr = nil",
         [] { return std::to_string(MailVisitor::getUserGd(1, 2)); },
         {},
         {},
         "0"},
        {"getUserGd",
         "MailMgr = {getUserGd = function(a, b) record('getUserGd', a, b) return a * 10 + b end}",
         [] { return std::to_string(MailVisitor::getUserGd(4, 2)); },
         {"getUserGd 4 2"},
         {},
         "42"},
        {"visitForeword without its function",
         "BattleSingle = nil",
         [&] { return std::to_string(EmbattleRoreworVisitor::visitForeword(&screen)); },
         {},
         {},
         "0"},
        {"visitForeword answers and its visitor is called",
         "BattleSingle = {visitForeword = function(v) v:onReceiveDialog('hi', 3, true, 0.5) return true end}",
         [&] { return std::to_string(EmbattleRoreworVisitor::visitForeword(&screen)); },
         {},
         {"foreword hi 3 1 0.5"},
         "1"},
        {"setVisitor(false) passes nil",
         "ResouceMgr = {setVisitor = function(v) record('setVisitor', v) end}",
         [&] {
             // The pointer is valid, yet the script receives nil: the flag alone decides. `record`
             // keeps the nil as a word, so the row can tell "called with nil" from "not called".
             ResouceVisitor::setVisitor(&screen, false);
             return std::string();
         },
         {"setVisitor nil"},
         {},
         ""},
        {"setVisitor(true) passes the visitor as its interface",
         "ResouceMgr = {setVisitor = function(v) record('setVisitor', tolua.type(v)) v:onUpdateResource(1, 2, 3) end}",
         [&] {
             // tolua.type reports the interface name and not the concrete class, which shows that
             // the script holds the ResouceVisitor face. The script calls back at once, so one row
             // covers both directions.
             ResouceVisitor::setVisitor(&screen, true);
             return std::string();
         },
         {"setVisitor ResouceVisitor"},
         {"onUpdateResource 1 2 3"},
         ""},
        {"setTownhall asks the map for the level",
         "BigMapMgr = {getTownHallLevel = function() record('getTownHallLevel') return 5 end} "
         "BattleSearch = {setTownhall = function(l) record('setTownhall', l) end}",
         [] {
             // The facade takes no level from its caller. It first asks BigMapMgr, gets 5, and
             // passes that 5 to BattleSearch; the two recorded lines also fix this order.
             BattleTrophiesVistor::setTownhall();
             return std::string();
         },
         {"getTownHallLevel", "setTownhall 5"},
         {},
         ""},
        {"setTownhall without the map's level",
         "BigMapMgr = nil BattleSearch = {setTownhall = function(l) record('setTownhall', l) end}",
         [] {
             // Without BigMapMgr the level falls back to 0, and the second function is still
             // called with it; a missing first function does not cancel the second.
             BattleTrophiesVistor::setTownhall();
             return std::string();
         },
         {"setTownhall 0"},
         {},
         ""},
        {"detail facades pass the index",
         "MailMgr = {visitBattleMailDetail = function(v, i) record('detail', tolua.type(v), i) v:onReceiveIsNext(true) "
         "end}",
         [&] {
             // The script function receives the visitor first and the index second. The true
             // passed back to onReceiveIsNext is noted as 1.
             MailVisitor::visitBattleMailDetail(&screen, 6);
             return std::string();
         },
         {"detail MailVisitor 6"},
         {"onReceiveIsNext 1"},
         ""},
        {"a script's call reaches the override with converted arguments",
         "Chat = {visitCampsChat = function(v) v:onChatReceivedWords(3.9, -3.9, 'w', 2.5) v:onChatInform(12) end}",
         [&] {
             // Integer parameters drop the fraction toward zero, so 3.9 becomes 3 and -3.9 becomes
             // -3, where rounding down would give -4. The double parameter keeps 2.5, and the
             // number 12 reaches a text parameter as "12".
             ChatVisitor::visitCampsChat(&screen);
             return std::string();
         },
         {},
         {"onChatReceivedWords 3 -3 w 2.5", "onChatInform 12"},
         ""},
        {"missing arguments arrive as 0, false and no text",
         "Chat = {visitGuildChat = function(v) v:onChatReceivedTroopRequest() v:onChatReceivedWords() end}",
         [&] {
             // Leaving out every argument is not a script error. The four integers and the bool
             // arrive as five zeros; in the second call the text arrives as a null pointer, so an
             // override must be ready for null.
             ChatVisitor::visitGuildChat(&screen);
             return std::string();
         },
         {},
         {"onChatReceivedTroopRequest 0 0 0 0 0", "onChatReceivedWords 0 0 nil 0"},
         ""},
        {"an unoverridden troop list does nothing",
         "TroopMgr = {visitSpell = function(v) v:onReceiveSpell(1, 2, 3) v:onReceiveSoldier(4, 5, 6) record('done') "
         "end}",
         [&] {
             // ManyFacedScreen does not override onReceiveSpell, so that call returns quietly with
             // no note. The soldier note and "done" prove that the script ran on past it.
             TroopVisitor::visitSpell(&screen);
             return std::string();
         },
         {"done"},
         {"onReceiveSoldier 4 5 6"},
         ""},
        {"only the handed interface answers",
         "Chat = {visitCampsChat = function(v) record(type(v.onChatInform), type(v.onReceiveIsNext), "
         "type(v.onReceiveSoldier), pcall(v.onReceiveIsNext, v, true)) end}",
         [&] {
             // The object is also a MailVisitor and a TroopVisitor, but through the chat face
             // those methods read as nil. Calling the nil makes pcall return false and an error
             // text, and both end up in the recorded line.
             ChatVisitor::visitCampsChat(&screen);
             return std::string();
         },
         {"function nil nil false"},
         {},
         ""},
    };
    for (const Case& c : cases) {
        // The script has to be run before the facade is called, since the facade looks its
        // function up by name at call time.
        run(c.script);
        // Drops whatever was recorded before the native call, so that the comparison below holds
        // only what this row's call caused.
        calls();
        noted();
        const std::string answer = c.call();
        // The error text of the pcall row is the runtime's; only its first word counts.
        std::vector<std::string> got = calls();
        // Cuts the line "function nil nil false attempt to ..." down to "function nil nil false".
        // A line without " attempt" stays whole, because find() then gives npos and substr() takes
        // everything.
        for (std::string& line : got) line = line.substr(0, line.find(" attempt"));
        EXPECT_EQ(got, c.calls) << c.name;
        EXPECT_EQ(noted(), c.noted) << c.name;
        EXPECT_EQ(answer, c.answer) << c.name;
    }
}

// The tutorial's visitor: its one answer comes back as a boolean.
TEST_F(ScriptVisitorsTest, GuideAnswersItsBoolean) {
    ManyFacedScreen screen;
    // The cast picks the FirstGuideVisitor part of the screen before the pointer loses its static
    // type on the way to the scripts.
    publish("guide", "FirstGuideVisitor", static_cast<FirstGuideVisitor*>(&screen));
    // 7 and 3 cover both answers of the override. The text "true" shows that the script gets a Lua
    // boolean; a number would read "1".
    EXPECT_EQ(eval("guide:onReceiveGuideNeedFinishTask(7)"), "true");
    EXPECT_EQ(eval("guide:onReceiveGuideNeedFinishTask(3)"), "false");
    // select('#') counts results, so "0" means that a void method returns nothing at all.
    // Comparing with nil could not tell this from a method that returns one nil.
    EXPECT_EQ(eval("select('#', guide:onReceiveGuideToHome())"), "0");
    EXPECT_THAT(noted(), ElementsAre("onReceiveGuideNeedFinishTask 7", "onReceiveGuideNeedFinishTask 3",
                                     "onReceiveGuideToHome"));
    // An unbound method reads as nil, so this fails if somebody adds the name to the bindings.
    EXPECT_EQ(eval("guide.onReceiveGuideArrowUnused"), "nil") << "the one slot the scripts cannot reach";
}

// One row per conversion of a script's value to a native argument.
TEST_F(ScriptVisitorsTest, Conversions) {
    ManyFacedScreen screen;
    // Two globals stand for the same screen under different interfaces; each offers only its own
    // methods, so the rows choose the global by the method they call.
    publish("chat", "ChatVisitor", static_cast<ChatVisitor*>(&screen));
    publish("mail", "MailVisitor", static_cast<MailVisitor*>(&screen));
    struct Case {
        const char* call;
        const char* noted;
    } cases[] = {
        {"chat:onChatReceiveGuildApply(3.9)", "onChatReceiveGuildApply 3"},
        {"chat:onChatReceiveGuildApply(-3.9)", "onChatReceiveGuildApply -3"},
        {"chat:onChatReceiveGuildApply('12')", "onChatReceiveGuildApply 12"},
        {"chat:onChatReceiveGuildApply({})", "onChatReceiveGuildApply 0"},
        {"chat:onChatReceiveGuildApply(nil)", "onChatReceiveGuildApply 0"},
        {"chat:onChatReceiveGuildApply()", "onChatReceiveGuildApply 0"},
        {"chat:onChatReceiveGuildApply('x')", "onChatReceiveGuildApply 0"},
        {"mail:onReceiveResult(0, 0, 0, 0, 3.9, 4294967295)", "onReceiveResult 0 0 0 0 3 4294967295"},
        {"mail:onReceiveIsNext(false)", "onReceiveIsNext 0"},
        {"mail:onReceiveIsNext(nil)", "onReceiveIsNext 0"},
        {"mail:onReceiveIsNext(0)", "onReceiveIsNext 1"},
        {"mail:onReceiveIsNext('')", "onReceiveIsNext 1"},
        {"chat:onChatInform(nil)", "onChatInform nil"},
        {"chat:onChatInform()", "onChatInform nil"},
        {"chat:onChatInform(2.5)", "onChatInform 2.5"},
        {"chat:onChatReceivedWords(1, 2, 'w', 0.25)", "onChatReceivedWords 1 2 w 0.25"},
    };
    // Wrapping the call in select('#', ...) runs it and also checks that it returns no values.
    // Expecting exactly one note shows that the override ran once. The bool rows follow Lua's idea
    // of truth: 0 and '' count as true, and only false and nil give 0.
    for (const Case& c : cases) {
        EXPECT_EQ(eval("select('#', " + std::string(c.call) + ")"), "0") << c.call;
        EXPECT_THAT(noted(), ElementsAre(c.noted)) << c.call;
    }
    EXPECT_EQ(eval("chat == chat"), "true");
    // Registers the same pointer and type under a second name. rawequal skips any __eq metamethod,
    // so "true" means that both globals hold the very same Lua value, and scripts may use a
    // visitor as a table key.
    kestrel::ScriptSystem::instance().registerGlobalObject("ChatVisitor", "again", static_cast<ChatVisitor*>(&screen));
    EXPECT_EQ(eval("rawequal(chat, again)"), "true") << "one native object handed twice is one value";
}

// A visitor that goes away while the scripts keep it: every face of it, when called
// later, is a script error naming the method, logged by the protected call, and the
// program goes on.
TEST_F(ScriptVisitorsTest, DestroyedVisitorsAreScriptErrors) {
    // `kept` holds the values in the order they were added, and the Keep functions pick them by
    // position: 1 chat, 2 mail, 3 troop, 4 guide. The add calls below must keep this order, or the
    // errors would name other methods.
    run("kept = {} Keep = {} function Keep.add(v) kept[#kept + 1] = v end "
        "function Keep.use() kept[1]:onChatInform('late') end "
        "function Keep.useMail() kept[2]:onReceiveIsNext(true) end "
        "function Keep.useTroop() kept[3]:onReceiveSoldier(1, 2, 3) end "
        "function Keep.useGuide() return kept[4]:onReceiveGuideNeedFinishTask(7) end");
    // Held by pointer so that it can be destroyed in the middle of the test, while the Lua values
    // that stand for it live on.
    auto screen = std::make_unique<ManyFacedScreen>();
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // One script call by hand: getFunction finds the function, the argument is pushed, call(1, 0)
    // passes one argument and asks for no results, and endCall finishes. A failed ASSERT_TRUE
    // leaves only this lambda, not the test.
    const auto add = [&](const char* type, void* face) {
        ASSERT_TRUE(scripts.getFunction("Keep.add"));
        scripts.pushUserType(type, face);
        scripts.call(1, 0);
        scripts.endCall();
    };
    // The cast must happen here, because `face` is a void pointer: passing the plain screen
    // pointer would hand over the object's start, which is not the address of every face.
    add("ChatVisitor", static_cast<ChatVisitor*>(screen.get()));
    add("MailVisitor", static_cast<MailVisitor*>(screen.get()));
    add("TroopVisitor", static_cast<TroopVisitor*>(screen.get()));
    add("FirstGuideVisitor", static_cast<FirstGuideVisitor*>(screen.get()));
    // From here on the scripts hold four values whose native object is gone. Each use below must
    // be caught before it reaches an override.
    screen.reset();
    struct Case {
        const char* function;
        const char* method;
    } cases[] = {
        {"Keep.use", "ChatVisitor:onChatInform"},
        {"Keep.useMail", "MailVisitor:onReceiveIsNext"},
        {"Keep.useTroop", "TroopVisitor:onReceiveSoldier"},
        {"Keep.useGuide", "FirstGuideVisitor:onReceiveGuideNeedFinishTask"},
    };
    // Each stale face is called with stderr captured, since the protected call reports the error
    // there and does not throw it at the caller. `found` is checked as well, so that a misspelt
    // function name is not taken for a missing log line.
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const bool found = scripts.getFunction(c.function);
        scripts.call(0, 0);
        scripts.endCall();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(found) << c.function;
        // The log has to name the interface as well as the method, for example
        // "ChatVisitor:onChatInform", so that the failing face can be told from the message.
        EXPECT_THAT(log, HasSubstr(c.method)) << c.function;
    }
    // No override noted anything, so the calls stopped in the binding. The evaluation after it
    // shows that four errors in a row leave the Lua state usable.
    EXPECT_THAT(noted(), IsEmpty());
    EXPECT_EQ(eval("1 + 1"), "2") << "the scripts go on";
}

}  // namespace
