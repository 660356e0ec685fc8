// One fact, one figure: every figure a player met told two ways on the sample game, a
// row each: read from the screen that shows it, reached by taps through the GL view as
// in PlayThrough_test.cpp, and worked out from the state the game keeps in the writable
// folder (base.json, account.json, battles.json). A new player of each camp, in each
// language, who bought crystal, placed a second mine, won an attack and lost one; the
// same rows again after a restart.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "Kestrel/src/common/Variant.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/player/AchievementState.h"
#include "src/state/production/CreateSpellWindow.h"
#include "src/state/production/DefenseFactorWindow.h"
#include "src/state/shop/ShopState.h"
#include "src/state/social/ChatState.h"
#include "src/state/social/GameRankState.h"
#include "src/state/social/MailState.h"
#include "src/state/social/PlayerItemSource.h"
#include "tests/src/app/PlayerSteps.h"
#include "tests/src/app/ShopCards.h"
#include "wren/extension/TableView.h"

namespace {

using namespace skyfort::test::play;

// The language and the camp.
using Player = std::pair<const char*, int32_t>;

// The hoarder's next star after the sample's first asks for this much crystal stored
// (players.lua).
constexpr int64_t kHoarderTarget = 10000;
// The spells the factory holds until the state keeps its own (production.lua), and the
// most it holds.
constexpr int64_t kSampleSpells = 3;
constexpr int64_t kSpellRoom = 4;
// The hall's level (from 0) that opens the cannon (townhall.csv); the sample hall is
// below it.
constexpr int64_t kCannonHall = 3;

// A figure as a screen shows it and as the state has it.
struct Figure {
    // Names the row in a failure message, as "screen: figure", so a mismatch can be traced to the
    // reader that made it.
    std::string what;
    // The text as the screen has it. The readers put words such as "no card" or "no window" here
    // when the widget is missing, so the comparison fails instead of crashing.
    std::string shown;
    // The expected text, formatted just as the screen would write it, because expectRows()
    // compares the two sides as plain strings. A few rows put a second screen's text here instead
    // of the kept state.
    std::string kept;
};

std::string str(int64_t n) { return std::to_string(n); }

// The fixture behind both runs of the test. Each reader below takes the list of rows, opens one
// screen from home, appends its figures and closes the screen again; readAll() calls them in turn
// and expectRows() compares the results. The readers use hand_, so they work only between start()
// and stop().
class Figures : public PlayerSteps, public testing::WithParamInterface<Player> {
protected:
    const char* language() const override { return GetParam().first; }
    int32_t race() const { return GetParam().second; }

    // The base set-up may skip the test, and a skip there does not end this function, hence the
    // check. For a language whose index is not 1 the settings file is put into the writable folder
    // here, before the test body calls start().
    void SetUp() override {
        PlayerSteps::SetUp();
        if (IsSkipped()) return;
        if (setting().languageIndex() != 1) {
            ASSERT_TRUE(kestrel::test::TestFolders::get().writeWritable(".settings", setting().settingsFile()));
        }
    }
    // Stops the game before the base class tears down. This also covers a body that an ASSERT left
    // early; after a normal stop() the second call finds empty optionals and does nothing.
    void TearDown() override {
        stop();
        PlayerSteps::TearDown();
    }

    // The game started in the test's folder, the player's hand on it; the screen check
    // names its run "figures".
    void start() {
        // Built in order of dependence: the screen check first, then the game, then the hand,
        // which is constructed on the game.
        checkRun_.emplace(skyfort::test::gameScreenNamer("figures"), skyfort::test::gameForeignText(),
                          skyfort::test::gameFloatingTips());
        gameRun_.emplace(kestrel::test::TestFolders::get().writable(),
                         wren::Size(float(setting().width), float(setting().height)));
        handRun_.emplace(*gameRun_);
        // The base's steps work through these two plain pointers. They point into the optionals
        // and own nothing, so stop() must null them before it resets the objects.
        hand_ = &*handRun_;
        check_ = &*checkRun_;
    }
    // Undoes start() backwards: the pointers first, then the hand, which refers to the game, then
    // the game, and the screen check last.
    void stop() {
        hand_ = nullptr;
        check_ = nullptr;
        handRun_.reset();
        gameRun_.reset();
        checkRun_.reset();
    }

    // ---- the state in the writable folder ----

