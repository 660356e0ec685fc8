#include "wren/extension/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/wren/ui/WidgetFixture.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteBatchNode.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/platform/linux/GLContext.h"

namespace wren::extension {
namespace {

// Nine colours, one per third of a 90 x 60 image: rows top to bottom, columns left
// to right.
const Color4B kThirds[3][3] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
    {{255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}},
    {{255, 255, 255, 255}, {128, 0, 0, 255}, {0, 128, 0, 255}},
};

class Scale9SpriteTest : public test::WidgetTest {
protected:
    std::string ninePatch() {
        test::Pixels pixels(90, 60);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) pixels.fill(col * 30, row * 20, 30, 20, kThirds[row][col]);
        }
        return writeImage("nine.png", pixels);
    }
};

TEST_F(Scale9SpriteTest, StretchedCentreKeepsTheCornersAndDrawsThere) {
    Scale9Sprite* sprite = Scale9Sprite::create();
    ASSERT_TRUE(sprite->initWithFile(ninePatch()));
    EXPECT_EQ(sprite->getContentSize(), Size(90, 60));
    EXPECT_EQ(sprite->getSourceSize(), Size(90, 60));
    EXPECT_EQ(sprite->getCentreSlice()->getContentSize(), Size(30, 20));

    sprite->setPreferredSize(Size(150, 60));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(100, 100));
    scene_->addChild(sprite);
    renderScene();
    EXPECT_FLOAT_EQ(sprite->getCentreSlice()->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(sprite->getCentreSlice()->getScaleY(), 1.0f);
    EXPECT_EQ(sprite->getTopRightSlice()->getPosition(), Vec2(120, 40));
    EXPECT_EQ(sprite->getRightSlice()->getPosition(), Vec2(120, 20));
    EXPECT_FLOAT_EQ(sprite->getTopSlice()->getScaleX(), 3.0f);

    // Columns 0-30, 30-120 and 120-150; the top row of the image is drawn at the top.
    const float xs[3] = {115, 175, 235};
    const float ys[3] = {150, 130, 110};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(at(xs[col], ys[row]), rgba(kThirds[row][col])) << "row " << row << " column " << col;
        }
    }
    EXPECT_EQ(at(255, 130), (test::Color{0, 0, 0, 255}));
}

TEST_F(Scale9SpriteTest, InsetsAndRebuilds) {
    const std::string file = ninePatch();
    struct Row {
        const char* name;
        std::function<void(Scale9Sprite*)> change;
        Rect capInsets;
        Size centre;
        Size contentSize;
    };
    const Row rows[] = {
        {"fresh image: thirds", [](Scale9Sprite*) {}, Rect::ZERO, Size(30, 20), Size(90, 60)},
        {"left inset alone", [](Scale9Sprite* s) { s->setInsetLeft(10); }, Rect(10, 0, 80, 60), Size(80, 60),
         Size(90, 60)},
        {"all four back to zero",
         [](Scale9Sprite* s) {
             s->setInsetLeft(10);
             s->setInsetLeft(0);
         },
         Rect::ZERO, Size(30, 20), Size(90, 60)},
        {"cap insets keep the content size",
         [](Scale9Sprite* s) {
             s->setPreferredSize(Size(200, 100));
             s->setCapInsets(Rect(5, 6, 7, 8));
         },
         Rect(5, 6, 7, 8), Size(7, 8), Size(200, 100)},
        {"a new frame resets size and insets",
         [](Scale9Sprite* s) {
             s->setInsetTop(4);
             s->setPreferredSize(Size(200, 100));
             Texture2D* texture = s->getBatchNode()->getTexture();
             s->setSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 60, 30), false, Vec2(0, 0),
                                                              Size(60, 30)));
         },
         Rect::ZERO, Size(20, 10), Size(60, 30)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scale9Sprite* sprite = Scale9Sprite::create();
        ASSERT_TRUE(sprite->initWithFile(file));
        row.change(sprite);
        EXPECT_EQ(sprite->getCapInsets(), row.capInsets);
        EXPECT_EQ(sprite->getCentreSlice()->getContentSize(), row.centre);
        EXPECT_EQ(sprite->getContentSize(), row.contentSize);
        // Every rebuild resets the preferred size to the source size.
        EXPECT_EQ(sprite->getPreferredSize(), sprite->getSourceSize());
        EXPECT_EQ(sprite->getInsetTop(), 0.0f);
    }
}

