#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/state/production/TrainTroopsWindow.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/ui/ScreenWidgets.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "tests/support/GuideOverlay.h"
#include "tests/support/GuideStandIns.h"
#include "wren/ui/Layout.h"

// The home base's tutorial steps as the screens, the placing bar and the scene
// controllers report them: the arrow's way from the shop tab to the finish-now button,
// the undo paths, picking, and the troop training.

namespace homebaseguide {
namespace {

using hometest::building;
using hometest::controller;
using hometest::drag;
using hometest::key;

std::vector<std::string>& noted() {
    static std::vector<std::string> calls;
    return calls;
}

// The widgets the home screen lends the arrow, by the names its layout gives them.
constexpr const char* kHomeButtons[] = {"sure", "OP_FINISH_NOW", "OP_TRAIN_TROOPS", "OP_UPGRADE_TOWNHALL",
                                        "OP_UPGRADE_BUILDING", "list"};

// The home screen as the tutorial sees it: its buttons on a panel of its own.
class GuideHome : public BaseAppState, public skyfort::test::QuietHomeListener {
public:
    using BaseAppState::BaseAppState;
    ~GuideHome() override {
        if (panel_) panel_->release();
    }
    wren::ui::Widget* button(const char* name) {
        if (!panel_) {
            panel_ = wren::ui::Layout::create();
            panel_->retain();
            float x = 100.0f;
            for (const char* each : kHomeButtons) {
                wren::ui::Widget* w = wren::ui::Widget::create();
                w->setName(each);
                w->setContentSize(wren::Size(120.0f, 50.0f));
                w->setPosition(wren::Vec2(x, 100.0f));
                panel_->addChild(w);
                x += 150.0f;
            }
        }
        return screen::child(panel_, name);
    }
    wren::ui::Widget* getKnapsackList() override { return button("list"); }
    wren::ui::Widget* getConfirmButton() override { return button("sure"); }
    wren::ui::Widget* getFinishNowButton() override { return button("OP_FINISH_NOW"); }
    wren::ui::Widget* getTrainTroopsButton() override { return button("OP_TRAIN_TROOPS"); }
    wren::ui::Widget* getUpgradeTownHallButton() override { return button("OP_UPGRADE_TOWNHALL"); }
    wren::ui::Widget* getUpgradeBuildingButton() override { return button("OP_UPGRADE_BUILDING"); }
    void setKnapsackTouchEnabled(bool on) override { noted().push_back(std::string("knapsack ") + (on ? "1" : "0")); }
    void cancelBuildingPlacement() override { noted().push_back("cancelBuildingPlacement"); }

private:
    wren::ui::Layout* panel_ = nullptr;
};

// The shop as the tutorial sees it, answering as the real one does: the building tabs
// 0, 2 and 3 stand on its bar, the position 0.4 of a tab's height above its anchor;
// the guided item takes the slanted arrow, hidden until the item's cell shows it.
class GuideShop : public BaseAppState, public FirstGuide::ShopStateListener {
public:
    using BaseAppState::BaseAppState;
    static wren::Vec2 tab(int32_t category) { return wren::Vec2(100.0f + 120.0f * category, 590.0f + 0.4f * 50.0f); }
    wren::Vec2 getCategoryTabPosition(int32_t category) override {
        noted().push_back("tab " + std::to_string(category));
        return category == 0 || category == 2 || category == 3 ? tab(category) : wren::Vec2();
    }
    void guideToItem(int32_t buildingType, wren::ui::Widget* arrowBias) override {
        noted().push_back("guideToItem " + std::to_string(buildingType));
        arrowBias_ = arrowBias;
        if (arrowBias) arrowBias->setVisible(false);
    }
    wren::ui::Widget* arrowBias_ = nullptr;
};

// The fixture's buildings and those the tutorial's steps name.
const std::string kGuideBuildings = std::string(hometest::kBuildings) +
                                    "PracticeField,Army,3x3,1,,,,,,,,,\n"
                                    "DefenseOfTheStone,Defenses,2x2,2,,,,,,,,,\n"
                                    ",,,,,,,,,,,,\n";

const char* const kGuideLimits =
    "Name,Moat,Tower,PracticeField\n"
    "String,int,int,int\n"
    "Limits,17,2,1\n"
    ",,1,1\n";

class HomeBaseGuideTest : public hometest::HomeTest {
public:
    void SetUp() override {
        buildingsCsv = kGuideBuildings;
        limitsCsv = kGuideLimits;
        HomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        noted().clear();
        if (!BuildingPopWindow::findWindow(TrainTroopsWindow::kWindowId)) train_ = new TrainTroopsWindow();
        record({"FirstGuide.nextStep", "FirstGuide.revertLast", "FirstGuide.revertStep", "FirstGuide.getMoatCoord",
                "FirstGuide.getDefenseStoneCoord"});
        skyfort::test::startGuide(*this);
        guide_ = FirstGuide::instance();
        ASSERT_TRUE(guide_->isRunning());
        ASSERT_NE(guide_->overlay(), nullptr);
        home_ = dynamic_cast<GuideHome*>(app_->findState("HomeState"));
        shop_ = dynamic_cast<GuideShop*>(app_->findState("ShopState"));
        ASSERT_NE(home_, nullptr);
        ASSERT_NE(shop_, nullptr);
        calls();
        noted().clear();
    }
    void TearDown() override {
        kestrel::XEvent end;
        end.m_type = kestrel::EVT_USER;
        end.m_data.m_user = {USER_EVT_FIRST_GUIDE_END, 0, 0, 0};
        FirstGuide::instance()->onUserEvent(&end);
        if (train_) train_->release();
        train_ = nullptr;
        HomeTest::TearDown();
    }
    void registerTestScreens(AppGame* app) override {
        app->registerState(new GuideHome(app, "HomeState", "main.ejson"));
        app->registerState(new GuideShop(app, "ShopState", "ShopState.ejson"));
    }