    static rapidjson::Document kept(const char* file) {
        // Read and parsed anew at each call, so a figure belongs to the moment it is asked for. A
        // missing or broken file leaves the document null, which is why the callers test
        // IsObject() or IsArray() before they look inside.
        rapidjson::Document document;
        document.Parse(kestrel::test::TestFolders::get().readWritable(file).c_str());
        return document;
    }
    // Gives `missing` when the value is no object, has no such key or holds something other than a
    // number. Going through a double accepts 1500 and 1500.0 alike, and a fraction is cut off:
    // 12.7 gives 12.
    static int64_t whole(const rapidjson::Value& object, const char* key, int64_t missing = 0) {
        if (!object.IsObject()) return missing;
        const auto found = object.FindMember(key);
        return found != object.MemberEnd() && found->value.IsNumber() ? int64_t(found->value.GetDouble()) : missing;
    }
    // Gives -1 when the file, its "resources" or the name is absent, so an unreadable state is not
    // taken for an empty store, which gives 0.
    static int64_t keptResource(const char* name) {
        const rapidjson::Document base = kept("base.json");
        return base.IsObject() && base.HasMember("resources") ? whole(base["resources"], name, -1) : -1;
    }
    static int64_t keptCrystal() { return keptResource("crystal"); }
    // What the scripts say of a resource's stores (the state keeps no capacity).
    static int32_t capacity(const char* name) { return skyfort::test::playerCapacity(name); }
    // Another player as the sample's players table has him: "level/trophies".
    static std::string known(const std::string& name) {
        // The table's fields asked for, each as a whole number.
        std::map<std::string, kestrel::Variant> player;
        // Both fields start at -1 so that one the script's table does not fill can be told from a
        // real zero further down.
        player["level"].setInt(-1);
        player["ring"].setInt(-1);
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        if (!scripts.getFunction("Players.byName")) return "?";
        scripts.pushString(name.c_str());
        // One argument and one result. The table is popped before endCall(), which is reached
        // whether or not the call succeeded.
        const bool answered = scripts.call(1, 1) && scripts.popTable(player);
        scripts.endCall();
        // An unknown player gives words, not an empty string: the screens' side always has a "/"
        // between level and trophies, so a name missing from the table fails its row instead of
        // matching blank labels.
        if (!answered || player["level"].asInt() < 0 || player["ring"].asInt() < 0) return "unknown " + name;
        return str(player["level"].asInt()) + "/" + str(player["ring"].asInt());
    }

    // ---- the screens ----

    std::string text(wren::ui::Widget* root, const char* name) { return textOf(hand_->find(root, name)); }
    wren::ui::Widget* up(const char* state) { return hand_->screen(state); }

    // Presses back at most four times and stops as soon as home is there. The deselect at the end
    // clears a building still selected, so the next reader starts from a plain home screen.
    void goHome() {
        for (int i = 0; i < 4 && !hand_->arrived("HomeState"); ++i) hand_->back(30);
        ASSERT_TRUE(hand_->reach("HomeState")) << "not home again";
        deselect();
    }

    // The profile: attacks won, defences won and the loot of the attacks kept.
    void profile(std::vector<Figure>& rows) {
        ASSERT_TRUE(hand_->tapIn("HomeState", "playerHead")) << "no head to tap";
        ASSERT_TRUE(hand_->until([&] { return onScreen(hand_->find(up("PlayerInfoState"), "Label_Attack_Num")); }, 120))
            << "the profile shows no statistics";
        look("the profile");
        const rapidjson::Document base = kept("base.json");
        // A defence is won when the attacker took no star: entries with 0, 2 and 0 stars count as
        // 2. An entry without "stars" also reads as 0 and is counted.
        int64_t defended = 0;
        if (base.IsObject() && base.HasMember("defences")) {
            for (const rapidjson::Value& d : base["defences"].GetArray()) defended += whole(d, "stars") == 0 ? 1 : 0;
        }
        // The profile shows one sum for both resources, so crystal and magic water are added over
        // every kept battle. A battle with 0 crystal and 300 magic water adds 300.
        int64_t loot = 0;
        const rapidjson::Document battles = kept("battles.json");
        if (battles.IsArray()) {
            for (const rapidjson::Value& b : battles.GetArray()) loot += whole(b, "crystal") + whole(b, "magicspring");
        }
        wren::ui::Widget* panel = up("PlayerInfoState");
        rows.push_back({"profile: attacks won", text(panel, "Label_Attack_Num"), str(whole(base, "wins"))});
        rows.push_back({"profile: defences won", text(panel, "Label_Defend_Num"), str(defended)});
        rows.push_back({"profile: loot won", text(panel, "Label_Get_Num"), str(loot)});
        ASSERT_NO_FATAL_FAILURE(backCloses("PlayerInfoState"));
    }

