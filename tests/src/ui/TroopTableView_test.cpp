// The troop strip of the battle screens: the lists the scripts deliver, the cells in
// display order with the guild's cell, touches and their reports, troops used up, and
// what downloaded values may hold.
#include "src/ui/TroopTableView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "src/app/AppGame.h"
#include "src/data/Race.h"
#include "src/game/controller/GameController.h"
#include "src/state/shell/GameScene.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/SceneIconMan.h"
#include "tests/support/GuideOverlay.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/TroopCells.h"
#include "wren/actions/ActionManager.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

using skyfort::test::ScreenTest;

uint32_t key(const char* name) { return kestrel::HashString(name).id(); }

// A kind as the scripts deliver it.
struct Troop {
    const char* name;
    int32_t level;
    int32_t count;
};

// The screen's side: every touch noted, answered as set; `during` runs inside.
class RecordingScreen : public TroopTableView::Listener {
public:
    bool onTroopTouched(const TroopEntry* entry, int index, wren::extension::TableViewCell* cell) override {
        touched.push_back({entry ? entry->type : 0, index, cell});
        if (during) during();
        return take;
    }
    struct Touch {
        uint32_t type;
        int index;
        wren::extension::TableViewCell* cell;
    };
    std::vector<Touch> touched;
    bool take = true;
    std::function<void()> during;
};

class StripTest : public ScreenTest {
protected:
    static constexpr float kCellWidth = 80.0f;
    static constexpr float kCellHeight = 90.0f;
    static constexpr const char* kSheet = "datafiles/test/strip.plist";

    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Another test of this program may have left its icon atlas loaded (the icon
        // tests leave theirs): a race without one empties it, so that this test's own
        // atlas is read.
        SceneIconMan::instance()->findIcon(0, RACE_COUNT);
        writePictures();
        startScreens();
        wren::ui::registerPlistFrames(kSheet);
        record({"TroopMgr.visitSoldier", "TroopMgr.visitSpell", "TroopMgr.getGuildTroopNum",
                "TroopMgr.visitGuildSoldier", "GuildManage.getMeGuildId", "GuildManage.getMeGuildFlag",
                "Texture.getNumGuildIcon", "Texture.getGuildIcon"});
        panel_ = wren::ui::Layout::create();
        panel_->setContentSize(wren::Size(1100, 100));
        AppGame::instance()->getScene()->addChild(panel_, 5000);
        cellTemplate_ = skyfort::test::troopCellTemplate(kCellWidth, kCellHeight);
        cellTemplate_->retain();
        mark_ = wren::ui::ImageView::create();
        mark_->setContentSize(wren::Size(84, 94));
        mark_->retain();
        strip_ = std::make_unique<TroopTableView>();
    }
    void TearDown() override {
        strip_.reset();
        // The icons of this test's atlas go with it (a race without an atlas).
        SceneIconMan::instance()->findIcon(0, RACE_COUNT);
        if (mark_) mark_->release();
        if (cellTemplate_) cellTemplate_->release();
        GameWorld::instance().setRace(1);
        ScreenTest::TearDown();
    }