    // The script calls since the last read, the controller shown as "v".
    std::vector<std::string> scriptCalls() {
        std::vector<std::string> out;
        for (std::string call : calls()) {
            const size_t at = call.find("userdata: ");
            if (at != std::string::npos) call.replace(at, call.find_first_of(",)", at) - at, "v");
            out.push_back(call);
        }
        return out;
    }
    wren::ui::Widget* arrow() const { return guide_->overlay()->arrow(); }
    wren::ui::Widget* arrowBias() const { return guide_->overlay()->arrowBias(); }
    // The arrow hangs on the widget at that share of its height.
    void expectArrowOn(wren::ui::Widget* widget, float share) {
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(arrow()->getParent(), widget) << widget->getName();
        EXPECT_TRUE(arrow()->isVisible());
        EXPECT_FLOAT_EQ(arrow()->getPositionX(), 0.5f * widget->getContentSize().width);
        EXPECT_FLOAT_EQ(arrow()->getPositionY(), share * widget->getContentSize().height);
    }
    // The tower step up to its item chosen in the shop.
    void towerChosen() {
        guide_->onReceiveGuideBuidArcherTower();
        guide_->notifyShopCategory(3);
        guide_->notifyShopItemChosen(static_cast<int32_t>(key("Tower")));
    }