    // The hoarder's progress: the crystal stored.
    void hoarder(std::vector<Figure>& rows) {
        ASSERT_TRUE(hand_->tapIn("HomeState", "knapsack"));
        ASSERT_TRUE(hand_->tapIn("HomeState", "btn_achievement", 40)) << "no achievements' button";
        auto* list = dynamic_cast<AchievementState*>(hand_->state("AchievementState"));
        wren::ui::Widget* row = nullptr;
        // The list may not be there yet, in which case the loop runs over an empty vector and
        // tries again. The result of the wait is not looked at here; the assertion on `row` after
        // it reports a timeout.
        hand_->until([&] {
            for (wren::ui::Widget* item : list && list->list() ? list->list()->getItems() : wren::Vector<wren::ui::Widget*>()) {
                if (item->getTag() == 3) row = item;
            }
            return row != nullptr;
        }, 120);
        ASSERT_NE(row, nullptr) << "no hoarder's row";
        look("the achievements");
        // The expected progress stops at the target: 4200 stored gives "4200/10000", and 12500
        // stored gives "10000/10000".
        rows.push_back({"achievement: crystal stored", text(row, "schedule"),
                        str(std::min(keptCrystal(), kHoarderTarget)) + "/" + str(kHoarderTarget)});
        ASSERT_NO_FATAL_FAILURE(backCloses("AchievementState"));
    }

    // The town hall's information: its store rows, the player's stores.
    void hallInfo(std::vector<Figure>& rows) {
        // The order matters: the information button belongs to the selected building's bar, and
        // the window can be found by its id only once that button has been tapped.
        ASSERT_NO_FATAL_FAILURE(select(buildingOf(DataKeys::TownHall)));
        ASSERT_NO_FATAL_FAILURE(barButton(OP_INFO));
        auto* window = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
        ASSERT_TRUE(window && onScreen(window->panel())) << "no information window";
        look("the town hall's information");
        // Magic water goes by the name "magicspring" in the state and the scripts.
        const int64_t spring = keptResource("magicspring");
        // The expected line goes through the game's own translated format, so the row holds in
        // both languages. The stored amount comes from the file and the capacity from the scripts.
        rows.push_back({"town hall: crystal stored", text(hand_->find(window->panel(), "attribute1"), "text"),
                        screen::format("TID_MAX_STORE_FMT_EX", {keptCrystal(), capacity("crystal")})});
        rows.push_back({"town hall: magic water stored", text(hand_->find(window->panel(), "attribute2"), "text"),
                        screen::format("TID_MAX_STORE_FMT_EX", {spring, capacity("magicspring")})});
        hand_->back(30);
        deselect();
    }

    // A production building's window: its count line, and (the defence factory's) the
    // towers its list of towers made counts.
    std::string countLine(uint32_t building, int32_t operation, int32_t windowId, int64_t* made = nullptr) {
        // This function returns a value, so it cannot use the fatal assertions the readers have.
        // If the building or its button is not reached, the run goes on, and the line comes back
        // as "no window", which fails the row.
        select(buildingOf(building));
        barButton(operation);
        BuildingPopWindow* window = BuildingPopWindow::findWindow(windowId);
        hand_->frames(70);
        const std::string line = window && onScreen(window->panel()) ? text(window->panel(), "name") : "no window";
        // Only the defence factory's window has this list. With another window, or none, the cast
        // gives null and the caller's number stays as it was.
        if (auto* factory = dynamic_cast<DefenseFactorWindow*>(window); factory && made) {
            *made = 0;
            // Each entry stands for one kind with its count, so the counts are added, not the
            // entries: two entries with 2 and 1 make 3.
            for (const ObjectStore& entry : factory->readyList()) *made += entry.count;
        }
        look("a production window");
        hand_->back(30);
        deselect();
        return line;
    }

    void production(std::vector<Figure>& rows) {
        const rapidjson::Document base = kept("base.json");
        // The sample's number stands until base.json has "ready" with "spells" in it; from then on
        // the kept entries alone decide, and an empty list means 0.
        int64_t spells = kSampleSpells;
        if (base.IsObject() && base.HasMember("ready") && base["ready"].HasMember("spells")) {
            spells = 0;
            // Each kept entry is an array whose third element is the count.
            for (const rapidjson::Value& s : base["ready"]["spells"].GetArray()) spells += int64_t(s[2].GetDouble());
        }
        // The suffix is expected only at the limit: 3 of 4 gives the bare count line, 4 of 4 gives
        // the same line with the "full" text joined on.
        std::string line = screen::format("TID_MAGIC_NUM", {spells, kSpellRoom});
        if (spells == kSpellRoom) line += translated("TID_TRANIN_FULL");
        rows.push_back({"spell factory: spells", countLine(DataKeys::MagicAssociation, OP_CREATE_SPELLS,
                                                             CreateSpellWindow::kWindowId), line});
        const int64_t towers = skyfort::test::scriptNumber("TroopMgr.numDefenseTower");
        // Filled by countLine() while the next row is built, so it may be read only after that
        // statement. It stays at -1 if the window does not open, which no sum of kept counts
        // equals.
        int64_t listed = -1;
        rows.push_back({"defence factory: towers made",
                        countLine(DataKeys::DefenseFacility, OP_DEFENSEFACILITY_WORK, DefenseFactorWindow::kWindowId,
                                  &listed),
                        screen::format("TID_DEFENSE_NUM", {towers, int64_t(5)})});
        // The window's list is held against the kept towers where the state has them, and
        // otherwise against the scripts' number, so the window's count line and its list are each
        // checked on their own.
        int64_t keptTowers = 0;
        if (base.IsObject() && base.HasMember("ready") && base["ready"].HasMember("towers")) {
            for (const rapidjson::Value& t : base["ready"]["towers"].GetArray()) keptTowers += int64_t(t[2].GetDouble());
        } else {
            keptTowers = towers;
        }
        rows.push_back({"defence factory: towers in its list", str(listed), str(keptTowers)});
    }