    // The picture sheet of the unknown guild, and the guild icons 0 and 3; the icon
    // atlas of both races with two soldiers and a spell.
    void writePictures() {
        const std::vector<uint8_t> white(16 * 16 * 4, 255);
        writeBundle("datafiles/test/strip.png", skyfort::embedded::encodePNG(16, 16, white));
        std::string frames;
        for (const char* frame : {TroopTableView::kUnknownGuildIcon, "guild_0.png", "guild_3.png"}) {
            frames += std::string("<key>") + frame +
                      "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key>"
                      "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>";
        }
        writeBundle(kSheet, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
                                "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                                "<key>textureFileName</key><string>strip.png</string></dict></dict></plist>");
        const std::string atlas =
            "<TextureAtlas imagePath='datafiles/test/strip.png' width='16' height='16'>"
            "<i n='Infantry' x='0' y='0' w='4' h='4'/><i n='Archers' x='4' y='0' w='4' h='4'/>"
            "<i n='FireBallSpell' x='8' y='0' w='4' h='4'/></TextureAtlas>";
        writeBundle("datafiles/texture/mankind_icon.xml", atlas);
        writeBundle("datafiles/texture/orc_icon.xml", atlas);
    }

    // The scripts' lists for the next reload.
    void deliver(const std::vector<Troop>& soldiers, const std::vector<Troop>& spells = {},
                 const std::vector<Troop>& guild = {}) {
        const auto list = [](const std::vector<Troop>& troops, const char* method) {
            std::string lua = "function(v) ";
            for (const Troop& t : troops) {
                lua += "v:" + std::string(method) + "(kestrel.HashString('" + t.name + "'):u_id(), " +
                       std::to_string(t.level) + ", " + std::to_string(t.count) + ") ";
            }
            return lua + "end";
        };
        answer("TroopMgr.visitSoldier", list(soldiers, "onReceiveSoldier"));
        answer("TroopMgr.visitSpell", list(spells, "onReceiveSpell"));
        answer("TroopMgr.visitGuildSoldier", list(guild, "onReceiveSoldier"));
        answer("TroopMgr.getGuildTroopNum", std::to_string(guild.size()));
    }
    // On the panel, with the mark and the screen.
    void attachAndLoad() {
        strip_->attachTo(panel_, wren::Vec2(0, 0), wren::Size(1100, 100), wren::Size(kCellWidth, kCellHeight), 1);
        strip_->setSelectMark(mark_);
        strip_->setListener(&screen_);
        strip_->reload(-1, cellTemplate_);
        calls();
    }
    std::vector<std::string> types() const {
        std::vector<std::string> names;
        for (const TroopEntry& e : strip_->entries()) names.push_back(nameOf(e.type));
        return names;
    }
    static std::string nameOf(uint32_t type) {
        for (const char* name : {"Infantry", "Archers", "BountyHunter", "IntrepidPioneer", "WindSpirit", "Oracle",
                                 "Griffin", "Treants", "FireBallSpell", "HealingSpell", "BerserkSpell",
                                 "StrengthenSpell", "Dragon"}) {
            if (key(name) == type) return name;
        }
        return std::to_string(type);
    }
    // A script function answering `value`, or none.
    void setFunction(const std::string& path, const char* value) {
        runLua(path + " = " + (value ? "function() return " + std::string(value) + " end" : std::string("nil")));
    }
    wren::extension::TableViewCell* cell(int index) const { return strip_->getTableView()->cellAtIndex(index); }
    wren::ui::Widget* content(int index) const {
        wren::extension::TableViewCell* c = cell(index);
        return c && !c->getChildren().empty() ? dynamic_cast<wren::ui::Widget*>(c->getChildren().at(0)) : nullptr;
    }
    wren::ui::Text* text(int index, const char* name) const {
        return dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(content(index), name));
    }
    wren::ui::Widget* icon(int index) const { return wren::ui::findWidgetByName(content(index), "Image_Army_Type"); }
    static bool grey(wren::ui::Widget* w) {
        return w->getVirtualRenderer()->getGLProgramState() ==
               wren::GLProgramState::getOrCreateWithGLProgramName(wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_GRAY);
    }
    // A finger down and up on the cell, through the GL view.
    // The tutorial's overlay with its arrow put aside and the tutorial stopped again:
    // what the strip asks of the tutorial shows as the arrow moving.
    void putArrowAside() {
        FirstGuideState* overlay = skyfort::test::runGuideOverOverlay(*this);
        ASSERT_NE(overlay, nullptr);
        arrow_ = overlay->arrow();
        FirstGuide::instance()->showArrow(aside(), 0.0f);
        // Held still: frames of the test would move it with its bob.
        arrow_->stopAllActions();
        FirstGuide::instance()->setRunning(false);
    }
    static wren::Vec2 aside() { return wren::Vec2(1.0f, 2.0f); }
    // The arrow shows at the point.
    bool arrowAt(const wren::Vec2& point) const { return arrow_ && arrow_->isVisible() && arrow_->getPosition() == point; }

    void touchCell(int index) {
        wren::extension::TableViewCell* c = cell(index);
        ASSERT_NE(c, nullptr) << index;
        tapAt(c->convertToWorldSpace(wren::Vec2(kCellWidth * 0.55f, kCellHeight * 0.5f)));
    }

