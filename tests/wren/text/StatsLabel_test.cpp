/*
 * Runs the director on a headless surface and checks its frame-rate label, both as a string and as
 * pixels read back. Each test fetches the director, hands it a view, runs a scene and then steps
 * mainLoop by hand, advancing the fake clock before each tick. The fixture's teardown purges the
 * director that the test stored in director_.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/nodes/Scene.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/GLView.h"
#include "wren/platform/Image.h"
#include "wren/text/LabelAtlas.h"

namespace {

using namespace wren;

class StatsView : public GLView {
public:
    static StatsView* create() {
        auto* view = new StatsView();
        view->setFrameSize(test::HeadlessGL::kWidth, test::HeadlessGL::kHeight);
        view->autorelease();
        return view;
    }
    void swapBuffers() override {}
    void end() override {}
};

class StatsLabelTest : public test::GLTest {
protected:
    // director_ stays null until a test body sets it. The purge is only requested, so one more
    // mainLoop follows to carry it out, and the pool is cleared last to drop what is still
    // autoreleased.
    void TearDown() override {
        if (director_) {
            director_->requestPurge();
            director_->mainLoop();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    test::FakeClock clock_;
    Director* director_ = nullptr;
};

TEST_F(StatsLabelTest, FrameRateShowsInDigitsAtTheBottomLeft) {
    // The digits image is part of the program's data.
    FileUtils::getInstance()->addSearchPath(std::string(SKYFORT_SOURCE_DIR) + "/assets");
    director_ = Director::getInstance();
    director_->setOpenGLView(StatsView::create());
    LabelAtlas* label = director_->getStatsLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "00.0");
    director_->runWithScene(Scene::create());
    director_->setDisplayStats(true);
    // The first tick after the start has no frame time; four frames of 1/32 s follow.
    for (int tick = 0; tick < 5; ++tick) {
        clock_.advanceMicros(31250);
        director_->mainLoop();
    }
    EXPECT_EQ(label->getString(), "32");

    // The digits read back where the label stands: "3" and "2", cell by cell, within
    // the pixel the projection's rounding may move them.
    Image digits;
    ASSERT_TRUE(digits.initWithImageFile(std::string(SKYFORT_SOURCE_DIR) + "/assets/" + Director::kStatsDigitsFile));
    // Twelve cells of 12 pixels, one for each character from '.' to '9'.
    ASSERT_EQ(digits.getWidth(), 12 * 12);
    ASSERT_EQ(digits.getHeight(), 32);
    auto inkAt = [&](int x, int y) {  // the expected picture, "32", origin bottom left
        if (x < 0 || x >= 24 || y < 0 || y >= 32) return false;
        // '3' - '.' is 5, so its cell starts at column 60; '2' gives 4 and column 48. Image rows
        // run from the top, hence 31 - y below.
        const int glyph = (x < 12 ? '3' : '2') - '.';
        return digits.getData()[(static_cast<size_t>(31 - y) * 144 + glyph * 12 + x % 12) * 4 + 3] > 160;
    };
    auto litAt = [&](int x, int y) { return x >= 0 && y >= 0 && rgbaAt(x, y).r > 160; };
    auto near = [](auto&& test, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (test(x + dx, y + dy)) return true;
            }
        }
        return false;
    };
    int mismatches = 0, inked = 0;
    // The scan is wider and taller than the 24 by 32 text, so stray lit pixels beside or above it
    // count too.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (inkAt(x, y)) ++inked;
            if (inkAt(x, y) && !near(litAt, x, y)) ++mismatches;
            if (litAt(x, y) && !near(inkAt, x, y)) ++mismatches;
        }
    }
    // Without this, a blank picture would match a blank surface.
    EXPECT_GT(inked, 40);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(StatsLabelTest, NoDigitsImageNoLabel) {
    director_ = Director::getInstance();
    director_->setOpenGLView(StatsView::create());
    EXPECT_EQ(director_->getStatsLabel(), nullptr);
    director_->runWithScene(Scene::create());
    director_->setDisplayStats(true);
    for (int tick = 0; tick < 3; ++tick) {
        clock_.advanceMicros(31250);
        director_->mainLoop();
    }
    // Three ticks make two counted frames, the first tick being the one without a frame time.
    EXPECT_EQ(director_->getTotalFrames(), 2u) << "frames are still drawn";
}

}  // namespace