    // The shop: the offer that fills the crystal store, and the cannon's card.
    void shopCards(std::vector<Figure>& rows) {
        ASSERT_TRUE(hand_->tapIn("HomeState", "btn_shop")) << "no shop button";
        auto* shop = dynamic_cast<ShopState*>(hand_->state("ShopState"));
        ASSERT_NE(shop, nullptr);
        ASSERT_TRUE(hand_->tapIn("ShopState", "btn_res")) << "no resources' tab";
        // What the filling offer must promise: with a capacity of 5000 and 4200 stored, the card
        // has to say 800.
        const int64_t room = capacity("crystal") - keptCrystal();
        wren::ui::Widget* filling = skyfort::test::shopCardSaying(*hand_, shop, shop->shownResourceCount(), "title",
                                                                 translated("TID_CRYSTAL_FULL"));
        const std::string fill = filling ? text(filling, "content") : "no card";
        look("the shop's resources");
        // A full store leaves nothing to fill, so then the card must be absent, and both sides
        // read "no card".
        rows.push_back({"shop: fill crystal", fill,
                        room > 0 ? screen::format("TID_SHOP_RES_CONTENT", {room}) : std::string("no card")});
        // The cannon is looked up for one camp only, so the other camp's list is one row shorter.
        if (race() == MANKIND) {
            ASSERT_TRUE(hand_->tapIn("ShopState", "buildingDefenses")) << "no defences' tab";
            wren::ui::Widget* cannon =
                skyfort::test::shopCardSaying(*hand_, shop, shop->buildingList(ShopState::ITEM_BUILDING_DEFENSES).size(),
                                              "name", translated("TID_CANNON"));
            const std::string reason = cannon ? text(cannon, "time") : "no card";
            look("the shop's defences");
            // The constant counts levels from 0 while the card counts from 1, so 3 becomes a
            // demand for level 4 on the card. This text is expected only while no cannon stands on
            // the base.
            rows.push_back({"shop: the cannon, none built", reason,
                            countOf(kestrel::HashString("Cannon").id()) == 0
                                ? screen::format("TID_SHOP_BUILDING_TIPS", {kCannonHall + 1})
                                : std::string("built")});
        }
        ASSERT_NO_FATAL_FAILURE(backCloses("ShopState"));
    }

