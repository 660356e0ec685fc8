/*
 * Checks the arrows that point to airships outside the view: when one appears, where on the
 * window's edge it sits, how more are made, and when they hide. ArrowTest builds the small widget
 * tree the arrows work on, and the tests feed ArrowAirShip::place with made-up positions, so no
 * real ship is needed. The last test goes through the game's shared RouteController instead, and
 * has to undo its route afterwards.
 */
#include "src/ui/ArrowAirShip.h"

#include <gtest/gtest.h>

#include "src/game/controller/GameController.h"
#include "tests/support/ScreenHarness.h"
#include "wren/ui/Widget.h"

namespace {

using skyfort::test::ScreenTest;

const wren::Vec2 kWindow(1136, 640);
constexpr float kArrowWidth = 40;
constexpr float kArrowHeight = 30;

// The layout's container: an "arrow" image inside, in a screen's root.
class ArrowTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        root_ = wren::ui::Widget::create();
        // The root is in no parent, so this reference keeps it alive until TearDown releases it.
        // The container and its image are held through the root.
        root_->retain();
        container_ = wren::ui::Widget::create();
        container_->setContentSize(wren::Size(kArrowWidth, kArrowHeight));
        wren::ui::Widget* image = wren::ui::Widget::create();
        image->setName("arrow");
        container_->addChild(image);
        root_->addChild(container_);
    }
    void TearDown() override {
        // The arrows' turns hold their images until stopped.
        for (wren::Node* container : root_->getChildren()) {
            // Walks all of the root's children, not just container_, because arrows beyond the
            // first are added beside the template.
            if (wren::Node* image = container->getChildByName("arrow")) image->stopAllActions();
        }
        root_->release();
        ScreenTest::TearDown();
    }

    wren::ui::Widget* root_ = nullptr;
    wren::ui::Widget* container_ = nullptr;
};

TEST_F(ArrowTest, ShipsWellOutsideTheViewGetAnArrowOnTheEdge) {
    ArrowAirShip arrows(container_);
    EXPECT_FALSE(container_->isVisible()) << "the template hides until a ship leaves the view";
    struct Row {
        const char* what;
        wren::Vec2 screen;
        kestrel::Vector2F scene;
        bool shown;
        wren::Vec2 at;
    } rows[] = {
        {"within 10 % of the width beyond the edge", {1200, 320}, {5, 2}, false, {}},
        // Angle 180 - atan(2 / 5): between 90 and 270, pulled in by the width.
        {"beyond it, on the right edge", {1300, 320}, {5, 2}, true, {1136 - kArrowWidth, 320}},
        {"below the window: the bottom edge, raised by the height", {568, -100}, {0.5f, -3}, true, {568, kArrowHeight}},
        {"above it: the top edge, lowered", {568, 800}, {-1, 4}, true, {568, 640 - kArrowHeight}},
        {"on the left edge, angle under 90: pushed by the width", {-300, 320}, {-1, 4}, true, {0 + kArrowWidth, 320}},
    };
    // One ArrowAirShip serves all rows, so their order counts: the unshown row expects no arrows
    // at all and must come before the first shown one, which makes three at once. A tenth of 1136
    // is 113.6, so x = 1200 is still within the margin of 1249.6 and 1300 is past it.
    for (const Row& row : rows) {
        arrows.place(0, row.screen, row.scene, kWindow);
        if (!row.shown) {
            EXPECT_EQ(arrows.arrowCount(), 0u) << row.what;
            continue;
        }
        ASSERT_EQ(arrows.arrowCount(), 3u) << row.what;
        wren::ui::Widget* arrow = arrows.arrow(0);
        EXPECT_EQ(arrow, container_) << "the template is arrow 0";
        EXPECT_TRUE(arrow->isVisible()) << row.what;
        EXPECT_NEAR(arrow->getPosition().x, row.at.x, 1e-3) << row.what;
        EXPECT_NEAR(arrow->getPosition().y, row.at.y, 1e-3) << row.what;
    }
    EXPECT_FLOAT_EQ(ArrowAirShip::angleOf({5, 2}), 180.0f - std::atan(0.4f) * 180.0f / float(M_PI));
    // Coming back into view only hides the arrow; it stays available under its index.
    arrows.place(0, {500, 300}, {5, 2}, kWindow);
    EXPECT_FALSE(arrows.arrow(0)->isVisible()) << "back in view";
}

TEST_F(ArrowTest, GoneShipsAndMoreShipsThanArrows) {
    ArrowAirShip arrows(container_);
    arrows.onAirShipGone(2);
    EXPECT_EQ(arrows.arrowCount(), 0u) << "a gone report before any arrow does nothing";
    // Placing ship 1 first already makes the three arrows, so index 2 finds one ready and only
    // index 3 needs another.
    arrows.place(1, {1300, 320}, {5, 2}, kWindow);
    arrows.place(2, {1300, 320}, {5, 2}, kWindow);
    arrows.onAirShipGone(2);
    EXPECT_FALSE(arrows.arrow(2)->isVisible());
    EXPECT_TRUE(arrows.arrow(1)->isVisible());
    // A fourth ship gets an arrow of its own, a clone beside the others.
    arrows.place(3, {1300, 320}, {5, 2}, kWindow);
    ASSERT_EQ(arrows.arrowCount(), 4u);
    EXPECT_EQ(arrows.arrow(3)->getParent(), root_);
    EXPECT_TRUE(arrows.arrow(3)->isVisible());
    EXPECT_NE(arrows.arrow(3)->getChildByName("arrow"), nullptr);
    arrows.hideAll();
    for (size_t i = 0; i < arrows.arrowCount(); ++i) EXPECT_FALSE(arrows.arrow(i)->isVisible()) << i;
}

TEST_F(ArrowTest, TheRouteControllerTellsTheArrowsWhileTheyLive) {
    RouteController& routes = GameController::instance().routeController();
    {
        // Nothing here hands the arrows to the controller: they make themselves known while they
        // live. The inner block ends that life before the second report, which has no check of its
        // own and passes by not reaching the destroyed object.
        ArrowAirShip arrows(container_);
        routes.bindRoute(1, 0);
        routes.onAirShipGone(routes.routes()[0]);  // reaches the arrows: nothing shown yet
        EXPECT_EQ(arrows.arrowCount(), 0u);
    }
    // Gone with its screen: the controller no longer tells it.
    routes.onAirShipGone(routes.routes()[0]);
    // The controller belongs to a singleton, so the route bound above would otherwise outlast this
    // test.
    routes.cleanUp();
    routes.unBindRoute(-1);
}

}  // namespace