    wren::ui::Layout* panel_ = nullptr;
    wren::ui::Widget* arrow_ = nullptr;
    wren::ui::Widget* cellTemplate_ = nullptr;
    wren::ui::ImageView* mark_ = nullptr;
    std::unique_ptr<TroopTableView> strip_;
    RecordingScreen screen_;
};

// Soldiers and spells come in any order and show in the display order; kinds outside
// it stand with Infantry. Without the guild's function there is no guild cell.
TEST_F(StripTest, KindsShowInDisplayOrder) {
    answer("TroopMgr.visitSoldier",
           "function(v) for _, n in ipairs({'Treants', 'Dragon', 'Archers', 'Griffin', 'Infantry', 'Oracle'}) do "
           "v:onReceiveSoldier(kestrel.HashString(n):u_id(), 0, 5) end end");
    answer("TroopMgr.visitSpell",
           "function(v) for _, n in ipairs({'BerserkSpell', 'StrengthenSpell', 'HealingSpell', 'FireBallSpell'}) do "
           "v:onReceiveSpell(kestrel.HashString(n):u_id(), 1, 2) end end");
    runLua("TroopMgr.getGuildTroopNum = nil");
    attachAndLoad();
    const std::vector<std::string> shown = types();
    ASSERT_EQ(shown.size(), 10u);
    // Three kinds share Infantry's place, in an order of the sort's own.
    std::vector<std::string> first(shown.begin(), shown.begin() + 3);
    std::sort(first.begin(), first.end());
    EXPECT_THAT(first, ElementsAre("Dragon", "Infantry", "StrengthenSpell"));
    EXPECT_THAT(std::vector<std::string>(shown.begin() + 3, shown.end()),
                ElementsAre("Archers", "Oracle", "Griffin", "Treants", "FireBallSpell", "HealingSpell", "BerserkSpell"));
    EXPECT_EQ(strip_->loadedEntries().size(), 10u);
    EXPECT_EQ(strip_->numberOfCellsInTableView(strip_->getTableView()), 10);
    EXPECT_THAT(strip_->guildEntries(), IsEmpty());
    EXPECT_EQ(strip_->ownTroopTotal(), 6 * 5 + 4 * 2);
    EXPECT_EQ(strip_->guildTroopTotal(), 0);
    EXPECT_EQ(strip_->getCountAt(9), 2);
    EXPECT_EQ(strip_->getCountAt(10), 0) << "past the end";
    EXPECT_EQ(strip_->getCountAt(1000), 0);
    // A mode of 0 or more asks for nothing.
    strip_->reload(0, cellTemplate_);
    EXPECT_THAT(strip_->entries(), IsEmpty());
    EXPECT_THAT(calls(), Not(Contains("TroopMgr.visitSoldier(TroopVisitor: 0x0)")));
}

