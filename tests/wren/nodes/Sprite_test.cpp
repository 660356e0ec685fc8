/*
 * Checks what a sprite computes (texture coordinates, vertex colours, offsets, culling) and which
 * pixels reach the surface. The pixel tests build a small node tree or call draw() directly, let
 * the renderer run, then read single points back with rgbaAt. Visiting or drawing only queues work
 * and rendering puts it out, so what changes between the two steps decides what several tests
 * prove. Later tests use a subclass that records the model-view matrix during its draw, as the
 * reference for the answers of a plain sprite. Textures are generated in memory, apart from the
 * sheet test, which writes its files through the shared sheet fixture.
 */
#include <gtest/gtest.h>

#include "tests/wren/nodes/SpriteSheetFixture.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteBatchNode.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureCache.h"

namespace wren {
namespace {

using test::Color;

// Turns an engine colour into the type rgbaAt is compared with, channel by channel with no
// scaling.
Color colour(Color4B c) { return Color{c.r, c.g, c.b, c.a}; }

// Compares one corner of a quad; `which` is printed on failure, since the line number alone would
// not tell the four corners apart.
void expectTexCoords(const V3F_C4B_T2F& vertex, float u, float v, const char* which) {
    EXPECT_FLOAT_EQ(vertex.texCoords.u, u) << which;
    EXPECT_FLOAT_EQ(vertex.texCoords.v, v) << which;
}

// The colour clear(0, 0, 0, 1) leaves, so reading it back means nothing was drawn at that point.
const Color kOpaqueBlack{0, 0, 0, 255};
const Color kOpaqueRed{255, 0, 0, 255};

// Extends the base fixture of the same name, hence the qualified test::SpriteTest; tests below
// that say SpriteTest get this class.
class SpriteTest : public test::SpriteTest {
protected:
    // An 8 x 8 texture, red all over.
    Texture2D* redSquare() {
        // One solid colour means a point inside the quad reads red whatever the flip, scale or
        // anchor, so a probe tests placement alone.
        test::Pixels pixels(8, 8);
        pixels.fill(0, 0, 8, 8, Color4B(255, 0, 0, 255));
        return makeTexture(pixels);
    }
};

// With no texture given, the sprite takes the cached white image but keeps an empty rectangle and
// zero size. The texture is compared by pointer, which shows that a second plain sprite reuses it
// instead of making its own.
TEST_F(SpriteTest, PlainSpriteShowsTheSharedWhiteTexture) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    Texture2D* white = sprite->getTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white, director_->getTextureCache()->getTextureForKey("/wr_2x2_white_image"));
    EXPECT_EQ(sprite->getTextureRect(), Rect());
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(Sprite::create()->getTexture(), white);

