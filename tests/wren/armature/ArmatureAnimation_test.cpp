/*
 * Plays the movements of a small armature one frame at a time and checks the bone's pose, its
 * display and the events raised. The fixture loads the armature for each test and stamps each
 * event with the number of steps taken so far. Time passes only through step(), so the expected
 * frame numbers follow from the blend and length of each movement. Several tests write into the
 * tween data by hand to see whether playback overwrites it.
 */
#include "wren/armature/ArmatureAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/armature/ArmatureFixture.h"
#include "wren/armature/Armature.h"
#include "wren/armature/Bone.h"
#include "wren/armature/Datas.h"
#include "wren/armature/DisplayManager.h"
#include "wren/armature/Tween.h"

namespace wren::test {
namespace {

using namespace wrenkit;

// At a speed scale of 1 a step advances a movement by one frame, so one of 20 frames ends after 20
// steps.
constexpr float kStep = 1.0f / 60.0f;

// Bone "b" (three displays, none loaded) under "root". Its key frames move x.
const char* const kMovements = R"(
 {"name":"idle","dr":30,"to":10,"drTW":30,"lp":true,"mov_bone_data":[
   {"name":"b","frame_data":[{"fi":0,"x":0},{"fi":29,"x":29}]}]},
 {"name":"attack","dr":20,"to":5,"drTW":20,"lp":false,"mov_bone_data":[
   {"name":"b","frame_data":[{"fi":0,"x":0,"evt":"evt"},{"fi":10,"x":10},{"fi":19,"x":19}]}]},
 {"name":"half","dr":20,"to":0,"lp":true,"sc":0.5,"mov_bone_data":[
   {"name":"b","frame_data":[{"fi":0,"x":0},{"fi":19,"x":19}]}]},
 {"name":"whole","dr":20,"to":0,"lp":true,"mov_bone_data":[
   {"name":"b","frame_data":[{"fi":0,"x":0},{"fi":19,"x":19}]}]},
 {"name":"hold","dr":20,"to":0,"lp":false,"mov_bone_data":[
   {"name":"b","frame_data":[{"fi":0,"x":0,"tweenFrame":false},{"fi":10,"x":10},{"fi":19,"x":19}]}]},
 {"name":"still_ease","dr":20,"to":0,"lp":false,"mov_bone_data":[
   {"name":"b","frame_data":[{"fi":0,"x":0,"twE":10000},{"fi":10,"x":10},{"fi":19,"x":19}]}]},
 {"name":"hide","dr":20,"to":0,"lp":false,"mov_bone_data":[
   {"name":"b","frame_data":[{"fi":0,"x":0,"dI":1},{"fi":10,"x":10,"dI":-1},{"fi":19,"x":19,"dI":2}]}]},
 {"name":"delayed","dr":20,"to":0,"lp":true,"mov_bone_data":[
   {"name":"b","dl":0.25,"frame_data":[{"fi":0,"x":0},{"fi":19,"x":19}]}]},
 {"name":"still","dr":0,"to":0,"mov_bone_data":[{"name":"b","frame_data":[{"fi":0,"x":5}]}]},
 {"name":"single","dr":10,"to":10,"lp":true,"mov_bone_data":[{"name":"b","frame_data":[{"fi":0,"x":50}]}]},
 {"name":"one","dr":1,"to":0,"mov_bone_data":[{"name":"b","frame_data":[{"fi":0,"x":1}]}]},
 {"name":"short","dr":4,"to":0,"lp":false,"mov_bone_data":[{"name":"b","frame_data":[{"fi":0},{"fi":3}]}]},
 {"name":"curves","dr":20,"to":0,"lp":false,"mov_bone_data":[{"name":"b","frame_data":[
   {"fi":0,"x":0,"twE":-1,"twEP":[0.5]},{"fi":10,"x":10,"twE":24},{"fi":19,"x":19}]}]}
)";

class ArmaturePlayback : public ArmatureTest {
protected:
    // The base SetUp() runs first because load() depends on it. If the armature is missing, the
    // assertion stops here, before the null pointer is used, and the test body is not run.
    void SetUp() override {
        ArmatureTest::SetUp();
        load("p.json", armatureFile("p", "1.1", R"({"name":"root"},{"name":"b","parent":"root","display_data":[
            {"name":"d0","displayType":0},{"name":"d1","displayType":0},{"name":"d2","displayType":0}]})",
                                    kMovements));
        armature_ = Armature::create("p");
        ASSERT_NE(armature_, nullptr);
        animation_ = armature_->getAnimation();
        bone_ = armature_->getBone("b");
        animation_->setMovementEventCallFunc([this](Armature*, MovementEventType type, const std::string& name) {
            movementEvents_.push_back({frame_, type, name});
        });
        // The text joins the event's name with its original and current frame index, as in
        // "evt@0/0".
        animation_->setFrameEventCallFunc([this](Bone* bone, const std::string& name, int origin, int current) {
            frameEvents_.push_back({frame_, name + "@" + std::to_string(origin) + "/" + std::to_string(current)});
            EXPECT_EQ(bone, bone_);
        });
    }

    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the update, so an event raised by the first update is stamped 1.
            ++frame_;
            armature_->update(kStep);
        }
    }
    // Reads the tweened data rather than the bone's place on screen. It is also what tests
    // overwrite to detect a write.
    float x() const { return bone_->getTweenData()->x; }
    int display() const { return bone_->getDisplayManager()->getCurrentDisplayIndex(); }

    struct MovementEventSeen {
        int frame;
        MovementEventType type;
        std::string name;
        bool operator==(const MovementEventSeen&) const = default;
    };
    struct FrameEventSeen {
        int frame;
        std::string what;
        bool operator==(const FrameEventSeen&) const = default;
    };

    Armature* armature_ = nullptr;
    ArmatureAnimation* animation_ = nullptr;
    Bone* bone_ = nullptr;
    // Counts steps since the test began. play() does not reset it, so a test that plays several
    // movements and counts frames for each must clear it.
    int frame_ = 0;
    std::vector<MovementEventSeen> movementEvents_;
    std::vector<FrameEventSeen> frameEvents_;
};

