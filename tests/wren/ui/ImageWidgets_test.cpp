/*
 * Checks how image views and loading bars size, fit and draw their images, both as plain sprites
 * and in scale-9. The tests load generated images, set a size, percent or direction, and compare
 * the renderer's own numbers with pixels of the rendered scene. Most positions are chosen so that
 * a wrong scale, cut or mirror would put another colour under the pixel. Images that cannot be
 * found go through a separate path: the renderer stays empty, the name is logged once, and a
 * handler shared by all widgets hears of each miss.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/wren/ui/WidgetFixture.h"
#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/WidgetImage.h"
#include "wren/ui/WidgetLookup.h"

namespace wren::ui {
namespace {

using test::Color;

// What the surface shows where nothing is drawn. It is already in the form at() returns, while the
// image colours below go through rgba() to be compared.
const Color kBlack{0, 0, 0, 255};
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

class ImageWidgetsTest : public test::WidgetTest {
protected:
    // 200 x 20: red up to x 50, green to 100, blue to 200.
    std::string bands() {
        test::Pixels pixels(200, 20);
        pixels.fill(0, 0, 50, 20, kRed);
        pixels.fill(50, 0, 50, 20, kGreen);
        pixels.fill(100, 0, 100, 20, kBlue);
        return writeImage("bands.png", pixels);
    }
    // Gives null when the renderer is not a plain Sprite, so it also serves to check which kind of
    // renderer a widget has.
    static Sprite* spriteOf(Widget* widget) { return dynamic_cast<Sprite*>(widget->getVirtualRenderer()); }
};

TEST_F(ImageWidgetsTest, ImageViewSizesFitsAndDraws) {
    ImageView* view = ImageView::create();
    EXPECT_EQ(view->getDescription(), "ImageView");
    view->loadTexture(writeImage("red.png", 30, 20, kRed));
    EXPECT_EQ(view->getContentSize(), Size(30, 20));
    view->setPosition(Vec2(100, 100));
    scene_->addChild(view);
    renderScene();
    EXPECT_EQ(at(100, 100), rgba(kRed));
    // The 30-wide image centred on x 100 ends at 115.
    EXPECT_EQ(at(120, 100), kBlack);

    // A fixed size stretches the image to it.
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(60, 40));
    renderScene();
    EXPECT_FLOAT_EQ(spriteOf(view)->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(spriteOf(view)->getScaleY(), 2.0f);
    // The image is centred inside the widget, so its position is half of 60 x 40. On the surface
    // it now covers 70 to 130 by 80 to 120, which takes in (128, 118).
    EXPECT_EQ(spriteOf(view)->getPosition(), Vec2(30, 20));
    EXPECT_EQ(at(128, 118), rgba(kRed));

    // Ignore size on and off again: the image's size, not the size set before.
    view->ignoreContentAdaptWithSize(true);
    view->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(view->getContentSize(), Size(30, 20));

    // An empty name keeps the image and the size; a flip survives a new image.
    view->setFlippedX(true);
    view->loadTexture("");
    EXPECT_EQ(view->getVirtualRendererSize(), Size(30, 20));
    view->loadTexture(writeImage("blue.png", 10, 10, kBlue));
    EXPECT_TRUE(spriteOf(view)->isFlippedX());
    EXPECT_EQ(view->getVirtualRendererSize(), Size(10, 10));
}

TEST_F(ImageWidgetsTest, ImageViewScale9SwitchKeepsTheIgnoreSizeSetting) {
    ImageView* view = ImageView::create();
    view->loadTexture(writeImage("red.png", 30, 30, kRed));
    // Set while the view still has a plain sprite: the insets are remembered and reach the scale-9
    // renderer when it is made.
    view->setCapInsets(Rect(10, 10, 10, 10));
    EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
    view->setScale9Enabled(true);
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
    auto* scale9 = dynamic_cast<extension::Scale9Sprite*>(view->getVirtualRenderer());
    ASSERT_NE(scale9, nullptr);
    EXPECT_EQ(scale9->getCapInsets(), Rect(10, 10, 10, 10));
    // Sizing by the image stays off for as long as scale-9 is on, even when asked for; it comes
    // back once scale-9 is switched off.
    view->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
    view->setContentSize(Size(90, 40));
    view->setPosition(Vec2(200, 200));
    scene_->addChild(view);
    renderScene();
    EXPECT_EQ(scale9->getContentSize(), Size(90, 40));
    // Inside the 90 x 40 view, which covers 155 to 245 by 180 to 220, but outside the 185 to 215
    // that the image would cover unstretched.
    EXPECT_EQ(at(160, 185), rgba(kRed));
    view->setScale9Enabled(false);
    EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
    EXPECT_NE(spriteOf(view), nullptr);
}

TEST_F(ImageWidgetsTest, ImagesByFrameNameAndImagesThatCannotBeShown) {
    // A frame of a registered sheet loads its sheet on first use.
    const std::string plist = writeSheet("widget_sheet", {"image_widgets_frame"}, 0, Size(16, 8), kGreen);
    registerPlistFrames(plist.c_str());

    ImageView* view = ImageView::create("image_widgets_frame", Widget::TextureResType::PLIST);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), Size(16, 8));

    // A misspelt frame name and a missing file: an empty image, nothing drawn.
    struct Row {
        const char* name;
        std::string image;
        Widget::TextureResType type;
    };
    const Row rows[] = {
        {"unknown frame", "image_widgets_no_such_frame", Widget::TextureResType::PLIST},
        {"missing file", dir_.file("missing.png"), Widget::TextureResType::LOCAL},
    };
    // Logged once per name, however often it is asked for; the miss handler hears of
    // each, with the renderer left empty.
    std::vector<std::pair<Node*, std::string>> misses;
    // The handler is shared and keeps a reference to a local, so it must be taken away before this
    // test can return. An ASSERT between here and the reset could leave it behind with a dead
    // reference.
    setImageMissHandler([&misses](Node* renderer, const std::string& name) { misses.emplace_back(renderer, name); });
    testing::internal::CaptureStdout();
    std::vector<ImageView*> asked;
    // This name must not have been asked for before the capture starts, or its single log line
    // would already be used up.
    for (int i = 0; i < 3; ++i) asked.push_back(ImageView::create("image_widgets_reported_once", Widget::TextureResType::PLIST));
    const std::string output = testing::internal::GetCapturedStdout();
    setImageMissHandler(nullptr);
    const auto first = output.find("image_widgets_reported_once");
    EXPECT_NE(first, std::string::npos) << output;
    // Searching from one past the first hit finds only a second line. If there was no first hit,
    // npos + 1 wraps to 0 and the search simply covers the whole output again.
    EXPECT_EQ(output.find("image_widgets_reported_once", first + 1), std::string::npos) << output;
    ASSERT_EQ(misses.size(), 3u);
    for (size_t i = 0; i < misses.size(); ++i) {
        // Misses arrive in the order of creation, so entry i belongs to view i.
        EXPECT_EQ(misses[i].first, asked[i]->getVirtualRenderer());
        EXPECT_EQ(misses[i].second, "image_widgets_reported_once");
    }
    ImageView::create("image_widgets_reported_once", Widget::TextureResType::PLIST);
    EXPECT_EQ(misses.size(), 3u) << "no handler once it is taken away";

    for (const Row& row : rows) {
        for (bool scale9 : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (scale9 ? ", scale-9" : ""));
            ImageView* empty = ImageView::create();
            // Switched before the load, so that the missing image meets each kind of renderer
            // directly: two images by two kinds make four runs.
            empty->setScale9Enabled(scale9);
            empty->loadTexture(row.image, row.type);
            EXPECT_EQ(empty->getVirtualRendererSize(), Size(0, 0));
            LoadingBar* bar = LoadingBar::create();
            bar->setScale9Enabled(scale9);
            bar->loadTexture(row.image, row.type);
            EXPECT_EQ(bar->getVirtualRendererSize(), Size(0, 0));
            empty->setPosition(Vec2(300, 300));
            scene_->addChild(empty);
            // The bar is left at its default place and judged by its zero size alone; the pixel
            // below belongs to the view.
            scene_->addChild(bar);
            renderScene();
            EXPECT_EQ(at(300, 300), kBlack);
        }
    }
}

// A copy cuts its scale-9 image once, with the model's insets taken before the image.
TEST_F(ImageWidgetsTest, ScaleNineCopiesTakeTheModelsInsets) {
    // Cuts the 200 x 20 image into columns of 60, 20 and 120 and rows of 4, 12 and 4. The centre
    // column, 60 to 80, is all green.
    const Rect insets(60, 4, 20, 12);
    ImageView* view = ImageView::create();
    view->setScale9Enabled(true);
    view->loadTexture(bands());
    view->setCapInsets(insets);
    LoadingBar* bar = LoadingBar::create();
    bar->setScale9Enabled(true);
    bar->loadTexture(bands());
    bar->setCapInsets(insets);
    const struct {
        const char* name;
        Widget* model;
    } rows[] = {{"image view", view}, {"loading bar", bar}};
    float y = 100;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Widget* copy = row.model->clone();
        ASSERT_NE(copy, nullptr);
        auto* scale9 = dynamic_cast<extension::Scale9Sprite*>(copy->getVirtualRenderer());
        ASSERT_NE(scale9, nullptr);
        EXPECT_EQ(scale9->getCapInsets(), insets);
        EXPECT_EQ(scale9->getCentreSlice()->getContentSize(), Size(20, 12));
        EXPECT_EQ(copy->getVirtualRendererSize(), Size(200, 20));
        // Stretched to 300 wide: the left column 0-60 as it was, the centre 60-180, the
        // right column (green up to 200, then blue) at its own width.
        copy->ignoreContentAdaptWithSize(false);
        // The outer columns keep 60 and 120, so the centre takes the remaining 300 - 180 = 120.
        // The loading bar fills this width too, because its percent starts at 100.
        copy->setContentSize(Size(300, 20));
        copy->setAnchorPoint(Vec2(0, 0));
        copy->setPosition(Vec2(0, y));
        scene_->addChild(copy);
        renderScene();
        EXPECT_EQ(at(30, y + 10), rgba(kRed));
        EXPECT_EQ(at(120, y + 10), rgba(kGreen));
        // Tells the insets from a plain stretch: the right column starts at 180, so x 190 shows
        // image x 90, green. Stretching the whole image by 1.5 would show image x 126, blue.
        EXPECT_EQ(at(190, y + 10), rgba(kGreen));
        EXPECT_EQ(at(250, y + 10), rgba(kBlue));
        // Moves the next copy clear of this one, which is 20 high and stays in the scene.
        y += 50;
    }
}

TEST_F(ImageWidgetsTest, LoadingBarCutsItsImage) {
    LoadingBar* bar = LoadingBar::create();
    EXPECT_EQ(bar->getDescription(), "LoadingBar");
    // No image, no length: the percent is not taken.
    bar->setPercent(50);
    EXPECT_EQ(bar->getPercent(), 100.0f);

    bar->loadTexture(bands());
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    bar->setPercent(50);
    EXPECT_EQ(bar->getPercent(), 50.0f);
    // The cut is made in the image itself: half of its 200 points, starting from the left.
    EXPECT_EQ(spriteOf(bar)->getTextureRect(), Rect(0, 0, 100, 20));
    // Values outside 0 to 100 are ignored, not clamped, so neither call moves the bar from 50.
    bar->setPercent(101);
    bar->setPercent(-1);
    EXPECT_EQ(bar->getPercent(), 50.0f);

    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(Vec2(100, 100));
    scene_->addChild(bar);
    renderScene();
    // Bar x is world x - 100: 25 falls in the red band, 75 in the green, and 125 is past the cut
    // at 100.
    EXPECT_EQ(at(125, 110), rgba(kRed));
    EXPECT_EQ(at(175, 110), rgba(kGreen));
    EXPECT_EQ(at(225, 110), kBlack);

    // From the right: the mirrored image's right half, against the right edge.
    bar->setDirection(LoadingBar::Direction::RIGHT);
    renderScene();
    EXPECT_EQ(spriteOf(bar)->getPosition(), Vec2(200, 10));
    EXPECT_EQ(at(175, 110), kBlack);
    // Mirrored, bar x 125 shows image x 200 - 125 = 75, green, and bar x 175 shows image x 25,
    // red. Everything left of bar x 100 is empty.
    EXPECT_EQ(at(225, 110), rgba(kGreen));
    EXPECT_EQ(at(275, 110), rgba(kRed));

    // A clone draws the same.
    auto* copy = dynamic_cast<LoadingBar*>(bar->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), LoadingBar::Direction::RIGHT);
    EXPECT_EQ(copy->getPercent(), 50.0f);
    // Only the position is set, so the anchor must come with the clone: centred on x 100, the copy
    // would end at 200 and leave x 275 black.
    copy->setPosition(Vec2(100, 200));
    scene_->addChild(copy);
    renderScene();
    EXPECT_EQ(at(275, 210), rgba(kRed));
    EXPECT_EQ(at(175, 210), kBlack);

    // Zero is a valid percent and leaves nothing to draw, unlike -1, which is not taken.
    bar->setPercent(0);
    renderScene();
    EXPECT_EQ(at(275, 110), kBlack);
}

TEST_F(ImageWidgetsTest, LoadingBarAtAFixedSizeAndInScale9) {
    LoadingBar* bar = LoadingBar::create();
    bar->loadTexture(bands());
    bar->ignoreContentAdaptWithSize(false);
    bar->setContentSize(Size(400, 40));
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(Vec2(100, 100));
    scene_->addChild(bar);
    // Set after the image is loaded, because a bar without an image does not take a percent.
    bar->setPercent(50);
    renderScene();
    // Half of the image (red and green), stretched twice.
    EXPECT_EQ(at(150, 120), rgba(kRed));
    EXPECT_EQ(at(250, 120), rgba(kGreen));
    EXPECT_EQ(at(350, 120), kBlack);

    bar->setScale9Enabled(true);
    renderScene();
    auto* scale9 = dynamic_cast<extension::Scale9Sprite*>(bar->getVirtualRenderer());
    ASSERT_NE(scale9, nullptr);
    // In scale-9 the percent narrows the renderer instead of cutting the image: 50 % of 400 is
    // 200, at the full height of 40. The size and percent set before the switch still hold.
    EXPECT_EQ(scale9->getContentSize(), Size(200, 40));
}

}  // namespace
}  // namespace wren::ui