    // A missing file, an unknown frame name and a null frame each give nullptr, not an empty
    // sprite, so callers have to check the result.
    EXPECT_EQ(Sprite::create(dir_.file("missing.png")), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("unknown"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(SpriteTest, PremultipliedTexturesScaleTheVertexColourByOpacity) {
    // The second argument marks the texture as premultiplied, and that is what switches both the
    // blend function and the opacity rule.
    Sprite* sprite = Sprite::createWithTexture(makeTexture(test::Pixels(4, 4), true));
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    sprite->setOpacity(128);
    // The sprite is still white here, so each channel becomes 255 * 128 / 255 = 128, the same as
    // its alpha.
    EXPECT_EQ(sprite->getQuad().bl.colors, Color4B(128, 128, 128, 128));
    sprite->setColor(Color3B(200, 10, 255));
    sprite->setOpacity(100);
    // Products are cut, not rounded: 200 * 100 / 255 = 78.4 gives 78, 10 * 100 / 255 = 3.9 gives
    // 3, and 255 gives 100. The colour was set before the opacity, so changing the opacity has to
    // recompute the channels from the unscaled colour.
    EXPECT_EQ(sprite->getQuad().tr.colors, Color4B(78, 3, 100, 100));
}

TEST_F(SpriteTest, TextureCoordinatesFollowRotationAndFlips) {
    Texture2D* texture = makeTexture(test::Pixels(128, 64));
    struct Case {
        bool rotated, flipX, flipY;
        float bl[2], br[2], tl[2], tr[2];
    };
    // Rectangle (10, 20, 30, 40) ends at x = 10 + 30 = 40 and y = 20 + 40 = 60. A rotated frame
    // gives its size as shown, so in the texture it covers 40 across and 30 down, ending at x = 50
    // and y = 50. The texture is not square, so dividing by the wrong side would show.
    const float l = 10 / 128.0f, r = 40 / 128.0f, t = 20 / 64.0f, b = 60 / 64.0f;
    const float rl = 10 / 128.0f, rr = 50 / 128.0f, rt = 20 / 64.0f, rb = 50 / 64.0f;
    // Each row lists bottom-left, bottom-right, top-left, top-right. Unrotated, a flip in x swaps
    // l and r. Rotated, the sprite's left-to-right direction runs down the texture, so a flip in x
    // swaps rt and rb instead, and a flip in y swaps rl and rr.
    const Case cases[] = {
        {false, false, false, {l, b}, {r, b}, {l, t}, {r, t}},
        {false, true, false, {r, b}, {l, b}, {r, t}, {l, t}},
        {false, false, true, {l, t}, {r, t}, {l, b}, {r, b}},
        {true, false, false, {rl, rt}, {rl, rb}, {rr, rt}, {rr, rb}},
        {true, true, false, {rl, rb}, {rl, rt}, {rr, rb}, {rr, rt}},
        {true, false, true, {rr, rt}, {rr, rb}, {rl, rt}, {rl, rb}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotated " << c.rotated << " flipX " << c.flipX << " flipY " << c.flipY);
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(10, 20, 30, 40), c.rotated);
        // The flips are set after creation, so the setters themselves must refresh the coordinates
        // in the quad.
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        const V3F_C4B_T2F_Quad& q = sprite->getQuad();
        expectTexCoords(q.bl, c.bl[0], c.bl[1], "bottom-left");
        expectTexCoords(q.br, c.br[0], c.br[1], "bottom-right");
        expectTexCoords(q.tl, c.tl[0], c.tl[1], "top-left");
        expectTexCoords(q.tr, c.tr[0], c.tr[1], "top-right");
    }
}

TEST_F(SpriteTest, TrimmedFramesArePlacedInTheUntrimmedBox) {
    Texture2D* texture = makeTexture(test::Pixels(64, 64));
    // The 40 x 20 frame is centred in the 100 x 100 box and then shifted by its offset: x = (100 -
    // 40) / 2 + 5 = 35 and y = (100 - 20) / 2 - 3 = 37. Its far corner is at (35 + 40, 37 + 20) =
    // (75, 57).
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 40, 20), false, Vec2(5, -3), Size(100, 100));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(sprite->getContentSize(), Size(100, 100));
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(35, 37));
    EXPECT_EQ(sprite->getQuad().bl.vertices, Vec3(35, 37, 0));
    EXPECT_EQ(sprite->getQuad().tr.vertices, Vec3(75, 57, 0));
    // A flip mirrors the offset inside the box as well as the image: x becomes 30 - 5 = 25, and
    // below y becomes 40 + 3 = 43. Without that, a trimmed animation frame would jump sideways
    // when flipped.
    sprite->setFlippedX(true);
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(25, 37));
    sprite->setFlippedY(true);
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(25, 43));

    // Still true with both flips on, so flipping does not count as showing another frame. The
    // second frame has equal numbers but a different texture, and that alone makes it differ.
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    SpriteFrame* other = SpriteFrame::createWithTexture(makeTexture(test::Pixels(64, 64)), Rect(0, 0, 40, 20), false,
                                                        Vec2(5, -3), Size(100, 100));
    EXPECT_FALSE(sprite->isFrameDisplayed(other));

    // The frame handed back holds the unflipped offset (5, -3), although the sprite is flipped
    // both ways at this point.
    SpriteFrame* shown = sprite->getSpriteFrame();
    EXPECT_EQ(shown->getRectInPixels(), Rect(0, 0, 40, 20));
    EXPECT_EQ(shown->getOffsetInPixels(), Vec2(5, -3));
    EXPECT_EQ(shown->getOriginalSizeInPixels(), Size(100, 100));
}