    // The world map's count of crystal mines; a town's scout and its attack.
    void worldMap(std::vector<Figure>& rows) {
        wren::ui::Widget* goManor = hand_->find(up("HomeState"), "BtnGoManor");
        // The button is tapped only once it takes touches; an earlier tap would be lost and the
        // map would never open.
        ASSERT_TRUE(hand_->until([&] { return goManor && goManor->isTouchEnabled(); }, 120));
        ASSERT_TRUE(hand_->tap(goManor, 1));
        // The map counts as open when its way back can be tapped and the curtain is gone; both are
        // needed before a tap on a town can land.
        ASSERT_TRUE(hand_->until([&] {
            wren::ui::Widget* back = hand_->find(up("BigMapState"), "BtnBackTown");
            return back && back->isTouchEnabled() && !PlayerHand::curtainDown();
        }, 600)) << "no world map";
        look("the world map");
        wren::ui::Widget* mines = hand_->find(hand_->find(up("BigMapState"), "crystalTown"), "num");
        // Counts the kept buildings named "Mine"; the comparison adds 1 for a match and 0
        // otherwise.
        int64_t placed = 0;
        const rapidjson::Document base = kept("base.json");
        if (base.IsObject() && base.HasMember("buildings")) {
            for (const rapidjson::Value& b : base["buildings"].GetArray()) {
                placed += b.HasMember("name") && std::string(b["name"].GetString()) == "Mine";
            }
        }
        rows.push_back({"world map: crystal mines", textOf(mines), str(placed)});

        // An enemy town's scout, then the scout's attack: the big town, or (where the
        // attack's warning strip lies over it at the left) the crystal town beside it,
        // both the same opponent's.
        BigMapState* map = BigMapState::find();
        wren::GLView* view = hand_->game().director->getOpenGLView();
        for (const kestrel::Vector2F town : {kAttackedTown, kestrel::Vector2F(6.0f, 2.0f)}) {
            // On the second pass this ends the loop if the first town already opened its dialog,
            // so the neighbour is tapped only when the first tap had no effect.
            if (map && onScreen(map->tipDialog())) break;
            kestrel::Vector2F pixels;
            // The town's place in the world becomes screen pixels, and dividing by the view's
            // scale turns them into the coordinates a tap takes: pixel 640 at scale 2 is tapped at
            // 320.
            kestrel::Kestrel::sceneMgr()->toScreen(town, pixels);
            hand_->game().tap(wren::Vec2(pixels.x / view->getScaleX(), pixels.y / view->getScaleY()));
            hand_->frames(10);
        }
        ASSERT_TRUE(map && onScreen(map->tipDialog())) << "no town dialog";
        ASSERT_TRUE(hand_->tapIn("BigMapState", "Watch", 1)) << "no scout in the town's dialog";
        ASSERT_TRUE(hand_->reach("LookPlayerState")) << "the scout leaves the curtain closed";
        wren::ui::Widget* info = hand_->find(up("LookPlayerState"), "Panel_Player_Info");
        ASSERT_TRUE(hand_->until([&] { return onScreen(info); }, 120)) << "the scout names nobody";
        // Copied out as strings here, because they are compared after the scout has been left for
        // the battle preparation.
        const std::string scouted = text(info, "Label_Name");
        const std::string crystalSeen = text(info, "Label_Cur_Num");
        const std::string springSeen = text(info, "Label_Cur_Spring_Num");
        rows.push_back({"scout: the town's owner", text(info, "Label_Lv") + "/" + text(info, "Label_Ring_Num"),
                        known(scouted)});
        ASSERT_TRUE(hand_->tapIn("LookPlayerState", "Button_Attack", 1)) << "no attack from the scout";
        ASSERT_TRUE(hand_->reach("WarState")) << "the scout's attack opens no battle preparation";
        look("the battle preparation");
        // This row and the two store rows below compare screen with screen: what the scout showed
        // against what the preparation shows for the same opponent.
        rows.push_back({"scout and attack: one opponent", text(up("WarState"), "enemy_name"), scouted});
        // The stores the scout saw are what the attack may plunder.
        wren::ui::Widget* enemy = hand_->find(up("WarState"), "enemyinfo");
        rows.push_back({"scout and attack: crystal", crystalSeen, text(enemy, "enemy_crystal")});
        rows.push_back({"scout and attack: magic water", springSeen, text(enemy, "enemy_magicspring")});
        // Leaves by cancelling, so no battle is fought here.
        ASSERT_TRUE(hand_->tapIn("WarState", "Button_Cancel", 1)) << "no way home from the battle preparation";
        ASSERT_TRUE(hand_->reach("HomeState")) << "the way home stays behind the curtain";
    }

    // The battle log's first entry collected: the remains' header names its opponent.
    void remains(std::vector<Figure>& rows) {
        // The log is not opened by a tap here but looked up, so this step relies on being called
        // with home on the screen.
        auto* log = dynamic_cast<BattleInfoState*>(hand_->state("BattleInfoState"));
        ASSERT_TRUE(log && log->list()) << "no battle log";
        ASSERT_TRUE(hand_->until([&] { return !log->list()->getItems().empty(); }, 120)) << "the battle log is empty";
        // The other tab is tapped only if the list does not carry tag 2 already.
        if (log->list()->getTag() != 2) {
            ASSERT_TRUE(hand_->tapIn("BattleInfoState", "Button_trophies", 40));
        }
        wren::ui::Widget* accept = skyfort::test::shownNamed(log->list()->getItems().front(), "accept");
        ASSERT_NE(accept, nullptr) << "no entry to collect";
        ASSERT_TRUE(hand_->tap(accept, 10));
        ASSERT_TRUE(hand_->reach("PickRemainsState")) << "the Collect leaves the curtain closed";
        wren::ui::Widget* header = up("PickRemainsState");
        look("the remains");
        const std::string name = text(header, "Label_Name");
        // The name comes from the header itself, and the level and trophies beside it must be
        // those the players table has for that name.
        rows.push_back({"remains: " + name, text(header, "Label_Lv") + "/" + text(header, "Label_Ring_Num"), known(name)});
        // There are two ways home: with Pick_All on show everything is collected first and then
        // the home button is tapped; without it the accept button alone leads back.
        wren::ui::Widget* all = skyfort::test::shownNamed(header, "Pick_All");
        if (all) {
            ASSERT_TRUE(hand_->tap(all, 60));
            ASSERT_TRUE(hand_->tapIn("PickRemainsState", "Button_Go_Home", 1));
        } else {
            ASSERT_TRUE(hand_->tapIn("PickRemainsState", "Button_accept_ring", 1));
        }
        ASSERT_TRUE(hand_->reach("HomeState")) << "the way home from the remains stays behind the curtain";
    }

