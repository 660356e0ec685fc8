/*
 * Tests how many flame tiles an edge takes, where the tiles go around the scene and what is left
 * once the overlay is destroyed, then which glows EmbattleEffect runs in each state. The tile
 * count is plain arithmetic and needs no screen; the other tests start the app and look at its
 * scene. They write generated frame lists and plain images into the bundle before building the
 * object under test. Results are read from the node tree, the shared animation cache and the
 * action manager.
 */
#include "src/state/worldmap/FlameFrameOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/state/battle/EmbattleEffect.h"
#include "src/state/shell/GameScene.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"
#include "tests/support/ShellScreens.h"
#include "wren/actions/ActionManager.h"
#include "wren/base/Director.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Sprite.h"

namespace {

// A sheet of `count` frames per pattern, each `size` square, in rows of eight.
std::string sheet(const std::vector<const char*>& patterns, int size, const std::string& texture) {
    std::string list;
    int n = 0;
    for (const char* pattern : patterns) {
        // The counter n runs on across patterns while i restarts, so each pattern fills a row of
        // its own. With size 64, the third frame of the second pattern has n = 10 and lies at x =
        // 128, y = 64.
        for (int i = 0; i < 8; ++i, ++n) {
            char name[48];
            std::snprintf(name, sizeof name, pattern, i);
            const std::string s = std::to_string(size);
            list += std::string("<key>") + name + "</key><dict><key>frame</key><string>{{" +
                    std::to_string(n % 8 * size) + "," + std::to_string(n / 8 * size) + "},{" + s + "," + s +
                    "}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                    "<key>sourceSize</key><string>{" + s + "," + s + "}</string></dict>";
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + list +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" +
           texture + "</string></dict></dict></plist>";
}

class FlameTest : public skyfort::test::ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be checked here before the app is started.
        if (IsSkipped() || HasFatalFailure()) return;
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
    }
    void writeFlames(int size) {
        writeBundle("datafiles/fireeffect/flagmode0.plist",
                    sheet({"leftside_%d.png", "top_%d.png", "under_%d.png"}, size, "flagmode0.png"));
        // Eight columns by three rows, one row per pattern, so that the frame rectangles lie
        // inside the image. The floor of 1 keeps the image from being empty at size 0.
        writeBundle("datafiles/fireeffect/flagmode0.png",
                    kestrel::test::solidPng(8 * std::max(size, 1), 3 * std::max(size, 1), 255, 120, 20));
    }
    AppGame* app_ = nullptr;
};

TEST(FlameTiles, AnEdgeTakesATileEveryNineTenthsOfAFrame) {
    // The counts fit a step of nine tenths of the side, cut to a whole number, with the division
    // rounded up. A side of 64 gives 57.6, cut to 57: 627 is exactly 11 steps and 628 needs a
    // twelfth. A side of 2 steps by 1; a side of 1 would step by 0, and the answer there is no
    // tiles.
    struct Case {
        float length, side;
        int tiles;
    } cases[] = {
        {640, 64, 12},  {1136, 64, 20}, {627, 64, 11},  {628, 64, 12},
        {57, 64, 1},    {0, 64, 0},     {640, 1, 0},    {640, 2, 640},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlameFrameOverlay::tileCount(c.length, c.side), c.tiles) << c.length << " / " << c.side;
    }
}

TEST_F(FlameTest, TheFramesTileEveryEdgeAboveTheScene) {
    writeFlames(64);
    FlameFrameOverlay flames;
    wren::Node* container = flames.container();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getParent(), app_->getScene());
    EXPECT_EQ(container->getLocalZOrder(), FlameFrameOverlay::kZOrder);
    const auto& tiles = container->getChildren();
    // Fatal, since indexes up to 52 are read below. The groups start at 0, 12, 32 and 52.
    ASSERT_EQ(tiles.size(), 12 + 20 + 20 + 12);
    // Left first, then top, bottom and the mirrored right.
    for (int i = 0; i < 12; ++i) {
        // Positions keep the fraction that the count drops: they start half a frame in and step by
        // 57.6, so tile 1 is at 89.6.
        EXPECT_NEAR(tiles.at(i)->getPositionX(), 32.0f, 1e-3) << i;
        EXPECT_NEAR(tiles.at(i)->getPositionY(), 32.0f + 57.6f * i, 1e-3) << i;
    }
    EXPECT_NEAR(tiles.at(12)->getPositionY(), 640.0f - 32.0f, 1e-3);
    EXPECT_NEAR(tiles.at(32)->getPositionY(), 32.0f, 1e-3);
    auto* right = dynamic_cast<wren::Sprite*>(tiles.at(52));
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->isFlippedX());
    EXPECT_NEAR(right->getPositionX(), 1136.0f - 32.0f, 1e-3);
    EXPECT_NE(wren::AnimationCache::getInstance()->getAnimation("leftfire"), nullptr);
}