TEST_F(SpriteTest, SheetFramesRenderTheirColoursRotatedAndFlipped) {
    struct Probe {
        int x, y;
        Color4B expected;
        int minFormat;  // rotation needs format 2, aliases format 3
    };
    // Most sprites are 16 wide and centred on their position, so red at (100, 100) covers 92 to
    // 108 and the point (95, 95) lies near its corner. The trimmed one has a 32 x 32 box from
    // (234, 84); its offset puts the 16 x 8 image at 234 + 8 + 4 = 246 and 84 + 12 - 6 = 90.
    const Color4B black(0, 0, 0, 255);
    const Probe probes[] = {
        {100, 100, test::kRed, 0},     {95, 95, test::kRed, 0},        {100, 200, test::kRed, 3},
        {145, 100, test::kMagenta, 0}, {155, 100, test::kCyan, 0},     // left half, right half
        {195, 100, test::kCyan, 0},    {205, 100, test::kMagenta, 0},  // flipped
        {254, 94, test::kYellow, 0},                                    // trimmed: (246..262, 90..98)
        {240, 110, black, 0},                                           // inside the untrimmed box only
        {295, 100, test::kGreen, 2},   {305, 100, test::kBlue, 2},     // rotated
        {345, 100, test::kBlue, 2},    {355, 100, test::kGreen, 2},    // rotated and flipped
        {100, 120, black, 0},
    };
    for (int format = 0; format <= 3; ++format) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            test::writeSheet(dir_, "render" + std::to_string(format), format));
        Node* root = Node::create();
        // A frame the format does not list is skipped here, and its probes then expect black, so
        // one table serves all four formats.
        auto add = [&](const char* name, float x, float y, bool flipX = false) {
            Sprite* sprite = Sprite::createWithSpriteFrameName(name);
            if (!sprite) return;
            sprite->setPosition(Vec2(x, y));
            sprite->setFlippedX(flipX);
            root->addChild(sprite);
        };
        add("red", 100, 100);
        add("red_alias", 100, 200);
        add("flip", 150, 100);
        add("flip", 200, 100, true);
        add("trimmed", 250, 100);
        add("rot", 300, 100);
        add("rot", 350, 100, true);
        render(root);
        for (const Probe& p : probes) {
            const Color4B expected = format >= p.minFormat ? p.expected : black;
            EXPECT_EQ(rgbaAt(p.x, p.y), colour(expected)) << "at " << p.x << ", " << p.y;
        }
        // The four sheets use the same frame names, so the cache is dropped to keep frames of one
        // format from standing in for the next.
        SpriteFrameCache::destroyInstance();
    }
}

// Positions differ but texture and blending do not, so five quads must end up in a single batch.
TEST_F(SpriteTest, SpritesOfOneTextureShareADrawCall) {
    Texture2D* texture = makeTexture(test::Pixels(8, 8));
    Node* root = Node::create();
    for (int i = 0; i < 5; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(Vec2(20.0f + 10 * i, 20));
        root->addChild(sprite);
    }
    render(root);
    EXPECT_EQ(renderer_->getDrawnBatches(), 1);
}

