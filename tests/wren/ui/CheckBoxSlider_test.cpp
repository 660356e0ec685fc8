/*
 * Checks how check boxes and sliders turn touches into state, events and visible parts. Two
 * builders put a widget at a known place with flat-coloured images, so the tests can work out by
 * hand which part lies under a finger or a pixel. Taps and drags go through the scene; listeners
 * record what the widget reports, and the tests compare that record with its state, its renderers
 * and the drawn pixels. The slider cases rest on one rule: the value is the finger's distance
 * along the bar as a percentage, held between 0 and 100.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/ui/WidgetFixture.h"
#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/CheckBox.h"
#include "wren/ui/Slider.h"

namespace wren::ui {
namespace {

using Phase = test::WidgetTest::Phase;

class CheckBoxSliderTest : public test::WidgetTest {
protected:
    // The box covers 180 to 220 on both axes and its cross 190 to 210, so (200, 200) shows the
    // cross when there is one and (185, 215) always shows the background.
    CheckBox* makeCheckBox() {
        CheckBox* box = CheckBox::create();
        box->loadTextures(writeImage("bg.png", 40, 40, Color4B(50, 50, 50, 255)),
                          writeImage("bg_sel.png", 40, 40, Color4B(90, 90, 90, 255)),
                          writeImage("cross.png", 20, 20, Color4B(0, 255, 0, 255)),
                          writeImage("bg_dis.png", 40, 40, Color4B(20, 20, 20, 255)),
                          writeImage("cross_dis.png", 20, 20, Color4B(0, 80, 0, 255)));
        box->setPosition(Vec2(200, 200));
        scene_->addChild(box);
        return box;
    }

    // A 200-point slider at (100, 100) to (300, 120): bar 200 x 20, progress 180 x 20,
    // ball 20 x 20 (its centre on the value).
    Slider* makeSlider() {
        Slider* slider = Slider::create();
        slider->loadBarTexture(writeImage("bar.png", 200, 20, Color4B(0, 0, 255, 255)));
        slider->loadProgressBarTexture(writeImage("progress.png", 180, 20, Color4B(255, 0, 0, 255)));
        slider->loadBallTextures(writeImage("ball.png", 20, 20, Color4B(255, 255, 255, 255)),
                                 writeImage("ball_p.png", 20, 20, Color4B(255, 255, 0, 255)), "");
        // With the anchor at the lower left corner, a world x is 100 plus the distance along the
        // bar, which is what the touch positions in the tests count on.
        slider->setAnchorPoint(Vec2(0, 0));
        slider->setPosition(Vec2(100, 100));
        scene_->addChild(slider);
        // Lays the parts out, so that the ball is in its place before a test touches it.
        renderScene();
        return slider;
    }
};

TEST_F(CheckBoxSliderTest, CheckBoxTogglesOnTapsReleasedInside) {
    CheckBox* box = makeCheckBox();
    EXPECT_EQ(box->getDescription(), "CheckBox");
    EXPECT_EQ(box->getContentSize(), Size(40, 40));
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_FALSE(box->getFrontCrossRenderer()->isVisible());

    // Both listeners write to locals of this test, so the box may be touched only while they are
    // alive.
    std::vector<CheckBox::EventType> events;
    box->addEventListener([&events](Ref*, CheckBox::EventType type) { events.push_back(type); });
    test::TouchLog touches;
    box->addTouchEventListener(touches.callback());

    tap(Vec2(200, 200));
    EXPECT_TRUE(box->getSelectedState());
    EXPECT_TRUE(box->getFrontCrossRenderer()->isVisible());
    // Off the centre but still inside the box: the whole box takes the tap, not just the cross.
    tap(Vec2(210, 190));
    EXPECT_FALSE(box->getSelectedState());
    // Pressed and slid out before the release: nothing changes.
    touch(Phase::BEGIN, Vec2(200, 200));
    // While the finger is down, the selected background stands in for the normal one; the
    // selection itself changes only on a release inside.
    EXPECT_TRUE(box->getBackGroundSelectedRenderer()->isVisible());
    EXPECT_FALSE(box->getBackGroundRenderer()->isVisible());
    touch(Phase::MOVE, Vec2(400, 200));
    touch(Phase::END, Vec2(400, 200));
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_EQ(events, (std::vector<CheckBox::EventType>{CheckBox::EventType::SELECTED,
                                                         CheckBox::EventType::UNSELECTED}));
    // The touch callback hears the release first, as ENDED.
    ASSERT_GE(touches.events.size(), 2u);
    // Entry 0 is the press of the first tap, so entry 1 is its release.
    EXPECT_EQ(touches.events[1], Widget::TouchEventType::ENDED);

    renderScene();
    EXPECT_EQ(at(185, 215), (test::Color{50, 50, 50, 255}));
}

TEST_F(CheckBoxSliderTest, DisabledCheckBoxShowsTheDisabledImages) {
    CheckBox* box = makeCheckBox();
    // Selected first, so that the disabled state has a cross to show; each part then swaps to its
    // own disabled image.
    box->setSelectedState(true);
    box->setBright(false);
    EXPECT_TRUE(box->getBackGroundDisabledRenderer()->isVisible());
    EXPECT_TRUE(box->getFrontCrossDisabledRenderer()->isVisible());
    EXPECT_FALSE(box->getFrontCrossRenderer()->isVisible());
    EXPECT_FALSE(box->getBackGroundRenderer()->isVisible());
    renderScene();
    EXPECT_EQ(at(200, 200), (test::Color{0, 80, 0, 255}));
    EXPECT_EQ(at(185, 215), (test::Color{20, 20, 20, 255}));
    box->setBright(true);
    EXPECT_TRUE(box->getBackGroundRenderer()->isVisible());
    EXPECT_TRUE(box->getFrontCrossRenderer()->isVisible());
    EXPECT_FALSE(box->getFrontCrossDisabledRenderer()->isVisible());

    // A clone keeps the images and the selection.
    auto* copy = dynamic_cast<CheckBox*>(box->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getSelectedState());
    EXPECT_EQ(copy->getContentSize(), Size(40, 40));
}

TEST_F(CheckBoxSliderTest, SliderValueBallAndProgress) {
    Slider* slider = makeSlider();
    EXPECT_EQ(slider->getDescription(), "Slider");
    EXPECT_EQ(slider->getContentSize(), Size(200, 20));
    struct Row {
        int set;
        int expected;
        float ballX;
        float progressWidth;
    };
    // Progress widths: of the 180-wide progress image, before the fit's stretch.
    const Row rows[] = {{-5, 0, 0, 0}, {250, 100, 200, 180}, {50, 50, 100, 90}, {25, 25, 50, 45}};
    // Values out of range are clamped: -5 becomes 0 and 250 becomes 100. The ball sits at percent
    // * 200 / 100 along the bar, at half its height, and the progress image is cut to percent *
    // 180 / 100: at 25 that is 50 and 45.
    for (const Row& row : rows) {
        slider->setPercent(row.set);
        EXPECT_EQ(slider->getPercent(), row.expected) << row.set;
        EXPECT_EQ(slider->getSlidBallRenderer()->getPosition(), Vec2(row.ballX, 10)) << row.set;
        auto* progress = dynamic_cast<Sprite*>(slider->getProgressBarRenderer());
        ASSERT_NE(progress, nullptr);
        EXPECT_FLOAT_EQ(progress->getTextureRect().size.width, row.progressWidth) << row.set;
    }
    // 25 %: the progress image cut to 45 of its 180 points, stretched to the 200-point bar.
    renderScene();
    // The 45 points are stretched by 200 / 180 to 50, so red runs from x 100 to 150 and the blue
    // bar shows beyond it. The ball, drawn on top, covers 140 to 160.
    EXPECT_EQ(at(130, 110), (test::Color{255, 0, 0, 255}));
    EXPECT_EQ(at(180, 110), (test::Color{0, 0, 255, 255}));
    EXPECT_EQ(at(150, 110), (test::Color{255, 255, 255, 255}));
}

TEST_F(CheckBoxSliderTest, SliderFollowsTheBallOnly) {
    Slider* slider = makeSlider();
    slider->setPercent(50);
    renderScene();
    std::vector<int> reported;
    // The percent is read back inside the callback, so the slider has to store the new value
    // before it reports the event.
    slider->addEventListener([&reported](Ref* sender, Slider::EventType) {
        reported.push_back(static_cast<Slider*>(sender)->getPercent());
    });

    // The bar away from the ball does not take the touch.
    touch(Phase::BEGIN, Vec2(130, 110));
    touch(Phase::END, Vec2(130, 110));
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(slider->getPercent(), 50);

    // Grab the ball off its centre, drag past the right end.
    touch(Phase::BEGIN, Vec2(205, 110));
    // The ball's centre is at x 200, yet the value jumps to the finger instead of keeping the grab
    // offset: (205 - 100) / 200 is 52.5 %, cut to 52.
    EXPECT_EQ(slider->getPercent(), 52);
    touch(Phase::MOVE, Vec2(250, 110));
    touch(Phase::MOVE, Vec2(450, 110));
    touch(Phase::MOVE, Vec2(460, 300));
    touch(Phase::END, Vec2(460, 300));
    // x 250 gives 75, and 450 and 460 are both held at 100. The second 100 shows that an event
    // does not imply a changed value; the finger's height plays no part.
    EXPECT_EQ(reported, (std::vector<int>{52, 75, 100, 100}));
    EXPECT_EQ(slider->getPercent(), 100);

    // And back past the left end.
    renderScene();
    // At 100 the ball's centre is at the bar's right end, x 300, so this press lands on it. x 10
    // is left of the bar and is held at 0.
    touch(Phase::BEGIN, Vec2(300, 110));
    touch(Phase::MOVE, Vec2(10, 110));
    touch(Phase::END, Vec2(10, 110));
    EXPECT_EQ(slider->getPercent(), 0);

    auto* copy = dynamic_cast<Slider*>(slider->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPercent(), 0);
}

TEST_F(CheckBoxSliderTest, SliderScale9AndEmptyImages) {
    Slider* slider = makeSlider();
    slider->setScale9Enabled(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize());
    EXPECT_NE(dynamic_cast<extension::Scale9Sprite*>(slider->getBarRenderer()), nullptr);
    slider->setContentSize(Size(300, 30));
    slider->setPercent(50);
    renderScene();
    EXPECT_EQ(slider->getBarRenderer()->getContentSize(), Size(300, 30));
    EXPECT_EQ(slider->getSlidBallRenderer()->getPosition(), Vec2(150, 15));
    // In scale-9 the progress image is resized, not cut: half of 300 gives 150 wide at the full
    // height of 30.
    EXPECT_EQ(slider->getProgressBarRenderer()->getContentSize(), Size(150, 30));
    slider->setScale9Enabled(false);
    EXPECT_TRUE(slider->isIgnoreContentAdaptWithSize());

    // No progress image at all, sized by the bar: stays at scale 1, nothing divided by zero.
    Slider* bare = Slider::create();
    bare->loadBarTexture(writeImage("bar.png", 200, 20, Color4B(0, 0, 255, 255)));
    bare->loadProgressBarTexture("no such frame", Widget::TextureResType::PLIST);
    scene_->addChild(bare);
    renderScene();
    EXPECT_EQ(bare->getProgressBarRenderer()->getScaleX(), 1.0f);
    EXPECT_EQ(bare->getProgressBarRenderer()->getScaleY(), 1.0f);

    // A ball without a bar: no length to divide by, the value stays 0.
    Slider* ballOnly = Slider::create();
    ballOnly->loadBallTextureNormal(writeImage("ball.png", 20, 20, Color4B(255, 255, 255, 255)));
    ballOnly->setPosition(Vec2(600, 300));
    scene_->addChild(ballOnly);
    renderScene();
    // The ball covers 590 to 610 around the slider's position, so the press at 605 takes hold of
    // it and the moves reach the value calculation with a length of 0.
    touch(Phase::BEGIN, Vec2(605, 300));
    touch(Phase::MOVE, Vec2(700, 300));
    touch(Phase::END, Vec2(700, 300));
    EXPECT_EQ(ballOnly->getPercent(), 0);
}

}  // namespace
}  // namespace wren::ui