// Each cell is a clone of the template a tenth wider apart, showing the kind's icon,
// "X" and its count, its level from 1; texts come from the integers only.
TEST_F(StripTest, CellsShowIconCountAndLevel) {
    deliver({{"Infantry", 0, 25}, {"Archers", 2147483647, -1}, {"Dragon", 4, 3}}, {{"FireBallSpell", 2, 0}});
    attachAndLoad();
    ASSERT_THAT(types(), ElementsAre("Infantry", "Dragon", "Archers", "FireBallSpell"));
    EXPECT_EQ(strip_->cellSizeForTable(strip_->getTableView()), wren::Size(kCellWidth * 1.1f, kCellHeight));
    ASSERT_NE(content(0), nullptr);
    EXPECT_NE(content(0), cellTemplate_);
    EXPECT_TRUE(content(0)->isVisible());
    EXPECT_EQ(content(0)->getPosition(), wren::Vec2(kCellWidth * 0.6f, kCellHeight * 0.5f));
    EXPECT_FALSE(cellTemplate_->isVisible()) << "the template stays hidden";
    struct Case {
        int index;
        const char* num;
        const char* level;
        bool iconShown;
        bool spent;
    } cases[] = {
        {0, "X25", "1", true, false},
        // The icon atlas lacks the kind: no picture rather than another's.
        {1, "X3", "5", false, false},
        // A count below 0 and the highest level, as 32 bits hold them.
        {2, "X4294967295", "-2147483648", true, true},
        {3, "X0", "3", true, true},
    };
    for (const Case& c : cases) {
        ASSERT_NE(text(c.index, "num"), nullptr) << c.index;
        EXPECT_EQ(text(c.index, "num")->getString(), c.num) << c.index;
        EXPECT_EQ(text(c.index, "level")->getString(), c.level) << c.index;
        EXPECT_TRUE(text(c.index, "level")->isVisible()) << c.index;
        EXPECT_EQ(icon(c.index)->isVisible(), c.iconShown) << c.index;
        EXPECT_EQ(grey(content(c.index)), c.spent) << c.index;
        EXPECT_EQ(grey(icon(c.index)), c.spent) << c.index;
        EXPECT_EQ(text(c.index, "num")->getColor(), c.spent ? TroopTableView::kSpentColour : TroopTableView::kCountColour)
            << c.index;
        EXPECT_EQ(text(c.index, "level")->getColor(),
                  c.spent ? TroopTableView::kSpentColour : TroopTableView::kLevelColour)
            << c.index;
    }
    EXPECT_EQ(strip_->exhaustedCount(), 2) << "the list's own spent entries";
}

// The guild's troops make one last cell: count 1, no level, its type by the guild and
// the race, its picture by the guild's flag reduced by the number of flags.
TEST_F(StripTest, TheGuildCell) {
    struct Case {
        const char* what;
        const char* guildId;  // the answer, or nullptr for no function
        int32_t race;
        const char* flag;
        const char* icons;
        uint32_t type;
        const char* iconCall;  // the guild icon asked for, or nullptr
        bool iconShown;
    } cases[] = {
        {"no guild function", nullptr, 1, "13", "5", TroopTableView::kGuildUnknown, nullptr, true},
        {"no guild", "1", 2, "13", "5", TroopTableView::kGuildUnknown, nullptr, true},
        {"a guild of humans", "7", 1, "13", "5", TroopTableView::kGuildMankind, "Texture.getGuildIcon(3)", true},
        {"a guild of orcs", "7", 2, "13", "5", TroopTableView::kGuildOrc, "Texture.getGuildIcon(3)", true},
        {"-1 flags: the first", "7", 1, "13", "-1", TroopTableView::kGuildMankind, "Texture.getGuildIcon(0)", true},
        {"0 flags: the flag as it is", "7", 1, "13", "0", TroopTableView::kGuildMankind, "Texture.getGuildIcon(13)",
         false},
        {"no count of flags", "7", 1, "13", nullptr, TroopTableView::kGuildMankind, "Texture.getGuildIcon(13)", false},
        {"no flag", "7", 1, nullptr, "5", TroopTableView::kGuildMankind, "Texture.getGuildIcon(0)", true},
    };
    deliver({{"Infantry", 0, 4}}, {}, {{"Archers", 3, 2}, {"Infantry", 1, 5}});
    answer("Texture.getGuildIcon", "function(flag) return 'guild_' .. flag .. '.png' end");
    attachAndLoad();
    for (const Case& c : cases) {
        setFunction("GuildManage.getMeGuildId", c.guildId);
        setFunction("GuildManage.getMeGuildFlag", c.flag);
        setFunction("Texture.getNumGuildIcon", c.icons);
        GameWorld::instance().setRace(c.race);
        strip_->reload(-1, cellTemplate_);
        ASSERT_EQ(strip_->entries().size(), 2u) << c.what;
        const TroopEntry& guild = strip_->entries().back();
        EXPECT_EQ(guild.type, c.type) << c.what;
        EXPECT_EQ(guild.count, 1) << c.what;
        EXPECT_EQ(guild.level, 0) << c.what;
        EXPECT_EQ(text(1, "num")->getString(), "X1") << c.what;
        EXPECT_FALSE(text(1, "level")->isVisible()) << c.what;
        EXPECT_TRUE(text(0, "level")->isVisible()) << c.what;
        EXPECT_EQ(icon(1)->isVisible(), c.iconShown) << c.what;
        const std::vector<std::string> made = calls();
        const bool asked = std::find_if(made.begin(), made.end(), [](const std::string& call) {
                               return call.rfind("Texture.getGuildIcon", 0) == 0;
                           }) != made.end();
        if (c.iconCall) {
            EXPECT_THAT(made, Contains(c.iconCall)) << c.what;
        } else {
            EXPECT_FALSE(asked) << c.what;
        }
    }
    // The guild's troops are counted apart; the guild cell is no troop of the player.
    EXPECT_EQ(strip_->guildTroopTotal(), 7);
    EXPECT_EQ(strip_->ownTroopTotal(), 4);
    EXPECT_THAT(strip_->guildEntries().size(), 2u);
    // No troops lent: no cell.
    answer("TroopMgr.getGuildTroopNum", "0");
    strip_->reload(-1, cellTemplate_);
    EXPECT_EQ(strip_->entries().size(), 1u);
}