    FirstGuide* guide_ = nullptr;
    GuideHome* home_ = nullptr;
    GuideShop* shop_ = nullptr;
    TrainTroopsWindow* train_ = nullptr;
};

// The course of a bought building: tab, item, placing bar, finish-now, next step.
TEST_F(HomeBaseGuideTest, AScriptedTowerStepLeadsFromTheTabToFinishNow) {
    const int32_t tower = static_cast<int32_t>(key("Tower"));
    guide_->onReceiveGuideBuidArcherTower();
    EXPECT_EQ(guide_->getShopCategory(), 3);
    EXPECT_EQ(guide_->getTargetType(), tower);
    EXPECT_TRUE(arrow()->isVisible());
    EXPECT_EQ(arrow()->getPosition(), GuideShop::tab(3));

    // Another category: the arrow goes back to the guided tab.
    arrow()->setPosition(wren::Vec2());
    EXPECT_TRUE(guide_->notifyShopCategory(0));
    EXPECT_EQ(arrow()->getPosition(), GuideShop::tab(3));
    EXPECT_EQ(noted().back(), "tab 3");

    // The guided category: the shop gets the tower and the slanted arrow.
    guide_->notifyShopCategory(3);
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_EQ(noted().back(), "guideToItem " + std::to_string(tower));
    EXPECT_EQ(shop_->arrowBias_, arrowBias());
    guide_->pointArrowBiasAt(wren::Vec2(150.0f, 170.0f));
    EXPECT_TRUE(arrowBias()->isVisible());
    EXPECT_EQ(arrowBias()->getPosition(), wren::Vec2(150.0f, 170.0f));

    guide_->notifyShopItemChosen(tower);
    EXPECT_FALSE(arrowBias()->isVisible());
    expectArrowOn(home_->getConfirmButton(), 1.0f);
    EXPECT_EQ(noted().back(), "knapsack 0");

    // Set down: the controller selects it and points at its finish-now button.
    GameObject* placed = building("Tower", 10, 10);
    ASSERT_NE(placed, nullptr);
    controller().onBuildingPlaced(placed, true);
    EXPECT_EQ(drag().selected(), placed);
    expectArrowOn(home_->getFinishNowButton(), 0.8f);
    EXPECT_FALSE(screen::child(arrow(), "title")->isVisible());
    EXPECT_FALSE(screen::child(arrow(), "num")->isVisible());
    EXPECT_TRUE(scriptCalls().empty());

    EXPECT_TRUE(guide_->notifyCreateBuildingEnd(0));
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.nextStep(v)"}));
}

// Undoing the step takes it back in the scripts: a cancelled placing, a cancelled moat,
// a closed shop.
TEST_F(HomeBaseGuideTest, UndoingTheStepRevertsIt) {
    struct Row {
        const char* what;
        const char* record;
        bool closeShop;
        const char* call;
        const char* knapsack;
    };
    const Row rows[] = {
        {"the tower's placing cancelled", "Tower", false, "FirstGuide.revertLast(v)", "knapsack 1"},
        {"the moat's placing cancelled", "Moat", false, "FirstGuide.revertStep(v, 2)", "knapsack 0"},
        {"the shop closed", "Tower", true, "FirstGuide.revertLast(v)", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (std::string(row.record) == "Moat") {
            guide_->onReceiveGuideBuidMoat();
            guide_->notifyShopCategory(3);
            guide_->notifyShopItemChosen(static_cast<int32_t>(key("Moat")));
            EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.nextStep(v)"})) << "the moat's step follows";
            guide_->onReceiveGuideBuidMoatAll();
        } else {
            towerChosen();
        }
        if (row.closeShop) {
            calls();
            guide_->notifyShopClosed();
            EXPECT_FALSE(arrow()->isVisible());
            EXPECT_FALSE(arrowBias()->isVisible());
        } else {
            controller().tryBuilding(key(row.record), nullptr);
            ASSERT_TRUE(controller().isTryingBuilding());
            noted().clear();
            calls();
            controller().cancelTryBuilding();
            ASSERT_FALSE(noted().empty());
            EXPECT_EQ(noted().back(), row.knapsack);
            EXPECT_EQ(guide_->getTargetType(), 0);
            EXPECT_EQ(guide_->stepIsBuilding(), 0);
        }
        EXPECT_EQ(scriptCalls(), (std::vector<std::string>{row.call}));
        guide_->reset();
        skyfort::test::startGuide(*this);
        calls();
    }
}

TEST_F(HomeBaseGuideTest, OnlyTheGuidedBuildingCountsAsPlaced) {
    struct Row {
        const char* what;
        void (FirstGuide::*step)();
        const char* placed;
        bool answer;
        size_t nextSteps;
    };
    const Row rows[] = {
        {"the tower", &FirstGuide::onReceiveGuideBuidArcherTower, "Tower", true, 0},
        {"another type", &FirstGuide::onReceiveGuideBuidArcherTower, "Wall", false, 0},
        {"a moat", &FirstGuide::onReceiveGuideBuidMoat, "Moat", false, 0},
        {"the practice field", &FirstGuide::onReceiveGuideBuidPracticeField, "PracticeField", false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        (guide_->*row.step)();
        ASSERT_EQ(guide_->getTargetType(), static_cast<int32_t>(key(row.placed == std::string("Wall") ? "Tower" : row.placed)));
        calls();
        EXPECT_EQ(guide_->notifyBuildingPlaced(key(row.placed)), row.answer);
        EXPECT_EQ(scriptCalls().size(), row.nextSteps);
        guide_->reset();
        skyfort::test::startGuide(*this);
    }
    // Another building chosen in the shop changes nothing.
    guide_->onReceiveGuideBuidArcherTower();
    guide_->notifyShopCategory(3);
    guide_->pointArrowBiasAt(wren::Vec2(10.0f, 10.0f));
    noted().clear();
    guide_->notifyShopItemChosen(static_cast<int32_t>(key("Wall")));
    EXPECT_TRUE(arrowBias()->isVisible());
    EXPECT_TRUE(noted().empty());
    EXPECT_EQ(guide_->stepIsBuilding(), 0);
}

// The scripts' cells come packed as column * 100 + row; only a positive answer is a
// cell, and only a cell on the map moves the camera.
TEST_F(HomeBaseGuideTest, TheGuidedCellComesFromTheScripts) {
    struct Row {
        const char* answer;
        Coord cell;
        bool moves;
    };
    const Row rows[] = {
        {"1207", {12, 7, true}, true},
        {"0", {0, 0, true}, false},
        {"-3", {0, 0, true}, false},
        {"250099", {2500, 99, true}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        hometest::placeCamera(-40.0f, -40.0f, 12.0f);
        const float before = hometest::sceneCamera()->getEyeX();
        answer("FirstGuide.getMoatCoord", row.answer);
        EXPECT_EQ(guide_->getGuidedCell(key("Moat")), row.cell);
        EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.getMoatCoord(0)"}));
        stepSeconds(1.2);
        EXPECT_EQ(hometest::sceneCamera()->getEyeX() != before, row.moves);
    }
    answer("FirstGuide.getDefenseStoneCoord", "1510");
    EXPECT_EQ(guide_->getGuidedCell(key("DefenseOfTheStone")), (Coord{15, 10, true}));
    EXPECT_EQ(guide_->getGuidedCell(key("Tower")), (Coord{0, 0, true})) << "no cell for other buildings";

    // The moat's step places its piece on the scripts' cell, and only where it fits.
    guide_->onReceiveGuideBuidMoat();
    guide_->onReceiveGuideBuidMoatAll();
    ASSERT_EQ(guide_->stepIsBuilding(), 1);
    building("Tower", 12, 12);
    for (const char* answerCell : {"1705", "1212", "99"}) {
        SCOPED_TRACE(answerCell);
        answer("FirstGuide.getMoatCoord", answerCell);
        controller().tryBuilding(key("Moat"), nullptr);
        ASSERT_TRUE(controller().isTryingBuilding());
        const Coord at = controller().tryingBuilding()->position();
        EXPECT_EQ(at.x == 17 && at.y == 5, std::string(answerCell) == "1705");
        controller().cancelTryBuilding();
        guide_->onReceiveGuideBuidMoat();
        guide_->onReceiveGuideBuidMoatAll();
    }
}

TEST_F(HomeBaseGuideTest, PicksFollowTheTarget) {
    GameObject* hall = building("TownHall", 20, 20);
    GameObject* wall = building("Wall", 14, 14);
    ASSERT_NE(hall, nullptr);
    guide_->onReceiveGuideArrowTownHall();
    EXPECT_TRUE(guide_->isPickable(hall));
    EXPECT_FALSE(guide_->isPickable(wall));
    EXPECT_FALSE(guide_->isPickable(nullptr));
    tapCell({14, 14, true});
    EXPECT_EQ(drag().selected(), nullptr) << "the tutorial points elsewhere";

    // The arrow follows the hall as the camera moves, until it moves to a button.
    hometest::placeCamera(2.0f, 1.0f, 12.0f);
    EXPECT_TRUE(guide_->updateArrowAtBuilding(0));
    const wren::Vec2 onScreen = screenOf(hall->position());
    EXPECT_NEAR(arrow()->getPositionX(), onScreen.x, 0.01f);
    EXPECT_NEAR(arrow()->getPositionY(), static_cast<float>(kFrameHeight) - onScreen.y, 0.01f);

    struct Row {
        const char* what;
        int32_t status;
        const char* button;
    };
    const Row rows[] = {
        {"the hall idle: its upgrade button", STATUS_IDLE, "OP_UPGRADE_TOWNHALL"},
        {"the hall upgrading: finish-now", STATUS_UPGRADE, "OP_FINISH_NOW"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        hall->setStatus(row.status);
        tapCell({20, 20, true});
        EXPECT_EQ(drag().selected(), hall);
        expectArrowOn(home_->button(row.button), 0.8f);
        const wren::Vec2 hung = arrow()->getPosition();
        guide_->updateArrowAtBuilding(0);
        EXPECT_EQ(arrow()->getParent(), home_->button(row.button)) << "the arrow stays on the button";
        EXPECT_EQ(arrow()->getPosition(), hung);
        drag().endSelection();
    }
    // A window closed by its close button, the step's building not the picked one.
    guide_->reset();
    skyfort::test::startGuide(*this);
    towerChosen();
    const wren::Vec2 before = arrow()->getPosition();
    guide_->notifyBuildingPicked(0);
    EXPECT_EQ(arrow()->getParent(), home_->getConfirmButton());
    EXPECT_EQ(arrow()->getPosition(), before);
}

// The stone's step shows the arrow over the stone and moves the camera there, the
// arrow going along while the camera moves: it ends over the stone where the stone
// then stands on the screen. Put anywhere else since, hung on a button or hidden, the
// arrow is left where it is.
TEST_F(HomeBaseGuideTest, TheArrowFollowsTheStepsBuildingWhileTheCameraMoves) {
    GameObject* stone = building("DefenseOfTheStone", 30, 8);
    building("TownHall", 20, 20);
    ASSERT_NE(stone, nullptr);
    stone->setStatus(STATUS_IDLE);
    // Over the stone's screen point, bobbing up by at most a third of its height.
    const auto arrowAtStone = [&](const char* what) {
        const wren::Vec2 at = screenOf(stone->position());
        const float y = static_cast<float>(kFrameHeight) - at.y;
        EXPECT_TRUE(arrow()->isVisible()) << what;
        EXPECT_NEAR(arrow()->getPositionX(), at.x, 0.01f) << what;
        EXPECT_GE(arrow()->getPositionY(), y - 0.01f) << what;
        EXPECT_LE(arrow()->getPositionY(), y + arrow()->getContentSize().height / 3.0f + 0.01f) << what;
    };
    hometest::placeCamera(-4.0f, -4.0f, 12.0f);
    guide_->onReceiveGuideArrowDefenseOfStone();
    // The step waits 2 s, then points and starts the camera's second-long move.
    stepSeconds(2.05);
    arrowAtStone("pointed");
    const wren::Vec2 pointed = arrow()->getPosition();
    const float eyeX = hometest::sceneCamera()->getEyeX();
    stepSeconds(1.2);
    ASSERT_NE(hometest::sceneCamera()->getEyeX(), eyeX) << "the camera moved to the stone";
    arrowAtStone("after the move");
    EXPECT_GT((arrow()->getPosition() - pointed).length(), 10.0f);

    // Any camera change (a drag, a zoom) re-places it the same way.
    hometest::placeCamera(2.0f, 1.0f, 10.0f);
    guide_->updateArrowAtStep();
    arrowAtStone("after a drag");

    struct Row {
        const char* what;
        std::function<void()> since;
        wren::ui::Widget* parent;  // where the arrow hangs then; null: the overlay
        bool visible;
    };
    const Row rows[] = {
        {"put elsewhere", [this] { guide_->showArrow(wren::Vec2(100.0f, 120.0f), 0.0f); }, nullptr, true},
        {"hung on the upgrade button", [this] { guide_->notifyBuildingPicked(key("DefenseOfTheStone")); },
         home_->getUpgradeBuildingButton(), true},
        {"hidden", [this] { guide_->hideArrow(); }, nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        hometest::placeCamera(-4.0f, -4.0f, 12.0f);
        guide_->onReceiveGuideArrowDefenseOfStone();
        stepSeconds(3.3);
        arrowAtStone("pointed");
        row.since();
        wren::Node* parent = arrow()->getParent();
        const wren::Vec2 before = arrow()->getPosition();
        if (row.parent) {
            EXPECT_EQ(parent, row.parent);
        }
        hometest::placeCamera(2.0f, 1.0f, 10.0f);
        guide_->updateArrowAtStep();
        EXPECT_EQ(arrow()->getParent(), parent);
        EXPECT_EQ(arrow()->getPosition(), before);
        EXPECT_EQ(arrow()->isVisible(), row.visible);
        // The next row's step points from the overlay again.
        guide_->reset();
        skyfort::test::startGuide(*this);
    }
}

TEST_F(HomeBaseGuideTest, OperationButtonsEndTheirSteps) {
    GameObject* stone = building("DefenseOfTheStone", 8, 8);
    building("TownHall", 20, 20);
    ASSERT_NE(stone, nullptr);
    stone->setStatus(STATUS_IDLE);
    EXPECT_FALSE(guide_->isStoneUpgradeGuided());
    guide_->onReceiveGuideArrowDefenseOfStone();
    EXPECT_TRUE(guide_->isStoneUpgradeGuided());
    guide_->notifyBuildingPicked(key("DefenseOfTheStone"));
    expectArrowOn(home_->getUpgradeBuildingButton(), 0.8f);
    guide_->notifyUpgradeBuildingPressed();
    EXPECT_FALSE(guide_->isStoneUpgradeGuided());
    EXPECT_FALSE(arrow()->isVisible());
    calls();
    guide_->notifyUpgradeWindowConfirmed();
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.nextStep(v)"}));

    guide_->onReceiveGuideArrowTownHall();
    guide_->notifyUpgradeTownHallPressed();
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_EQ(guide_->getTargetType(), 0);
    guide_->notifyBuildingPicked(key("TownHall"));
    EXPECT_FALSE(arrow()->isVisible()) << "the hall's upgrade was pressed";
    EXPECT_TRUE(scriptCalls().empty());
}

TEST_F(HomeBaseGuideTest, TrainingCountsThenClosesTheWindowsAndGoesOn) {
    GameObject* field = building("PracticeField", 16, 16);
    ASSERT_NE(field, nullptr);
    guide_->onReceiveGuideArrowPracticeField(0.0f);
    guide_->notifyBuildingPicked(key("PracticeField"));
    expectArrowOn(home_->getTrainTroopsButton(), 0.8f);
    calls();
    guide_->notifyTrainTroopsPressed();
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.nextStep(v)"}));

    guide_->onReceiveGuideTroopArmys();
    ASSERT_TRUE(guide_->waitsForTroopTraining());
    guide_->showArrowWithCount(wren::Vec2(300.0f, 200.0f));
    wren::ui::Widget* num = screen::child(arrow(), "num");
    EXPECT_TRUE(num->isVisible());
    EXPECT_TRUE(screen::child(arrow(), "title")->isVisible());
    guide_->notifyTrainTroopNum(3, 10);
    EXPECT_EQ(skyfort::test::widgetText(num), "3/10");
    guide_->notifyTrainWindowClosed();
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.revertLast(v)"}));
    EXPECT_TRUE(guide_->waitsForTroopTraining()) << "the wait stays";
    guide_->notifyTrainTroopNum(4, 10);
    EXPECT_EQ(skyfort::test::widgetText(num), "4/10");

    // Complete: a moment later the windows above the bottom one close, the field is
    // picked anew and the next step comes.
    struct Window : KeyBackListener {
        void onKeyBack() override { ++closed; }
        int closed = 0;
    } bottom, middle, top;
    for (Window* w : {&bottom, &middle, &top}) KeyBackController::instance()->addListener(w);
    drag().selectBuilding(field);
    guide_->notifyTroopArmysComplate();
    EXPECT_FALSE(guide_->waitsForTroopTraining());
    EXPECT_TRUE(scriptCalls().empty());
    EXPECT_TRUE(arrow()->isVisible());
    step(2);
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_EQ(backStack().size(), 1u);
    EXPECT_EQ(top.closed, 1);
    EXPECT_EQ(middle.closed, 1);
    EXPECT_EQ(drag().selected(), field);
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.nextStep(v)"}));
    guide_->notifyTroopArmysComplate();
    guide_->notifyTrainTroopNum(5, 10);
    step(2);
    EXPECT_TRUE(scriptCalls().empty()) << "no wait, no step";
    EXPECT_EQ(skyfort::test::widgetText(num), "4/10");
    for (Window* w : {&bottom, &middle, &top}) KeyBackController::instance()->removeListener(w);
}

}  // namespace
}  // namespace homebaseguide
