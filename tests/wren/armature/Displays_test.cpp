/*
 * Checks what bones show: skins, nested armatures and particles, with the collision outlines that
 * go with them. The fixture loads the hero sheet, and most tests then build a one-bone armature
 * from a display list and ask the bone's display manager about its entries. Displays are built
 * with the armature, but one is shown only after a movement or a changeDisplayWithIndex call
 * selects it. Positions and outlines follow in the next update. Broken or hostile-looking data
 * must give a missing display and a log line, not a failed armature.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/wren/armature/ArmatureFixture.h"
#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/Bone.h"
#include "wren/armature/ColliderDetector.h"
#include "wren/armature/Datas.h"
#include "wren/armature/DisplayFactory.h"
#include "wren/armature/DisplayManager.h"
#include "wren/armature/Skin.h"
#include "wren/nodes/ParticleSystemQuad.h"
#include "wren/renderer/Texture2D.h"

namespace wren::test {
namespace {

using namespace wrenkit;

constexpr float kHalfPi = 1.5707964f;

// The hero sheet and its textures, with armatures of one bone "b" showing the given
// displays.
class ArmatureDisplays : public ArmatureGLTest {
protected:
    void SetUp() override {
        ArmatureGLTest::SetUp();
        if (IsSkipped()) return;
        loadHero();
    }
    // The file has no movements, so the bone's displays exist but none is shown yet. The bonePose
    // text is put straight after the name and must therefore begin with a comma.
    Bone* boneShowing(const std::string& displays, const std::string& version = "1.1",
                      const std::string& bonePose = "") {
        // A test may call this more than once, so the records of the previous "one" are dropped
        // first.
        manager_->removeArmatureFileInfo("one.json");
        load("one.json", armatureFile("one", version, R"({"name":"b")" + bonePose + R"(,"display_data":[)" +
                                                          displays + "]}"));
        armature_ = Armature::create("one");
        return armature_ ? armature_->getBone("b") : nullptr;
    }
    static Node* displayAt(Bone* bone, int index) {
        DecorativeDisplay* entry = bone->getDisplayManager()->getDecorativeDisplayByIndex(index);
        // Null stands both for an index without an entry and for an entry whose display could not
        // be made.
        return entry ? entry->getDisplay() : nullptr;
    }

    Armature* armature_ = nullptr;
};

TEST_F(ArmatureDisplays, SkinsByFrameNameWithTheirTexturesPivot) {
    // Four ways to name a skin: the full frame name, the name without its ending, an ending alone,
    // and a frame that is in no sheet.
    Bone* bone = boneShowing(R"({"name":"hero/arm.png","displayType":0},{"name":"hero/arm","displayType":0},
        {"name":".png","displayType":0},{"name":"hero/missing.png","displayType":0})");
    ASSERT_NE(bone, nullptr);
    auto* skin = dynamic_cast<Skin*>(displayAt(bone, 0));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getDisplayName(), "hero/arm.png");
    EXPECT_EQ(skin->getAnchorPoint(), Vec2(0, 0.5f)) << "from texture data \"hero/arm\"";
    EXPECT_EQ(skin->getContentSize(), Size(40, 10));

    auto* bare = dynamic_cast<Skin*>(displayAt(bone, 1));
    ASSERT_NE(bare, nullptr) << "\".png\" is added for the frame";
    EXPECT_EQ(bare->getDisplayName(), "hero/arm.png");
    EXPECT_EQ(bare->getAnchorPoint(), Vec2(0, 0.5f));

    auto* empty = dynamic_cast<Skin*>(displayAt(bone, 2));
    // An ending with nothing before it gives a skin without a frame, of size 0, and not a missing
    // display.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getDisplayName().empty());
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));

    EXPECT_EQ(displayAt(bone, 3), nullptr) << "a frame that is not loaded gives no skin";
}

TEST_F(ArmatureDisplays, ChangingDisplaysAndVisibility) {
    Bone* bone = boneShowing(R"({"name":"hero/arm.png","displayType":0},{"name":"hero/body.png","displayType":0})");
    ASSERT_NE(bone, nullptr);
    DisplayManager* manager = bone->getDisplayManager();
    EXPECT_EQ(manager->getCurrentDisplayIndex(), -1) << "no movement chose one";
    // Visibility belongs to the display being shown; with none shown the call has no effect.
    manager->setVisible(false);
    EXPECT_TRUE(manager->isVisible()) << "nothing shown: the flag stays";

    manager->changeDisplayWithIndex(1, false);
    EXPECT_EQ(manager->getDisplayRenderNode(), displayAt(bone, 1));
    EXPECT_EQ(manager->getDisplayRenderNodeType(), SPRITE_DISPLAY);
    EXPECT_TRUE(manager->getDisplayRenderNode()->isVisible());
    // The index is the one already shown, so the node stays and only the force flag is taken over.
    manager->changeDisplayWithIndex(1, true);
    EXPECT_TRUE(manager->isForceChangeDisplay()) << "only the flag changes";
    EXPECT_EQ(manager->getDisplayRenderNode(), displayAt(bone, 1));

    manager->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(manager->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(manager->getDisplayRenderNodeType(), NO_DISPLAY);
    // Asking for nothing twice must be harmless, as there is no display left to take away.
    manager->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(manager->getCurrentDisplayIndex(), -1);

    // Indexes a damaged file may give: nothing shown, one log line.
    manager->changeDisplayWithIndex(0, false);
    testing::internal::CaptureStdout();
    // The bone has displays 0 and 1, so 2 is the first index past the end. Display 0 was shown
    // just before, so that the null below proves it was taken away.
    manager->changeDisplayWithIndex(2, false);
    EXPECT_EQ(manager->getDisplayRenderNode(), nullptr);
    // Shows a display again, so that the second bad index also has something to hide.
    manager->changeDisplayWithIndex(0, false);
    manager->changeDisplayWithIndex(-5, false);
    EXPECT_EQ(manager->getDisplayRenderNode(), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("display 2"), std::string::npos) << log;
    EXPECT_EQ(log.find("display -5"), std::string::npos) << "logged once per bone";
    EXPECT_EQ(manager->getDecorativeDisplayByIndex(7), nullptr);
}

TEST_F(ArmatureDisplays, SkinDataByVersionAndItsSkews) {
    const std::string display =
        R"({"name":"hero/arm.png","displayType":0,"skin_data":[{"x":7,"y":3,"kX":1.5707964,"kY":1.5707964}]})";
    Skin* skin = dynamic_cast<Skin*>(displayAt(boneShowing(display), 0));
    ASSERT_NE(skin, nullptr);
    EXPECT_FLOAT_EQ(skin->getSkinData().x, 7);
    // The skews are radians in the data and degrees on the node, and the Y one changes its sign:
    // 1.5707964 becomes 90 and -90.
    EXPECT_NEAR(skin->getRotationSkewX(), 90, 1e-4);
    EXPECT_NEAR(skin->getRotationSkewY(), -90, 1e-4);
    EXPECT_EQ(skin->getPosition(), Vec2(7, 3));

    // Before 0.3 the skin takes the bone's own pose.
    skin = dynamic_cast<Skin*>(displayAt(boneShowing(display, "0.25", R"(,"x":11,"kX":0.5)"), 0));
    ASSERT_NE(skin, nullptr);
    // The skin_data of the display still says 7, but in version 0.25 it gives way to the bone's x
    // of 11 and skew of 0.5.
    EXPECT_FLOAT_EQ(skin->getSkinData().x, 11);
    EXPECT_FLOAT_EQ(skin->getSkinData().skewX, 0.5f);
}

TEST_F(ArmatureDisplays, HiddenSkinWritesADegenerateQuad) {
    Skin* skin = dynamic_cast<Skin*>(displayAt(boneShowing(R"({"name":"hero/body.png","displayType":0})"), 0));
    ASSERT_NE(skin, nullptr);
    // This call works out the skin's place in the armature; updateTransform then writes the quad
    // from it, so the order matters.
    skin->updateArmatureTransform();
    skin->updateTransform();
    // A copy, not a reference, since the quad is overwritten below and compared with this value at
    // the end.
    const Vec3 corner = skin->getQuad().tr.vertices;
    EXPECT_NE(corner, Vec3(0, 0, 0));
    skin->setVisible(false);
    skin->updateTransform();
    // With all corners on one point the quad covers no area, so it can stay in a batch and draw
    // nothing.
    EXPECT_EQ(skin->getQuad().tr.vertices, Vec3(0, 0, 0));
    EXPECT_EQ(skin->getQuad().bl.vertices, Vec3(0, 0, 0));
    skin->setVisible(true);
    // The corner comes back without another updateArmatureTransform, so hiding must not lose the
    // stored transform.
    skin->updateTransform();
    EXPECT_EQ(skin->getQuad().tr.vertices, corner);
}

TEST_F(ArmatureDisplays, ContourPointsFollowTheBoneOnlyWhileActive) {
    Bone* bone = boneShowing(R"({"name":"hero/body.png","displayType":0})", "1.1", R"(,"x":100,"y":50)");
    ASSERT_NE(bone, nullptr);
    DecorativeDisplay* entry = bone->getDisplayManager()->getDecorativeDisplayByIndex(0);
    ColliderDetector* detector = entry->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    ASSERT_EQ(detector->getColliderBodyList().size(), 1);
    const ColliderBody* body = detector->getColliderBodyList().at(0);
    ASSERT_EQ(body->getCalculatedVertexList().size(), 4u);
    // The list already has its full length, but the points stay at zero until the detector is
    // active and updated.
    for (const Vec2& p : body->getCalculatedVertexList()) EXPECT_EQ(p, Vec2(0, 0));

    detector->updateTransform(Mat4::IDENTITY);
    EXPECT_EQ(body->getCalculatedVertexList()[0], Vec2(0, 0)) << "inactive: left alone";
    EXPECT_EQ(bone->getColliderDetector(), nullptr) << "not shown";

    // Showing the display is what switches its detector on, and it also becomes the one the bone
    // hands out.
    bone->changeDisplayWithIndex(0, false);
    EXPECT_TRUE(detector->getActive());
    EXPECT_EQ(bone->getColliderDetector(), detector);
    // The bone's pose has not changed since it was built, so it is marked by hand for the update
    // to work on it.
    bone->setTransformDirty(true);
    armature_->update(0);
    // The outline (stored last point first) around the bone at (100, 50), its anchor
    // at the middle of the image's foot.
    EXPECT_EQ(body->getCalculatedVertexList()[0], Vec2(80, 110));
    // The image is 40 wide and 60 high, so its left edge is at 100 - 20 = 80, its foot at 50 and
    // its top at 50 + 60 = 110.
    EXPECT_EQ(body->getCalculatedVertexList()[3], Vec2(80, 50));

    bone->changeDisplayWithIndex(-1, false);
    EXPECT_FALSE(detector->getActive());
}

TEST_F(ArmatureDisplays, NestedArmaturesAndParticles) {
    Armature* hero = Armature::create("hero");
    ASSERT_NE(hero, nullptr);
    auto* particles = dynamic_cast<ParticleSystemQuad*>(hero->getBone("spark")->getDisplayRenderNode());
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->getParent(), hero) << "placed in the armature, not its child";
    // Only the four bones are counted, although the particles name the armature as their parent.
    EXPECT_EQ(hero->getChildrenCount(), 4);
    // At the first key frames: body at (0, 0), arm at (0, 40), the hand 40 along the
    // arm and the spark 70 above the body.
    EXPECT_FLOAT_EQ(particles->getPositionX(), 0);
    EXPECT_FLOAT_EQ(particles->getPositionY(), 70);
    auto* gem = dynamic_cast<Armature*>(hero->getBone("hand")->getDisplayRenderNode());
    ASSERT_NE(gem, nullptr);
    gem->update(0);
    // Elements 12 and 13 are the x and y of the matrix. The nested bone's transform includes the
    // hand's place, 40 along an arm that starts at (0, 40), which gives (40, 40).
    EXPECT_FLOAT_EQ(gem->getBone("core")->getNodeToArmatureTransform().m[12], 40);
    EXPECT_FLOAT_EQ(gem->getBone("core")->getNodeToArmatureTransform().m[13], 40);

    hero->getAnimation()->play("idle");
    // Half a second of steps; the particles get their time from the armature's update, as nothing
    // else here drives them.
    for (int i = 0; i < 30; ++i) hero->update(1.0f / 60.0f);
    EXPECT_GT(particles->getParticleCount(), 0) << "the particles run with the armature";
}

TEST_F(ArmatureDisplays, ParticleFilesOutsideTheProgramsFilesAreRefused) {
    // The file really exists, beside the bundle folder, so the refusal below cannot come from a
    // missing file.
    ASSERT_TRUE(writeSparkParticles(files_.path() + "/outside"));
    testing::internal::CaptureStdout();
    Bone* bone = boneShowing(R"({"name":"p","displayType":2,"plist":"../outside/spark.plist"})");
    const std::string log = testing::internal::GetCapturedStdout();
    // The bone and its armature are still built; only this display is left out.
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(displayAt(bone, 0), nullptr);
    EXPECT_NE(log.find("outside"), std::string::npos) << log;
}

TEST_F(ArmatureDisplays, ArmaturesShowingEachOtherStopAtTheNestingLimit) {
    testing::internal::CaptureStdout();
    // The key frame selects display 0 at every level, which lets the loop below go from each
    // armature to the one it shows.
    load("self.json", armatureFile("self", "1.1", R"({"name":"b","display_data":[{"name":"self","displayType":1}]})",
                                   R"({"name":"m","dr":2,"mov_bone_data":[{"name":"b","frame_data":[{"fi":0}]}]})"));
    Armature* self = Armature::create("self");
    // The output is fetched before the assertion, since a failed one would leave the capture
    // running and the next could not start.
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(self, nullptr);
    int depth = 0;
    for (Armature* a = self; a; a = dynamic_cast<Armature*>(a->getBone("b")->getDisplayRenderNode())) ++depth;
    // The outermost armature is not nested itself, so it comes on top of the limit.
    EXPECT_EQ(depth, DisplayFactory::kMaxArmatureNesting + 1);
    EXPECT_NE(log.find("nested too deeply"), std::string::npos) << log;

    // Four bones each showing the armature again would build 4^8 of them.
    testing::internal::CaptureStdout();
    load("fan.json", armatureFile("fan", "1.1", R"({"name":"a","display_data":[{"name":"fan","displayType":1}]},
        {"name":"b","display_data":[{"name":"fan","displayType":1}]},
        {"name":"c","display_data":[{"name":"fan","displayType":1}]},
        {"name":"d","display_data":[{"name":"fan","displayType":1}]})"));
    Armature* fan = Armature::create("fan");
    const std::string fanLog = testing::internal::GetCapturedStdout();
    // The limit on the total cuts off further nested displays, but the outer armature is still
    // returned.
    ASSERT_NE(fan, nullptr);
    EXPECT_NE(fanLog.find("too many nested armatures"), std::string::npos);
}

TEST_F(ArmatureDisplays, BoundingBoxOfNothingShownIsZero) {
    Bone* bone = boneShowing(R"({"name":"hero/body.png","displayType":0})");
    ASSERT_NE(bone, nullptr);
    EXPECT_TRUE(armature_->getBoundingBox().equals(Rect::ZERO));
    // An anchor set by hand, to show that updateOffsetPoint leaves it alone while the bounding box
    // is empty.
    armature_->setAnchorPoint(Vec2(0.25f, 0.25f));
    armature_->updateOffsetPoint();
    EXPECT_EQ(armature_->getAnchorPoint(), Vec2(0.25f, 0.25f));

    bone->changeDisplayWithIndex(0, false);
    armature_->update(0);
    armature_->updateOffsetPoint();
    EXPECT_EQ(armature_->getContentSize(), Size(40, 60));
    // The body reaches from -20 to 20 in x and from 0 to 60 in y, so the offset that brings its
    // lower left corner to the origin is (20, 0). Divided by the size of 40 x 60 this gives the
    // anchor (0.5, 0).
    EXPECT_EQ(armature_->getOffsetPoint(), Vec2(20, 0));
    EXPECT_EQ(armature_->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(armature_->getAnchorPointInPoints(), Vec2(20, 0));
}

}  // namespace
}  // namespace wren::test