// A touch selects the kind: the mark moves onto the cell and pulses, white, or red on
// an exhausted cell, which tells the screen nothing; a soldier counts as chosen. What
// the screen took goes to the tutorial and nudges the routes' timer.
TEST_F(StripTest, TouchesSelectAKind) {
    deliver({{"Infantry", 0, 4}, {"Archers", 1, 0}}, {{"FireBallSpell", 0, 2}});
    attachAndLoad();
    GameController& controller = GameController::instance();
    putArrowAside();

    controller.towerControlSelected = true;
    touchCell(1);
    EXPECT_EQ(mark_->getParent(), content(1));
    EXPECT_TRUE(mark_->isVisible());
    EXPECT_EQ(mark_->getColor(), TroopTableView::kSpentMarkColour);
    EXPECT_EQ(mark_->getPosition(), wren::Vec2(kCellWidth / 2, kCellHeight / 2));
    EXPECT_THAT(screen_.touched, IsEmpty()) << "an exhausted cell tells no one";
    EXPECT_FALSE(strip_->isTroopChosen());
    EXPECT_FALSE(controller.towerControlSelected) << "the defender's steering ends";
    EXPECT_TRUE(arrowAt(aside()));

    // The spell: taken, reported, not a chosen soldier.
    touchCell(2);
    EXPECT_EQ(mark_->getParent(), content(2));
    EXPECT_EQ(mark_->getColor(), TroopTableView::kMarkColour);
    ASSERT_EQ(screen_.touched.size(), 1u);
    EXPECT_EQ(screen_.touched[0].type, key("FireBallSpell"));
    EXPECT_EQ(screen_.touched[0].index, 2);
    EXPECT_EQ(screen_.touched[0].cell, cell(2));
    EXPECT_FALSE(strip_->isTroopChosen());
    EXPECT_TRUE(arrowAt(aside())) << "the tutorial hears the troops left (below)";
    // The pulse: up to 1.05 and back within 0.1 s.
    step(1 + 3);
    EXPECT_GT(mark_->getScale(), 1.0f);
    step(4);
    EXPECT_FLOAT_EQ(mark_->getScale(), 1.0f);

    // Infantry, taken without reports (the defence screen): chosen, nothing told.
    strip_->setReportTaken(false);
    touchCell(0);
    EXPECT_TRUE(strip_->isTroopChosen());
    EXPECT_EQ(screen_.touched.size(), 2u);
    EXPECT_TRUE(arrowAt(aside()));

    // Not taken while the tutorial runs: the tutorial points beside the chosen troop
    // and the strip stops taking touches; the defender's steering is the tutorial's to
    // end.
    strip_->setReportTaken(true);
    screen_.take = false;
    FirstGuide::instance()->setRunning(true);
    controller.towerControlSelected = true;
    touchCell(0);
    EXPECT_TRUE(controller.towerControlSelected);
    EXPECT_TRUE(arrowAt(wren::Vec2(60.0f, 60.0f))) << "beside the chosen troop";
    EXPECT_EQ(FirstGuide::instance()->getRouteTargetStage(), 3);
    EXPECT_FALSE(strip_->getTableView()->isTouchEnabled());
    strip_->setTouchEnabled(true);
    EXPECT_TRUE(strip_->getTableView()->isTouchEnabled());
}