// Counts the cuts into nine slices (nine new sprites each).
class CountingScale9 : public Scale9Sprite {
public:
    static CountingScale9* create() {
        auto* sprite = new CountingScale9();
        sprite->init();
        sprite->autorelease();
        return sprite;
    }
    bool updateWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, bool rotated,
                             const Rect& capInsets) override {
        ++cuts;
        return Scale9Sprite::updateWithBatchNode(batchnode, rect, rotated, capInsets);
    }
    int cuts = 0;
};

// Widgets pass their insets again after every image and every copy: only new insets
// cut new slices, and the same ones leave the node as a rebuild would.
TEST_F(Scale9SpriteTest, TheSameInsetsAgainKeepTheSlices) {
    CountingScale9* sprite = CountingScale9::create();
    ASSERT_TRUE(sprite->initWithFile(ninePatch(), Rect::ZERO, Rect(10, 5, 20, 30)));
    ASSERT_EQ(sprite->cuts, 1);
    Sprite* centre = sprite->getCentreSlice();
    sprite->setPreferredSize(Size(200, 100));
    sprite->setCapInsets(Rect(10, 5, 20, 30));
    EXPECT_EQ(sprite->cuts, 1);
    EXPECT_EQ(sprite->getCentreSlice(), centre);
    EXPECT_EQ(sprite->getCentreSlice()->getContentSize(), Size(20, 30));
    EXPECT_EQ(sprite->getContentSize(), Size(200, 100));
    EXPECT_EQ(sprite->getPreferredSize(), Size(90, 60));

    sprite->setCapInsets(Rect(10, 5, 40, 30));
    EXPECT_EQ(sprite->cuts, 2);
    EXPECT_EQ(sprite->getCentreSlice()->getContentSize(), Size(40, 30));
    EXPECT_EQ(sprite->getContentSize(), Size(200, 100));

    // Without an image there are no slices to keep: the insets wait for one.
    CountingScale9* empty = CountingScale9::create();
    empty->setCapInsets(Rect::ZERO);
    EXPECT_EQ(empty->getCentreSlice(), nullptr);
    ASSERT_TRUE(empty->initWithFile(ninePatch()));
    EXPECT_EQ(empty->getCentreSlice()->getContentSize(), Size(30, 20));
}