    // The welcome mail names a shield only while one guards the base.
    void welcomeMail(std::vector<Figure>& rows) {
        ASSERT_TRUE(hand_->tapIn("HomeState", "mailButton"));
        auto* mail = dynamic_cast<MailState*>(hand_->state("MailState"));
        ASSERT_NE(mail, nullptr);
        ASSERT_TRUE(hand_->tapIn("MailState", "btn_normal"));
        // An empty list is allowed to run into the limit here; the text is then taken as empty
        // below instead of asking an empty list for its first row.
        hand_->until([&] { return mail->list(MailState::kNormalTab) && !mail->list(MailState::kNormalTab)->getItems().empty(); },
                     300);
        // The welcome mail is the oldest of the system's notices, the first row.
        const auto& mails = mail->list(MailState::kNormalTab)->getItems();
        const std::string welcome = mails.empty() ? std::string() : text(mails.front(), "content");
        const bool shielded = whole(kept("base.json"), "shield") > 0;
        // Looks for the word in both languages the suite runs in. The search minds upper and lower
        // case, so the English mail has to write "shield" in small letters.
        const auto namesShield = [](const std::string& words) {
            return words.find("shield") != std::string::npos || words.find("护盾") != std::string::npos;
        };
        rows.push_back({"welcome mail: a shield", namesShield(welcome) ? "names a shield" : "no shield",
                        shielded ? "names a shield" : "no shield"});
        ASSERT_NO_FATAL_FAILURE(backCloses("MailState"));
    }

