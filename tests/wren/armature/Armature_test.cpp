/*
 * Checks how armatures are built from loaded data and how their bones pass poses, colours and
 * parent links on. Tests on the hero files use the headless surface, while those on small written
 * skeletons run without drawing. A pose goes from a bone's rest data and tween data into its world
 * pose, composed with the parent's world pose during update. Update starts at the top bones and
 * goes down through the children, so a bone outside that tree is not reached.
 */
#include "wren/armature/Armature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/armature/ArmatureFixture.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/Bone.h"
#include "wren/armature/Datas.h"
#include "wren/armature/DisplayManager.h"
#include "wren/armature/Tween.h"

namespace wren::test {
namespace {

using namespace wrenkit;

constexpr float kStep = 1.0f / 60.0f;

// Turns a bone list into names, so that a failed comparison prints something readable and checks
// the order too.
std::vector<std::string> names(const wren::Vector<Bone*>& bones) {
    std::vector<std::string> out;
    for (Bone* bone : bones) out.push_back(bone->getName());
    return out;
}

using ArmatureNode = ArmatureGLTest;

TEST_F(ArmatureNode, BuildsParentsFirstAndShowsFirstKeyFrames) {
    loadHero();
    Armature* hero = Armature::create("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getName(), "hero");
    std::vector<std::string> order;
    for (const auto& [name, bone] : hero->getBoneDic().entries()) order.push_back(name);
    // The dictionary keeps the order in which bones were added, so a parent has to stand before
    // its child, as "arm" does before "hand".
    EXPECT_EQ(order, (std::vector<std::string>{"body", "arm", "hand", "spark"}));
    EXPECT_EQ(names(hero->getTopBoneList()), std::vector<std::string>{"body"});
    EXPECT_EQ(names(hero->getBone("body")->getChildBones()), (std::vector<std::string>{"arm", "spark"}));
    EXPECT_EQ(hero->getBone("hand")->getParentBone(), hero->getBone("arm"));

    // "idle" comes first: every bone shows its first key frame's display.
    for (const char* name : {"body", "arm", "hand", "spark"}) {
        EXPECT_EQ(hero->getBone(name)->getDisplayManager()->getCurrentDisplayIndex(), 0) << name;
    }
    // The nested armature is a display, not a node child.
    auto* gem = dynamic_cast<Armature*>(hero->getBone("hand")->getDisplayRenderNode());
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->getParentBone(), hero->getBone("hand"));
    EXPECT_EQ(hero->getBone("hand")->getChildArmature(), gem);
    // Four bones make four children; the gem armature would be a fifth if it were added as one.
    EXPECT_EQ(hero->getChildrenCount(), 4);
}

TEST_F(ArmatureNode, NamesWithoutDataGiveNoArmature) {
    // Both files load, but neither skeleton can be built: one names a parent that does not exist,
    // the other has no bone without a parent.
    load("a.json", armatureFile("orphan", "1.1", R"({"name":"child","parent":"missing"})") );
    load("b.json", armatureFile("loop", "1.1", R"({"name":"x","parent":"y"},{"name":"y","parent":"x"})"));
    // The log lines of the refused armatures are caught and dropped, to keep them out of the test
    // output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Armature::create("unknown"), nullptr);
    EXPECT_EQ(Armature::create("orphan"), nullptr);
    EXPECT_EQ(Armature::create("loop"), nullptr) << "parents in a circle";
    testing::internal::GetCapturedStdout();

    // An empty name is no failure: it makes an armature under a default name and registers
    // empty-handed data for it, which the animation then shares with the manager.
    Armature* empty = Armature::create("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getName(), "new_armature");
    EXPECT_NE(manager_->getArmatureData("new_armature"), nullptr);
    EXPECT_NE(manager_->getAnimationData("new_armature"), nullptr);
    EXPECT_EQ(empty->getAnimation()->getAnimationData(), manager_->getAnimationData("new_armature"));
}

// A chain of bones, each the parent of the next, listed from the deepest up, so that
// building the first bone builds the whole chain.
std::string boneChain(int bones) {
    std::string out;
    // For three bones this gives b2 with parent b1, then b1 with parent b0, then b0 alone. Only b0
    // has no parent and no comma after it.
    for (int i = bones - 1; i >= 0; --i) {
        out += R"({"name":"b)" + std::to_string(i) + '"';
        if (i > 0) out += R"(,"parent":"b)" + std::to_string(i - 1) + '"';
        out += i > 0 ? "}," : "}";
    }
    return out;
}

// Skeletons are read from downloaded files: a chain is built without recursion, and
// one deeper than a bone's update may follow is refused.
TEST_F(ArmatureNode, BoneChainsAreBuiltToTheirLimitAndRefusedPastIt) {
    const struct {
        int bones;
        // The root has depth 0, so a chain of kMaxBoneDepth + 1 bones ends exactly at the limit,
        // and one bone more passes it. The long chain would also show any recursion that runs
        // before the check.
        bool built;
    } rows[] = {{Armature::kMaxBoneDepth + 1, true}, {Armature::kMaxBoneDepth + 2, false}, {100000, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bones);
        const std::string name = "chain" + std::to_string(row.bones);
        load(name + ".json", armatureFile(name, "1.1", boneChain(row.bones)));
        testing::internal::CaptureStdout();
        Armature* armature = Armature::create(name);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(armature != nullptr, row.built) << log;
        // A refused chain has nothing more to look at, and the checks below need an armature.
        if (!armature) continue;
        EXPECT_EQ(armature->getBoneDic().size(), size_t(row.bones));
        EXPECT_EQ(names(armature->getTopBoneList()), std::vector<std::string>{"b0"});
        // Bone b1024 exists only in a chain of 1025 bones or more, so this line relies on
        // kMaxBoneDepth being at least 1024.
        EXPECT_EQ(armature->getBone("b1024")->getParentBone(), armature->getBone("b1023"));
        armature->update(kStep);  // every bone, each updating its child
    }
}

// Bone "p" at (10, 0) with child "c" resting at (5, 0) in it, at a data version.
class ArmatureBones : public ArmatureTest {
protected:
    Armature* make(const std::string& version, const std::string& movements = "") {
        load("pc.json", armatureFile("pc", version,
                                     R"({"name":"p","x":10,"cX":1,"cY":1},{"name":"c","parent":"p","x":5,"y":2})",
                                     movements));
        return Armature::create("pc");
    }
};

TEST_F(ArmatureBones, ZeroTweenPoseIsTheRestPoseFromVersion03) {
    struct Case {
        const char* version;
        float childX, childY;
    };
    // From 0.3 on key frames are relative to the rest pose; before, they are the pose.
    const Case cases[] = {{"0.3", 15, 2}, {"1.1", 15, 2}, {"0.25", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The cases share one file name, so the records of the previous version are dropped before
        // the next is loaded.
        manager_->removeArmatureFileInfo("pc.json");
        Armature* armature = make(c.version);
        ASSERT_NE(armature, nullptr);
        // The parent's 10 and the child's 5 give 15 when the rest pose counts; in version 0.25 the
        // zero tween is the whole pose, which leaves 0. No update is needed, as creation has
        // already worked out the world pose.
        const BaseData* world = armature->getBone("c")->getWorldInfo();
        EXPECT_FLOAT_EQ(world->x, c.childX);
        EXPECT_FLOAT_EQ(world->y, c.childY);
        EXPECT_FLOAT_EQ(world->scaleX, 1);
        EXPECT_FLOAT_EQ(armature->getBone("c")->getNodeToArmatureTransform().m[12], c.childX);
    }
}

TEST_F(ArmatureBones, AParentsMoveReachesItsChildInTheSameFrame) {
    Armature* armature = make("1.1");
    ASSERT_NE(armature, nullptr);
    Bone* parent = armature->getBone("p");
    parent->getTweenData()->y = 7;
    // Writing the tween data directly does not mark the bone, so the flag is set by hand. The
    // child's flag is left alone: it has to follow from the parent's.
    parent->setTransformDirty(true);
    armature->update(0);
    // The parent's 7 plus the child's resting 2 give 9.
    EXPECT_FLOAT_EQ(armature->getBone("c")->getWorldInfo()->y, 9);
    EXPECT_FALSE(armature->getBone("c")->isTransformDirty());
}

// A child whose movement has finished keeps its pose under a parent that moves on:
// the rest pose is composed into the world pose, never into the tween data.
TEST_F(ArmatureBones, AFinishedChildUnderAMovingParentKeepsItsPose) {
    // The parent swings from 0 to 20 and back in a loop, while the child has a single key frame
    // and so nothing left to tween.
    Armature* armature = make("1.1", R"({"name":"m","dr":10,"to":0,"lp":true,"mov_bone_data":[
        {"name":"p","frame_data":[{"fi":0,"x":0},{"fi":5,"x":20},{"fi":9,"x":0}]},
        {"name":"c","frame_data":[{"fi":0,"x":3,"y":1}]}]})");
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("m", 0, 1);
    Bone* child = armature->getBone("c");
    Bone* parent = armature->getBone("p");
    for (int frame = 0; frame < 100; ++frame) {
        armature->update(kStep);
        ASSERT_FLOAT_EQ(child->getTweenData()->x, 3) << "frame " << frame;
        // The distance is the rest x of 5 plus the tween x of 3. If the rest pose were added to
        // the tween data, the tween x would grow from 3 to 8 to 13 and the distance with it.
        ASSERT_FLOAT_EQ(child->getWorldInfo()->x - parent->getWorldInfo()->x, 5 + 3) << "frame " << frame;
        ASSERT_FLOAT_EQ(child->getWorldInfo()->y, 2 + 1) << "frame " << frame;
    }
}