TEST_F(Scale9SpriteTest, ColourAndOpacityNeedAnImageAndSurviveRebuilds) {
    Scale9Sprite* sprite = Scale9Sprite::create();
    sprite->setColor(Color3B(1, 2, 3));
    sprite->setOpacity(9);
    EXPECT_EQ(sprite->getColor(), Color3B::WHITE);
    EXPECT_EQ(sprite->getOpacity(), 255);
    ASSERT_TRUE(sprite->initWithFile(ninePatch()));
    sprite->setColor(Color3B(10, 20, 30));
    sprite->setOpacity(128);
    sprite->setInsetLeft(5);
    EXPECT_EQ(sprite->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(sprite->getCentreSlice()->getDisplayedColor(), Color3B(10, 20, 30));
    EXPECT_EQ(sprite->getCentreSlice()->getDisplayedOpacity(), 128);
    // A caller's own child goes with the next rebuild.
    sprite->addChild(Node::create());
    sprite->setInsetLeft(6);
    EXPECT_EQ(sprite->getChildrenCount(), 10);  // nine slices and the batch node
}

TEST_F(Scale9SpriteTest, DegenerateInputsDrawNothingInsteadOfFailing) {
    // A centre without width: the middle column collapses, nothing is divided by zero.
    Scale9Sprite* flat = Scale9Sprite::create();
    ASSERT_TRUE(flat->initWithFile(ninePatch()));
    flat->setCapInsets(Rect(45, 20, 0, 20));
    flat->setPreferredSize(Size(150, 60));
    scene_->addChild(flat);
    renderScene();
    EXPECT_EQ(flat->getCentreSlice()->getScaleX(), 0.0f);
    EXPECT_EQ(flat->getTopRightSlice()->getPositionX(), 45.0f);
    EXPECT_FALSE(std::isnan(flat->getCentreSlice()->getScaleY()));

    // A preferred size below the caps is not clamped: the scale goes negative.
    Scale9Sprite* small = Scale9Sprite::create();
    ASSERT_TRUE(small->initWithFile(ninePatch()));
    small->setPreferredSize(Size(40, 60));
    scene_->addChild(small);
    renderScene();
    EXPECT_FLOAT_EQ(small->getCentreSlice()->getScaleX(), (40.0f - 60.0f) / 30.0f);

    // A file that does not load: a failed init, no slices and no size.
    Scale9Sprite* missing = Scale9Sprite::create();
    ASSERT_TRUE(missing->initWithFile(ninePatch()));
    EXPECT_FALSE(missing->initWithFile(dir_.file("missing.png")));
    EXPECT_EQ(missing->getChildrenCount(), 0);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
    EXPECT_EQ(missing->getCentreSlice(), nullptr);
    missing->setPosition(Vec2(500, 300));
    scene_->addChild(missing);
    renderScene();

    // An unknown frame name fails and leaves the node as it was.
    Scale9Sprite* kept = Scale9Sprite::create();
    ASSERT_TRUE(kept->initWithFile(ninePatch()));
    EXPECT_FALSE(kept->initWithSpriteFrameName("no such frame"));
    EXPECT_EQ(kept->getContentSize(), Size(90, 60));
    EXPECT_NE(kept->getCentreSlice(), nullptr);
}

// A frame stored turned in its sheet gives the same picture as the same frame
// stored upright.
TEST_F(Scale9SpriteTest, RotatedFrameDrawsLikeTheUprightOne) {
    // A 30 x 12 picture, every texel its own colour; upright at (0, 0), turned at
    // (40, 0), where it takes 12 columns and 30 rows.
    auto picture = [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 20), static_cast<uint8_t>(250 - x * 4),
                       255);
    };
    test::Pixels sheet(64, 32);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 30; ++x) {
            sheet.fill(x, y, 1, 1, picture(x, y));
            // The turned copy: the picture's top row is the stored region's right column.
            sheet.fill(40 + 12 - 1 - y, x, 1, 1, picture(x, y));
        }
    }
    Texture2D* texture = makeTexture(sheet);
    ASSERT_NE(texture, nullptr);
    texture->setAliasTexParameters();
    SpriteFrame* upright = SpriteFrame::createWithTexture(texture, Rect(0, 0, 30, 12), false, Vec2(0, 0), Size(30, 12));
    SpriteFrame* turned = SpriteFrame::createWithTexture(texture, Rect(40, 0, 30, 12), true, Vec2(0, 0), Size(30, 12));

    const Vec2 origins[2] = {Vec2(100, 100), Vec2(300, 100)};
    SpriteFrame* frames[2] = {upright, turned};
    for (int i = 0; i < 2; ++i) {
        Scale9Sprite* sprite = Scale9Sprite::create();
        ASSERT_TRUE(sprite->initWithSpriteFrame(frames[i]));
        // Thirds of 10 x 4 stretched to whole multiples: the centre four times.
        sprite->setPreferredSize(Size(60, 24));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(origins[i]);
        scene_->addChild(sprite);
    }
    renderScene();
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(platform::readPixelsRGBA(100, 100, 60, 24, a));
    ASSERT_TRUE(platform::readPixelsRGBA(300, 100, 60, 24, b));
    EXPECT_EQ(a, b);
    // And it is the picture: its top-left texel at the top left, a corner unscaled.
    const Color4B topLeft = picture(0, 0);
    EXPECT_EQ(at(100, 123), rgba(topLeft));
    EXPECT_EQ(at(300 + 59, 100), rgba(picture(29, 11)));
}

}  // namespace
}  // namespace wren::extension