    // The player among the others in the player rankings, by trophies.
    void rankings(std::vector<Figure>& rows) {
        auto* chat = dynamic_cast<ChatState*>(hand_->state("ChatState"));
        ASSERT_NE(chat, nullptr);
        hand_->frames(90);
        // The rankings' button sits in the chat's panel, so the panel is pulled out first.
        ASSERT_TRUE(hand_->tapIn("ChatState", "chat_cursor")) << "no chat tab";
        ASSERT_TRUE(hand_->tap(hand_->find(chat->panel(), "btn_camp_rank"), 40)) << "no rankings' button";
        auto* rank = dynamic_cast<GameRankState*>(hand_->state("GameRankState"));
        ASSERT_NE(rank, nullptr);
        ASSERT_TRUE(hand_->tapIn("GameRankState", "PlayerButton", 20)) << "no player rankings";
        std::string name;
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        // The name is popped before endCall(). It stays empty if the script has no such function
        // or the call fails, and the player's row is then not recognised.
        if (scripts.getFunction("UserManage.getMeName") && scripts.call(0, 1)) name = scripts.popString();
        scripts.endCall();
        const int64_t rings = whole(kept("base.json"), "rings", -1);
        std::string shown = "not listed";
        int64_t above = 0;
        wren::extension::TableView* table = rank->playerSource()->tableView();
        // Walks the rows in order and skips any for which the table gives no cell or an empty one,
        // since their texts cannot be read.
        for (size_t i = 0; table && i < rank->playerSource()->rows().size(); ++i) {
            wren::extension::TableViewCell* cell = table->cellAtIndex(ssize_t(i));
            if (!cell || cell->getChildren().empty()) continue;
            auto* row = dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0));
            const std::string rowName = text(row, "PlayerName");
            const int64_t rowRings = std::atoll(text(row, "Player_Ring_Num").c_str());
            if (rowName == name) {
                // Places count from 1, so index 2 is place 3.
                shown = "place " + str(int64_t(i) + 1) + ", " + str(rowRings);
            } else if (rowRings > rings) {
                ++above;
            }
        }
        // The expected place is one more than the number of others with strictly more trophies.
        // Beside rivals at 900, 700 and 400, a player with 650 must be "place 3, 650". A rival
        // with equally many is not counted, so the player is expected ahead of him.
        rows.push_back({"rankings: the player", shown, "place " + str(above + 1) + ", " + str(rings)});
        ASSERT_NO_FATAL_FAILURE(backCloses("GameRankState"));
        // The same tab opens and closes the panel, so it is tapped only if the panel is still
        // open; a tap on a closed one would bring it out again.
        if (chat->isPanelOpen()) {
            ASSERT_TRUE(hand_->tapIn("ChatState", "chat_cursor"));
        }
        EXPECT_TRUE(hand_->until([&] { return !chat->isPanelOpen() && !hand_->state("GameRankState"); }, 60))
            << "the chat or the rankings stay open";
    }

    // Every row, each screen opened from home as a player opens it.
    std::vector<Figure> readAll() {
        std::vector<Figure> rows;
        // A fatal assertion inside a reader returns from that reader only. Going home after each
        // one gives the next its starting point even when the last stopped halfway.
        const auto step = [&](void (Figures::*read)(std::vector<Figure>&)) {
            (this->*read)(rows);
            if (!hand_->arrived("HomeState")) goHome();
        };
        // The readers need not leave the state untouched: each works out its expected figures from
        // the files during its own step. The two that leave the base, for the world map and for
        // the remains, come last.
        for (auto read : {&Figures::profile, &Figures::hoarder, &Figures::hallInfo, &Figures::production,
                          &Figures::shopCards, &Figures::welcomeMail, &Figures::rankings, &Figures::worldMap,
                          &Figures::remains}) {
            step(read);
        }
        return rows;
    }

    static void expectRows(const std::vector<Figure>& rows, const char* when) {
        // The loop below would pass on an empty list, so a minimum is asked for first. A complete
        // run gives 19 rows for mankind and 18 for the other camp, which has no cannon row.
        EXPECT_GE(rows.size(), 16u) << when << ": rows missing";
        for (const Figure& row : rows) {
            // Not fatal, so one run reports every figure that differs.
            EXPECT_EQ(row.shown, row.kept) << when << ": " << row.what << " shows other than the state has";
        }
    }

    // Crystal bought with gems on the shop's resource page: a tenth of the store, or
    // (`title` TID_CRYSTAL_FULL) what fills it.
    void buyCrystal(const char* title = "TID_CRYSTAL_10") {
        ASSERT_TRUE(hand_->tapIn("HomeState", "btn_shop"));
        auto* shop = dynamic_cast<ShopState*>(hand_->state("ShopState"));
        ASSERT_TRUE(shop && hand_->tapIn("ShopState", "btn_res"));
        wren::ui::Widget* card =
            skyfort::test::shopCardSaying(*hand_, shop, shop->shownResourceCount(), "title", translated(title));
        // Taken before the tap, because the purchase is proved by the store having grown. The
        // store must therefore have room left when this is called.
        const int32_t crystal = playerResource("crystal");
        ASSERT_TRUE(hand_->tap(card, 30)) << "no card " << title;
        ASSERT_GT(playerResource("crystal"), crystal) << "the crystal bought did not come";
        ASSERT_NO_FATAL_FAILURE(backCloses("ShopState"));
    }

    // A second mine bought in the shop and placed.
    void placeMine() {
        ASSERT_TRUE(hand_->tapIn("HomeState", "btn_shop"));
        auto* shop = dynamic_cast<ShopState*>(hand_->state("ShopState"));
        ASSERT_TRUE(shop && hand_->tapIn("ShopState", "buildingRes"));
        const auto& offers = shop->buildingList(ShopState::ITEM_BUILDING_RES);
        // The offer's position in this list is also its index in the shop's table: the third offer
        // is cell 2.
        const auto offer = std::find_if(offers.begin(), offers.end(),
                                        [](const IDatabaseObject* record) { return record->id() == mineRecord(); });
        ASSERT_NE(offer, offers.end()) << "the shop offers no mine";
        wren::extension::TableViewCell* cell = shop->tableView()->cellAtIndex(ssize_t(offer - offers.begin()));
        ASSERT_TRUE(cell && hand_->tap(cell->getChildren().at(0))) << "the mine's card does not show";
        // Tapping the card leaves a building on trial on the base, not yet bought; it is null if
        // the shop refused.
        GameObject* mine = GameController::instance().tryingBuilding();
        ASSERT_NE(mine, nullptr) << "nothing to place";
        const wren::Vec2 from = onBase(mine->scenePosition());
        // Drags the mine off the spot the game proposed, in ten steps, starting from where it
        // stands on the screen.
        hand_->drag(PlayerHand::line(from, from + wren::Vec2(90.0f, 40.0f), 10));
        hand_->frames(10);
        ASSERT_TRUE(hand_->tap(HomeState::find()->getConfirmButton())) << "no OK over the mine";
        // Exactly two: the base must hold one mine beforehand.
        ASSERT_EQ(countOf(mineRecord()), 2u) << "the second mine is not placed";
        deselect();
    }

    // Optionals, so that one test can run the game twice through start() and stop(). They are
    // declared in the order start() fills them, and destruction runs the other way round, with the
    // hand going before the game it refers to.
    std::optional<skyfort::test::ScreenCheck> checkRun_;
    std::optional<SampleGame> gameRun_;
    std::optional<PlayerHand> handRun_;
};