TEST_F(FlameTest, GoingTakesTheFramesAndTheAnimationsAway) {
    writeFlames(64);
    auto flames = std::make_unique<FlameFrameOverlay>();
    ASSERT_NE(flames->container(), nullptr);
    const ssize_t before = app_->getScene()->getChildrenCount();
    flames.reset();
    EXPECT_EQ(app_->getScene()->getChildrenCount(), before - 1);
    // The cache is shared and outlives the overlay, so an animation left behind would still be
    // found by name.
    for (const char* name : {"leftfire", "upfire", "underfire"}) {
        EXPECT_EQ(wren::AnimationCache::getInstance()->getAnimation(name), nullptr) << name;
    }
}

TEST_F(FlameTest, FramesUnderTwoPixelsLeaveTheEdgesBare) {
    // Nine tenths of 1 is cut to a step of 0, so no edge takes a tile, yet the container is still
    // made.
    writeFlames(1);
    FlameFrameOverlay flames;
    ASSERT_NE(flames.container(), nullptr);
    EXPECT_EQ(flames.container()->getChildrenCount(), 0);
}

// The glows with their sheets: each state of the table, from a stopped start.
class GlowTest : public FlameTest {};

TEST_F(GlowTest, EachStateShowsItsGlows) {
    const char* kinds[][2] = {{"addairshipeffect0", "addairship_%d.png"},
                              {"armyeffect0", "armyeffect_%d.png"},
                              {"fighteffect0", "fighteffect_%d.png"},
                              {"sureeffect0", "sureeffect_%d.png"}};
    for (const auto& k : kinds) {
        const std::string base = std::string("datafiles/embattleeffect/") + k[0];
        writeBundle(base + ".plist", sheet({k[1]}, 4, std::string(k[0]) + ".png"));
        writeBundle(base + ".png", kestrel::test::solidPng(32, 4, 200, 200, 200));
    }
    wren::ui::Widget* team = wren::ui::Widget::create();
    wren::ui::Widget* ok = wren::ui::Widget::create();
    wren::ui::Widget* sure = wren::ui::Widget::create();
    for (wren::ui::Widget* host : {team, ok, sure}) {
        host->setContentSize(wren::Size(80, 80));
        app_->getScene()->addChild(host);
    }
    using E = EmbattleEffect;
    // Shown: visible and running its frames (a glow starts visible but empty).
    auto shown = [](wren::Sprite* glow) {
        return glow->isVisible() &&
               wren::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(glow) > 0;
    };
    struct Case {
        int state;
        bool addAirship, keepFight;
        bool add, fight, sureShown;
    } cases[] = {
        {1, false, false, true, false, false}, {2, false, false, false, false, true},
        {4, false, false, false, false, true}, {5, false, false, false, true, false},
        {5, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Built anew for each row, so that each starts stopped; the host widgets are shared and
        // must outlive it.
        E effects(team, nullptr, ok, sure);
        effects.setAddAirshipEnabled(c.addAirship);
        effects.setState(c.state);
        effects.onTimer(E::kTickMs);
        EXPECT_TRUE(effects.playing());
        EXPECT_EQ(shown(effects.sprite(E::EFFECT_ADD_AIRSHIP)), c.add);
        EXPECT_EQ(shown(effects.sprite(E::EFFECT_FIGHT)), c.fight);
        EXPECT_EQ(shown(effects.sprite(E::EFFECT_SURE)), c.sureShown);
        // A new state while playing waits for a stop.
        effects.setState(2);
        effects.onTimer(E::kTickMs);
        // The rows for states 1 and 5 are the telling ones: state 2 would show this glow, but it
        // has to stay off until a stop.
        EXPECT_EQ(shown(effects.sprite(E::EFFECT_SURE)), c.sureShown);
        // State 0 stops the effects at the next tick. Keeping the fight glow spares one that is
        // running but does not start one that was not, hence c.fight again below.
        effects.setKeepFight(true);
        effects.setState(0);
        effects.onTimer(E::kTickMs);
        EXPECT_FALSE(effects.playing());
        EXPECT_FALSE(shown(effects.sprite(E::EFFECT_SURE)));
        EXPECT_EQ(shown(effects.sprite(E::EFFECT_FIGHT)), c.fight) << "kept";
    }
    for (wren::ui::Widget* host : {team, ok, sure}) host->removeFromParent();
}

}  // namespace
