/*
 * Drives the operation bar and the building windows through the home fixture, with Lua functions
 * replaced by recorded answers. A building's record, status, user data and the game mode decide
 * which operation codes the bar lists, and each listed code gets a button whose cost, colour and
 * place are then read back. The window tests follow a TestWindow from registration through opening
 * to closing, including its place on the back-key stack and its hold on a building. The last test
 * sends task notices and watches both the bar and a moat's banks react.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/game/controller/operations/ContrllUnitSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/shell/GameScene.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventKeyboard.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace hometest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

TEST(OperationCodes, NamesAndCodes) {
    EXPECT_EQ(operationCodeOf("OP_INFO"), 1);
    EXPECT_EQ(operationCodeOf("OP_TRY_LAY"), 39);
    EXPECT_EQ(operationCodeOf("OP_MOAT_FULLLINE"), OP_MOAT_FULLLINE);
    // Zero doubles as the answer for no match, which the empty name and the wrongly cased one
    // below both get.
    EXPECT_EQ(operationCodeOf(""), 0) << "entry 0 is never matched";
    EXPECT_EQ(operationCodeOf("op_info"), 0);
    EXPECT_STREQ(operationName(OP_RECYCLE), "OP_RECYCLE");
    EXPECT_STREQ(operationName(40), "");
}

// Which buttons a building shows, by scene mode and state.
TEST_F(HomeTest, TheBarShowsTheButtonsOfTheBuildingsState) {
    record({"TaskCenter.repairAllTrapsCost", "TaskCenter.isNeedBoostup"});
    // The answer reads a Lua global, so each row can change the repair cost by assigning
    // REPAIR_ALL without installing the function again.
    answer("TaskCenter.repairAllTrapsCost", "function() return REPAIR_ALL end");
    const struct {
        const char* name;
        const char* record;
        int32_t mode;
        int32_t status;
        uint32_t userData;
        int repairAll;
        std::vector<int32_t> codes;
    } rows[] = {
        {"town hall", "TownHall", 0, STATUS_IDLE, 0, 0, {OP_INFO, OP_UPGRADE_TOWNHALL, OP_NOTICE}},
        {"decoration", "Statue", 0, STATUS_IDLE, 0, 0, {OP_SALE}},
        {"decoration visited", "Statue", 1, STATUS_IDLE, 0, 0, {}},
        {"tower visited", "Tower", 1, STATUS_IDLE, 0, 0, {OP_INFO}},
        {"wall", "Wall", 0, STATUS_IDLE, 0, 0, {OP_REMOVE}},
        {"wall being removed", "Wall", 0, STATUS_REMOVING, 0, 0, {OP_CANCEL}},
        {"under upgrade", "Tower", 0, STATUS_UPGRADE, 0, 0, {OP_INFO, OP_CANCEL, OP_FINISH_NOW}},
        {"under construction", "Tower", 0, STATUS_BUILDING, 0, 0, {OP_CANCEL, OP_FINISH_NOW}},
        {"mine", "Mine", 0, STATUS_IDLE, 0, 0, {OP_INFO, OP_UPGRADE_BUILDING, OP_COLLECT}},
        {"moat", "Moat", 0, STATUS_IDLE, 0, 0, {OP_INFO, OP_UPGRADE_BUILDING, OP_MOAT_FULLLINE}},
        {"moat in its line", "Moat", 0, STATUS_IDLE, OP_MOAT_FULLLINE, 0, {OP_MOAT_ROTATE, OP_UPGRADE_BUILDING}},
        {"destroyed trap", "Trap", 0, STATUS_DESTROYED, 0, 80, {OP_INFO, OP_UPGRADE_BUILDING, OP_RESET, OP_RESET_ALL}},
        {"trap, all repaired", "Trap", 0, STATUS_IDLE, 0, 0, {OP_INFO, OP_UPGRADE_BUILDING, OP_RESETED_ALL}},
        {"trap, others to repair", "Trap", 0, STATUS_IDLE, 0, 80, {OP_INFO, OP_UPGRADE_BUILDING, OP_RESET_ALL}},
        {"moat in a city", "Moat", 14, STATUS_IDLE, 0, 0, {OP_INFO, OP_MOAT_FULLLINE}},
    };
    // The trap rows show how the repair cost picks a button: 80 gives OP_RESET_ALL and 0 gives
    // OP_RESETED_ALL, while a destroyed trap also gets OP_RESET. The codes are compared in order,
    // so a row also fixes the sequence of the buttons.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        controller().setGameMode(r.mode);
        runLua("REPAIR_ALL = " + std::to_string(r.repairAll));
        GameObject* b = building(r.record, 10, 10);
        ASSERT_NE(b, nullptr);
        b->setStatus(r.status);
        // For the moat, user data equal to OP_MOAT_FULLLINE replaces the info and full-line
        // buttons with the rotate button.
        b->setUserData(r.userData);
        bar().showButtons(b, nullptr);
        EXPECT_THAT(bar().codes(), ElementsAreArray(r.codes));
        const auto& shown = bar().unitSet().visibleUnits();
        EXPECT_EQ(shown.size(), r.codes.size()) << "every code here has its button";
        // Only the row of the fully repaired trap meets this condition; its last button is shown
        // dimmed, at opacity 150 of 255.
        if (r.codes.size() == 3 && r.codes[2] == OP_RESETED_ALL) {
            EXPECT_EQ(bar().button(OP_RESETED_ALL)->getOpacity(), 150);
        }
        // Every row places its building at 10, 10, so the previous one has to go first.
        GameWorld::instance().clearScene();
    }
}

// A cost shows the picture of the resource it is paid in, red when the player has less.
TEST_F(HomeTest, CostsAreRedWhenThePlayerHasLess) {
    record({"ResouceMgr.getResouceWithId", "Texture.getRes"});
    answer("ResouceMgr.getResouceWithId", "function(id) return HAVE end");
    answer("Texture.getRes", "function(id) return 'res' .. id .. '.png' end");
    GameObject* tower = building("Tower", 10, 10);
    // The price is 200, so 199 is one short and turns red, while exactly 200 is enough and stays
    // white.
    for (const auto& [have, colour] : {std::pair{199, wren::Color3B(255, 0, 0)}, std::pair{200, wren::Color3B(255, 255, 255)}}) {
        runLua("HAVE = " + std::to_string(have));
        bar().showButtons(tower, nullptr);
        // Looked up again in each pass, after showButtons has set up the buttons for the new
        // amount.
        auto* cost = dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(bar().button(OP_UPGRADE_BUILDING), "costResNum"));
        ASSERT_NE(cost, nullptr);
        EXPECT_EQ(cost->getString(), "200");
        EXPECT_EQ(cost->getColor(), colour) << have;
        auto* icon = dynamic_cast<wren::ui::ImageView*>(wren::ui::findWidgetByName(bar().button(OP_UPGRADE_BUILDING), "costResIcon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getTextureFile(), "res" + std::to_string(key("crystal")) + ".png");
    }
    EXPECT_THAT(calls(), testing::Contains("ResouceMgr.getResouceWithId(" + std::to_string(key("crystal")) + ")"));
}

// The buttons slide in as a centred row, 0.05 s apart.
TEST_F(HomeTest, TheRowSlidesInCentred) {
    GameObject* hall = building("TownHall", 20, 20);
    bar().setVisible(true);
    bar().showButtons(hall, nullptr);
    // The third button starts 0.1 s after the first, so half a second lets the whole row come to
    // rest before positions are read.
    stepSeconds(0.5);
    const float w = kButtonWidth;
    // Three buttons with two gaps of 0.1 w take 3.2 w, and half of what remains lies on each side.
    // Positions are button centres, hence the extra w / 2 for the first and steps of 1.1 w after
    // it.
    const float free = kFrameWidth - (3 * w + 0.2f * w);
    std::vector<float> xs;
    for (int32_t code : {OP_INFO, OP_UPGRADE_TOWNHALL, OP_NOTICE}) {
        wren::ui::Widget* b = bar().button(code);
        xs.push_back(b->getPosition().x);
        EXPECT_NEAR(b->getPosition().y, 1.9f * kButtonHeight, 0.01f);
    }
    EXPECT_THAT(xs, ElementsAre(testing::FloatNear(free / 2 + w / 2, 0.01f), testing::FloatNear(free / 2 + w / 2 + 1.1f * w, 0.01f),
                                testing::FloatNear(free / 2 + w / 2 + 2.2f * w, 0.01f)));
    EXPECT_FALSE(bar().button(OP_COLLECT)->isVisible());
}

// ---- building windows ----------------------------------------------------------------

class TestWindow : public BuildingPopWindow {
public:
    using BuildingPopWindow::BuildingPopWindow;
    // Leaving the back-key stack here is what hands the next back key to the window below. The
    // panel is tested because a window that was given no layout can be closed too.
    void close() override {
        ++closes;
        KeyBackController::instance()->removeListener(this);
        if (panel()) panel()->setVisible(false);
    }
    void setShown(bool shown) override {
        shownCalls.push_back(shown);
        if (panel()) panel()->setVisible(shown);
    }
    // Counts only calls that bring a layout, so a setup with null would not pass for a real one.
    void setup(wren::ui::Widget* layout, const TouchCallback&) override { setups += layout ? 1 : 0; }
    int closes = 0;
    int setups = 0;
    std::vector<bool> shownCalls;
};

TEST_F(HomeTest, WindowsRegisterOncePerIdAndCloseFromTheirButtons) {
    auto* first = new TestWindow(50);
    auto* second = new TestWindow(50);
    EXPECT_EQ(BuildingPopWindow::findWindow(50), first) << "a second window of an id is not found";
    second->release();

    // The bar gives the table's window its panel.
    auto* window = new TestWindow(77);
    // Loading comes after window 77 is constructed, because this is the step that finds the
    // registered window, gives it a panel and calls its setup once.
    bar().loadButtons(GameController::kButtonFile);
    app_->getScene()->addChild(bar().layout(), BuildingOperateSet::kLayoutZOrder);
    ASSERT_NE(window->panel(), nullptr);
    EXPECT_EQ(window->setups, 1);
    wren::ui::Widget* back = window->seekWidget("back");
    ASSERT_NE(back, nullptr);
    // The back button follows the parent: it is visible while one is set and hidden once the
    // parent is null.
    window->setParentWindow(first);
    EXPECT_TRUE(back->isVisible());
    window->setParentWindow(nullptr);
    EXPECT_FALSE(back->isVisible());

    wren::ui::Widget* other = window->seekWidget("close");
    // The tag of the touched widget selects the action, so one widget is retagged for all three
    // cases: 5 is ignored, -2 returns to the parent and -1 goes back to the building.
    other->setTag(5);
    // The parent was cleared above; it is set again so that tag 5 has a link it could wrongly drop
    // and tag -2 has a window to return to.
    window->setParentWindow(first);
    EXPECT_FALSE(window->onCloseTouched(other));
    EXPECT_EQ(window->parentWindow(), first) << "tag 5 changes nothing";
    other->setTag(-2);
    EXPECT_TRUE(window->onCloseTouched(other));
    EXPECT_EQ(window->closes, 1);
    // Exactly one call is expected, so this also shows that setting and clearing the parent
    // earlier did not touch its visibility.
    EXPECT_THAT(first->shownCalls, ElementsAre(true)) << "the parent comes back";
    EXPECT_EQ(window->parentWindow(), nullptr);

    // -1 closes and selects the building again, whose buttons then show.
    GameObject* tower = building("Tower", 10, 10);
    // Opening stores the building in the window, which is where the -1 action finds what to
    // select.
    window->open(tower, tower->database());
    other->setTag(-1);
    EXPECT_TRUE(window->onCloseTouched(other));
    EXPECT_EQ(window->closes, 2);
    EXPECT_EQ(drag().selected(), tower);
    EXPECT_EQ(bar().building(), tower);
}

TEST_F(HomeTest, EscapeClosesTheTopWindow) {
    auto* lower = new TestWindow(51);
    auto* upper = new TestWindow(52);
    lower->open(nullptr, nullptr);
    upper->open(nullptr, nullptr);
    wren::EventKeyboard escape(wren::EventKeyboard::KeyCode::KEY_BACK, false);
    // One event must close one window. The upper window was opened last and so gets the key, and
    // its close takes it off the stack, leaving the lower one as the single entry.
    director_->getEventDispatcher()->dispatchEvent(&escape);
    EXPECT_EQ(upper->closes, 1);
    EXPECT_EQ(lower->closes, 0);
    ASSERT_EQ(backStack().size(), 1u);
    EXPECT_EQ(backStack().back(), static_cast<KeyBackListener*>(lower));
}

// A window that the building goes out from under lets it go.
TEST_F(HomeTest, AWindowLetsItsDestroyedBuildingGo) {
    auto* window = new TestWindow(53);
    GameObject* tower = building("Tower", 10, 10);
    window->open(tower, tower->database());
    GameWorld::instance().destroyObject(tower);
    EXPECT_EQ(window->building(), nullptr);
    // Reopening must not bring back the pointer to the destroyed tower.
    window->reopen();
    EXPECT_EQ(window->building(), nullptr);
}

}  // namespace
}  // namespace hometest

namespace hometest {
namespace {

// A building's removal task shows and hides its buttons; a moat piece's task draws
// its banks again.
TEST_F(HomeTest, TaskNoticesReachTheBarAndTheMoats) {
    BuildingTaskCenter* tasks = GameWorld::instance().taskCenter();
    ASSERT_NE(tasks, nullptr);
    GameObject* wall = building("Wall", 10, 10);
    GameObject* moat = building("Moat", 20, 20);
    // Nothing is selected yet, so the notice for the wall must leave the bar without a building.
    tasks->notifyTaskStart(8, wall);
    EXPECT_EQ(bar().building(), nullptr) << "only the selected building's buttons show";
    drag().selectBuilding(wall);
    // Selecting can already show the buttons, so the bar is hidden first; its visibility
    // afterwards then comes from the notice alone.
    bar().setVisible(false);
    tasks->notifyTaskStart(8, wall);
    EXPECT_EQ(bar().building(), wall);
    EXPECT_TRUE(bar().layout()->isVisible());
    tasks->notifyTaskEnd(8, wall);
    EXPECT_FALSE(bar().layout()->isVisible());
    // The new piece lies next to the first one in x. Placing it leaves the first piece's bank "r"
    // visible, and only the end notice for task 3 redraws it, which is why the bank is checked
    // before and after.
    building("Moat", 21, 20);
    kestrel::Node2D* east = moat->node()->findChildByName("house")->findChildByName("r");
    EXPECT_TRUE(east->getVisible());
    tasks->notifyTaskEnd(3, moat);
    EXPECT_FALSE(east->getVisible()) << "its bank towards the new piece goes";
}

}  // namespace
}  // namespace hometest