// The blend takes 10 frames and each pass 30, so the start comes at 10 and the passes end at 40,
// 70 and 100.
TEST_F(ArmaturePlayback, LoopingMovementStartsAfterItsBlendAndCompletesEachPass) {
    animation_->play("idle");
    step(100);
    const std::vector<MovementEventSeen> expected = {
        {10, MOVEMENT_START, "idle"},
        {40, MOVEMENT_LOOP_COMPLETE, "idle"},
        {70, MOVEMENT_LOOP_COMPLETE, "idle"},
        {100, MOVEMENT_LOOP_COMPLETE, "idle"},
    };
    EXPECT_EQ(movementEvents_, expected);
    EXPECT_TRUE(animation_->isPlaying());
}

// After a blend of 5 frames the 20 frames end at 25. The event belongs to the first key frame, so
// it is raised when the blend ends.
TEST_F(ArmaturePlayback, OnceMovementCompletesOnceAndRaisesItsEventOncePerPass) {
    animation_->play("attack");
    step(60);
    const std::vector<MovementEventSeen> expected = {
        {5, MOVEMENT_START, "attack"},
        {25, MOVEMENT_COMPLETE, "attack"},
    };
    EXPECT_EQ(movementEvents_, expected);
    EXPECT_EQ(frameEvents_, (std::vector<FrameEventSeen>{{5, "evt@0/0"}}));
    EXPECT_TRUE(animation_->isComplete());
    EXPECT_FLOAT_EQ(x(), 19);

    // Jumping restarts a movement that has completed. Landing on the first key frame, and then
    // playing on from it, must not raise its event a second time.
    animation_->gotoAndPlay(0);
    EXPECT_EQ(frameEvents_.size(), 1u) << "a jump raises no frame event";
    EXPECT_FLOAT_EQ(x(), 0);
    step(30);
    EXPECT_EQ(frameEvents_.size(), 1u);
    EXPECT_EQ(movementEvents_.back().type, MOVEMENT_COMPLETE);
}

TEST_F(ArmaturePlayback, SpeedScaleTimesMovementScale) {
    struct Case {
        const char* movement;
        float speed;
        int loopFrame;
    };
    // The pass lasts 20 / (speed x movement scale) steps: "half" has a scale of 0.5, so it needs
    // 20 steps at speed 2 and 40 at speed 1.
    const Case cases[] = {{"whole", 1, 20}, {"whole", 2, 10}, {"half", 2, 20}, {"half", 1, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.movement) + " at " + std::to_string(c.speed));
        // All cases share one armature, so the events and the frame count of the previous case
        // have to go first.
        movementEvents_.clear();
        frame_ = 0;
        animation_->setSpeedScale(c.speed);
        animation_->play(c.movement);
        step(c.loopFrame);
        ASSERT_FALSE(movementEvents_.empty());
        EXPECT_EQ(movementEvents_.back(), (MovementEventSeen{c.loopFrame, MOVEMENT_LOOP_COMPLETE, c.movement}));
        EXPECT_EQ(movementEvents_.size(), 2u) << "start, then one pass";
    }
}