// At the identity matrix the 8 x 8 sprite would be on the surface, so the false after the second
// draw shows that the flags, not the matrix, trigger the check. Callers that move a sprite must
// therefore pass the dirty flag.
TEST_F(SpriteTest, CullingIsRecomputedOnlyWhenTheTransformChanged) {
    Sprite* sprite = Sprite::createWithTexture(makeTexture(test::Pixels(8, 8)));
    Mat4 far;
    Mat4::createTranslation(-5000, -5000, 0, &far);
    sprite->draw(renderer_, far, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_FALSE(sprite->isInsideBounds());
    sprite->draw(renderer_, Mat4::IDENTITY, 0);  // no transform change: the last answer stands
    EXPECT_FALSE(sprite->isInsideBounds());
    Mat4 near;
    Mat4::createTranslation(100, 100, 0, &near);
    sprite->draw(renderer_, near, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_TRUE(sprite->isInsideBounds());
    renderer_->render();
}

// A sprite that reads the director's model-view stack while drawing, as a subclass that
// draws by itself may, and notes the matrix it found there.
class StackReadingSprite : public Sprite {
public:
    // Gives up its own reference through autorelease(), so callers do not release the result;
    // adding it to a parent keeps it alive.
    static StackReadingSprite* create(Texture2D* texture) {
        auto* sprite = new StackReadingSprite();
        sprite->initWithTexture(texture);
        sprite->autorelease();
        return sprite;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        // Read before the base draw, so it is the matrix the visit pushed and not something
        // drawing left behind.
        seen = Director::getInstance()->getMatrix(MatrixStackType::MODELVIEW);
        Sprite::draw(renderer, transform, flags);
    }
    // Holds the matrix of the latest draw only; each draw overwrites it.
    Mat4 seen;
};

TEST_F(SpriteTest, SpritesWithAndWithoutChildrenDrawWhereTheirParentPutsThem) {
    Texture2D* texture = redSquare();
    const Color black = kOpaqueBlack;
    const Color red = kOpaqueRed;
    struct Case {
        const char* name;
        bool subclass;
        bool child;
    };
    // Covers both subclass and child choices, since the way a sprite is visited may depend on
    // either while the picture must not.
    const Case cases[] = {
        {"plain, no children", false, false},
        {"plain, with a child", false, true},
        {"reads the stack, no children", true, false},
        {"reads the stack, with a child", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        Node* parent = Node::create();
        parent->setPosition(Vec2(60, 40));
        // The parent maps (20, 10) to (60 + 2 * 20, 40 + 2 * 10) = (100, 60) and doubles the 8 x 8
        // quad, which then spans 92 to 108 across and 52 to 68 down. The probes at 93 and 107 fall
        // just inside, those at 90 and 110 just outside.
        parent->setScale(2);
        root->addChild(parent);
        StackReadingSprite* reader = c.subclass ? StackReadingSprite::create(texture) : nullptr;
        Sprite* sprite = reader ? reader : Sprite::createWithTexture(texture);
        sprite->setPosition(Vec2(20, 10));  // 16 x 16 on the surface, centred on (100, 60)
        // An empty node draws nothing; it only makes the sprite one that has children.
        if (c.child) sprite->addChild(Node::create());
        parent->addChild(sprite);

        render(root);
        EXPECT_EQ(rgbaAt(100, 60), red);
        EXPECT_EQ(rgbaAt(93, 53), red);
        EXPECT_EQ(rgbaAt(107, 67), red);
        EXPECT_EQ(rgbaAt(90, 60), black);
        EXPECT_EQ(rgbaAt(110, 60), black);
        EXPECT_EQ(rgbaAt(100, 70), black);
        // Code drawing during the visit finds the sprite's own matrix on the stack, and
        // the stack is as it was once the visit is over.
        if (reader) {
            EXPECT_EQ(reader->seen, sprite->getNodeToWorldTransform());
        }
        EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);
    }
}

// A sprite shows where it was when drawn: a caller's matrix may be gone or changed by
// the render, and a move after the visit shows at the next frame.
TEST_F(SpriteTest, ASpriteShowsWhereItWasWhenDrawn) {
    Texture2D* texture = redSquare();
    const Color black = kOpaqueBlack;
    const Color red = kOpaqueRed;
    {
        SCOPED_TRACE("drawn with a caller's matrix");
        Sprite* sprite = Sprite::createWithTexture(texture);
        Mat4 matrix;
        Mat4::createTranslation(100, 60, 0, &matrix);  // the quad on (100, 60) - (108, 68)
        clear(0, 0, 0, 1);
        sprite->draw(renderer_, matrix, Node::FLAGS_TRANSFORM_DIRTY);
        // Overwrites the caller's matrix while the command is still waiting. If the command held a
        // reference to it, the quad would turn up around (14, 14).
        Mat4::createTranslation(10, 10, 0, &matrix);
        renderer_->render();
        EXPECT_EQ(rgbaAt(104, 64), red);
        EXPECT_EQ(rgbaAt(14, 14), black);
    }
    {
        SCOPED_TRACE("moved after its visit");
        Node* root = Node::create();
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(Vec2(100, 60));  // centred there
        root->addChild(sprite);
        clear(0, 0, 0, 1);
        // Visits and renders by hand, because the render helper would leave no gap in which to
        // move the sprite.
        root->visit(renderer_, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        sprite->setPosition(Vec2(10, 10));
        renderer_->render();
        EXPECT_EQ(rgbaAt(100, 60), red);
        EXPECT_EQ(rgbaAt(10, 10), black);
        render(root);
        EXPECT_EQ(rgbaAt(100, 60), black);
        EXPECT_EQ(rgbaAt(10, 10), red);
    }
}

// A plain sprite's visit makes its model-view without keeping its own matrix: asked
// for afterwards, by the program or by a touch's hit test, the sprite still answers with
// where it is now, frame after frame, as a sprite whose visit keeps it does, and it is
// drawn there.
TEST_F(SpriteTest, APlainSpriteAnswersWithWhereItIsAfterEachFrame) {
    Texture2D* texture = redSquare();
    struct Case {
        const char* name;
        Vec2 position;
        float scaleX;
        float scaleY;
        Vec2 anchor;
        bool ignoreAnchor;
    };
    const Case cases[] = {
        {"moved", Vec2(20, 10), 1, 1, Vec2(0.5f, 0.5f), false},
        {"scaled", Vec2(25, 15), 1.5f, 0.75f, Vec2(0.5f, 0.5f), false},
        {"mirrored", Vec2(30, 20), -1, 1, Vec2(0.25f, 0.5f), false},
        {"anchored at a corner", Vec2(5, 5), 2, 2, Vec2(0, 0), false},
        {"anchor ignored", Vec2(12, 8), 1, -2, Vec2(0.5f, 0.5f), true},
    };
    // Each sprite under a parent of its own, moved and scaled alike, drawn apart.
    const auto place = [](Sprite* sprite, const Case& c) {
        // Each sprite gets a tree of its own so that it can be visited in a separate frame; the
        // root is returned because the visit starts there.
        Node* root = Node::create();
        Node* parent = Node::create();
        parent->setPosition(Vec2(60, 40));
        parent->setScale(2);
        root->addChild(parent);
        sprite->setScaleX(c.scaleX);
        sprite->setScaleY(c.scaleY);
        sprite->setAnchorPoint(c.anchor);
        sprite->ignoreAnchorPointForPosition(c.ignoreAnchor);
        parent->addChild(sprite);
        return root;
    };
    // A frame in which only what changed is dirty.
    const auto frame = [this](Node* root) {
        clear(0, 0, 0, 1);
        // Passing no flags means nothing from above forces an update, so each node has to notice
        // its own change.
        root->visit(renderer_, Mat4::IDENTITY, 0);
        renderer_->render();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* plain = Sprite::createWithTexture(texture);
        StackReadingSprite* keeping = StackReadingSprite::create(texture);
        Node* plainRoot = place(plain, c);
        Node* keepingRoot = place(keeping, c);
        // Moved, asked before its frame, left where it is, moved again.
        const Vec2 moves[] = {c.position, c.position + Vec2(7, -3), c.position + Vec2(7, -3), c.position + Vec2(-4, 9)};
        for (size_t step = 0; step < 4; ++step) {
            SCOPED_TRACE(step);
            plain->setPosition(moves[step]);
            keeping->setPosition(moves[step]);
            // Asking in this step makes the sprite work out its matrix before the visit, and the
            // visit must cope with a matrix that is already up to date. The next step repeats the
            // position, which covers a frame with no move at all.
            if (step == 1) {
                EXPECT_EQ(plain->getNodeToParentTransform(), keeping->getNodeToParentTransform());
            }
            // The plain sprite goes last because each frame clears the surface, and the pixel read
            // below has to be its own.
            frame(keepingRoot);
            frame(plainRoot);
            EXPECT_EQ(plain->getNodeToParentTransform(), keeping->getNodeToParentTransform());
            // The root is visited with the identity, so the model-view seen while drawing equals
            // the node-to-world matrix.
            EXPECT_EQ(plain->getNodeToWorldTransform(), keeping->seen);
            // Drawn where it answers it is: the middle of its quad is red.
            const Vec2 middle = plain->convertToWorldSpace(Vec2(4, 4));
            // (4, 4) is the middle of the quad under any anchor or mirroring. For "mirrored" in
            // the first step the anchor lies at (2, 4), so x is 30 - (4 - 2) = 28 in the parent,
            // and the point read is (60 + 56, 40 + 40) = (116, 80).
            EXPECT_EQ(rgbaAt(static_cast<int>(middle.x), static_cast<int>(middle.y)), kOpaqueRed);
        }
    }
}

TEST_F(SpriteTest, DescriptionNamesTagAndTexture) {
    Texture2D* texture = makeTexture(test::Pixels(2, 2));
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setTag(5);
    // The number is the texture's GL name, which varies from run to run, so the expected text is
    // built from it.
    EXPECT_EQ(sprite->getDescription(),
              formatString("<Sprite | Tag = 5, TextureID = %d>", static_cast<int>(texture->getName())));
}

}  // namespace
}  // namespace wren