// While the routes fly (states 4 and 5) only the fight loop's tick moves the battle
// clock: the 50 ms nudge of a taken cell does not. Each taken cell tells the attack
// tutorial the own troops left: with none left it lets the paused battle go on.
TEST_F(StripTest, TheNudgeLeavesTheBattleClock) {
    deliver({{"Infantry", 0, 4}});
    attachAndLoad();
    RouteController& routes = GameController::instance().routeController();
    FirstGuide* guide = FirstGuide::instance();
    guide->setRunning(true);
    guide->guideMode = 2;
    GameController::instance().setGameMode(4);
    guide->pauseWorld();
    // The screen boards two of the kind a touch.
    screen_.during = [this] { strip_->useTroop(0, 2, nullptr); };
    struct Row {
        int32_t state;
        uint32_t clock;
        bool battleGoesOn;
    } rows[] = {{4, 0, false}, {5, 0, true}};
    for (const Row& row : rows) {
        routes.startState(row.state);
        touchCell(0);
        EXPECT_EQ(routes.clock(), row.clock) << "state " << row.state;
        EXPECT_EQ(guide->isWorldRunning(), row.battleGoesOn) << "troops left " << strip_->ownTroopTotal();
    }
    routes.startState(0);
    guide->setRunning(false);
}

// Troops taken from a cell: the count shows what is left, never below 0; a cell that
// reaches 0 greys and counts as exhausted once, whether or not it is in view.
TEST_F(StripTest, UsingTroopsUp) {
    deliver({{"Infantry", 0, 4}, {"Archers", 1, 2}});
    attachAndLoad();
    putArrowAside();
    FirstGuide::instance()->setRunning(true);
    struct Case {
        const char* what;
        int index;
        int n;
        bool withCell;
        int32_t left;
        int exhausted;
        bool allExhausted;
    } cases[] = {
        {"one of four", 0, 1, true, 3, 0, false},
        {"more than there are", 1, 5, true, 0, 1, false},
        {"again from none", 1, 1, true, 0, 1, false},
        {"outside the list", 2, 1, true, 0, 1, false},
        {"before the list", -1, 1, true, 0, 1, false},
        {"the last ones, out of view", 0, 3, false, 0, 2, true},
    };
    for (const Case& c : cases) {
        strip_->useTroop(c.index, c.n, c.withCell ? cell(std::max(c.index, 0)) : nullptr);
        EXPECT_EQ(strip_->getCountAt(c.index), c.left) << c.what;
        EXPECT_EQ(strip_->exhaustedCount(), c.exhausted) << c.what;
        EXPECT_EQ(strip_->allExhausted(), c.allExhausted) << c.what;
    }
    EXPECT_EQ(text(0, "num")->getString(), "X3") << "its cell was not given";
    EXPECT_EQ(text(1, "num")->getString(), "X0");
    EXPECT_EQ(text(1, "num")->getColor(), TroopTableView::kSpentColour);
    EXPECT_EQ(text(1, "level")->getColor(), TroopTableView::kSpentColour);
    EXPECT_TRUE(grey(content(1)));
    EXPECT_TRUE(grey(icon(1)));
    EXPECT_FALSE(grey(content(0)));

    // The first cell running out while the tutorial runs points its arrow.
    strip_->refresh();
    EXPECT_EQ(strip_->exhaustedCount(), 2);
    strip_->addTroop(key("Infantry"), 0, 1);
    strip_->addTroop(key("Archers"), 7, 1);
    EXPECT_THAT(types(), ElementsAre("Infantry", "Archers", "Archers"));
    FirstGuide::instance()->showArrow(aside(), 0.0f);
    strip_->useTroop(0, 1, cell(0));
    EXPECT_TRUE(arrowAt(wren::Vec2())) << "at the tutorial's point";
}