TEST_F(ArmaturePlayback, KeyFramesThatHoldHideOrLeaveThePoseAlone) {
    animation_->play("hold");
    step(5);
    EXPECT_FLOAT_EQ(x(), 0) << "a key frame that does not tween holds";
    step(10);
    EXPECT_GT(x(), 10);
    EXPECT_LT(x(), 19);

    animation_->play("still_ease");
    // Starts the movement before the pose is changed by hand, so that the first frame cannot
    // overwrite the 123. The 5 steps after it stay within the interval before frame 10 and the
    // next 6 go past it.
    step(1);
    bone_->getTweenData()->x = 123;
    step(5);
    EXPECT_FLOAT_EQ(x(), 123) << "easing 10000 writes nothing in its interval";
    step(6);
    EXPECT_NE(x(), 123);

    // The key frames ask for displays 1, -1 and 2, where -1 shows nothing. The first takes effect
    // in play() itself, the others once their frames are reached.
    animation_->play("hide");
    EXPECT_EQ(display(), 1);
    step(12);
    EXPECT_EQ(display(), -1);
    EXPECT_FLOAT_EQ(x(), 19) << "the hidden interval holds the next key frame's pose";
    step(8);
    EXPECT_EQ(display(), 2);
}

// Curves that take parameters, given fewer than they read (a custom curve reads
// eight): the missing ones count as 0.
TEST_F(ArmaturePlayback, CurvesWithTooFewParameters) {
    animation_->play("curves");
    step(5);
    EXPECT_GE(x(), 0);
    EXPECT_LE(x(), 10);
    step(10);
    EXPECT_GE(x(), 10);
    // The bound lies a little above the last key frame's 19 to leave room for a curve that
    // overshoots.
    EXPECT_LE(x(), 19.5f);
}

TEST_F(ArmaturePlayback, DelayedBoneStartsThreeQuartersIn) {
    animation_->play("delayed");
    // A delay of 0.25 puts the bone at 1 - 0.25 of the pass as soon as it plays: 14.25. Each step
    // then adds 19 / 20, as the looping pass spreads its range over 20 frames, so 5 steps lead to
    // 19.
    EXPECT_FLOAT_EQ(x(), 0.75f * 19);
    step(5);
    EXPECT_FLOAT_EQ(x(), 0.75f * 19 + 5 * 19.0f / 20.0f) << "then it moves on from there";
}

TEST_F(ArmaturePlayback, ListOfNamesPlaysEachOnce) {
    animation_->playWithNames({"short", "attack", "short"}, 0, false);
    // Well beyond the 4 + 20 + 4 frames of the list, so a movement played once too often would
    // show up.
    step(80);
    std::vector<std::string> completed;
    for (const auto& e : movementEvents_) {
        if (e.type == MOVEMENT_COMPLETE) completed.push_back(e.name);
    }
    EXPECT_EQ(completed, (std::vector<std::string>{"short", "attack", "short"}));
    EXPECT_TRUE(animation_->isComplete());
}

TEST_F(ArmaturePlayback, MovementOfNoFramesNeverAdvances) {
    animation_->play("still", 0);
    EXPECT_FLOAT_EQ(x(), 5) << "with no blend, the first key frame at once";
    step(100);
    EXPECT_FLOAT_EQ(x(), 5);

    // A value found in no key frame shows that the blend never writes to the pose. Neither play
    // raises a start or complete event.
    bone_->getTweenData()->x = 77;
    animation_->play("still", 5);
    step(100);
    EXPECT_FLOAT_EQ(x(), 77) << "with a blend, the pose stays where it was";
    EXPECT_TRUE(movementEvents_.empty());
}

TEST_F(ArmaturePlayback, OneKeyFrameHoldsItsOwnPoseNotThePreviousMovements) {
    animation_->play("idle", 0);
    // Leaves the tween in the middle of an interval with a difference in x. If "single" kept that
    // difference, its pose would drift away from 50.
    step(20);
    animation_->play("single");
    step(20);
    EXPECT_FLOAT_EQ(x(), 50);
    EXPECT_EQ(bone_->getTween()->getBetween()->x, 0);
}

TEST_F(ArmaturePlayback, RequestsThatCannotBeMetChangeNothing) {
    animation_->play("idle");
    step(15);
    const float before = x();
    testing::internal::CaptureStdout();
    animation_->play("nope");
    animation_->playWithIndex(99);
    animation_->playWithIndex(-1);
    testing::internal::GetCapturedStdout();
    // "idle" has frames 0 to 29, so 30 is the first index outside it.
    animation_->gotoAndPlay(30);
    animation_->gotoAndPlay(-1);
    EXPECT_EQ(animation_->getCurrentMovementID(), "idle");
    EXPECT_FLOAT_EQ(x(), before);

    animation_->play("one");
    animation_->gotoAndPlay(0);
    EXPECT_EQ(animation_->getCurrentPercent(), 0) << "a movement of one frame has nowhere to go";
    step(3);
    EXPECT_FLOAT_EQ(x(), 1);

    // Indexes follow the order of kMovements, so putting a movement ahead of "attack" changes this
    // result, and adding one anywhere changes the count below.
    animation_->playWithIndex(1);
    EXPECT_EQ(animation_->getCurrentMovementID(), "attack");
    EXPECT_EQ(animation_->getMovementCount(), 13);
}

}  // namespace
}  // namespace wren::test