// Prepares a base with something to tell on every screen, reads all the rows, then stops the game
// and reads them again from a second run that has only the writable folder to go by.
TEST_P(Figures, EveryFigureOfTheStateIsOneOnEveryScreenAndAfterARestart) {
    start();
    ASSERT_TRUE(gameRun_->started) << "the sample game did not start";
    ASSERT_NO_FATAL_FAILURE(campChoice(race()));
    ASSERT_NO_FATAL_FAILURE(tutorial());
    // A brand-new player: the login reward's first day waits, none is collected.
    ASSERT_TRUE(hand_->tapIn("HomeState", "btn_Login_reward")) << "no login reward's button";
    // The days in their order: the first whose reward waits.
    int waiting = 0;
    // `waiting` keeps the first day whose button can be tapped and stays 0 if there is none. That
    // can never pass, as the expected day is at least 1: with nothing collected, day 1 has to
    // wait.
    int day = 0;
    for (wren::ui::Widget* button : skyfort::test::allNamed(up("GameActivityState"), "reward")) {
        ++day;
        if (onScreen(button) && button->isTouchEnabled() && waiting == 0) waiting = day;
    }
    const rapidjson::Document account = kept("account.json");
    const int64_t collected =
        account.IsObject() && account.HasMember("loginReward") ? whole(account["loginReward"], "count") : 0;
    EXPECT_EQ(str(waiting), str(collected + 1)) << "a new player's login reward: not the day the account is at";
    look("a new player's login reward");
    ASSERT_TRUE(hand_->tapIn("GameActivityState", "close"));

    // The smaller purchase has to come before the filling one, since buyCrystal() fails when the
    // store cannot grow.
    ASSERT_NO_FATAL_FAILURE(buyCrystal());
    ASSERT_NO_FATAL_FAILURE(placeMine());
    // The crystal store filled before the attack: of its plunder the stores keep the
    // magic water alone, and the result panel (attack()), the stores and the record the
    // profile counts tell that one figure.
    ASSERT_NO_FATAL_FAILURE(buyCrystal("TID_CRYSTAL_FULL"));
    // The check on the record below rests on this: only with the store exactly full must the
    // battle's crystal be 0.
    ASSERT_EQ(playerResource("crystal"), capacity("crystal"));
    ASSERT_NO_FATAL_FAILURE(attack(true));
    {
        // Read before the lost attack is fought, so that the entry looked at is the one just won.
        // The block's scope lets the document go before the game moves on.
        const rapidjson::Document battles = kept("battles.json");
        ASSERT_TRUE(battles.IsArray() && !battles.GetArray().Empty()) << "no battle kept";
        EXPECT_EQ(whole(battles.GetArray()[0], "crystal"), 0) << "the record counts crystal the stores did not take";
        EXPECT_EQ(whole(battles.GetArray()[0], "magicspring"), keptPlunder_[1]);
    }
    ASSERT_NO_FATAL_FAILURE(attack(false));
    const std::vector<Figure> rows = readAll();
    expectRows(rows, "as played");
    skyfort::test::expectKnownFaults(setting(), "figures", faults_);
    stop();

    // The same folder with new objects. Neither the camp nor the tutorial is played again; the
    // game has to reach home from what it kept.
    start();
    ASSERT_TRUE(gameRun_->reachBoot());
    ASSERT_TRUE(hand_->reach("HomeState", 60));
    // The attack announced 20 s after the start has its warning in before the screens
    // are opened (the chat, opened after it, puts it aside).
    hand_->game().clock.advanceMicros(21LL * 1000 * 1000);
    hand_->frames(90);
    // Either window may or may not come up after a start, so back is pressed only for one that is
    // there; otherwise it would act on the home screen.
    for (const char* popup : {"GameActivityNoticeState", "GameActivityState"}) {
        if (hand_->state(popup)) hand_->back(30);
    }
    expectRows(readAll(), "after a restart");
}

// Two pairs, not all four combinations: each language and each camp is played once. The generated
// names, ZHOMankind and ENGOrc, keep to letters because gtest allows no other signs than letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(LanguagesAndCamps, Figures, testing::Values(Player("ZHO", MANKIND), Player("ENG", ORC)),
                         [](const testing::TestParamInfo<Player>& info) {
                             return std::string(info.param.first) + (info.param.second == ORC ? "Orc" : "Mankind");
                         });

}  // namespace