// A cell that comes back for another kind hides the mark; refresh hides it too.
TEST_F(StripTest, AReusedCellHidesTheMark) {
    deliver({{"Infantry", 0, 4}, {"Archers", 1, 2}});
    attachAndLoad();
    touchCell(1);
    ASSERT_TRUE(mark_->isVisible());
    deliver({{"Archers", 1, 2}});
    strip_->reload(-1, cellTemplate_);
    EXPECT_FALSE(mark_->isVisible());
    touchCell(0);
    ASSERT_TRUE(mark_->isVisible());
    strip_->refresh();
    EXPECT_FALSE(mark_->isVisible());
    strip_->setVisible(false);
    EXPECT_FALSE(strip_->getTableView()->isVisible());
}

// A reload before the table exists fills the lists only; touches before the mark is
// set skip its steps; a second attach moves the same table; detach lets it go.
TEST_F(StripTest, OutOfOrderCallsAreSafe) {
    deliver({{"Infantry", 0, 4}}, {}, {{"Archers", 0, 1}});
    strip_->reload(-1, cellTemplate_);
    EXPECT_EQ(strip_->entries().size(), 2u);
    EXPECT_EQ(strip_->getTableView(), nullptr);
    strip_->setTouchEnabled(false);
    strip_->setVisible(false);
    strip_->refresh();

    strip_->attachTo(panel_, wren::Vec2(0, 0), wren::Size(1100, 100), wren::Size(kCellWidth, kCellHeight), 1);
    strip_->setListener(&screen_);
    strip_->setSelectMark(nullptr);
    strip_->refresh();
    touchCell(0);
    EXPECT_EQ(screen_.touched.size(), 1u);
    EXPECT_EQ(mark_->getParent(), nullptr);

    wren::extension::TableView* table = strip_->getTableView();
    wren::ui::Layout* other = wren::ui::Layout::create();
    AppGame::instance()->getScene()->addChild(other, 5001);
    strip_->attachTo(other, wren::Vec2(10, 20), wren::Size(500, 100), wren::Size(kCellWidth, kCellHeight), 3);
    EXPECT_EQ(strip_->getTableView(), table);
    EXPECT_EQ(table->getParent(), other);
    EXPECT_EQ(table->getPosition(), wren::Vec2(10, 20));
    EXPECT_EQ(table->getLocalZOrder(), 3);
    strip_->detach();
    EXPECT_EQ(strip_->getTableView(), nullptr);
    EXPECT_TRUE(other->getChildren().empty());
    strip_->detach();
}

// The screen may drop the strip from inside its answer: the touch ends on a live
// table, which no longer reaches the strip.
TEST_F(StripTest, TheScreenMayDropTheStripWhileTouched) {
    deliver({{"Infantry", 0, 4}, {"Archers", 1, 2}});
    attachAndLoad();
    wren::extension::TableView* table = strip_->getTableView();
    screen_.during = [this] { strip_.reset(); };
    putArrowAside();
    touchCell(0);
    EXPECT_EQ(strip_, nullptr);
    EXPECT_TRUE(arrowAt(aside()));
    // Still on the panel: a reload and a scroll call nothing that went.
    table->reloadData(false);
    table->setContentOffset(wren::Vec2(-50, 0));
    step(3);
}

// The scripts call the visitor through its Lua type: numbers are cut toward zero, a
// method the strip does not take does nothing, and a visitor kept past its strip
// answers with a script error.
TEST_F(StripTest, TheScriptsReachTheStripAsATroopVisitor) {
    answer("TroopMgr.visitSoldier",
           "function(v) KEPT = v v:onReceiveSoldier(kestrel.HashString('Infantry'):u_id(), 3.9, -3.9) "
           "v:onReceiveDefenseTower(1, 2, 3) v:onReceiveHoursespaceAtCastle(1, 2) end");
    runLua("TroopMgr.getGuildTroopNum = nil");
    attachAndLoad();
    ASSERT_EQ(strip_->entries().size(), 1u);
    EXPECT_EQ(strip_->entries()[0].level, 3);
    EXPECT_EQ(strip_->entries()[0].count, -3);
    EXPECT_EQ(evalLua("tolua.type(KEPT)"), "TroopVisitor");
    strip_.reset();
    EXPECT_EQ(evalLua("KEPT == nil"), "false");
    EXPECT_EQ(evalLua("select(2, pcall(function() KEPT:onReceiveSpell(1, 2, 3) end)) ~= nil"), "true");
}

}  // namespace
