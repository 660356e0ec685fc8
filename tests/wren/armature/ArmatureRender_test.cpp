/*
 * Draws armatures on the headless surface and compares single pixels with the expected colours.
 * The fixture loads the hero files and keeps one root node; each test hangs an armature under it,
 * renders the root and probes points inside and just outside each image. Animation moves on only
 * through explicit update calls, so each render shows a known frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/wren/armature/ArmatureFixture.h"
#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/Bone.h"
#include "wren/nodes/Node.h"

namespace wren::test {
namespace {

using namespace wrenkit;

Color colourOf(Color4B c) { return Color{c.r, c.g, c.b, 255}; }
const Color kBlack{0, 0, 0, 255};

class ArmatureRender : public ArmatureGLTest {
protected:
    void SetUp() override {
        ArmatureGLTest::SetUp();
        // A skip in the base SetUp ends only that function, so it is checked again before the data
        // manager is used.
        if (IsSkipped()) return;
        loadHero();
        root_ = Node::create();
        // This reference keeps the root alive until TearDown, however often the test renders it.
        root_->retain();
    }
    void TearDown() override {
        safeRelease(root_);
        ArmatureGLTest::TearDown();
    }
    struct Probe {
        int x, y;
        Color colour;
        const char* what;
    };
    void expectPixels(std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) EXPECT_EQ(rgbaAt(p.x, p.y), p.colour) << p.what << " at " << p.x << ", " << p.y;
    }

    Node* root_ = nullptr;
};

TEST_F(ArmatureRender, OneSkinCoversItsImageAtThePosition) {
    // The movement with a key frame at 0 is what selects display 0; without a movement the bone
    // would show nothing.
    load("one.json", armatureFile("one", "1.1", R"({"name":"b","display_data":[
        {"name":"hero/body.png","displayType":0,"skin_data":[{"kX":0,"kY":0}]}]})",
                                  R"({"name":"m","dr":10,"mov_bone_data":[{"name":"b","frame_data":[{"fi":0}]}]})"));
    Armature* armature = Armature::create("one");
    ASSERT_NE(armature, nullptr);
    armature->setPosition(100, 50);
    root_->addChild(armature);
    render(root_);
    // 40 x 60, its pivot at the middle of its foot.
    const Color body = colourOf(kHeroBodyColour);
    // The body spans x 80 to 120 and y 50 to 110, and each probe stays at least one pixel off an
    // edge.
    expectPixels({
        {100, 80, body, "middle"},
        {81, 51, body, "lower left"},
        {118, 108, body, "upper right"},
        {78, 80, kBlack, "left of it"},
        {122, 80, kBlack, "right of it"},
        {100, 47, kBlack, "below it"},
        {100, 112, kBlack, "above it"},
    });
}

TEST_F(ArmatureRender, BonesDrawTheirDisplaysInOrderWithTheNestedArmature) {
    Armature* hero = Armature::create("hero");
    ASSERT_NE(hero, nullptr);
    hero->setPosition(300, 100);
    root_->addChild(hero);
    render(root_);
    // Body 40 x 60 standing at (300, 100); the arm 40 x 10 from 20 right of its bone at
    // (300, 140); the gem 16 x 16 centred on the hand at (340, 140), over the arm.
    expectPixels({
        {300, 120, colourOf(kHeroBodyColour), "body"},
        {330, 140, colourOf(kHeroArmColour), "arm"},
        {355, 143, colourOf(kHeroArmColour), "arm's end"},
        {340, 140, colourOf(kHeroGemColour), "gem over the arm"},
        {345, 146, colourOf(kHeroGemColour), "gem, above the arm"},
        {365, 140, kBlack, "past the arm"},
    });

    // The attack's arm shows the other image, turned and tinted, until it hides.
    hero->getAnimation()->play("attack", 0);
    for (int i = 0; i < 5; ++i) hero->update(1.0f / 60.0f);
    render(root_);
    // This only shows that the plain arm colour is gone; the tinted colour itself is not checked.
    EXPECT_NE(rgbaAt(330, 140), colourOf(kHeroArmColour));
    // With the 5 steps above this makes 35, by which time the arm is hidden.
    for (int i = 0; i < 30; ++i) hero->update(1.0f / 60.0f);
    render(root_);
    expectPixels({
        {300, 120, colourOf(kHeroBodyColour), "body"},
        {330, 140, kBlack, "arm hidden"},
    });
}

}  // namespace
}  // namespace wren::test