TEST_F(ArmatureNode, TweenColourTintsTheDisplay) {
    loadHero();
    Armature* hero = Armature::create("hero");
    ASSERT_NE(hero, nullptr);
    Bone* hand = hero->getBone("hand");
    Node* gem = hand->getDisplayRenderNode();
    ASSERT_NE(gem, nullptr);
    FrameData* tween = hand->getTweenData();
    tween->a = 128;
    tween->r = 255;
    tween->g = 128;
    tween->b = 0;
    // Called directly, without an update, so that no movement writes over the four values first.
    // Alpha arrives as the node's opacity, the other three as its colour.
    hand->updateColor();
    EXPECT_EQ(gem->getColor(), Color3B(255, 128, 0));
    EXPECT_EQ(gem->getOpacity(), 128);
}

TEST_F(ArmatureBones, ReparentingAndRemovingBones) {
    Armature* armature = make("1.1");
    ASSERT_NE(armature, nullptr);
    Bone* child = armature->getBone("c");
    // An empty name takes the bone from its parent but does not make it a top bone, so updates
    // pass it by until it gets a parent again.
    armature->changeBoneParent(child, "");
    EXPECT_EQ(child->getParentBone(), nullptr);
    EXPECT_EQ(names(armature->getTopBoneList()), std::vector<std::string>{"p"}) << "left out of the top bones";
    armature->changeBoneParent(child, "p");
    EXPECT_EQ(child->getParentBone(), armature->getBone("p"));

    // The pool is cleared below while the armature is still in use, so the test holds a reference
    // of its own until the release at the end.
    armature->retain();
    // Even with true passed, the child stays in the dictionary and among the children; only its
    // way down from a top bone is gone.
    armature->removeBone(armature->getBone("p"), true);
    EXPECT_EQ(armature->getBone("p"), nullptr);
    EXPECT_EQ(armature->getBone("c"), child);
    EXPECT_TRUE(armature->getTopBoneList().empty()) << "the child is no longer reached";
    EXPECT_EQ(armature->getChildrenCount(), 1);
    armaturePool_.clear();  // the removed bone goes
    // The child must not keep a pointer to the destroyed parent, since the next call looks at its
    // parent again.
    EXPECT_EQ(child->getParentBone(), nullptr);
    armature->changeBoneParent(child, "");
    // With no top bones left, the update has nothing to walk and must still pass.
    armature->update(kStep);
    armature->release();
}

}  // namespace
}  // namespace wren::test
